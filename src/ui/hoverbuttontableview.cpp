/*
 * Adds buttons and keys for inserting and removing rows to a table view. Mouse movement places "+"
 * and "-" beside the hovered row and records that row in hoveredRow, which the buttons' clicks
 * pass on; Insert and Delete use the current row instead. Every path goes through requestAdd and
 * requestRemove. These emit rowToAdd or rowToRemove only when the model has a shape and the table
 * is editable. updateAddTrackButtonVisibility shows the add-track button only over an enabled,
 * editable table whose model has columns but no rows. It runs again after model changes, enable
 * changes and each request.
 */
#include "hoverbuttontableview.h"

#include "accessibleitemtable.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

namespace {

QPushButton* makeButton(const QString& text, const QString& objectName, const QString& tip, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    // Hidden at first; mouse movement over a row or the empty-table check shows them.
    button->hide();
    return button;
}

} // namespace

HoverButtonTableView::HoverButtonTableView(QWidget* parent)
    : QTableView(parent)
{
    // Cells that screen readers can read and edit, and the buttons over them.
    AccessibleItemTable::install();
    addButton =
        makeButton(QStringLiteral("+"), QStringLiteral("push_hoverAdd"), QStringLiteral("Insert a track below"), this);
    addTrackButton = makeButton(QStringLiteral("Add track to setlist"), QStringLiteral("push_addTrack"),
                                QStringLiteral("Add track to setlist"), this);
    removeButton =
        makeButton(QStringLiteral("-"), QStringLiteral("push_hoverRemove"), QStringLiteral("Remove this track"), this);
    addTrackButton->setProperty("styleRole", QStringLiteral("primary"));
    // The row buttons follow the mouse; Insert and Delete do their work from the keyboard.
    addButton->setFocusPolicy(Qt::NoFocus);
    removeButton->setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    // Tab leaves the table; arrows move between its cells.
    setTabKeyNavigation(false);
    connect(addButton, &QPushButton::clicked, this, &HoverButtonTableView::onButtonAddClicked);
    connect(addTrackButton, &QPushButton::clicked, this, &HoverButtonTableView::onButtonAddClicked);
    connect(removeButton, &QPushButton::clicked, this, &HoverButtonTableView::onButtonRemoveClicked);
}

void HoverButtonTableView::setModel(QAbstractItemModel* model)
{
    // Switching to the other copy drops the open editor; what was typed goes
    // into the copy it was typed in first.
    if (state() == EditingState) {
        // indexWidget also returns the delegate editor open on the cell, so the text is committed
        // before the old model goes.
        if (QWidget* editor = indexWidget(currentIndex()))
            commitData(editor);
    }
    QTableView::setModel(model);
    if (model) {
        // Qt::UniqueConnection keeps a model that is set again from getting a second connection.
        connect(model, &QAbstractItemModel::rowsInserted, this, &HoverButtonTableView::updateAddTrackButtonVisibility,
                Qt::UniqueConnection);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &HoverButtonTableView::updateAddTrackButtonVisibility,
                Qt::UniqueConnection);
        connect(model, &QAbstractItemModel::modelReset, this, &HoverButtonTableView::updateAddTrackButtonVisibility,
                Qt::UniqueConnection);
    }
    updateAddTrackButtonVisibility();
}

void HoverButtonTableView::updateAddTrackButtonVisibility()
{
    const QAbstractItemModel* shown = model();
    // Empty means no rows but at least one column. A model with no shape, or no model at all,
    // shows no button.
    const bool empty = shown && shown->rowCount() == 0 && shown->columnCount() > 0;
    if (!isEnabled() || m_readOnly || !empty) {
        addTrackButton->hide();
        return;
    }
    // Wider than 150 when the style's font and padding need it.
    addTrackButton->setGeometry(220, 135, qMax(150, addTrackButton->sizeHint().width()), 40);
    addTrackButton->show();
}

void HoverButtonTableView::mouseMoveEvent(QMouseEvent* event)
{
    // Looks up the cell at x 10 on the pointer's line, so the row is found wherever the pointer
    // sits across it, even right of the last column.
    const QModelIndex index = indexAt(QPoint(10, qRound(event->position().y())));
    if (m_readOnly || !model() || model()->rowCount() == 0 || !index.isValid()) {
        hideRowButtons();
    } else {
        hoveredRow = index.row();
        placeRowButtons(index);
    }
    // Passed on so that the base view's own hover and selection handling still runs.
    QTableView::mouseMoveEvent(event);
}

void HoverButtonTableView::leaveEvent(QEvent* event)
{
    updateAddTrackButtonVisibility();
    hideRowButtons();
    QTableView::leaveEvent(event);
}

void HoverButtonTableView::keyPressEvent(QKeyEvent* event)
{
    // While an editor is open, or with any modifier held, Insert and Delete go to the base view
    // unchanged.
    if (state() != EditingState && event->modifiers() == Qt::NoModifier) {
        const QModelIndex current = currentIndex();
        if (event->key() == Qt::Key_Insert) {
            // With no current row, -1 asks for a track at the front.
            requestAdd(current.isValid() ? current.row() : -1);
            return;
        }
        if (event->key() == Qt::Key_Delete && current.isValid()) {
            requestRemove(current.row());
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void HoverButtonTableView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // Disabling the table hides the add-track button, and enabling it may show the button again.
    if (event->type() == QEvent::EnabledChange)
        updateAddTrackButtonVisibility();
}

void HoverButtonTableView::onButtonAddClicked()
{
    // hoveredRow is the row the buttons were last placed beside; it is -1 once they are hidden.
    requestAdd(hoveredRow);
}

void HoverButtonTableView::onButtonRemoveClicked()
{
    requestRemove(hoveredRow);
}

bool HoverButtonTableView::hasShape() const
{
    // A shape means at least one row or one column. A model with 0 rows and 3 columns still has
    // one, so an empty setlist accepts an add.
    return model() && (model()->rowCount() > 0 || model()->columnCount() > 0);
}

void HoverButtonTableView::hideRowButtons()
{
    addButton->hide();
    removeButton->hide();
    hoveredRow = -1;
}

void HoverButtonTableView::placeRowButtons(const QModelIndex& index)
{
    const QRect cell = visualRect(index);
    // The buttons go right of the row's last column, whichever column the pointer is over.
    const QRect last = visualRect(index.siblingAtColumn(model()->columnCount() - 1));
    // Row coordinates are the viewport's; the buttons are children of the view.
    const QPoint offset = viewport()->geometry().topLeft();
    const int right = last.right();
    // Add spans right+13 to right+42 and remove spans right+46 to right+75, each the row's height.
    // A last column ending at 400 gives 413 to 442 and 446 to 475, before the viewport offset is
    // added.
    addButton->setGeometry(QRect(QPoint(right + 13, cell.top()), QPoint(right + 42, cell.bottom())).translated(offset));
    removeButton->setGeometry(
        QRect(QPoint(right + 46, cell.top()), QPoint(right + 75, cell.bottom())).translated(offset));
    addButton->show();
    removeButton->show();
    // Raising keeps the buttons stacked above the viewport and headers, which are also children of
    // the view.
    addButton->raise();
    removeButton->raise();
}

void HoverButtonTableView::setReadOnly(bool readOnly)
{
    // The early return keeps a repeated call from overwriting the saved triggers with
    // NoEditTriggers.
    if (readOnly == m_readOnly)
        return;
    // Saves the triggers before clearing them, so turning read-only off restores them exactly.
    if (readOnly)
        m_editTriggers = editTriggers();
    m_readOnly = readOnly;
    setEditTriggers(readOnly ? NoEditTriggers : m_editTriggers);
    if (readOnly)
        hideRowButtons();
    updateAddTrackButtonVisibility();
}

void HoverButtonTableView::requestAdd(int row)
{
    if (hasShape() && !m_readOnly)
        emit rowToAdd(row);
    // Rechecks the add-track button after the request, since the receivers may have changed the
    // row count.
    updateAddTrackButtonVisibility();
}

void HoverButtonTableView::requestRemove(int row)
{
    // A row of -1, meaning nothing is hovered, is ignored here, unlike requestAdd, where -1 means
    // the front.
    if (hasShape() && !m_readOnly && row >= 0) {
        // Removing the last row hides the buttons, which would otherwise stay beside a row that is
        // gone. With 5 rows, removing row 4 hides them.
        if (row + 1 >= model()->rowCount())
            hideRowButtons();
        emit rowToRemove(row);
    }
    updateAddTrackButtonVisibility();
}
