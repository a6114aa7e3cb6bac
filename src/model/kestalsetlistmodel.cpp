/*
 * Shows the tracks of one setlist, chosen by its position in the owner's list, as rows: five
 * columns for track lists, two for marker lists. Each structural change runs through resetAround,
 * which wraps the change, the trim to the type's track limit and the rowNumberChanged signal in
 * one model reset. Text columns are read and written through trackField; the first column is
 * derived, being the row for track lists and, for marker lists, a note kept at row plus one.
 */
#include "kestalsetlistmodel.h"

#include "naminghelpers.h"

#include <QStringList>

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
        // Cast so both kinds of return share one deduced pointer type.
        return static_cast<decltype(&entry.name)>(nullptr);
    }
}

void renumberMarkers(setlist& list)
{
    // Markers are numbered from 1 in row order: rows 0, 1, 2 get notes 1, 2, 3.
    for (int row = 0; row < list.tracks.size(); ++row)
        list.tracks[row].note = static_cast<quint8>(row + 1);
}

} // namespace

KestalSetlistModel::KestalSetlistModel(QList<setlist>& setlists, int index, QObject* parent)
    : QAbstractTableModel(parent)
    , m_setlists(setlists)
    , m_index(index)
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
    // Counts come from the setlist selected now, so an index kept across a reset or a change of
    // list is refused.
    return index.isValid() && index.model() == this && index.row() < rowCount() && index.column() < columnCount();
}

QVariant KestalSetlistModel::data(const QModelIndex& index, int role) const
{
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || !isShownCell(index))
        return QVariant();
    const setlist& selected = *selectedSetlist();
    const track& entry = selected.tracks.at(index.row());
    // Only display turns the stored seconds into minutes and seconds; the edit role gives the
    // stored text, e.g. "120".
    if (index.column() == LengthColumn && role == Qt::DisplayRole)
        return minutesAndSeconds(entry.length.toInt());
    if (index.column() != NumberColumn)
        return *trackField(entry, index.column());
    // Track lists number from 0 by row; nothing is stored for them.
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
    // section stays below columnCount, so a marker list shows only "#" and "Name".
    return titles.at(section);
}

Qt::ItemFlags KestalSetlistModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (!isShownCell(index))
        return result;
    result |= Qt::ItemIsSelectable;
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
        // Reached only through a direct setData call, since flags leave this column uneditable and
        // swapRows skips it.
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
    // change is held by reference, which holds because resetAround calls it before returning.
    resetAround([this, &change] {
        if (setlist* selected = selectedSetlist())
            change(*selected);
    });
}

void KestalSetlistModel::resetAround(const std::function<void()>& change)
{
    beginResetModel();
    change();
    // Trimmed inside the reset, so views only see the list within its limit.
    checkSetlistSize();
    endResetModel();
    emit rowNumberChanged();
}

void KestalSetlistModel::onAddTrack(int row)
{
    // Row -1 inserts at the top and the last row appends, because the new track goes at row + 1.
    if (!selectedSetlist() || row < -1 || row >= rowCount())
        return;
    resetWith([row](setlist& list) {
        // At the limit, the trim in the reset then drops the list's last row, so adding after the
        // last row leaves the list as it was.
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
        // Marker notes close the gap: removing row 1 of notes 1, 2, 3 leaves 1, 2.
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
    // Values go through data and setData with the edit role, so the length moves as stored seconds
    // rather than its display text; a marker list swaps only its name.
    for (int column = NameColumn; column <= lastColumn; ++column) {
        const QModelIndex firstCell = index(first, column);
        const QModelIndex secondCell = index(second, column);
        const QVariant firstValue = data(firstCell, Qt::EditRole);
        setData(firstCell, data(secondCell, Qt::EditRole));
        setData(secondCell, firstValue);
    }
    // Whole rows are reported again, on top of the per-cell signals from setData.
    emit dataChanged(index(first, 0), index(first, lastColumn));
    emit dataChanged(index(second, 0), index(second, lastColumn));
}
