/*
 * Presents one model index of an item view to accessibility clients as a table cell that also
 * answers the text and action interfaces. Most queries first call isValid, so a cell whose view is
 * gone, or whose index no longer belongs to the view's current model, reports an invalid state,
 * empty text and no actions. The accessible name, the value and the read-only text interface all
 * read the same string from shownText. Both actions make the cell the view's current, focused and
 * scrolled-to index, and the press action then sends F2 to the view.
 */
#include "accessibleitemcell.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>

AccessibleItemCell::AccessibleItemCell(QAbstractItemView* view, const QModelIndex& index)
    : m_view(view)
    , m_index(index)
{
}

bool AccessibleItemCell::isValid() const
{
    // The persistent index follows its row through moves but turns invalid when the row is
    // removed; comparing models also rejects a cell after the view is given another model.
    return m_view && m_index.isValid() && m_index.model() == m_view->model();
}

QObject* AccessibleItemCell::object() const
{
    // A cell has no QObject of its own; it is reached through the table's child, cellAt, childAt
    // and focusChild.
    return nullptr;
}

QWindow* AccessibleItemCell::window() const
{
    // The window is the one of the view's interface, so it is null once the view is destroyed.
    QAccessibleInterface* table = parent();
    return table ? table->window() : nullptr;
}

QAccessibleInterface* AccessibleItemCell::parent() const
{
    // The QPointer turns null when the view is destroyed, so the parent becomes null instead of a
    // dangling interface.
    return m_view ? QAccessible::queryAccessibleInterface(m_view) : nullptr;
}

QAccessibleInterface* AccessibleItemCell::child(int /*index*/) const
{
    return nullptr;
}

int AccessibleItemCell::childCount() const
{
    // A cell is a leaf: an open editor is listed among the table's children, not under the cell.
    return 0;
}

int AccessibleItemCell::indexOfChild(const QAccessibleInterface* /*child*/) const
{
    return -1;
}

QAccessibleInterface* AccessibleItemCell::childAt(int /*x*/, int /*y*/) const
{
    return nullptr;
}

QString AccessibleItemCell::shownText() const
{
    if (!isValid())
        return QString();
    // The model's accessible text wins when it is not empty; for example, an empty accessible text
    // with display text "abc" reads "abc".
    const QString accessible = m_index.data(Qt::AccessibleTextRole).toString();
    return accessible.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : accessible;
}

QString AccessibleItemCell::text(QAccessible::Text kind) const
{
    switch (kind) {
    case QAccessible::Name:
    case QAccessible::Value:
        return shownText();
    case QAccessible::Description:
        return isValid() ? m_index.data(Qt::AccessibleDescriptionRole).toString() : QString();
    default:
        return QString();
    }
}

void AccessibleItemCell::setText(QAccessible::Text /*kind*/, const QString& /*text*/)
{
    // Cells are changed through their editor, which checks what is typed.
}

QRect AccessibleItemCell::rect() const
{
    if (!isValid())
        return QRect();
    // visualRect is in viewport coordinates: a cell at (10,20) in a viewport whose top-left lies
    // at (300,400) on screen gives (310,420), with the same size.
    const QRect cell = m_view->visualRect(m_index);
    return QRect(m_view->viewport()->mapToGlobal(cell.topLeft()), cell.size());
}

QAccessible::Role AccessibleItemCell::role() const
{
    return QAccessible::Cell;
}

QAccessible::State AccessibleItemCell::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    const Qt::ItemFlags flags = m_index.flags();
    state.selectable = flags.testFlag(Qt::ItemIsSelectable);
    state.selected = isSelected();
    state.editable = flags.testFlag(Qt::ItemIsEditable);
    // Read-only follows only the model's editable flag, whether or not the view is enabled.
    state.readOnly = !state.editable;
    state.focusable = true;
    // Focused needs both keyboard focus on the view and this index being current; a current cell
    // in an unfocused view is not focused.
    state.focused = m_view->hasFocus() && m_view->currentIndex() == m_index;
    state.disabled = !m_view->isEnabled() || !flags.testFlag(Qt::ItemIsEnabled);
    // A cell scrolled out of the viewport still exists but is marked invisible, because its visual
    // rectangle no longer meets the viewport's rectangle.
    state.invisible = !m_view->viewport()->rect().intersects(m_view->visualRect(m_index));
    return state;
}

// Each case casts this to the matching base, so the returned pointer is adjusted for that base of
// the multiple inheritance.
void* AccessibleItemCell::interface_cast(QAccessible::InterfaceType type)
{
    switch (type) {
    case QAccessible::TableCellInterface:
        return static_cast<QAccessibleTableCellInterface*>(this);
    case QAccessible::TextInterface:
        return static_cast<QAccessibleTextInterface*>(this);
    case QAccessible::ActionInterface:
        return static_cast<QAccessibleActionInterface*>(this);
    default:
        return nullptr;
    }
}

bool AccessibleItemCell::isSelected() const
{
    // A view may have no selection model; the cell then counts as unselected.
    return isValid() && m_view->selectionModel() && m_view->selectionModel()->isSelected(m_index);
}

QList<QAccessibleInterface*> AccessibleItemCell::columnHeaderCells() const
{
    return {};
}

QList<QAccessibleInterface*> AccessibleItemCell::rowHeaderCells() const
{
    return {};
}

int AccessibleItemCell::columnIndex() const
{
    return m_index.column();
}

int AccessibleItemCell::rowIndex() const
{
    return m_index.row();
}

int AccessibleItemCell::columnExtent() const
{
    // Spans are not reported; every cell counts as one row by one column.
    return 1;
}

int AccessibleItemCell::rowExtent() const
{
    return 1;
}

QAccessibleInterface* AccessibleItemCell::table() const
{
    return parent();
}

// There is never a text selection: the single reported range is empty at offset 0, and
// selectionCount is 0.
void AccessibleItemCell::selection(int /*selectionIndex*/, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

int AccessibleItemCell::selectionCount() const
{
    return 0;
}

void AccessibleItemCell::addSelection(int /*startOffset*/, int /*endOffset*/)
{
}

void AccessibleItemCell::removeSelection(int /*selectionIndex*/)
{
}

void AccessibleItemCell::setSelection(int /*selectionIndex*/, int /*startOffset*/, int /*endOffset*/)
{
}

int AccessibleItemCell::cursorPosition() const
{
    return 0;
}

void AccessibleItemCell::setCursorPosition(int /*position*/)
{
}

QString AccessibleItemCell::text(int startOffset, int endOffset) const
{
    // For shown text "abcdef", offsets 1 and 4 give mid(1, 3), that is "bcd".
    return shownText().mid(startOffset, endOffset - startOffset);
}

int AccessibleItemCell::characterCount() const
{
    return static_cast<int>(shownText().size());
}

QRect AccessibleItemCell::characterRect(int /*offset*/) const
{
    return QRect();
}

int AccessibleItemCell::offsetAtPoint(const QPoint& /*point*/) const
{
    return -1;
}

void AccessibleItemCell::scrollToSubstring(int /*startIndex*/, int /*endIndex*/)
{
    // The offsets are ignored: the whole cell is scrolled into view.
    if (isValid())
        m_view->scrollTo(m_index);
}

QString AccessibleItemCell::attributes(int /*offset*/, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    // One run with no attributes, covering every character.
    return QString();
}

QStringList AccessibleItemCell::actionNames() const
{
    if (!isValid())
        return {};
    // Focus is offered for every valid cell; press only when the model marks the item editable and
    // the view is enabled.
    QStringList names {setFocusAction()};
    if (m_index.flags().testFlag(Qt::ItemIsEditable) && m_view->isEnabled())
        names << pressAction();
    return names;
}

void AccessibleItemCell::doAction(const QString& actionName)
{
    if (!isValid())
        return;
    // F2 acts on the view's current index, so the cell is made current first; focus goes to the
    // view so that the key event is handled as typed.
    m_view->setFocus();
    m_view->setCurrentIndex(m_index);
    m_view->scrollTo(m_index);
    // As the keyboard does it, so that a cell edited through a dialog opens it.
    if (actionName == pressAction()) {
        QKeyEvent edit(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        QCoreApplication::sendEvent(m_view, &edit);
    }
}

QStringList AccessibleItemCell::keyBindingsForAction(const QString& actionName) const
{
    // Only press has a key binding, the same F2 that doAction sends.
    return actionName == pressAction() ? QStringList {QStringLiteral("F2")} : QStringList();
}
