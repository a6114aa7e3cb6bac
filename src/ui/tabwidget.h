#pragma once
#include <QTabWidget>
// Placeholder until the setlist views land.
class TabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit TabWidget(QWidget* parent = nullptr) : QTabWidget(parent)
    {
        connect(this, &QTabWidget::tabBarDoubleClicked, this, &TabWidget::doubleClickOnTab);
    }
signals:
    void doubleClickOnTab(int index);
};
