#pragma once

#include "setlist.h"

#include <QString>

#include <QAbstractTableModel>
#include <QList>

#include <functional>

class QMimeData;
struct track;

// The tracks of one setlist of a device image as an editable table. Edits go
// straight into the owner's list. The selected setlist is looked up by its
// position on every access, so a list that the owner has changed since the
// last re-pointing is never reached through a stale address. The length
// shows as minutes and seconds ("02:00") and is edited as seconds ("120").
class KestalSetlistModel : public QAbstractTableModel {
    Q_OBJECT

public:
    KestalSetlistModel(QList<setlist>& setlists, int index, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Tracks are dragged as rows; a drop from this table moves them, any other
    // drop inserts copies (our own type, or rows of text from another program).
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    // A read-only copy takes no drops.
    void setAcceptsDrops(bool accepts) { m_acceptsDrops = accepts; }
    // Tells this table's drags from any other's.
    const QString& dragOrigin() const { return m_origin; }

    // The selected setlist's tracks at the rows, in row order.
    QList<track> tracksAt(const QList<int>& rows) const;
    // Inserts before `row` (appends when past the end); false, with the reason
    // in `problem`, when the setlist has no room for them.
    bool insertTracks(int row, const QList<track>& tracks, QString* problem = nullptr);
    void removeTracks(const QList<int>& rows);
    // Moves the rows, in their order, so that they stand before `target`
    // (counted before the move; the row count appends them).
    void moveTracks(const QList<int>& rows, int target);
    // The selected setlist's tracks were replaced behind the model: with as
    // many rows as `previous`, only the rows that differ are redrawn.
    void showChangedRows(const setlist& previous);

    int selectedIndex() const { return m_index; }
    void setIndex(int index);
    void checkSetlistSize();
    void resetData();
    // Exchanges every shown column but the first, which stays positional.
    void swapRows(int first, int second);

signals:
    void rowNumberChanged();
    // A track was added or removed (not a reset to other data).
    void tracksEdited();
    // Tracks were moved by a drag within the table.
    void tracksMoved(int count);
    // A drop brought tracks in.
    void tracksDropped(int count);
    // A drop could not be taken; the text says why, for the user.
    void dropRefused(const QString& reason);

public slots:
    void onParametersChanged();
    void onAddTrack(int row);
    void onRemoveTrack(int row);

private:
    setlist* selectedSetlist();
    const setlist* selectedSetlist() const;
    bool isShownCell(const QModelIndex& index) const;
    // Applies a change to the selected setlist inside one model reset, then the
    // entry limit, and reports the new row count.
    void resetWith(const std::function<void(setlist&)>& change);
    // The same for a change to the model itself.
    void resetAround(const std::function<void()>& change);

    QList<setlist>& m_setlists;
    int m_index;
    QString m_origin;
    bool m_acceptsDrops = true;
};
