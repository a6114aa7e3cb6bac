/*
 * Supplies the compare page with two copies of the data, one per side, chosen among the unit, the
 * computer copy, the backups in the backup folder and data files the user opened. refresh rebuilds
 * the source list, falls back to the first source for a side whose choice has gone, loads both
 * copies, fills each one's missing pads and configuration from the other and hands both to the
 * page. It runs whenever the page is shown, and on changes of either session while the page is
 * visible. Sources are known by id strings: two fixed ids, and files as "file:" plus a path. apply
 * writes chosen differences into the computer copy only, and only when exactly one side is the
 * computer.
 */
#include "comparefeed.h"

#include "datafilesections.h"
#include "kestal.h"
#include "kestalcomparison.h"
#include "kestaldata.h"
#include "logcategories.h"
#include "unitbackup.h"

#include <QEvent>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString UnitId = QStringLiteral("kestal");
const QString ComputerId = QStringLiteral("computer");
// Any id other than the two fixed ones is read as a data file from what follows this prefix's
// length.
const QString FileIdPrefix = QStringLiteral("file:");

// A live session always has every section, so all three flags are set.
DataFileSections wholeCopy(const KestalData& data)
{
    DataFileSections copy;
    copy.hasSetlists = copy.hasPads = copy.hasConfig = true;
    copy.setlists = data.setlists;
    copy.pads = data.pads;
    copy.config = data.config;
    return copy;
}

// A section a data file leaves out is not compared: it takes the other
// copy's, rather than showing every pad as missing.
void fillMissing(DataFileSections& copy, const DataFileSections& other)
{
    // Setlists are not filled, so a file without them compares with no setlists.
    if (!copy.hasPads)
        copy.pads = other.pads;
    if (!copy.hasConfig)
        copy.config = other.config;
}

void fillData(const DataFileSections& copy, KestalData& data)
{
    data.setlists = copy.setlists;
    data.pads = copy.pads;
    data.config = copy.config;
}

} // namespace

CompareFeed::CompareFeed(ComparePage* page, Kestal* unit, Kestal* computer, QObject* parent)
    : QObject(parent)
    , m_page(page)
    , m_unit(unit)
    , m_computer(computer)
    , m_backupFolder(UnitBackup::defaultFolder())
    , m_left(UnitId)
    , m_right(ComputerId)
{
    connect(page, &ComparePage::sourceChosen, this, &CompareFeed::choose);
    connect(page, &ComparePage::fileChosen, this, &CompareFeed::chooseFile);
    // Both sessions' changes trigger a refresh, since either can be a side of the comparison.
    for (Kestal* session : {unit, computer}) {
        for (auto change : {&Kestal::configurationChange, &Kestal::padListChange, &Kestal::setlistListChange,
                            &Kestal::connectionStatusChange})
            connect(session, change, this, &CompareFeed::refreshWhenShown);
    }
    // The filter catches the page's Show event to refresh on each display.
    page->installEventFilter(this);
}

CompareFeed::~CompareFeed() = default;

bool CompareFeed::eventFilter(QObject* watched, QEvent* event)
{
    // Backups and the unit come and go while the page is hidden.
    if (watched == m_page && event->type() == QEvent::Show)
        refresh();
    // The event is never consumed; the page still gets its Show.
    return QObject::eventFilter(watched, event);
}

void CompareFeed::refreshWhenShown()
{
    if (m_page->isVisible())
        refresh();
}

QList<ComparePage::Source> CompareFeed::sources() const
{
    QList<ComparePage::Source> list;
    // The unit is listed only once its copy is complete, so a half-read unit cannot be chosen.
    if (m_unit->copyComplete())
        list.append({UnitId, QStringLiteral("Kestal")});
    list.append({ComputerId, QStringLiteral("Computer copy")});
    list.append(ComparePage::backupSources(UnitBackup::list(m_backupFolder)));
    for (const QString& id : m_files)
        list.append({id, QFileInfo(id.mid(FileIdPrefix.size())).fileName()});
    return list;
}

void CompareFeed::refresh()
{
    const QList<ComparePage::Source> available = sources();
    m_page->setSources(available);
    // A copy that is gone (the unit unplugged, a backup removed) gives way to the first one listed.
    for (Side side : {Side::Left, Side::Right}) {
        // The computer copy is always listed, so available is never empty and first() below always
        // exists.
        const bool listed = std::any_of(available.cbegin(), available.cend(),
                                        [&](const ComparePage::Source& source) { return source.id == chosen(side); });
        if (!listed)
            chosen(side) = available.first().id;
        m_page->setChosen(side, chosen(side));
    }
    DataFileSections left;
    DataFileSections right;
    QString reason;
    // The right copy is not read when the left fails, and the reason is the failing copy's.
    if (!load(m_left, left, &reason) || !load(m_right, right, &reason)) {
        qCWarning(catWindow).noquote() << "A copy to compare could not be read:" << reason;
        m_page->setDifferences({});
        m_page->setApplyAllowed(false);
        return;
    }
    // Left is filled from right first, then right from the filled left; a section both copies lack
    // stays empty on both.
    fillMissing(left, right);
    fillMissing(right, left);
    KestalData leftData;
    KestalData rightData;
    fillData(left, leftData);
    fillData(right, rightData);
    m_page->setCopies(leftData, rightData);
    // Apply needs a computer side, since changes are only ever written there.
    m_page->setApplyAllowed(computerChosen());
}

bool CompareFeed::computerChosen() const
{
    // True when exactly one side is the computer: both sides on the computer, or neither, gives
    // false.
    return (m_left == ComputerId) != (m_right == ComputerId);
}

bool CompareFeed::load(const QString& id, DataFileSections& copy, QString* reason) const
{
    if (id == UnitId) {
        copy = wholeCopy(*m_unit->kestalData);
        return true;
    }
    if (id == ComputerId) {
        copy = wholeCopy(*m_computer->kestalData);
        return true;
    }
    const QString path = id.mid(FileIdPrefix.size());
    if (!DataFileSections::read(path, copy, reason))
        return false;
    // A file that reads but holds no section at all is refused like an unreadable one.
    if (copy.isEmpty()) {
        if (reason)
            *reason = QStringLiteral("it holds no setlists, pads or configuration");
        return false;
    }
    return true;
}

void CompareFeed::choose(Side side, const QString& id)
{
    chosen(side) = id;
    refresh();
}

void CompareFeed::chooseFile(Side side, const QString& path)
{
    DataFileSections copy;
    QString reason;
    // On failure the page is refreshed so that its choice goes back to a listed source.
    if (!load(FileIdPrefix + path, copy, &reason)) {
        qCWarning(catWindow).noquote() << "Cannot compare" << path << reason;
        emit fileUnreadable(path, reason);
        refresh();
        return;
    }
    // The id uses the absolute path, so a file chosen again through another relative path gives no
    // second entry.
    const QString id = FileIdPrefix + QFileInfo(path).absoluteFilePath();
    if (!m_files.contains(id))
        m_files.append(id);
    choose(side, id);
}

void CompareFeed::apply(const QList<DataDifference>& chosenDifferences)
{
    if (!computerChosen() || chosenDifferences.isEmpty())
        return;
    // Both sides cannot be the computer here, as computerChosen has passed.
    const Side computerSide = m_left == ComputerId ? Side::Left : Side::Right;
    DataFileSections other;
    DataFileSections computer = wholeCopy(*m_computer->kestalData);
    // If the other copy no longer reads, nothing is applied.
    if (!load(computerSide == Side::Left ? m_right : m_left, other))
        return;
    // Only the other copy is filled, from the computer copy, so a section it lacks matches the
    // computer copy.
    fillMissing(other, computer);
    KestalData source;
    KestalData target;
    fillData(other, source);
    fillData(computer, target);
    // target starts as the computer copy; comparing the changed target with the computer copy
    // below shows which sections differ.
    KestalComparison::apply(chosenDifferences, target, source, computerSide);
    qCInfo(catWindow) << "Applying" << chosenDifferences.size() << "differences to the computer copy";
    // Only the sections that changed are put back, so that the other tables keep their place.
    if (!KestalComparison::compareSetlists(computer.setlists, target.setlists).isEmpty())
        m_computer->transferSetlist(target.setlists);
    if (!KestalComparison::comparePads(computer.pads, target.pads).isEmpty())
        m_computer->transferPads(target.pads);
    if (!KestalComparison::compareConfiguration(computer.config, target.config).isEmpty())
        m_computer->transferConfiguration(target.config);
}
