/*
 * Follows one write of setlists, pads or configuration to the unit and reports how it ends.
 * transfer, or start alone, records what was sent and which parts are awaited. From then on the
 * session's signals drive it: write progress becomes progress text, each completed read-back
 * compares that part with what the unit now holds, and a time-out or a disconnection cuts the
 * transfer short. finished then reports Matches, Differs or CutShort, and once a cut is recorded,
 * m_reason blocks progress and read-back handling until the deferred finish.
 */
#include "transferwatch.h"

#include "differencewording.h"
#include "kestal.h"
#include "kestalcomparison.h"
#include "kestaldata.h"
#include "logcategories.h"

#include <QTimer>

// Gives "a", "a and b", or "a, b and c"; an empty list gives an empty text.
QString listedParts(const QStringList& parts)
{
    if (parts.size() < 2)
        return parts.join(QString());
    return parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + parts.last();
}

TransferWatch::TransferWatch(Kestal* session, QObject* parent)
    : QObject(parent)
    , m_session(session)
{
    connect(session, &Kestal::writeProgress, this, &TransferWatch::onWriteProgress);
    connect(session, &Kestal::readBackComplete, this, &TransferWatch::onReadBackComplete);
    connect(session, &Kestal::connectionStatusChange, this, &TransferWatch::onConnectionStatusChange);
    connect(session, &Kestal::answerTimeout, this,
            [this] { cutShort(QStringLiteral("the Kestal stopped answering")); });
    connect(session, &Kestal::retrying, this, [this](const QString& what) {
        // A retry is shown only while a transfer runs and has not been cut short.
        if (m_running && m_reason.isEmpty())
            setProgress(QStringLiteral("Retrying the %1…").arg(what));
    });
    connect(session, &Kestal::writeDropped, this, [this](const QString& what) {
        // Each dropped part is listed once, in the order reported.
        if (m_running && !m_dropped.contains(what))
            m_dropped.append(what);
    });
}

void TransferWatch::start(const Sent& sent)
{
    // Clears every result of the previous transfer before the new one starts.
    m_sent = sent;
    m_found.clear();
    m_dropped.clear();
    m_matched.clear();
    m_reason.clear();
    m_awaited.clear();
    if (sent.setlists)
        m_awaited.append(SetlistsPart);
    if (sent.pads)
        m_awaited.append(PadsPart);
    if (sent.config)
        m_awaited.append(ConfigurationPart);
    // With nothing sent, no transfer runs and finished is never emitted.
    m_running = !m_awaited.isEmpty();
    if (m_running)
        setProgress(QStringLiteral("Writing 0%"));
}

void TransferWatch::transfer(const Sent& parts)
{
    Sent sent = parts;
    if (parts.setlists) {
        // Read-back is compared with setlistsAsStored's form of the setlists, not with the
        // setlists as given.
        sent.setlists = Kestal::setlistsAsStored(*parts.setlists);
        m_session->transferSetlist(*parts.setlists);
    }
    if (parts.pads)
        m_session->transferPads(*parts.pads);
    if (parts.config)
        m_session->transferConfiguration(*parts.config);
    // Called after the transfer calls, so it records what was sent, including the converted
    // setlists.
    start(sent);
}

void TransferWatch::onWriteProgress(int echoed, int total)
{
    if (!m_running || !m_reason.isEmpty())
        return;
    // Once every write is echoed, only read-back remains.
    if (echoed >= total)
        setProgress(QStringLiteral("Reading back…"));
    else
        setProgress(QStringLiteral("Writing %1%").arg(writeProgressPercent(echoed, total)));
}

void TransferWatch::onReadBackComplete(const QString& what)
{
    // removeOne rejects a part that was not awaited or is already done, so a repeated read-back is
    // ignored.
    if (!m_running || !m_reason.isEmpty() || !m_awaited.removeOne(what))
        return;
    const KestalData& unit = *m_session->kestalData;
    const qsizetype differencesBefore = m_found.size();
    if (what == SetlistsPart)
        m_found.append(KestalComparison::compareSetlists(*m_sent.setlists, unit.setlists));
    else if (what == PadsPart)
        m_found.append(KestalComparison::comparePads(*m_sent.pads, unit.pads));
    else
        m_found.append(KestalComparison::compareConfiguration(*m_sent.config, unit.config));
    // A part that added no differences counts as matched.
    if (m_found.size() == differencesBefore)
        m_matched.append(what);
    if (m_awaited.isEmpty())
        finish(m_found.isEmpty() ? Outcome::Matches : Outcome::Differs);
}

void TransferWatch::onConnectionStatusChange()
{
    // Any state other than MASTER or SPARE cuts the transfer short.
    if (m_session->state != Kestal::MASTER && m_session->state != Kestal::SPARE)
        cutShort(QStringLiteral("the Kestal was disconnected"));
}

// The session reports the writes it dropped right after the time-out, or
// before it reports the disconnection: the end waits for the event loop so
// that the report names them all.
void TransferWatch::cutShort(const QString& reason)
{
    if (!m_running || !m_reason.isEmpty())
        return;
    m_reason = reason;
    qCWarning(catKestal).noquote() << "Transfer to the Kestal cut short:" << reason;
    // Until the queued finish runs, m_reason keeps progress and read-back from changing the
    // outcome.
    QTimer::singleShot(0, this, [this] { finish(Outcome::CutShort); });
}

QStringList TransferWatch::differences() const
{
    return DifferenceWording::readBack().lines(m_found, ListedDifferences);
}

QString TransferWatch::cutShortText() const
{
    QString text = QStringLiteral("The transfer to the Kestal was cut short: %1.").arg(m_reason);
    if (m_dropped.isEmpty())
        text += QStringLiteral("<br>It could not be read back to check what the Kestal holds.");
    else
        text += QStringLiteral("<br>The %1 were not written completely: the Kestal may hold only part of them.")
                    .arg(listedParts(m_dropped));
    return text + QStringLiteral("<br>Connect it and transfer again.");
}

void TransferWatch::finish(Outcome outcome)
{
    // Clearing m_running makes later session signals no-ops until start runs again.
    m_running = false;
    setProgress(QString());
    emit finished(outcome);
}

void TransferWatch::setProgress(const QString& text)
{
    // Repeated texts are not signalled again.
    if (text == m_progress)
        return;
    m_progress = text;
    emit progressChanged(text);
}
