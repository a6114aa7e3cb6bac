#pragma once
#include <QTableView>
// Placeholder until the setlist views land.
class HoverButtonTableView : public QTableView {
    Q_OBJECT
public:
    explicit HoverButtonTableView(QWidget* parent = nullptr) : QTableView(parent) {}
signals:
    void rowToAdd(int row);
    void rowToRemove(int row);
};
