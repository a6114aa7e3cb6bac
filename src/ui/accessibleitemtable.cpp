/*
 * Gives every QTableView an accessible interface whose children are the model's cells, numbered
 * row by row, followed by the buttons and open editor that shownWidgets finds over them. Cells are
 * AccessibleItemCell objects made on demand by cellAt and registered with QAccessible; m_cells
 * keeps each cell number's registered id, so repeated queries return the same interface. child,
 * indexOfChild and childCount all rest on the number row * columnCount + column and on
 * shownWidgets listing widgets in the same order between calls. modelChange and the destructor
 * delete every registered cell, since after a change a number may name another index. Selection
 * queries and changes go straight to the view's selection model, under its root index.
 */
#include "accessibleitemtable.h"

#include "accessibleitemcell.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QPushButton>

namespace {

QAccessibleInterface* tableFactory(const QString& className, QObject* object)
{
    // Only widgets reported with the class name QTableView get this interface; returning nullptr
    // leaves the object to Qt's other factories and its default interfaces.
    if (className != QLatin1String("QTableView") || !object || !object->isWidgetType())
        return nullptr;
    // The table keeps the view as a plain widget and casts it back in view(), which holds because
    // the factory accepts only table views.
    return new AccessibleItemTable(static_cast<QWidget*>(object));
}

} // namespace

AccessibleItemTable::AccessibleItemTable(QWidget* view)
    : QAccessibleWidget(view, QAccessible::Table)
{
}

AccessibleItemTable::~AccessibleItemTable()
{
    forgetCells();
}

void AccessibleItemTable::install()
{
    // A function-local static is initialised once, even with several threads, so the factory is
    // installed on the first call and later calls do nothing.
    static const bool installed = [] {
        QAccessible::installFactory(tableFactory);
        return true;
    }();
    Q_UNUSED(installed)
}

QAbstractItemView* AccessibleItemTable::view() const
{
    return static_cast<QAbstractItemView*>(widget());
}

int AccessibleItemTable::cellCount() const
{
    // With 4 rows and 3 columns this is 12, so children 0 to 11 are cells and any widgets start at
    // 12.
    return rowCount() * columnCount();
}

QList<QWidget*> AccessibleItemTable::shownWidgets() const
{
    QList<QWidget*> shown;
    const QAbstractItemView* table = view();
    // Only direct children are examined, and a button counts only while it is visible within the
    // table.
    for (QWidget* child : table->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Buttons placed over the cells; the view's own parts (viewport, scroll
        // bars, headers, corner button) are not content.
        if (qobject_cast<QPushButton*>(child) && child->isVisibleTo(table))
            shown << child;
    }
    const QModelIndex current = table->currentIndex();
    // Only the widget at the current index is looked at, and only while it is not hidden.
    if (QWidget* editor = current.isValid() ? table->indexWidget(current) : nullptr; editor && !editor->isHidden())
        shown << editor;
    return shown;
}

QAccessibleInterface* AccessibleItemTable::child(int index) const
{
    if (index < 0)
        return nullptr;
    // With 3 columns, child 7 is row 7 / 3 = 2, column 7 % 3 = 1.
    if (index < cellCount())
        return cellAt(index / columnCount(), index % columnCount());
    const QList<QWidget*> shown = shownWidgets();
    // With 12 cells and two shown widgets, index 13 gives the second widget and index 14 gives
    // nullptr.
    const int widgetIndex = index - cellCount();
    return widgetIndex < shown.size() ? QAccessible::queryAccessibleInterface(shown.at(widgetIndex)) : nullptr;
}

int AccessibleItemTable::childCount() const
{
    return cellCount() + static_cast<int>(shownWidgets().size());
}

int AccessibleItemTable::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child)
        return -1;
    if (child->role() == QAccessible::Cell) {
        // tableCellInterface is not const, hence the cast; the number is rebuilt from the cell's
        // row and column, so it matches child's numbering without a lookup in m_cells.
        if (auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface())
            return cell->rowIndex() * columnCount() + cell->columnIndex();
    }
    // A widget that shownWidgets does not list at the moment, such as a hidden editor, gives -1.
    const int widgetIndex = static_cast<int>(shownWidgets().indexOf(qobject_cast<QWidget*>(child->object())));
    return widgetIndex < 0 ? -1 : cellCount() + widgetIndex;
}

QAccessibleInterface* AccessibleItemTable::childAt(int x, int y) const
{
    const QAbstractItemView* table = view();
    // Widgets over the cells are tested first, so a button covering a cell is found instead of the
    // cell under it.
    for (QWidget* shown : shownWidgets()) {
        if (shown->rect().contains(shown->mapFromGlobal(QPoint(x, y))))
            return QAccessible::queryAccessibleInterface(shown);
    }
    // indexAt takes viewport coordinates, so the screen point is mapped through the viewport, not
    // through the table widget.
    const QModelIndex index = table->indexAt(table->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? cellAt(index.row(), index.column()) : nullptr;
}

QAccessibleInterface* AccessibleItemTable::focusChild() const
{
    const QAbstractItemView* table = view();
    const QModelIndex current = table->currentIndex();
    if (!current.isValid())
        return nullptr;
    // While an editor is open on the current index, focus is reported on the editor, not on the
    // cell under it.
    if (QWidget* editor = table->indexWidget(current); editor && !editor->isHidden())
        return QAccessible::queryAccessibleInterface(editor);
    return cellAt(current.row(), current.column());
}

QAccessible::Role AccessibleItemTable::role() const
{
    return QAccessible::Table;
}

void* AccessibleItemTable::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    // Every other interface type is left to QAccessibleWidget.
    return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface* AccessibleItemTable::caption() const
{
    return nullptr;
}

QAccessibleInterface* AccessibleItemTable::summary() const
{
    return nullptr;
}

QAccessibleInterface* AccessibleItemTable::cellAt(int row, int column) const
{
    QAbstractItemView* table = view();
    // Out-of-range positions give nullptr, so the numbering never produces a cell outside rowCount
    // by columnCount.
    if (!table->model() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return nullptr;
    const int number = row * columnCount() + column;
    if (const auto known = m_cells.constFind(number); known != m_cells.constEnd()) {
        // The id may no longer resolve, and a resolved cell may have lost its index; both cases
        // fall through to a new cell.
        QAccessibleInterface* cell = QAccessible::accessibleInterface(*known);
        if (cell && cell->isValid())
            return cell;
        QAccessible::deleteAccessibleInterface(*known);
    }
    // The index is taken under the root index, the same parent that rowCount and columnCount count
    // under.
    auto* cell = new AccessibleItemCell(table, table->model()->index(row, column, table->rootIndex()));
    // Registering hands the cell to QAccessible; only its id is kept, and it is freed through
    // deleteAccessibleInterface.
    m_cells.insert(number, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

int AccessibleItemTable::selectedCellCount() const
{
    const QItemSelectionModel* selection = view()->selectionModel();
    // Each selected index counts once, so a selected row of 3 columns counts 3 cells.
    return selection ? static_cast<int>(selection->selectedIndexes().size()) : 0;
}

QList<QAccessibleInterface*> AccessibleItemTable::selectedCells() const
{
    QList<QAccessibleInterface*> cells;
    if (const QItemSelectionModel* selection = view()->selectionModel()) {
        for (const QModelIndex& index : selection->selectedIndexes())
            cells << cellAt(index.row(), index.column());
    }
    return cells;
}

QString AccessibleItemTable::columnDescription(int column) const
{
    const QAbstractItemModel* model = view()->model();
    // Header text comes from the model's display role for the section; without a model it is
    // empty.
    return model ? model->headerData(column, Qt::Horizontal).toString() : QString();
}

int AccessibleItemTable::columnCount() const
{
    const QAbstractItemModel* model = view()->model();
    return model ? model->columnCount(view()->rootIndex()) : 0;
}

QString AccessibleItemTable::rowDescription(int row) const
{
    const QAbstractItemModel* model = view()->model();
    return model ? model->headerData(row, Qt::Vertical).toString() : QString();
}

int AccessibleItemTable::rowCount() const
{
    const QAbstractItemModel* model = view()->model();
    return model ? model->rowCount(view()->rootIndex()) : 0;
}

int AccessibleItemTable::selectedColumnCount() const
{
    // The selection model's selectedColumns lists only columns whose every row is selected, so
    // partly selected columns are not counted.
    return static_cast<int>(selectedColumns().size());
}

int AccessibleItemTable::selectedRowCount() const
{
    return static_cast<int>(selectedRows().size());
}

QList<int> AccessibleItemTable::selectedColumns() const
{
    QList<int> columns;
    if (const QItemSelectionModel* selection = view()->selectionModel()) {
        for (const QModelIndex& index : selection->selectedColumns())
            columns << index.column();
    }
    return columns;
}

QList<int> AccessibleItemTable::selectedRows() const
{
    QList<int> rows;
    if (const QItemSelectionModel* selection = view()->selectionModel()) {
        for (const QModelIndex& index : selection->selectedRows())
            rows << index.row();
    }
    return rows;
}

bool AccessibleItemTable::isColumnSelected(int column) const
{
    const QItemSelectionModel* selection = view()->selectionModel();
    return selection && selection->isColumnSelected(column, view()->rootIndex());
}

bool AccessibleItemTable::isRowSelected(int row) const
{
    const QItemSelectionModel* selection = view()->selectionModel();
    return selection && selection->isRowSelected(row, view()->rootIndex());
}

bool AccessibleItemTable::selectRow(int row)
{
    QAbstractItemView* table = view();
    if (!table->model() || row < 0 || row >= rowCount())
        return false;
    // ClearAndSelect with Rows replaces the whole selection by the full row, expanded from its
    // index in column 0.
    table->selectionModel()->select(table->model()->index(row, 0, table->rootIndex()),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
}

bool AccessibleItemTable::selectColumn(int column)
{
    QAbstractItemView* table = view();
    if (!table->model() || column < 0 || column >= columnCount())
        return false;
    table->selectionModel()->select(table->model()->index(0, column, table->rootIndex()),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Columns);
    return true;
}

bool AccessibleItemTable::unselectRow(int row)
{
    QAbstractItemView* table = view();
    if (!table->model() || row < 0 || row >= rowCount())
        return false;
    // Deselect with Rows removes only that row, leaving the rest of the selection.
    table->selectionModel()->select(table->model()->index(row, 0, table->rootIndex()),
                                    QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
}

bool AccessibleItemTable::unselectColumn(int column)
{
    QAbstractItemView* table = view();
    if (!table->model() || column < 0 || column >= columnCount())
        return false;
    table->selectionModel()->select(table->model()->index(0, column, table->rootIndex()),
                                    QItemSelectionModel::Deselect | QItemSelectionModel::Columns);
    return true;
}

void AccessibleItemTable::modelChange(QAccessibleTableModelChangeEvent* /*event*/)
{
    // Cells are numbered by position; after any change they are made anew.
    forgetCells();
}

// const so that it can clear the mutable cache; the next cellAt then registers a new cell.
void AccessibleItemTable::forgetCells() const
{
    for (const QAccessible::Id id : std::as_const(m_cells))
        QAccessible::deleteAccessibleInterface(id);
    m_cells.clear();
}
