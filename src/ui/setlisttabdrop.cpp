/*
 * Turns a tab bar into a drop target for dragged tracks by filtering the bar's drag and drop
 * events. For every event, targetTab decides whether the drag counts: the filter must be enabled,
 * the data must carry the track MIME type, and the pointer must be over a tab other than the
 * current one. An accepted drop becomes a move and emits tracksDropped with the tab and the MIME
 * data, so whoever listens moves the tracks.
 */
#include "setlisttabdrop.h"

#include "trackclipboard.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTabBar>

SetlistTabDrop::SetlistTabDrop(QTabBar* tabBar)
    : QObject(tabBar)
    , m_tabBar(tabBar)
{
    tabBar->setAcceptDrops(true);
    tabBar->installEventFilter(this);
}

void SetlistTabDrop::setEnabled(bool enabled)
{
    m_enabled = enabled;
    // Switching acceptDrops off as well keeps drags from reaching the bar at all while disabled.
    m_tabBar->setAcceptDrops(enabled);
}

int SetlistTabDrop::targetTab(const QPointF& position, const QMimeData* data) const
{
    if (!m_enabled || !data || !data->hasFormat(TrackMimeType))
        return -1;
    const int tab = m_tabBar->tabAt(position.toPoint());
    // tabAt gives -1 over empty bar space, so both that case and the current tab mean no target.
    return tab == m_tabBar->currentIndex() ? -1 : tab;
}

bool SetlistTabDrop::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_tabBar)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (targetTab(drag->position(), drag->mimeData()) >= 0) {
            drag->setDropAction(Qt::MoveAction);
            drag->accept();
        } else {
            // Entering still counts as accepted so that moves over other tabs are heard.
            if (event->type() == QEvent::DragEnter && m_enabled && drag->mimeData()->hasFormat(TrackMimeType))
                drag->accept();
            else
                drag->ignore();
        }
        // Every drag event on the bar is consumed here, so the bar's own handling never sees it.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const int tab = targetTab(drop->position(), drop->mimeData());
        if (tab < 0) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::MoveAction);
        drop->accept();
        emit tracksDropped(tab, *drop->mimeData());
        return true;
    }
    default:
        return false;
    }
}
