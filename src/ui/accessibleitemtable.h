#pragma once

#include <QAccessibleWidget>
#include <QHash>

class QAbstractItemView;

// A table view for screen readers: its children are its cells
// (AccessibleItemCell, row by row), then the widgets the view shows over them:
// the open editor and buttons such as "Add track to setlist", which Qt's own
// table interface leaves out.
class AccessibleItemTable : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit AccessibleItemTable(QWidget* view);
    ~AccessibleItemTable() override;

    // Makes every table view of the program use this interface; once is enough.
    static void install();

    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessible::Role role() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QAccessibleInterface* caption() const override;
    QAccessibleInterface* summary() const override;
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    int columnCount() const override;
    QString rowDescription(int row) const override;
    int rowCount() const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int row) override;
    bool unselectColumn(int column) override;
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

private:
    QAbstractItemView* view() const;
    int cellCount() const;
    // The visible widgets over the cells: buttons of the view, the open editor.
    QList<QWidget*> shownWidgets() const;
    void forgetCells() const;

    mutable QHash<int, QAccessible::Id> m_cells; // by cell number, row by row
};
