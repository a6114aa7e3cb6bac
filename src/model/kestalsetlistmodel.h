#pragma once

#include "setlist.h"

#include <QAbstractTableModel>
#include <QList>

#include <functional>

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
};
