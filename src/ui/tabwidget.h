#pragma once

#include <QTabWidget>

// The setlist tab bar. A double click on a tab, or F2 or Enter on the focused
// tab bar, asks to edit that tab's setlist.
class TabWidget : public QTabWidget {
    Q_OBJECT

public:
    explicit TabWidget(QWidget* parent = nullptr);

signals:
    void doubleClickOnTab(int index);

public slots:
    void onTabDClicked(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
