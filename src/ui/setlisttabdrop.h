#pragma once

#include <QObject>

class QMimeData;
class QTabBar;

// Lets tracks dragged from the setlist table be dropped onto a setlist's tab.
// Only drags of our own track type are taken, and only onto another tab
// than the current one; the owner moves the tracks.
class SetlistTabDrop : public QObject {
    Q_OBJECT

public:
    explicit SetlistTabDrop(QTabBar* tabBar);

    void setEnabled(bool enabled);

signals:
    void tracksDropped(int tab, const QMimeData& data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int targetTab(const QPointF& position, const QMimeData* data) const;

    QTabBar* m_tabBar;
    bool m_enabled = true;
};
