/*
 * Shows one library setlist as numbered rows, reading the order from the library on every call
 * instead of caching it. Drops are never applied here. A move of the model's own rows, or an
 * insert of song ids dragged from the song table, is computed by the static helpers moved and
 * inserted. The result is emitted as orderRequested, and the rows change only when the library
 * then signals a change and the model resets.
 */
#include "librarysetlistmodel.h"

#include "librarysongmodel.h"
#include "songfields.h"
#include "songlibrary.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

#include <algorithm>

LibrarySetlistModel::LibrarySetlistModel(SongLibrary* library, QObject* parent)
    : QAbstractListModel(parent)
    , m_library(library)
{
    // Both signals reset the model: setlistsChanged because the order may differ, and songsChanged
    // because row text comes from song names and lengths.
    const auto reset = [this] {
        beginResetModel();
        endResetModel();
    };
    connect(m_library, &SongLibrary::setlistsChanged, this, reset);
    connect(m_library, &SongLibrary::songsChanged, this, reset);
}

void LibrarySetlistModel::setSetlist(qint64 id)
{
    beginResetModel();
    m_setlistId = id;
    endResetModel();
}

// An id of no existing setlist, including 0 before one is chosen, gives an empty list and so zero
// rows.
QList<qint64> LibrarySetlistModel::songIds() const
{
    const LibrarySetlist* list = m_library->setlist(m_setlistId);
    return list ? list->songIds : QList<qint64>();
}

int LibrarySetlistModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(songIds().size());
}

QVariant LibrarySetlistModel::data(const QModelIndex& index, int role) const
{
    const QList<qint64> ids = songIds();
    if (!index.isValid() || index.row() >= ids.size())
        return {};
    const LibrarySong* song = m_library->song(ids.at(index.row()));
    if (!song)
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const QString length = formatSongLength(song->lengthSeconds);
        // Rows are numbered from 1. The length in parentheses is left out when formatSongLength
        // gives empty text.
        return QStringLiteral("%1. %2").arg(index.row() + 1).arg(song->name)
            + (length.isEmpty() ? QString() : QStringLiteral("  (%1)").arg(length));
    }
    case LibrarySongModel::IdRole:
        return song->id;
    case Qt::ToolTipRole:
        return song->artist.isEmpty() ? song->name : QStringLiteral("%1 - %2").arg(song->name, song->artist);
    default:
        return {};
    }
}

Qt::ItemFlags LibrarySetlistModel::flags(const QModelIndex& index) const
{
    // Only the root accepts drops, and only when a setlist is chosen and the library is writable.
    // Entries can be dragged but are not drop targets themselves.
    const Qt::ItemFlags editable = m_library->isWritable() ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    if (!index.isValid())
        return m_setlistId != 0 ? editable : Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

Qt::DropActions LibrarySetlistModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

QStringList LibrarySetlistModel::mimeTypes() const
{
    return {RowsMimeType, LibrarySongModel::SongIdsMimeType};
}

// Only row numbers are packed, in the order of the given indexes. They refer to the current order,
// so they mean something only to this model.
QMimeData* LibrarySetlistModel::mimeData(const QModelIndexList& indexes) const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (const QModelIndex& index : indexes)
        stream << index.row();
    auto* data = new QMimeData;
    data->setData(RowsMimeType, bytes);
    return data;
}

bool LibrarySetlistModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const
{
    // Refuses drops with no setlist, a read-only library, no data, or neither of the two formats.
    return m_setlistId != 0 && m_library->isWritable() && data
        && (data->hasFormat(RowsMimeType) || data->hasFormat(LibrarySongModel::SongIdsMimeType));
}

bool LibrarySetlistModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                       const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // Dropped onto an entry: before it.
    const int target = row >= 0 ? row : (parent.isValid() ? parent.row() : -1);
    const QList<qint64> order = songIds();
    if (data->hasFormat(RowsMimeType)) {
        QList<int> rows;
        QDataStream stream(data->data(RowsMimeType));
        // Reading stops at the end or at the first stream error, keeping the rows read so far.
        while (!stream.atEnd()) {
            int moving = 0;
            stream >> moving;
            if (stream.status() != QDataStream::Ok)
                break;
            rows.append(moving);
        }
        emit orderRequested(m_setlistId, moved(order, rows, target));
    } else {
        emit orderRequested(m_setlistId, inserted(order, LibrarySongModel::songIds(data), target));
    }
    // The entries change when the library does; nothing is for the view to remove.
    return false;
}

// A negative or too large row means the end. Example: [a, b, c] with songs [x, y] at row 1 gives
// [a, x, y, b, c]. Songs already in the list are added again.
QList<qint64> LibrarySetlistModel::inserted(const QList<qint64>& order, const QList<qint64>& songs, int row)
{
    QList<qint64> result = order;
    const qsizetype at = row < 0 || row > order.size() ? order.size() : row;
    for (qsizetype index = 0; index < songs.size(); ++index)
        result.insert(at + index, songs.at(index));
    return result;
}

// Sorts the rows, drops duplicates and out-of-range rows, then takes the moving songs out in list
// order and inserts them into the rest. Each moving row above the target lowers the target by one.
// Example: [a, b, c, d] with rows [3, 0] before row 2 gives staying [b, c] and moving [a, d] at 1,
// so the result is [b, a, d, c].
QList<qint64> LibrarySetlistModel::moved(const QList<qint64>& order, QList<int> rows, int row)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(
        std::remove_if(rows.begin(), rows.end(), [&order](int moving) { return moving < 0 || moving >= order.size(); }),
        rows.end());
    qsizetype target = row < 0 || row > order.size() ? order.size() : row;
    QList<qint64> moving;
    QList<qint64> staying;
    for (qsizetype index = 0; index < order.size(); ++index) {
        if (rows.contains(static_cast<int>(index))) {
            moving.append(order.at(index));
            // This compares against the requested row. With -1 nothing is lowered, and the target
            // stays past the end of staying, which inserted then clamps to the end.
            if (index < row)
                --target;
        } else {
            staying.append(order.at(index));
        }
    }
    return inserted(staying, moving, static_cast<int>(target));
}
