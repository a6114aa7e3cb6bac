#pragma once

#include "askuser.h"
#include "screenstate.h"

#include <QList>
#include <QObject>

class Kestal;
class KestalSetlistDelegate;
class KestalSetlistModel;
class QWidget;
class SetlistsPage;
struct setlist;

// One copy as the setlists page shows it.
struct SetlistCopy {
    Kestal* session = nullptr;
    KestalSetlistModel* model = nullptr;
    KestalSetlistDelegate* delegate = nullptr;
};

// What the setlists page asks for: the tab shown, new, duplicated, renamed or
// deleted setlists, tracks added, removed and moved. Only the computer copy
// is ever changed, each change a step of its history; the questions before a
// setlist or its tracks are cut go through the window's message box.
class SetlistWorkflows : public QObject {
    Q_OBJECT

public:
    SetlistWorkflows(SetlistsPage* page, SetlistCopy unit, SetlistCopy computer, AskUser ask, RecordStep record,
                     QWidget* dialogParent);

    // The copy on screen; the page's table follows it.
    void showCopy(DataMode mode);
    KestalSetlistModel* shownModel() const { return shown().model; }
    // Puts both copies' tables on the tab selected.
    void selectSetlist();
    // A copy's setlists changed; `changed` is the session that says so, or
    // nullptr when the copy on screen is shown anew.
    void setlistsChanged(Kestal* changed);
    bool moveArrowsShown() const;
    void updateMoveArrows();
    // The history took the tracks back: the setlist they are in is shown,
    // with their rows marked as changed.
    void tracksRestored(const QList<setlist>& previous);
    // Shows the computer copy's setlist `index`, when there is one.
    void showSetlist(int index);

signals:
    // What the window shows must be built again.
    void screenChanged();

private:
    const SetlistCopy& shown() const { return m_mode == DataMode::Computer ? m_computer : m_unit; }
    const QList<setlist>& shownSetlists() const;
    bool readOnly() const { return m_mode == DataMode::Device; }
    // Rebuilds the tabs; `select` is the tab to show, -1 for the one shown.
    void refreshTabs(Kestal* onScreen, int select = -1);
    // Moves the selected track by `offset` rows, the selection with it.
    void moveTrack(int offset);
    void newSetlist();
    void editSetlist(int index);
    // Asks before the setlist dialog's answer deletes a setlist or cuts its tracks.
    bool confirmDialogResult(const setlist& edited, int result, int type);
    // Adds a track below `row` unless the setlist is full, which the user is told.
    void addTrack(int row);

    SetlistsPage* m_page;
    SetlistCopy m_unit;
    SetlistCopy m_computer;
    AskUser m_ask;
    RecordStep m_record;
    QWidget* m_dialogParent;
    DataMode m_mode = DataMode::Computer;
    // The tab bar's remembered selection per copy, and the session it showed last.
    int m_unitTab = 0;
    int m_computerTab = 0;
    Kestal* m_tabsOf = nullptr;
};
