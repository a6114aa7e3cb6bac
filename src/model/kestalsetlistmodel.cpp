#include "kestalsetlistmodel.h"

#include "naminghelpers.h"
#include "trackclipboard.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QStringList>

#include <algorithm>

namespace {

enum Column { NumberColumn = 0, NameColumn, BpmColumn, KeyColumn, LengthColumn };

constexpr int TrackListColumns = 5;
constexpr int MarkerListColumns = 2;

// The text field shown in a column; null for the number column. Works on a
// track and on a read-only track alike.
template <typename Track>
auto* trackField(Track& entry, int column)
{
    switch (column) {
    case NameColumn:
        return &entry.name;
    case BpmColumn:
        return &entry.bpm;
    case KeyColumn:
        return &entry.key;
    case LengthColumn:
        return &entry.length;
    default:
        return static_cast<decltype(&entry.name)>(nullptr);
    }
}

void renumberMarkers(setlist& list)
{
    for (int row = 0; row < list.tracks.size(); ++row)
        list.tracks[row].note = static_cast<quint8>(row + 1);
}

QList<int> sortedRows(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

} // namespace

KestalSetlistModel::KestalSetlistModel(QList<setlist>& setlists, int index, QObject* parent)
    : QAbstractTableModel(parent)
    , m_setlists(setlists)
    , m_index(index)
    , m_origin(QStringLiteral("%1:%2").arg(QCoreApplication::applicationPid()).arg(quintptr(this)))
{
}

setlist* KestalSetlistModel::selectedSetlist()
{
    if (m_index < 0 || m_index >= m_setlists.size())
        return nullptr;
    return &m_setlists[m_index];
}

const setlist* KestalSetlistModel::selectedSetlist() const
{
    if (m_index < 0 || m_index >= m_setlists.size())
        return nullptr;
    return &m_setlists.at(m_index);
}

int KestalSetlistModel::rowCount(const QModelIndex& parent) const
{
    const setlist* selected = selectedSetlist();
    if (parent.isValid() || !selected)
        return 0;
    return selected->tracks.size();
}

int KestalSetlistModel::columnCount(const QModelIndex& parent) const
{
    const setlist* selected = selectedSetlist();
    if (parent.isValid() || !selected)
        return 0;
    return isTrackList(selected->type) ? TrackListColumns : MarkerListColumns;
}

bool KestalSetlistModel::isShownCell(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this && index.row() < rowCount() && index.column() < columnCount();
}

QVariant KestalSetlistModel::data(const QModelIndex& index, int role) const
{
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || !isShownCell(index))
        return QVariant();
    const setlist& selected = *selectedSetlist();
    const track& entry = selected.tracks.at(index.row());
    if (index.column() == LengthColumn && role == Qt::DisplayRole)
        return minutesAndSeconds(entry.length.toInt());
    if (index.column() != NumberColumn)
        return *trackField(entry, index.column());
    if (isTrackList(selected.type))
        return index.row();
    return static_cast<int>(entry.note);
}

QVariant KestalSetlistModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QVariant();
    static const QStringList titles = {
        QStringLiteral("#"),   QStringLiteral("Name"),   QStringLiteral("BPM"),
        QStringLiteral("Key"), QStringLiteral("Length"),
    };
    return titles.at(section);
}

Qt::ItemFlags KestalSetlistModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (!index.isValid() && selectedSetlist())
        return result | Qt::ItemIsDropEnabled; // below the last row
    if (!isShownCell(index))
        return result;
    result |= Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (index.column() != NumberColumn)
        result |= Qt::ItemIsEditable;
    return result;
}

bool KestalSetlistModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !isShownCell(index))
        return false;
    setlist& selected = *selectedSetlist();
    track& entry = selected.tracks[index.row()];
    if (index.column() == NumberColumn) {
        // The number column of a track list is the row itself; a marker takes
        // its row's number whatever was typed, so the list stays in order.
        if (isTrackList(selected.type))
            return false;
        entry.note = static_cast<quint8>(index.row() + 1);
    } else {
        *trackField(entry, index.column()) = value.toString();
    }
    emit dataChanged(index, index);
    return true;
}

void KestalSetlistModel::setIndex(int index)
{
    if (index < 0)
        return;
    // Re-pointed inside the reset: whoever commits an open edit when the reset
    // begins still writes into the setlist it was typed for.
    resetAround([this, index] { m_index = index; });
}

void KestalSetlistModel::onParametersChanged()
{
    resetData();
}

void KestalSetlistModel::checkSetlistSize()
{
    setlist* selected = selectedSetlist();
    if (!selected)
        return;
    const int limit = trackLimit(selected->type);
    if (selected->tracks.size() > limit)
        selected->tracks.resize(limit);
}

void KestalSetlistModel::resetData()
{
    resetAround([] {});
}

void KestalSetlistModel::resetWith(const std::function<void(setlist&)>& change)
{
    resetAround([this, &change] {
        if (setlist* selected = selectedSetlist())
            change(*selected);
    });
}

void KestalSetlistModel::resetAround(const std::function<void()>& change)
{
    beginResetModel();
    change();
    checkSetlistSize();
    endResetModel();
    emit rowNumberChanged();
}

void KestalSetlistModel::onAddTrack(int row)
{
    if (!selectedSetlist() || row < -1 || row >= rowCount())
        return;
    resetWith([row](setlist& list) {
        list.tracks.insert(row + 1, track());
        if (!isTrackList(list.type))
            renumberMarkers(list);
    });
    emit tracksEdited();
}

void KestalSetlistModel::onRemoveTrack(int row)
{
    if (!selectedSetlist() || row < 0 || row >= rowCount())
        return;
    resetWith([row](setlist& list) {
        list.tracks.removeAt(row);
        if (!isTrackList(list.type))
            renumberMarkers(list);
    });
    emit tracksEdited();
}

void KestalSetlistModel::swapRows(int first, int second)
{
    const int rows = rowCount();
    if (first < 0 || second < 0 || first >= rows || second >= rows || first == second)
        return;
    const int lastColumn = columnCount() - 1;
    for (int column = NameColumn; column <= lastColumn; ++column) {
        const QModelIndex firstCell = index(first, column);
        const QModelIndex secondCell = index(second, column);
        const QVariant firstValue = data(firstCell, Qt::EditRole);
        setData(firstCell, data(secondCell, Qt::EditRole));
        setData(secondCell, firstValue);
    }
    emit dataChanged(index(first, 0), index(first, lastColumn));
    emit dataChanged(index(second, 0), index(second, lastColumn));
}

// Drag and drop ----------------------------------------------------------------

QStringList KestalSetlistModel::mimeTypes() const
{
    return {TrackMimeType, QStringLiteral("text/plain")};
}

QMimeData* KestalSetlistModel::mimeData(const QModelIndexList& indexes) const
{
    const setlist* selected = selectedSetlist();
    if (!selected)
        return nullptr;
    QList<int> rows;
    for (const QModelIndex& index : indexes) {
        if (isShownCell(index))
            rows.append(index.row());
    }
    TrackTransfer transfer;
    transfer.rows = sortedRows(rows);
    transfer.tracks = tracksAt(transfer.rows);
    transfer.origin = m_origin;
    transfer.setlistIndex = m_index;
    auto* data = new QMimeData;
    TrackClipboard::write(*data, transfer, selected->type);
    return data;
}

Qt::DropActions KestalSetlistModel::supportedDropActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

Qt::DropActions KestalSetlistModel::supportedDragActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

bool KestalSetlistModel::canDropMimeData(const QMimeData* data, Qt::DropAction /*action*/, int /*row*/, int /*column*/,
                                         const QModelIndex& /*parent*/) const
{
    return m_acceptsDrops && data && selectedSetlist() && TrackClipboard::canRead(*data);
}

bool KestalSetlistModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                      const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    const int target = row >= 0 ? row : (parent.isValid() ? parent.row() : rowCount());
    const TrackTransfer transfer = TrackClipboard::transferOf(*data);
    if (transfer.origin == m_origin && transfer.setlistIndex == m_index) {
        moveTracks(transfer.rows, target);
        return true;
    }
    const TrackRows read = TrackClipboard::read(*data, selectedSetlist()->type);
    QString problem = read.problems.join(QLatin1Char('\n'));
    if (problem.isEmpty() && !read.tracks.isEmpty() && insertTracks(target, read.tracks, &problem)) {
        emit tracksDropped(read.tracks.size());
        return true;
    }
    if (!problem.isEmpty())
        emit dropRefused(problem);
    return false;
}

// Several tracks at once ----------------------------------------------------------

QList<track> KestalSetlistModel::tracksAt(const QList<int>& rows) const
{
    QList<track> found;
    const setlist* selected = selectedSetlist();
    if (!selected)
        return found;
    for (int row : rows) {
        if (row >= 0 && row < selected->tracks.size())
            found.append(selected->tracks.at(row));
    }
    return found;
}

bool KestalSetlistModel::insertTracks(int row, const QList<track>& tracks, QString* problem)
{
    const setlist* selected = selectedSetlist();
    if (!selected || tracks.isEmpty())
        return false;
    const QString noRoom = TrackClipboard::roomProblem(*selected, tracks.size());
    if (!noRoom.isEmpty()) {
        if (problem)
            *problem = noRoom;
        return false;
    }
    resetWith([row, &tracks](setlist& list) { TrackClipboard::insert(list, row, tracks); });
    return true;
}

void KestalSetlistModel::removeTracks(const QList<int>& rows)
{
    if (tracksAt(rows).isEmpty())
        return;
    resetWith([&rows](setlist& list) { TrackClipboard::take(list, sortedRows(rows)); });
}

void KestalSetlistModel::moveTracks(const QList<int>& rows, int target)
{
    const QList<int> moving = sortedRows(rows);
    if (tracksAt(moving).isEmpty())
        return;
    const auto before = std::count_if(moving.cbegin(), moving.cend(), [target](int row) { return row < target; });
    const int at = target - static_cast<int>(before);
    // Rows dropped back where they stand change nothing.
    if (moving.last() - moving.first() + 1 == moving.size() && at == moving.first())
        return;
    resetWith([&moving, at](setlist& list) { TrackClipboard::insert(list, at, TrackClipboard::take(list, moving)); });
    emit tracksMoved(moving.size());
}

void KestalSetlistModel::showChangedRows(const setlist& previous)
{
    const setlist* selected = selectedSetlist();
    if (!selected || selected->tracks.size() != previous.tracks.size()) {
        resetData();
        return;
    }
    const int lastColumn = columnCount() - 1;
    for (int row = 0; row < selected->tracks.size(); ++row) {
        if (selected->tracks.at(row) != previous.tracks.at(row))
            emit dataChanged(index(row, 0), index(row, lastColumn));
    }
}
