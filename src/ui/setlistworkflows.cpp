/*
 * Carries out the setlists page's requests against two copies of the setlists: the unit's and the
 * computer's, each a session with its own table model and delegate. m_mode picks the copy on
 * screen through shown(). moveTrack, newSetlist, editSetlist and addTrack return early in Device
 * mode. Changes are handed to m_record as a label plus a lambda that performs them, and setlist
 * edits go through SetlistDialog and, where tracks or a setlist would be lost, a question through
 * m_ask. refreshTabs rebuilds the tabs for the copy on screen and remembers their selection per
 * copy; selectSetlist then points both models and both delegates at the current tab and emits
 * screenChanged.
 */
#include "setlistworkflows.h"

#include "dialogrunner.h"
#include "kestal.h"
#include "kestaldata.h"
#include "kestalsetlistdelegate.h"
#include "kestalsetlistmodel.h"
#include "nametables.h"
#include "setlistdialog.h"
#include "setlistrules.h"
#include "setlistspage.h"
#include "windowrules.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// newSetlist compares against QDialog::Accepted and confirmDialogResult against
// SetlistDialogAccepted, so the two must stay equal; the build stops if they differ.
static_assert(SetlistDialogAccepted == QDialog::Accepted);

// "Rename setlist \"Tour\"", "Delete setlist \"Tour 2026\"", ... for the setlist dialog's answer.
QString setlistDialogStep(const setlist& before, const setlist& after, int result)
{
    // Delete and Duplicate take precedence over any edit, and a type change is named before a
    // rename, so a dialog that changed both is recorded as a type change. Example: "Tour" renamed
    // with its type kept gives Rename setlist "Tour".
    const QString name = QStringLiteral("\"%1\"").arg(before.name);
    if (result == SetlistDialogDelete)
        return QStringLiteral("Delete setlist %1").arg(name);
    if (result == SetlistDialogDuplicate)
        return QStringLiteral("Duplicate setlist %1").arg(name);
    if (before.type != after.type)
        return QStringLiteral("Change type of setlist %1").arg(name);
    return QStringLiteral("Rename setlist %1").arg(name);
}

} // namespace

SetlistWorkflows::SetlistWorkflows(SetlistsPage* page, SetlistCopy unit, SetlistCopy computer, AskUser ask,
                                   RecordStep record, QWidget* dialogParent)
    : QObject(dialogParent)
    , m_page(page)
    , m_unit(unit)
    , m_computer(computer)
    , m_ask(std::move(ask))
    , m_record(std::move(record))
    , m_dialogParent(dialogParent)
{
    // A change in the computer model's row count can cross the two-track threshold of
    // moveArrowsShown, so the arrows are reconsidered each time.
    connect(m_computer.model, &KestalSetlistModel::rowNumberChanged, this, &SetlistWorkflows::updateMoveArrows);
    connect(page, &SetlistsPage::setlistSelected, this, &SetlistWorkflows::selectSetlist);
    connect(page, &SetlistsPage::setlistEditRequested, this, &SetlistWorkflows::editSetlist);
    connect(page, &SetlistsPage::editClicked, this, [this] {
        // -1 means no tab is current, so Edit then does nothing.
        const int index = m_page->currentSetlist();
        if (index >= 0)
            editSetlist(index);
    });
    connect(page, &SetlistsPage::addClicked, this, &SetlistWorkflows::newSetlist);
    connect(page, &SetlistsPage::moveUpClicked, this, [this] { moveTrack(-1); });
    connect(page, &SetlistsPage::moveDownClicked, this, [this] { moveTrack(1); });
    // Tracks are added and removed in the computer copy, the only editable one.
    connect(page, &SetlistsPage::trackAddRequested, this, &SetlistWorkflows::addTrack);
    connect(page, &SetlistsPage::trackRemoveRequested, this, [this](int row) {
        // Removal goes through m_record like the other edits, so it is recorded under its own
        // label; the lambda runs the model's own removal of that row.
        m_record(QStringLiteral("Remove track"), [this, row] { m_computer.model->onRemoveTrack(row); });
    });
}

const QList<setlist>& SetlistWorkflows::shownSetlists() const
{
    // Follows m_mode: the unit's list in Device mode, the computer's otherwise.
    return shown().session->kestalData->setlists;
}

void SetlistWorkflows::showCopy(DataMode mode)
{
    m_mode = mode;
    // Only the table's model is swapped here; the tabs are rebuilt by refreshTabs.
    m_page->setTrackModel(shown().model);
}

void SetlistWorkflows::selectSetlist()
{
    const int index = m_page->currentSetlist();
    if (index < 0)
        return;
    // A model already on this setlist has been reset by the list's own change signal.
    for (KestalSetlistModel* model : {m_unit.model, m_computer.model}) {
        if (model->selectedIndex() != index)
            model->setIndex(index);
    }
    // The bound keeps at() inside the shown list; past its end both delegates keep their previous
    // mode. Both delegates take the shown copy's type.
    if (index < shownSetlists().size()) {
        const auto type = KESTAL_MODE(shownSetlists().at(index).type);
        m_unit.delegate->setMode(type);
        m_computer.delegate->setMode(type);
    }
    emit screenChanged();
}

void SetlistWorkflows::setlistsChanged(Kestal* changed)
{
    Kestal* onScreen = shown().session;
    // Another session's change while the tabs already belong to the copy on screen only rebuilds
    // the screen. Otherwise (the shown session changed, or the tabs were last built for the other
    // copy) the tabs are rebuilt.
    if (changed != onScreen && onScreen == m_tabsOf) {
        emit screenChanged();
        return;
    }
    refreshTabs(onScreen);
}

void SetlistWorkflows::refreshTabs(Kestal* onScreen, int select)
{
    // The reference picks the remembered tab of the copy on screen. With select at -1 the page's
    // current tab is kept; refreshTabs(computer, 2) stores 2 in m_computerTab and asks showTabs
    // for tab 2.
    int& remembered = onScreen == m_unit.session ? m_unitTab : m_computerTab;
    remembered = select >= 0 ? select : m_page->currentSetlist();
    m_page->showTabs(onScreen->kestalData->setlists, remembered);
    m_tabsOf = onScreen;
    // showTabs may leave no tab current, for example with no setlists; then there is nothing to
    // select and only the screen is rebuilt.
    if (m_page->currentSetlist() < 0)
        emit screenChanged();
    else
        selectSetlist();
}

bool SetlistWorkflows::moveArrowsShown() const
{
    const int index = m_page->currentSetlist();
    // Arrows need something to swap: a setlist of one track hides them, two or more show them, and
    // Device mode never shows them.
    return !readOnly() && index >= 0 && index < shownSetlists().size() && shownSetlists().at(index).tracks.size() > 1;
}

void SetlistWorkflows::updateMoveArrows()
{
    m_page->showMoveArrows(moveArrowsShown());
}

void SetlistWorkflows::tracksRestored(const QList<setlist>& previous)
{
    const QList<setlist>& now = m_computer.session->kestalData->setlists;
    // Only indexes present in both lists are compared, and only the first setlist whose tracks
    // differ is brought on screen.
    for (int index = 0; index < now.size() && index < previous.size(); ++index) {
        if (now.at(index).tracks != previous.at(index).tracks) {
            showSetlist(index);
            break;
        }
    }
    // value() gives a default setlist when the model's index lies beyond the previous list.
    m_computer.model->showChangedRows(previous.value(m_computer.model->selectedIndex()));
    updateMoveArrows();
}

void SetlistWorkflows::showSetlist(int index)
{
    // Only the computer copy is switched; an index out of range, or the tab already current,
    // leaves the tabs as they are.
    if (m_mode != DataMode::Computer || index < 0 || index >= m_computer.session->kestalData->setlists.size()
        || index == m_page->currentSetlist())
        return;
    refreshTabs(m_computer.session, index);
}

void SetlistWorkflows::moveTrack(int offset)
{
    const QModelIndex selected = m_page->selectedCell();
    if (readOnly() || !selected.isValid())
        return;
    const int row = selected.row();
    const int target = row + offset;
    // Example: row 0 with offset -1 gives target -1 and nothing moves; row 3 of 5 rows with offset
    // 1 gives target 4 and is swapped.
    if (target < 0 || target >= m_computer.model->rowCount())
        return;
    m_record(offset < 0 ? QStringLiteral("Move track up") : QStringLiteral("Move track down"),
             [this, row, target] { m_computer.model->swapRows(row, target); });
    // The selection follows the track to its new row, so repeated clicks keep moving the same
    // track.
    m_page->selectCell(m_computer.model->index(target, selected.column()));
}

void SetlistWorkflows::newSetlist()
{
    // The list is copied because the new setlist is appended to it before the whole list goes to
    // transferSetlist.
    QList<setlist> setlists = shownSetlists();
    // Only the computer copy takes new setlists; the unit's changes by transfer alone.
    if (readOnly() || setlists.size() > MaxSetlistsBeforeNew)
        return;
    setlist created;
    created.type = MODE_ABLETON;
    // The dialog opens on this default type and proposed name; on accept the user's choices
    // replace both.
    created.name = proposedSetlistName(m_page->setlistCount());
    SetlistDialog dialog(created, false, m_dialogParent);
    if (DialogRunner::exec(dialog) != QDialog::Accepted)
        return;
    // The type is the combo's row index, so the combo's order must match the mode values.
    created.type = dialog.typeCombo->currentIndex();
    created.name = dialog.nameEdit->text();
    setlists.append(created);
    Kestal* session = shown().session;
    // The whole list, new setlist included, goes to the session in one transfer, labelled with the
    // new name.
    m_record(QStringLiteral("New setlist \"%1\"").arg(created.name),
             [session, &setlists] { session->transferSetlist(setlists); });
    // The new setlist is last in the list, so its tab is the one selected.
    refreshTabs(session, int(setlists.size()) - 1);
}

void SetlistWorkflows::editSetlist(int index)
{
    if (readOnly() || index < 0 || index >= shownSetlists().size())
        return;
    QList<setlist> setlists = shownSetlists();
    SetlistDialog dialog(setlists.at(index), true, m_dialogParent);
    const int result = DialogRunner::exec(dialog);
    const setlist before = setlists.at(index);
    const int type = dialog.typeCombo->currentIndex();
    Kestal* session = shown().session;
    // Nothing is recorded when the user declines the question or applySetlistDialogResult returns
    // false. The label is built from the setlist that stands at index after the result is applied.
    if (confirmDialogResult(before, result, type)
        && applySetlistDialogResult(setlists, index, result, type, dialog.nameEdit->text()))
        m_record(setlistDialogStep(before, setlists.value(index), result),
                 [session, &setlists] { session->transferSetlist(setlists); });
}

bool SetlistWorkflows::confirmDialogResult(const setlist& edited, int result, int type)
{
    const int count = int(edited.tracks.size());
    QString question;
    QString action;
    // Only two cases ask first: deleting a setlist that holds tracks, and accepting a type whose
    // limit would cut tracks. An empty setlist is deleted without a question, and every other
    // result passes. Names are HTML-escaped because the message is rich text with a <br>.
    if (result == SetlistDialogDelete && count > 0) {
        question = QStringLiteral("Delete the setlist \"%1\" and its %2?")
                       .arg(edited.name.toHtmlEscaped(), entriesText(count));
        action = QStringLiteral("Delete");
    } else if (result == SetlistDialogAccepted && tracksCutByType(type, count) > 0) {
        question = QStringLiteral("A %1 setlist holds at most %2 entries: the last %3 of \"%4\" would be "
                                  "deleted.<br>Change the type?")
                       .arg(Modes_toString.value(type), QString::number(trackLimit(type)),
                            entriesText(tracksCutByType(type, count)), edited.name.toHtmlEscaped());
        action = QStringLiteral("Change type");
    } else {
        return true;
    }
    // Ok is relabelled with the action so that the button names what will happen; only Ok
    // confirms, and any other answer returns false.
    return m_ask(QStringLiteral("Setlist"), centred(question), QMessageBox::Question,
                 QMessageBox::Ok | QMessageBox::Cancel, {{QMessageBox::Ok, action}})
        == QMessageBox::Ok;
}

void SetlistWorkflows::addTrack(int row)
{
    const int selected = m_page->currentSetlist();
    // Reads the computer copy directly, since that is where the track is added.
    const QList<setlist>& setlists = m_computer.session->kestalData->setlists;
    if (readOnly() || selected < 0 || selected >= setlists.size())
        return;
    const setlist& list = setlists.at(selected);
    // insertionFits decides from the setlist's type and current track count. When it fails,
    // nothing is recorded and the user only gets a warning with a single Ok.
    if (insertionFits(list.type, int(list.tracks.size()))) {
        m_record(QStringLiteral("Add track"), [this, row] { m_computer.model->onAddTrack(row); });
        return;
    }
    m_ask(QStringLiteral("Setlist full"),
          centred(QStringLiteral("\"%1\" is full: a %2 setlist holds at most %3 entries.<br>Delete an "
                                 "entry before adding one.")
                      .arg(list.name.toHtmlEscaped(), Modes_toString.value(list.type),
                           QString::number(trackLimit(list.type)))),
          QMessageBox::Warning, QMessageBox::Ok, {});
}
