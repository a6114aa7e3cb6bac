#pragma once

#include <QList>
#include <QObject>
#include <QString>

class CopyHistory;
class EditActions;
class KestalSetlistModel;
class QMimeData;
class QPoint;
class QTableView;
struct setlist;

// Copy, cut, paste and drag of tracks in the setlist table. Tracks go to the
// clipboard in our own type and as tab-separated text; a paste takes either,
// or rows from a spreadsheet. Each change of the computer copy is one step of
// the history. The unit's copy can only be copied.
class TrackTableEditing : public QObject {
    Q_OBJECT

public:
    TrackTableEditing(QTableView* view, CopyHistory* history, QObject* parent = nullptr);

    // The table now shows this model; only the computer's copy is editable.
    void setModel(KestalSetlistModel* model, bool editable);
    EditActions* actions() const { return m_actions; }

    // The selected rows, ascending; the current row when no cell is selected.
    QList<int> selectedRows() const;
    void copy();
    void cut();
    void paste();
    // Pastes this data after the selection (at the end without one).
    void pasteData(const QMimeData& data);
    // Moves the selected rows to the end of another setlist of the computer copy.
    void moveToSetlist(int to);
    // Tracks dragged from this table onto the tab of setlist `to`.
    void dropOnSetlist(int to, const QMimeData& data);

signals:
    // A change was refused; the window shows the reason.
    void refused(const QString& title, const QString& text);

private:
    void onTracksMoved(int count);
    void onTracksDropped(int count);
    void onDropRefused(const QString& reason);
    void showMenu(const QPoint& position);
    void moveRows(int to, const QList<int>& rows);
    void capture(const QString& text);
    int selectedType() const;
    QString selectedName() const;

    QTableView* m_view;
    CopyHistory* m_history;
    EditActions* m_actions;
    KestalSetlistModel* m_model = nullptr;
};
