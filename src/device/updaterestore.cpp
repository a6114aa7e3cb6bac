/*
 * Follows a firmware update as a state machine on m_phase. arm() stores the copy saved before the
 * update, the session's flash signal moves it on, and queued session signals run checkUnit(),
 * which acts by phase. Parts are written through the TransferWatch, whose finished() leads to
 * onWriteFinished() and then to Verifying, where the whole unit is compared again. m_written stays
 * non-empty from the write until fail() or the next restore() clears it, and checkUnit() reads
 * that as a restore under way. m_missing and m_found hold the last comparison's parts and
 * differences for the accessors and signals.
 */
#include "updaterestore.h"

#include "differencewording.h"
#include "kestal.h"
#include "kestalcomparison.h"
#include "kestaldata.h"
#include "logcategories.h"
#include "transferwatch.h"

#include <QMetaEnum>

#include <utility>

namespace {

const QString NotConnectedReason = QStringLiteral("the Kestal is not connected");
const QString LostReason = QStringLiteral("the Kestal was disconnected");

} // namespace

UpdateRestore::UpdateRestore(Kestal* session, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_watch(new TransferWatch(session, this))
{
    connect(session, &Kestal::dfuFlashingChange, this, &UpdateRestore::onFlashEnded);
    // A failed update only ends the wait for the flash; in any other phase it is ignored.
    connect(session, &Kestal::updateFailed, this, [this] {
        if (m_phase == Phase::AwaitingFlash)
            setPhase(Phase::Idle);
    });
    // The session raises its flags after it reports the data: the unit is
    // looked at once the report has been handled.
    for (auto change : {&Kestal::connectionStatusChange, &Kestal::configurationChange, &Kestal::padListChange,
                        &Kestal::setlistListChange})
        connect(session, change, this, &UpdateRestore::checkUnit, Qt::QueuedConnection);
    // Queued like the flags above, so that checkUnit() runs only after the session has handled the
    // read-back.
    connect(session, &Kestal::readBackComplete, this, &UpdateRestore::checkUnit, Qt::QueuedConnection);
    connect(m_watch, &TransferWatch::progressChanged, this, [this](const QString& text) {
        // Progress is passed on only while restoring, and empty texts are dropped.
        if (m_phase == Phase::Restoring && !text.isEmpty())
            emit progressChanged(text);
    });
    connect(m_watch, &TransferWatch::finished, this, &UpdateRestore::onWriteFinished);
}

void UpdateRestore::arm(const KestalData& before, const QString& backupPath)
{
    // Results of an earlier run are cleared so that a new arm() starts from nothing.
    m_copy = Copy {before.pads, before.setlists, before.config};
    m_backupPath = backupPath;
    m_missing.clear();
    m_written.clear();
    m_found.clear();
    setPhase(Phase::AwaitingFlash);
}

QStringList UpdateRestore::differences() const
{
    // The limit is the full count, so every difference is listed, unlike unitCannotHold(), which
    // stops at TransferWatch::ListedDifferences.
    return DifferenceWording::readBack().lines(m_found, static_cast<int>(m_found.size()));
}

void UpdateRestore::dismiss()
{
    setPhase(Phase::Idle);
}

void UpdateRestore::restore()
{
    if (m_phase != Phase::Asking && m_phase != Phase::Failed)
        return;
    // A unit off MIDI fails at once with the parts already known to be missing, and the phase
    // becomes Failed, from which restore() may be called again.
    if (!unitOnMidi()) {
        fail(m_missing, NotConnectedReason);
        return;
    }
    // m_written is cleared so that checkUnit() does not take the last attempt for one still
    // running. It is called directly because the unit may already be read whole, so no further
    // signal would come.
    m_written.clear();
    setPhase(Phase::Restoring);
    checkUnit();
}

void UpdateRestore::onFlashEnded(bool success)
{
    if (m_phase != Phase::AwaitingFlash)
        return;
    // A failed flash returns to Idle, and nothing is compared.
    setPhase(success ? Phase::AwaitingUnit : Phase::Idle);
}

bool UpdateRestore::unitOnMidi() const
{
    // Only the MASTER and SPARE states count as the unit being on MIDI.
    return m_session->state == Kestal::MASTER || m_session->state == Kestal::SPARE;
}

bool UpdateRestore::unitReadWhole() const
{
    return unitOnMidi() && m_session->copyComplete();
}

void UpdateRestore::checkUnit()
{
    switch (m_phase) {
    case Phase::AwaitingUnit:
        // A unit that goes away meanwhile is read again when it comes back.
        if (!unitReadWhole())
            return;
        m_missing = compareWithCopy();
        if (m_missing.isEmpty()) {
            setPhase(Phase::Idle);
            emit unitMatches();
            return;
        }
        setPhase(Phase::Asking);
        emit restoreNeeded(m_missing);
        return;
    case Phase::Restoring:
        // While the watch runs, or parts have been written, the change signals the write itself
        // causes must not start a second writeBack().
        if (m_watch->isRunning() || !m_written.isEmpty())
            return;
        if (!unitOnMidi())
            fail(m_missing, LostReason);
        else if (m_session->copyComplete())
            writeBack();
        return;
    case Phase::Verifying:
        if (!unitOnMidi()) {
            // Once the unit is lost during verification, no written part can be confirmed, so all
            // of them are reported as missing.
            fail(m_written, LostReason);
        } else if (m_session->copyComplete()) {
            // The whole unit is compared, not only the parts written. The phase is Idle before
            // either signal is emitted, so handlers see a run that has ended.
            m_missing = compareWithCopy();
            setPhase(Phase::Idle);
            if (m_missing.isEmpty())
                emit restored();
            else
                emit unitCannotHold(DifferenceWording::readBack().lines(m_found, TransferWatch::ListedDifferences));
        }
        return;
    default:
        return;
    }
}

// The parts in which the unit differs from the copy, in the order the
// question names them.
QStringList UpdateRestore::compareWithCopy()
{
    // Reads the session's copy of the unit; every caller reaches this only once copyComplete() has
    // held.
    const KestalData& unit = *m_session->kestalData;
    m_found.clear();
    QStringList differing;
    const auto note = [this, &differing](const QList<DataDifference>& found, const QString& part) {
        if (!found.isEmpty())
            differing.append(part);
        // Empty lists are appended too, so m_found holds the pad differences, then the setlist
        // differences, then the configuration differences.
        m_found.append(found);
    };
    note(KestalComparison::comparePads(m_copy.pads, unit.pads), PadsPart);
    note(KestalComparison::compareSetlists(m_copy.setlists, unit.setlists), SetlistsPart);
    note(KestalComparison::compareConfiguration(m_copy.config, unit.config), ConfigurationPart);
    if (!differing.isEmpty()) {
        qCInfo(catKestal).noquote() << "The Kestal differs from the backup" << m_backupPath << "in"
                                    << listedParts(differing) << QStringLiteral("(%1 differences)").arg(m_found.size());
    }
    return differing;
}

// Only the parts that differ are written: a part the update kept is left alone.
void UpdateRestore::writeBack()
{
    // Compared again just before writing, since the unit may have changed since the question. If
    // it now matches, the restore ends as restored with nothing written.
    m_missing = compareWithCopy();
    if (m_missing.isEmpty()) {
        setPhase(Phase::Idle);
        emit restored();
        return;
    }
    qCInfo(catKestal).noquote() << "Restoring the" << listedParts(m_missing) << "from" << m_backupPath;
    TransferWatch::Sent parts;
    if (m_missing.contains(PadsPart))
        parts.pads = m_copy.pads;
    if (m_missing.contains(SetlistsPart))
        parts.setlists = m_copy.setlists;
    if (m_missing.contains(ConfigurationPart))
        parts.config = m_copy.config;
    // Marks a write as under way for checkUnit(), and names the parts that fail() reports if the
    // unit is lost during verification.
    m_written = m_missing;
    m_watch->transfer(parts);
}

void UpdateRestore::onWriteFinished()
{
    if (m_phase != Phase::Restoring)
        return;
    // A non-empty reason means the write was cut short. The parts reported missing are those
    // written but not matched; for example, pads and configuration written, pads matched before a
    // disconnection, leaves configuration.
    if (!m_watch->cutShortReason().isEmpty()) {
        QStringList missing = m_written;
        for (const QString& part : m_watch->matchedParts())
            missing.removeAll(part);
        fail(missing, m_watch->cutShortReason());
        return;
    }
    // What the watch compared were the parts written; the whole unit is
    // compared once its copy is whole again.
    setPhase(Phase::Verifying);
    // Called directly, since the unit's copy may already be whole and no later signal would
    // arrive.
    checkUnit();
}

void UpdateRestore::fail(QStringList missing, const QString& reason)
{
    m_missing = std::move(missing);
    m_written.clear();
    setPhase(Phase::Failed);
    qCWarning(catKestal).noquote() << "Restore from the backup did not end:" << reason
                                   << "- missing:" << listedParts(m_missing);
    emit restoreFailed(m_missing, reason);
}

void UpdateRestore::setPhase(Phase phase)
{
    // Setting the phase it already has changes nothing and is not logged.
    if (phase == m_phase)
        return;
    // The phase's name comes from its Q_ENUM registration.
    qCDebug(catKestal).noquote() << "Update restore:" << QMetaEnum::fromType<Phase>().valueToKey(int(phase));
    m_phase = phase;
}
