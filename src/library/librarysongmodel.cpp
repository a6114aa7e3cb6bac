/*
 * Shows the library's songs as a table with one column per field. Sorting goes through an index
 * list into the library's song list, which itself is never reordered. A cell edit is checked and
 * applied to a copy of the song, and the before and after values are emitted as songEdited. The
 * change is not written here; it appears only when the library signals songsChanged and the model
 * resets and re-sorts by the last chosen column. Dragged rows carry song ids in table order, which
 * songIds reads back for the setlist model.
 */
#include "librarysongmodel.h"

#include "songfields.h"
#include "songlibrary.h"
#include "sysexcodec.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

#include <QHash>

#include <algorithm>
#include <numeric>

LibrarySongModel::LibrarySongModel(SongLibrary* library, QObject* parent)
    : QAbstractTableModel(parent)
    , m_library(library)
{
    // The reset wraps the re-sort, so views never see m_order sized for the old list.
    connect(m_library, &SongLibrary::songsChanged, this, [this] {
        beginResetModel();
        applySort();
        endResetModel();
    });
    applySort();
}

// Notes the song id behind each persistent index, re-sorts, then moves each index to the row now
// holding that id. Selections thereby follow their songs; this relies on ids being unique.
void LibrarySongModel::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<qint64> ids;
    for (const QModelIndex& index : before)
        ids.append(songAt(index.row()).id);
    m_sortColumn = column;
    m_sortOrder = order;
    applySort();
    QHash<qint64, int> rows;
    for (int row = 0; row < m_order.size(); ++row)
        rows.insert(songAt(row).id, row);
    QModelIndexList after;
    for (qsizetype index = 0; index < before.size(); ++index)
        after.append(this->index(rows.value(ids.at(index)), before.at(index).column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// m_order maps a table row to an index in the library's list. With a column out of range, such as
// -1, it stays the identity and the library's order shows.
void LibrarySongModel::applySort()
{
    const QList<LibrarySong>& songs = m_library->songs();
    m_order.resize(songs.size());
    std::iota(m_order.begin(), m_order.end(), 0);
    if (m_sortColumn < 0 || m_sortColumn >= ColumnCount)
        return;
    // BPM and length sort as numbers, so 95 comes before 100. Other columns compare the
    // case-folded display text, so "abba" and "ABBA" compare equal.
    const bool numeric = m_sortColumn == BpmColumn || m_sortColumn == LengthColumn;
    QList<QString> texts;
    QList<int> numbers;
    for (const LibrarySong& song : songs) {
        if (numeric)
            numbers.append(m_sortColumn == BpmColumn ? song.bpm : song.lengthSeconds);
        else
            texts.append(displayValue(song, m_sortColumn).toString().toCaseFolded());
    }
    const bool ascending = m_sortOrder == Qt::AscendingOrder;
    // A stable sort keeps the library's order among equal values in either direction. Unknown BPM
    // or length, stored as 0, comes first when ascending.
    std::stable_sort(m_order.begin(), m_order.end(), [&](int left, int right) {
        // Written as two comparisons to give -1, 0 or 1 without subtracting.
        const int compared = numeric ? (numbers.at(left) > numbers.at(right)) - (numbers.at(left) < numbers.at(right))
                                     : texts.at(left).compare(texts.at(right));
        return ascending ? compared < 0 : compared > 0;
    });
}

int LibrarySongModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_order.size());
}

int LibrarySongModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

const LibrarySong& LibrarySongModel::songAt(int row) const
{
    return m_library->songs().at(m_order.at(row));
}

QVariant LibrarySongModel::displayValue(const LibrarySong& song, int column)
{
    switch (column) {
    case NameColumn:
        return song.name;
    case ArtistColumn:
        return song.artist;
    case BpmColumn:
        // A BPM of 0 shows as empty text, and the same rule applies when comparing edits.
        return song.bpm > 0 ? QString::number(song.bpm) : QString();
    case KeyColumn:
        return song.key;
    case LengthColumn:
        return formatSongLength(song.lengthSeconds);
    case TagsColumn:
        return song.tags;
    case NotesColumn:
        return song.notes;
    }
    return {};
}

QVariant LibrarySongModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const LibrarySong& song = songAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return displayValue(song, index.column());
    case IdRole:
        return song.id;
    case Qt::ToolTipRole:
        return toolTip(song, index.column());
    case Qt::TextAlignmentRole:
        if (index.column() == BpmColumn || index.column() == LengthColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant LibrarySongModel::toolTip(const LibrarySong& song, int column)
{
    switch (column) {
    case NameColumn: {
        // The name's tooltip is whatever sentTextNote returns for it; an empty note gives no
        // tooltip.
        const QString note = sentTextNote(song.name);
        return note.isEmpty() ? QVariant() : note;
    }
    case NotesColumn:
        // A long note is wider than its column.
        return song.notes.isEmpty() ? QVariant() : song.notes;
    default:
        return {};
    }
}

QVariant LibrarySongModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList Titles = {QStringLiteral("Name"), QStringLiteral("Artist"), QStringLiteral("BPM"),
                                       QStringLiteral("Key"),  QStringLiteral("Length"), QStringLiteral("Tags"),
                                       QStringLiteral("Notes")};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // A section past the seventh title yields an empty string.
    return Titles.value(section);
}

Qt::ItemFlags LibrarySongModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (m_library->isWritable())
        result |= Qt::ItemIsEditable;
    return result;
}

// Changes only the field of the given column on the passed copy. It returns the problem text, or
// an empty string on success. Every field is trimmed except notes, which keep the text as typed. A
// negative BPM or length from the parsers marks input that could not be read.
QString LibrarySongModel::edited(LibrarySong& song, int column, const QString& text)
{
    const QString trimmed = text.trimmed();
    switch (column) {
    case NameColumn: {
        const QString problem = songNameProblem(trimmed);
        if (!problem.isEmpty())
            return problem;
        song.name = trimmed;
        return QString();
    }
    case ArtistColumn:
        song.artist = trimmed;
        return QString();
    case BpmColumn:
        song.bpm = parseSongBpm(trimmed);
        return song.bpm < 0 ? QStringLiteral("BPM is a number from 1 to %1").arg(MaxSongBpm) : QString();
    case KeyColumn:
        song.key = trimmed;
        return QString();
    case LengthColumn:
        song.lengthSeconds = parseSongLength(trimmed);
        return song.lengthSeconds < 0 ? QStringLiteral("a length is typed as m:ss, h:mm:ss or seconds") : QString();
    case TagsColumn:
        song.tags = trimmed;
        return QString();
    case NotesColumn:
        song.notes = text;
        return QString();
    }
    return QStringLiteral("no such column");
}

bool LibrarySongModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !m_library->isWritable())
        return false;
    // The edit is made on a copy, so the library's song stays as it is until the caller applies
    // songEdited.
    const LibrarySong& before = songAt(index.row());
    LibrarySong after = before;
    const QString problem = edited(after, index.column(), value.toString());
    if (!problem.isEmpty()) {
        emit editRefused(problem);
        return false;
    }
    // An edit whose shown text equals the old one, such as retyping the same name with extra
    // blanks, emits nothing and reports no change.
    if (displayValue(after, index.column()) == displayValue(before, index.column()) && after.notes == before.notes)
        return false;
    // Returns true although the table changes only after the caller applies the edit and the
    // library signals songsChanged.
    emit songEdited(before, after);
    return true;
}

QStringList LibrarySongModel::mimeTypes() const
{
    return {SongIdsMimeType};
}

// A selected row arrives once per column, so rows are made unique and then sorted. Ids rather than
// rows are packed, so the drag stays valid even if this table is re-sorted.
QMimeData* LibrarySongModel::mimeData(const QModelIndexList& indexes) const
{
    QList<int> rows;
    for (const QModelIndex& index : indexes) {
        if (index.isValid() && !rows.contains(index.row()))
            rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (const int row : rows)
        stream << songAt(row).id;
    auto* data = new QMimeData;
    data->setData(SongIdsMimeType, bytes);
    return data;
}

// Null data or a missing format gives an empty list. Reading stops at the first stream error,
// keeping the ids read so far.
QList<qint64> LibrarySongModel::songIds(const QMimeData* data)
{
    QList<qint64> ids;
    if (!data || !data->hasFormat(SongIdsMimeType))
        return ids;
    QDataStream stream(data->data(SongIdsMimeType));
    while (!stream.atEnd()) {
        qint64 id = 0;
        stream >> id;
        if (stream.status() != QDataStream::Ok)
            break;
        ids.append(id);
    }
    return ids;
}
