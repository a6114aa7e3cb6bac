/*
 * Routes both a double click on a tab and F2, Return or Enter on the tab bar through
 * onTabDClicked, which re-emits them as doubleClickOnTab with the tab's index.
 */
#include "tabwidget.h"

#include <QKeyEvent>
#include <QTabBar>

TabWidget::TabWidget(QWidget* parent)
    : QTabWidget(parent)
{
    setUsesScrollButtons(true);
    connect(this, &QTabWidget::tabBarDoubleClicked, this, &TabWidget::onTabDClicked);
    tabBar()->installEventFilter(this);
}

void TabWidget::onTabDClicked(int index)
{
    emit doubleClickOnTab(index);
}

bool TabWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Keys count only while a tab is current; the handled keys are consumed, and all others go to
    // the base filter.
    if (watched == tabBar() && event->type() == QEvent::KeyPress && currentIndex() >= 0) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F2 || key == Qt::Key_Return || key == Qt::Key_Enter) {
            onTabDClicked(currentIndex());
            return true;
        }
    }
    return QTabWidget::eventFilter(watched, event);
}
