#pragma once

#include <QAbstractListModel>
#include <QList>

class SongLibrary;

// The songs of one library setlist, in order. Songs dragged from the song
// table are inserted where they are dropped, and entries dragged within the
// list move. The change is not made here: the new order is handed on as
// orderRequested, so that the page can make it an undoable step.
class LibrarySetlistModel : public QAbstractListModel {
    Q_OBJECT

public:
    static inline const QString RowsMimeType = QStringLiteral("application/x-folvar-library-setlist-rows");

    explicit LibrarySetlistModel(SongLibrary* library, QObject* parent = nullptr);

    void setSetlist(qint64 id);
    qint64 setlistId() const { return m_setlistId; }
    QList<qint64> songIds() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    // The order after inserting the songs before `row` (-1: at the end).
    static QList<qint64> inserted(const QList<qint64>& order, const QList<qint64>& songs, int row);
    // The order after moving the rows to stand before `row` (-1: at the end), kept in their order.
    static QList<qint64> moved(const QList<qint64>& order, QList<int> rows, int row);

signals:
    void orderRequested(qint64 setlistId, const QList<qint64>& songIds);

private:
    SongLibrary* m_library;
    qint64 m_setlistId = 0;
};
