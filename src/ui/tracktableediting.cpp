/*
 * Puts copy, cut, paste, drag and a move-to-setlist menu on the setlist table, and turns each
 * change into a named step of the shared history. setModel must run before any edit: it decides
 * whether the actions, drags and drops are live, and it wires the model's move, drop and refusal
 * signals. Edits made here go to the history's record together with the change to run. Changes the
 * model makes itself during a drag arrive as signals and are only captured. A refused paste, drop
 * or move leaves the setlists as they were and reaches the window through refused.
 */
#include "tracktableediting.h"

#include "copyhistory.h"
#include "editactions.h"
#include "kestal.h"
#include "kestaldata.h"
#include "kestalsetlistmodel.h"
#include "stepnames.h"
#include "trackclipboard.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMimeData>
#include <QTableView>

#include <algorithm>

namespace {

const QString NothingPasted = QStringLiteral("Nothing pasted");

// Puts the unreadable rows one per line under a fixed heading, so two problems give a three-line
// message.
QString listed(const QStringList& lines)
{
    return QStringLiteral("These rows cannot be read, so nothing was pasted:\n%1").arg(lines.join(QLatin1Char('\n')));
}

} // namespace

TrackTableEditing::TrackTableEditing(QTableView* view, CopyHistory* history, QObject* parent)
    : QObject(parent)
    , m_view(view)
    , m_history(history)
    , m_actions(new EditActions(view))
{
    connect(m_actions->copyAction, &QAction::triggered, this, &TrackTableEditing::copy);
    connect(m_actions->cutAction, &QAction::triggered, this, &TrackTableEditing::cut);
    connect(m_actions->pasteAction, &QAction::triggered, this, &TrackTableEditing::paste);
    connect(view, &QWidget::customContextMenuRequested, this, &TrackTableEditing::showMenu);
    // With DragDrop and a move as the default action, a drag inside the table reorders tracks
    // rather than copying them.
    view->setDragDropMode(QAbstractItemView::DragDrop);
    view->setDefaultDropAction(Qt::MoveAction);
    // A drag's source rows are moved by the drop, never cleared by the view.
    view->setDragDropOverwriteMode(false);
    view->setDropIndicatorShown(true);
}

void TrackTableEditing::setModel(KestalSetlistModel* model, bool editable)
{
    // Only the previous model's links to this object are cut. Calling again with the same model
    // keeps them, and UniqueConnection below stops a second copy of each link.
    if (m_model && m_model != model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    m_actions->setEditable(editable);
    m_view->setDragEnabled(editable);
    m_view->setAcceptDrops(editable);
    model->setAcceptsDrops(editable);
    // A read-only model gets no move, drop or refusal links, so nothing it emits reaches the
    // history.
    if (!editable)
        return;
    connect(model, &KestalSetlistModel::tracksMoved, this, &TrackTableEditing::onTracksMoved, Qt::UniqueConnection);
    connect(model, &KestalSetlistModel::tracksDropped, this, &TrackTableEditing::onTracksDropped, Qt::UniqueConnection);
    connect(model, &KestalSetlistModel::dropRefused, this, &TrackTableEditing::onDropRefused, Qt::UniqueConnection);
}

void TrackTableEditing::onTracksMoved(int count)
{
    // The model has already moved the rows, so the history gets only a name for the step, with no
    // change to run.
    capture(QStringLiteral("Move %1").arg(StepNames::entries(selectedType(), count)));
}

void TrackTableEditing::onTracksDropped(int count)
{
    capture(QStringLiteral("Drop %1").arg(StepNames::entries(selectedType(), count)));
}

void TrackTableEditing::onDropRefused(const QString& reason)
{
    emit refused(QStringLiteral("Nothing dropped"), reason);
}

// selectedIndexes gives one index per selected cell, so a row with several selected cells appears
// several times until sort and unique keep one of each: cells in rows 2, 2 and 0 give [0, 2].
QList<int> TrackTableEditing::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_view->selectionModel()->selectedIndexes())
        rows.append(index.row());
    if (rows.isEmpty() && m_view->currentIndex().isValid())
        rows.append(m_view->currentIndex().row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int TrackTableEditing::selectedType() const
{
    const QList<setlist>& setlists = m_history->session()->kestalData->setlists;
    // QList::value gives a default-constructed setlist for an index out of range; with no model
    // the type is 0.
    return m_model ? setlists.value(m_model->selectedIndex()).type : 0;
}

QString TrackTableEditing::selectedName() const
{
    return m_model ? m_history->session()->kestalData->setlists.value(m_model->selectedIndex()).name : QString();
}

void TrackTableEditing::capture(const QString& text)
{
    m_history->capture(text);
}

void TrackTableEditing::copy()
{
    const QList<int> rows = selectedRows();
    if (!m_model || rows.isEmpty())
        return;
    // The model is given the selected cells, or the current cell when nothing is selected,
    // matching the rows selectedRows found. A null result leaves the clipboard as it was, and a
    // data object that is set belongs to the clipboard.
    auto* data = m_model->mimeData(m_view->selectionModel()->selectedIndexes().isEmpty()
                                       ? QModelIndexList {m_view->currentIndex()}
                                       : m_view->selectionModel()->selectedIndexes());
    if (data)
        QGuiApplication::clipboard()->setMimeData(data);
}

void TrackTableEditing::cut()
{
    const QList<int> rows = selectedRows();
    if (!m_actions->isEditable() || rows.isEmpty())
        return;
    // The rows go to the clipboard first and are then removed as one history step named after
    // their count.
    copy();
    const int type = selectedType();
    m_history->record(QStringLiteral("Cut %1").arg(StepNames::entries(type, rows.size())),
                      [this, &rows] { m_model->removeTracks(rows); });
}

void TrackTableEditing::paste()
{
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
        pasteData(*data);
}

void TrackTableEditing::pasteData(const QMimeData& data)
{
    // Data in no form TrackClipboard can read is ignored without a message. Readable data with any
    // bad row refuses the whole paste.
    if (!m_actions->isEditable() || !m_model || !TrackClipboard::canRead(data))
        return;
    const int type = selectedType();
    const TrackRows read = TrackClipboard::read(data, type);
    if (!read.problems.isEmpty()) {
        emit refused(NothingPasted, listed(read.problems));
        return;
    }
    if (read.tracks.isEmpty())
        return;
    const QList<int> rows = selectedRows();
    // Tracks go after the last selected row: with rows 1 and 4 selected they start at 5. With no
    // selection they go after the last row, for example at 7 in a seven-row table.
    const int at = rows.isEmpty() ? m_model->rowCount() : rows.last() + 1;
    QString problem;
    // The insertion runs inside the history step and reports a refusal through problem, which is
    // read once record returns.
    m_history->record(QStringLiteral("Paste %1").arg(StepNames::entries(type, read.tracks.size())),
                      [&] { m_model->insertTracks(at, read.tracks, &problem); });
    if (!problem.isEmpty()) {
        emit refused(NothingPasted, problem);
        return;
    }
    // The pasted rows become the selection across all columns: three tracks at 5 select rows 5 to
    // 7, so a further paste lands after them.
    m_view->selectionModel()->select(
        QItemSelection(m_model->index(at, 0),
                       m_model->index(at + int(read.tracks.size()) - 1, m_model->columnCount() - 1)),
        QItemSelectionModel::ClearAndSelect);
}

void TrackTableEditing::moveToSetlist(int to)
{
    moveRows(to, selectedRows());
}

void TrackTableEditing::dropOnSetlist(int to, const QMimeData& data)
{
    if (!m_model)
        return;
    const TrackTransfer transfer = TrackClipboard::transferOf(data);
    // Tracks move only when the drag came from this very model and from the setlist it shows now.
    // Data from another source or another setlist is ignored.
    if (transfer.origin == m_model->dragOrigin() && transfer.setlistIndex == m_model->selectedIndex())
        moveRows(to, transfer.rows);
}

void TrackTableEditing::moveRows(int to, const QList<int>& rows)
{
    if (!m_actions->isEditable() || !m_model || rows.isEmpty())
        return;
    Kestal* session = m_history->session();
    // The move is tried on a copy of the setlists, so a refusal leaves the session untouched. Only
    // an accepted copy is handed to transferSetlist, inside the history step.
    QList<setlist> setlists = session->kestalData->setlists;
    const int from = m_model->selectedIndex();
    const QString problem = TrackClipboard::moveToSetlist(setlists, from, rows, to);
    if (!problem.isEmpty()) {
        emit refused(QStringLiteral("Nothing moved"), problem);
        return;
    }
    m_history->record(QStringLiteral("Move %1 to \"%2\"")
                          .arg(StepNames::entries(setlists.at(from).type, rows.size()), setlists.at(to).name),
                      [session, &setlists] { session->transferSetlist(setlists); });
}

void TrackTableEditing::showMenu(const QPoint& position)
{
    if (!m_model || m_model->columnCount() == 0)
        return;
    QMenu* menu = m_actions->buildMenu(m_view);
    const QList<setlist>& setlists = m_history->session()->kestalData->setlists;
    // The move submenu needs an editable copy, another setlist to move to and at least one row.
    // The setlist on show is left out, and each entry keeps its own index for moveToSetlist.
    if (m_actions->isEditable() && setlists.size() > 1 && !selectedRows().isEmpty()) {
        QMenu* moveMenu = menu->addMenu(QStringLiteral("Move to setlist"));
        for (int index = 0; index < setlists.size(); ++index) {
            if (index == m_model->selectedIndex())
                continue;
            QAction* target = moveMenu->addAction(setlists.at(index).name);
            connect(target, &QAction::triggered, this, [this, index] { moveToSetlist(index); });
        }
    }
    menu->popup(m_view->viewport()->mapToGlobal(position));
}
