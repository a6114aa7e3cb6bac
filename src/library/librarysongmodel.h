#pragma once

#include "librarysong.h"

#include <QAbstractTableModel>
#include <QList>

class SongLibrary;

// The library's songs as a table, one column per field, in the order last sorted by. Edits are not made
// here: a valid edit is handed on as songEdited, so that the page can make it
// an undoable step; the table follows the library when it changes.
class LibrarySongModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { NameColumn, ArtistColumn, BpmColumn, KeyColumn, LengthColumn, TagsColumn, NotesColumn, ColumnCount };
    static constexpr int IdRole = Qt::UserRole + 2;
    static inline const QString SongIdsMimeType = QStringLiteral("application/x-folvar-library-song-ids");

    explicit LibrarySongModel(SongLibrary* library, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    // Sorts by keys made once per song, not per comparison: a table of ten
    // thousand songs sorts in milliseconds.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    const LibrarySong& songAt(int row) const;
    // The ids a drag carries.
    static QList<qint64> songIds(const QMimeData* data);

signals:
    void songEdited(const LibrarySong& before, const LibrarySong& after);
    // A typed value that does not fit the field, with the reason.
    void editRefused(const QString& reason);

private:
    static QVariant displayValue(const LibrarySong& song, int column);
    // How the unit will show a name that changes on the way; a note in full.
    static QVariant toolTip(const LibrarySong& song, int column);
    // The song with the column set from the typed text; the reason when it cannot be.
    static QString edited(LibrarySong& song, int column, const QString& text);

    void applySort();

    SongLibrary* m_library;
    QList<int> m_order; // row -> position in the library's songs
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
