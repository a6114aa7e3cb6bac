#pragma once

#include "setlist.h"

#include <QList>
#include <QModelIndex>
#include <QWidget>

#include <memory>

class QAbstractItemDelegate;
class QAbstractItemModel;
class QTabBar;
class QTableView;
struct ScreenState;

namespace Ui {
class SetlistsPage;
}

// The setlists page: a tab per setlist over the table of its tracks.
class SetlistsPage : public QWidget {
    Q_OBJECT

public:
    explicit SetlistsPage(QWidget* parent = nullptr);
    ~SetlistsPage() override;

    void setTrackModel(QAbstractItemModel* model);
    void setTrackDelegate(QAbstractItemDelegate* delegate);
    // A tab per setlist; `select` becomes the current tab when it exists.
    void showTabs(const QList<setlist>& setlists, int select);
    void show(const ScreenState& screen, bool hasSetlists, bool moveArrows);
    void showMoveArrows(bool shown);
    void fitColumns();
    int currentSetlist() const;
    int setlistCount() const;
    // The first selected cell of the track table; invalid without a selection.
    QModelIndex selectedCell() const;
    void selectCell(const QModelIndex& cell);
    // For the window's copy, paste and drags of tracks.
    QTableView* trackView() const;
    QTabBar* setlistTabBar() const;

signals:
    void setlistSelected(int index);
    void setlistEditRequested(int index);
    void editClicked();
    void addClicked();
    void exportPdfClicked();
    void moveUpClicked();
    void moveDownClicked();
    void trackAddRequested(int row);
    void trackRemoveRequested(int row);

private:
    void stepSetlist(int step);
    std::unique_ptr<Ui::SetlistsPage> ui;
};
