/*
 * Qt Test cases for the setlist table: the delegate's editor for each column and what it writes
 * back, cell and button accessibility, the hover buttons and key shortcuts of
 * HoverButtonTableView, and the edit request of TabWidget. Each test builds a SetlistFixture,
 * which holds a setlist list, a model over it and a delegate in the same mode. It then either
 * calls createEditor, setEditorData and setModelData in that order itself, or shows a view and
 * drives it with synthetic events. init runs before every test and installs a dialog runner that
 * refuses any dialog; tests that expect a question replace that runner.
 */
#include "dialogrunner.h"
#include "hoverbuttontableview.h"
#include "kestalsetlistdelegate.h"
#include "kestalsetlistmodel.h"
#include "tabwidget.h"
#include "testdata.h"
#include "tracktextvalidator.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QToolTip>

namespace {

// One setlist of the given type, with its model and a delegate in the same mode.
struct SetlistFixture {
    // The tests rely on the first two tracks being named "SONG 1" and "SONG 2", and on the model
    // showing the setlist at index 0 of the fixture's own list.
    explicit SetlistFixture(int type, int trackCount = 2)
        : setlists {makeSetlist(type, trackCount, QStringLiteral("LIVE"), QStringLiteral("SONG %1"), 1)}
        , model(setlists, 0)
    {
        // type is taken as a KESTAL_MODE as it stands, so data rows use 0 to 4.
        delegate.setMode(static_cast<KESTAL_MODE>(type));
    }

    // Declared before model so that it is initialised first, because model is built from this list
    // in the initialiser list.
    QList<setlist> setlists;
    KestalSetlistModel model;
    KestalSetlistDelegate delegate;
    // Passed as the parent to createEditor by the tests that call the delegate without a view.
    QWidget parent;
};

// Sends a MouseMove with no buttons straight to the viewport, so hover tracking runs without
// moving a real cursor; the global position is mapped from the viewport so both coordinates agree.
void moveMouseTo(HoverButtonTableView& view, QPoint position)
{
    QMouseEvent move(QEvent::MouseMove, position, view.viewport()->mapToGlobal(position), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &move);
}

// A table showing the fixture's setlist, with the editor of a cell open.
struct OpenEditor {
    // If the window never becomes active, the constructor returns early and leaves editor null,
    // which the caller's QVERIFY then reports. The view needs focus so that the editor opened by
    // edit() receives the typed keys.
    OpenEditor(SetlistFixture& fixture, const QModelIndex& cell)
    {
        view.setModel(&fixture.model);
        view.setItemDelegate(&fixture.delegate);
        view.show();
        view.activateWindow();
        if (!QTest::qWaitForWindowActive(&view))
            return;
        view.setFocus();
        view.setCurrentIndex(cell);
        view.edit(cell);
        // indexWidget returns the editor the view opened for cell; qobject_cast yields null if
        // that editor is not a QLineEdit.
        editor = qobject_cast<QLineEdit*>(view.indexWidget(cell));
    }

    HoverButtonTableView view;
    // Not owned here: the view holds the editor and drops it when editing ends.
    QLineEdit* editor = nullptr;
};

} // namespace

class TestSetlistViews : public QObject {
    Q_OBJECT

private slots:
    void init();

    void editorPerColumn_data();
    void editorPerColumn();
    void typedInputIsStored_data();
    void typedInputIsStored();
    void emptiedNameKeepsStoredText();
    void passingThroughKeepsCell_data();
    void passingThroughKeepsCell();
    void typedTextSurvivesModelChange_data();
    void typedTextSurvivesModelChange();
    void namesWithRefusedCharacters_data();
    void namesWithRefusedCharacters();
    void refusedCharacterIsExplained();
    void accessibleCells_data();
    void accessibleCells();
    void addTrackIsAccessible();
    void lengthShowsMinutesAndSeconds_data();
    void lengthShowsMinutesAndSeconds();

    void keyboardEditsInTable_data();
    void keyboardEditsInTable();

    void emptySetlistOffersFirstTrack();
    void hoverFollowsOnlyVerticalPosition_data();
    void hoverFollowsOnlyVerticalPosition();
    void removingLastTrackHidesRowButtons();
    void keysAddAndRemove_data();
    void keysAddAndRemove();
    void disabledViewHidesAddTrack();

    void tabAsksForEdit_data();
    void tabAsksForEdit();
};

// No dialog may wait for an answer that never comes.
void TestSetlistViews::init()
{
    // Logs the dialog's title and answers Rejected, so a dialog that no test expects shows up as a
    // warning instead of blocking the run.
    DialogRunner::setRunner([](QDialog& dialog) {
        qWarning("Unexpected dialog: %s", qPrintable(dialog.windowTitle()));
        return int(QDialog::Rejected);
    });
}

void TestSetlistViews::editorPerColumn_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("column");
    // maxLength 0 means the row does not check a length limit.
    QTest::addColumn<QString>("editor"); // class name, empty for none
    QTest::addColumn<int>("maxLength");

    // Column 0 gets no editor in these modes, so createEditor must return null.
    QTest::newRow("ableton number") << 0 << 0 << QString() << 0;
    QTest::newRow("ableton name") << 0 << 1 << "QLineEdit" << 40;
    QTest::newRow("ableton bpm") << 0 << 2 << "QSpinBox" << 0;
    QTest::newRow("ableton key") << 0 << 3 << "QLineEdit" << 3;
    // Type 0 limits names to 40 characters and types 1, 2 and 4 to 38; the key column takes 3.
    QTest::newRow("reaper name") << 3 << 1 << "QLineEdit" << 40;
    QTest::newRow("reaper length") << 3 << 4 << "QLineEdit" << 0;
    QTest::newRow("protools marker") << 1 << 0 << QString() << 0;
    QTest::newRow("protools name") << 1 << 1 << "QLineEdit" << 38;
    QTest::newRow("logic name") << 2 << 1 << "QLineEdit" << 38;
    QTest::newRow("midi name") << 4 << 1 << "QLineEdit" << 38;
}

void TestSetlistViews::editorPerColumn()
{
    QFETCH(int, type);
    QFETCH(int, column);
    QFETCH(QString, editor);
    QFETCH(int, maxLength);

    SetlistFixture fixture(type);
    // Row 0 of the fixture's setlist, with a default-constructed style option.
    QWidget* created = fixture.delegate.createEditor(&fixture.parent, {}, fixture.model.index(0, column));
    if (editor.isEmpty()) {
        QVERIFY(!created);
        return;
    }
    QVERIFY(created);
    QCOMPARE(QString::fromLatin1(created->metaObject()->className()), editor);
    if (auto* spin = qobject_cast<QSpinBox*>(created)) {
        // The bpm editor is a spin box ranging from 40 to 255.
        QCOMPARE(spin->minimum(), 40);
        QCOMPARE(spin->maximum(), 255);
    }
    // Only line-edit rows carry a nonzero maxLength, so the cast is used only for them.
    if (maxLength > 0)
        QCOMPARE(static_cast<QLineEdit*>(created)->maxLength(), maxLength);
}

void TestSetlistViews::typedInputIsStored_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored");

    // 45 characters exceeds both name limits, so the stored text shows where typing was cut off.
    const QString long45 = QString(45, QLatin1Char('a'));
    QTest::newRow("name upper case") << 0 << 1 << "intro (live)" << QVariant(QStringLiteral("INTRO (LIVE)"));
    // The validator drops '!' and the remaining text is upper-cased.
    QTest::newRow("name refuses !") << 0 << 1 << "go!go" << QVariant(QStringLiteral("GOGO"));
    QTest::newRow("name allowed signs") << 3 << 1 << "a[1]#&+/b" << QVariant(QStringLiteral("A[1]#&+/B"));
    QTest::newRow("track name 40") << 0 << 1 << long45 << QVariant(QString(40, QLatin1Char('A')));
    QTest::newRow("marker name 38") << 4 << 1 << long45 << QVariant(QString(38, QLatin1Char('A')));
    // Upper-cased, then cut to the key editor's 3 characters: "c#m7" becomes "C#M".
    QTest::newRow("key upper, 3") << 0 << 3 << "c#m7" << QVariant(QStringLiteral("C#M"));
    QTest::newRow("bpm") << 0 << 2 << "128" << QVariant(128);
    // The spin box accepts "99", but one more '9' would make 999, which is above the maximum of
    // 255, so that key is refused and 99 is stored.
    QTest::newRow("bpm above range") << 0 << 2 << "999" << QVariant(99);
    // The length editor takes two digits of minutes and two of seconds: "0330" is 03:30, stored as
    // 3*60+30 = 210 seconds.
    QTest::newRow("length") << 0 << 4 << "0330" << QVariant(QStringLiteral("210"));
    // Seconds above 59 are not refused: "0175" is 01:75, stored as 60+75 = 135.
    QTest::newRow("length seconds past 59") << 3 << 4 << "0175" << QVariant(QStringLiteral("135"));
}

void TestSetlistViews::typedInputIsStored()
{
    QFETCH(int, type);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);

    SetlistFixture fixture(type);
    const QModelIndex index = fixture.model.index(0, column);
    QWidget* editor = fixture.delegate.createEditor(&fixture.parent, {}, index);
    QVERIFY(editor);
    fixture.delegate.setEditorData(editor, index);
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        // Selecting everything first makes the typed digits replace the value set by
        // setEditorData.
        spin->selectAll();
        QTest::keyClicks(spin, typed);
    } else {
        auto* edit = static_cast<QLineEdit*>(editor);
        // Clearing a masked editor still leaves the cursor after the mask, so home moves it back
        // to the first position before typing.
        edit->clear();
        edit->home(false);
        QTest::keyClicks(edit, typed);
    }
    fixture.delegate.setModelData(editor, &fixture.model, index);

    const QVariant value = fixture.model.data(index, Qt::EditRole);
    // The expected value's type decides the comparison, so bpm rows compare numbers and all other
    // rows compare text.
    if (stored.typeId() == QMetaType::Int)
        QCOMPARE(value.toInt(), stored.toInt());
    else
        QCOMPARE(value.toString(), stored.toString());
}

// Committing an emptied name editor must leave the stored "SONG 1" in place.
void TestSetlistViews::emptiedNameKeepsStoredText()
{
    SetlistFixture fixture(0);
    const QModelIndex index = fixture.model.index(0, 1);
    QWidget* editor = fixture.delegate.createEditor(&fixture.parent, {}, index);
    fixture.delegate.setEditorData(editor, index);
    static_cast<QLineEdit*>(editor)->clear();
    fixture.delegate.setModelData(editor, &fixture.model, index);
    QCOMPARE(fixture.model.data(index).toString(), QStringLiteral("SONG 1"));
}

void TestSetlistViews::passingThroughKeepsCell_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("stored");

    // Each stored value is one the editor cannot show as it is: 0 and 300 lie outside the spin
    // range of 40 to 255, 6000 seconds needs three digits of minutes, and the names break the
    // upper-case and character rules.
    QTest::newRow("bpm 0") << 2 << "0";
    QTest::newRow("bpm empty") << 2 << "";
    QTest::newRow("bpm 300") << 2 << "300";
    QTest::newRow("length of 100 minutes") << 4 << "6000";
    QTest::newRow("length empty") << 4 << "";
    QTest::newRow("name with a refused character") << 1 << "INTRO - LIVE";
    QTest::newRow("name in small letters") << 1 << "Intro";
    QTest::newRow("key with a refused character") << 3 << "C-";
}

// Opening an editor and leaving it unchanged writes nothing, also where the
// editor cannot show the stored value.
void TestSetlistViews::passingThroughKeepsCell()
{
    QFETCH(int, column);
    QFETCH(QString, stored);

    SetlistFixture fixture(0);
    const QModelIndex index = fixture.model.index(0, column);
    // Written through the model directly, bypassing the delegate's checks.
    fixture.model.setData(index, stored);
    // The spy starts after the setup write, so it counts only writes made by the delegate.
    QSignalSpy changed(&fixture.model, &QAbstractItemModel::dataChanged);
    QWidget* editor = fixture.delegate.createEditor(&fixture.parent, {}, index);
    QVERIFY(editor);
    fixture.delegate.setEditorData(editor, index);
    fixture.delegate.setModelData(editor, &fixture.model, index);

    QCOMPARE(fixture.model.data(index, Qt::EditRole).toString(), stored);
    QCOMPARE(changed.count(), 0);
    if (column == 4 && !stored.isEmpty())
        QCOMPARE(static_cast<QLineEdit*>(editor)->text(), QStringLiteral("100:00"));
}

void TestSetlistViews::typedTextSurvivesModelChange_data()
{
    QTest::addColumn<QString>("change");
    // The row that the committed name ends in after the change shifts when a track is inserted
    // above it.
    QTest::addColumn<int>("typedRow"); // where the typed name is afterwards

    QTest::newRow("another setlist tab") << "tab" << 1;
    // onAddTrack(-1) is expected to put the new track above the edited row 1, so the typed name
    // moves to row 2.
    QTest::newRow("track added above") << "add" << 2;
    QTest::newRow("track removed below") << "remove" << 1;
    QTest::newRow("the other copy shown") << "copy" << 1;
}

// A tab click takes no focus, so the open editor sees no focus change: the
// model's reset must not throw the typed text away.
void TestSetlistViews::typedTextSurvivesModelChange()
{
    QFETCH(QString, change);
    QFETCH(int, typedRow);

    // Three tracks, so that row 2 lies below the edited row 1 and can be removed.
    SetlistFixture fixture(0, 3);
    fixture.setlists.append(makeSetlist(0, 3, QStringLiteral("SECOND"), QStringLiteral("OTHER %1"), 1));
    OpenEditor open(fixture, fixture.model.index(1, 1));
    QVERIFY(open.editor);
    open.editor->selectAll();
    QTest::keyClicks(open.editor, QStringLiteral("new name"));

    // A copy taken after typing but before any commit, so it must keep the old name "SONG 2".
    QList<setlist> otherCopy = fixture.setlists;
    KestalSetlistModel otherModel(otherCopy, 0);
    if (change == QLatin1String("tab"))
        fixture.model.setIndex(1);
    else if (change == QLatin1String("add"))
        fixture.model.onAddTrack(-1);
    else if (change == QLatin1String("remove"))
        fixture.model.onRemoveTrack(2);
    else
        open.view.setModel(&otherModel);

    // The typed text is committed to the first setlist in capitals even though the model changed
    // under the open editor.
    QCOMPARE(fixture.setlists.at(0).tracks.at(typedRow).name, QStringLiteral("NEW NAME"));
    // The commit must not land in the setlist that the tab switch brought into view.
    QCOMPARE(fixture.setlists.at(1).tracks.at(1).name, QStringLiteral("OTHER 2"));
    QCOMPARE(otherCopy.at(0).tracks.at(1).name, QStringLiteral("SONG 2"));
}

void TestSetlistViews::namesWithRefusedCharacters_data()
{
    QTest::addColumn<int>("endKey"); // 0: the cell loses the editor another way
    // -1 also marks the case in which no question may appear at all.
    QTest::addColumn<int>("answer"); // to the question, -1 when none is expected
    QTest::addColumn<QString>("stored");

    // With Yes the refused '-' becomes a space; with No the name is stored with the hyphen kept.
    QTest::newRow("Enter, replaced") << int(Qt::Key_Return) << int(QMessageBox::Yes) << "SONG 1 LIVE";
    QTest::newRow("Enter, kept") << int(Qt::Key_Return) << int(QMessageBox::No) << "SONG-1 LIVE";
    QTest::newRow("Tab, replaced") << int(Qt::Key_Tab) << int(QMessageBox::Yes) << "SONG 1 LIVE";
    // When the editor is lost through a model reset, the text is still stored, and no question is
    // asked.
    QTest::newRow("left by a click elsewhere") << 0 << -1 << "SONG-1 LIVE";
}

// A name from a file or the unit with a character the editor refuses can
// still be edited; the character is replaced only when the user agrees.
void TestSetlistViews::namesWithRefusedCharacters()
{
    QFETCH(int, endKey);
    QFETCH(int, answer);
    QFETCH(QString, stored);

    QStringList questions;
    // Records the text of each question box and returns the answer given by the data row.
    DialogRunner::setRunner([&questions, answer](QDialog& dialog) {
        questions << static_cast<QMessageBox&>(dialog).text();
        return answer;
    });
    SetlistFixture fixture(0);
    // Written into the list directly, so the refused '-' never went through the validator.
    fixture.setlists[0].tracks[0].name = QStringLiteral("Song-1");
    OpenEditor open(fixture, fixture.model.index(0, 1));
    QVERIFY(open.editor);
    QCOMPARE(open.editor->text(), QStringLiteral("SONG-1")); // capitals at once
    open.editor->end(false);
    // Typing after a refused character is still accepted, so the existing name stays editable.
    QTest::keyClicks(open.editor, QStringLiteral(" live"));
    QCOMPARE(open.editor->text(), QStringLiteral("SONG-1 LIVE"));

    if (endKey != 0)
        QTest::keyClick(open.editor, static_cast<Qt::Key>(endKey));
    else
        fixture.model.setIndex(0); // the view drops its editor
    // The commit after Enter or Tab can arrive through the event queue, so queued work runs before
    // the checks.
    QCoreApplication::processEvents();

    QCOMPARE(fixture.setlists.at(0).tracks.at(0).name, stored);
    QCOMPARE(questions.size(), answer == -1 ? 0 : 1);
    if (!questions.isEmpty()) {
        // The question names the refused character and lists the allowed characters.
        QVERIFY(questions.first().contains(QStringLiteral("-")));
        QVERIFY(questions.first().contains(TrackTextValidator::allowedText()));
    }
}

void TestSetlistViews::refusedCharacterIsExplained()
{
    // Type 4, whose names are limited to 38 characters.
    SetlistFixture fixture(4);
    OpenEditor open(fixture, fixture.model.index(0, 1));
    QVERIFY(open.editor);
    QVERIFY(open.editor->toolTip().contains(TrackTextValidator::allowedText()));
    QSignalSpy rejected(open.editor, &QLineEdit::inputRejected);
    open.editor->end(false);
    // '!' is refused, which raises inputRejected once and leaves the text unchanged.
    QTest::keyClicks(open.editor, QStringLiteral("!"));
    QCOMPARE(rejected.count(), 1);
    // On rejection the allowed characters appear as a tooltip, not only in the editor's own
    // tooltip.
    QCOMPARE(QToolTip::text(), TrackTextValidator::allowedText());
    QCOMPARE(open.editor->text(), QStringLiteral("SONG 1"));
    // Escape closes the editor without committing, so no question is raised after the test.
    QTest::keyClick(open.editor, Qt::Key_Escape);
}

void TestSetlistViews::accessibleCells_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");

    QTest::newRow("name") << 1 << "SONG 1"
                          << "SONG 1";
    QTest::newRow("bpm") << 2 << "128"
                         << "128";
    // 120 seconds is read as 2 minutes 0 seconds, "02:00", the same text the screen shows.
    QTest::newRow("length as on screen") << 4 << "120"
                                         << "02:00";
}

// A screen reader, or a test over the accessibility bus, reads a cell as the
// screen shows it and opens its editor through the cell's press action; the
// editor then is one of the table's accessible children.
void TestSetlistViews::accessibleCells()
{
    QFETCH(int, column);
    QFETCH(QString, stored);
    QFETCH(QString, shown);

    SetlistFixture fixture(0);
    const QModelIndex index = fixture.model.index(0, column);
    fixture.model.setData(index, stored);
    HoverButtonTableView view;
    view.setModel(&fixture.model);
    view.setItemDelegate(&fixture.delegate);
    view.resize(600, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&view);
    QVERIFY(table && table->tableInterface());
    // The fixture's default of two tracks.
    QCOMPARE(table->tableInterface()->rowCount(), 2);
    QAccessibleInterface* cell = table->tableInterface()->cellAt(0, column);
    QVERIFY(cell && cell->tableCellInterface() && cell->textInterface() && cell->actionInterface());
    QCOMPARE(cell->role(), QAccessible::Cell);
    QCOMPARE(cell->text(QAccessible::Name), shown);
    QCOMPARE(cell->textInterface()->text(0, cell->textInterface()->characterCount()), shown);
    // For row 0, the cell's child index is expected to equal its column.
    QCOMPARE(table->indexOfChild(cell), column);
    QVERIFY(cell->state().editable);

    // The child count before any editor is open, used to find the editor when it appears.
    const int cellsOnly = table->childCount();
    QVERIFY(cell->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    cell->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QWidget* editor = view.indexWidget(index);
    QVERIFY(editor);
    // The open editor is appended as one extra child after the cells.
    QCOMPARE(table->childCount(), cellsOnly + 1);
    QAccessibleInterface* editorInTree = table->child(cellsOnly);
    QVERIFY(editorInTree);
    QCOMPARE(editorInTree->object(), editor);
    QCOMPARE(table->focusChild(), editorInTree);
}

void TestSetlistViews::addTrackIsAccessible()
{
    // No tracks, so the view shows its add-track button.
    SetlistFixture fixture(0, 0);
    HoverButtonTableView view;
    view.setModel(&fixture.model);
    view.resize(600, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&view);
    QVERIFY(table);
    QAccessibleInterface* button = nullptr;
    // Searches every accessible child by name; if several match, the last one is kept.
    for (int child = 0; child < table->childCount(); ++child) {
        QAccessibleInterface* candidate = table->child(child);
        if (candidate && candidate->text(QAccessible::Name) == QLatin1String("Add track to setlist"))
            button = candidate;
    }
    QVERIFY(button);
    QCOMPARE(button->role(), QAccessible::Button);
    QSignalSpy added(&view, &HoverButtonTableView::rowToAdd);
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(added.size(), 1); // the press is animated
}

void TestSetlistViews::lengthShowsMinutesAndSeconds_data()
{
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("shown");

    // 605 seconds is 10*60+5, shown as "10:05".
    QTest::newRow("605") << "605"
                         << "10:05";
    // An empty length is shown as zero.
    QTest::newRow("empty") << ""
                           << "00:00";
    // 6039 seconds is 100*60+39; minutes are not capped at two digits in the display text.
    QTest::newRow("largest") << "6039"
                             << "100:39";
}

void TestSetlistViews::lengthShowsMinutesAndSeconds()
{
    QFETCH(QString, seconds);
    QFETCH(QString, shown);

    // The static formatter is checked first, then the editor's text for the same value.
    QCOMPARE(KestalSetlistDelegate::timeDisplay(seconds), shown);

    SetlistFixture fixture(0);
    const QModelIndex index = fixture.model.index(0, 4);
    fixture.model.setData(index, seconds);
    QWidget* editor = fixture.delegate.createEditor(&fixture.parent, {}, index);
    fixture.delegate.setEditorData(editor, index);
    if (shown.size() == 5) // the mask holds two digits of minutes
        QCOMPARE(static_cast<QLineEdit*>(editor)->text(), shown);
}

void TestSetlistViews::keyboardEditsInTable_data()
{
    QTest::addColumn<int>("endKey");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("nextColumn"); // column current afterwards

    QTest::newRow("Enter commits") << int(Qt::Key_Return) << "NEW" << 1;
    QTest::newRow("Tab commits and moves on") << int(Qt::Key_Tab) << "NEW" << 2;
    QTest::newRow("Escape reverts") << int(Qt::Key_Escape) << "SONG 1" << 1;
}

void TestSetlistViews::keyboardEditsInTable()
{
    QFETCH(int, endKey);
    QFETCH(QString, stored);
    QFETCH(int, nextColumn);

    SetlistFixture fixture(0);
    HoverButtonTableView view;
    view.setModel(&fixture.model);
    view.setItemDelegate(&fixture.delegate);
    view.show();
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    view.setFocus();
    view.setCurrentIndex(fixture.model.index(0, 1));

    // F2 opens the editor on the current cell, and the editor takes focus.
    QTest::keyClick(&view, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("new"));
    QTest::keyClick(editor, static_cast<Qt::Key>(endKey));
    // Tab and Escape end the edit at once.
    QCoreApplication::processEvents(); // Enter commits through a queued call

    QCOMPARE(fixture.model.data(fixture.model.index(0, 1)).toString(), stored);
    // Tab moves the current index on to the bpm column; Enter and Escape leave it on the name.
    QCOMPARE(view.currentIndex().column(), nextColumn);
}

void TestSetlistViews::emptySetlistOffersFirstTrack()
{
    SetlistFixture fixture(0, 0);
    HoverButtonTableView view;
    view.setModel(&fixture.model);
    view.resize(600, 400);
    view.show();

    // With no tracks, only the add-track button is visible and the per-row buttons stay hidden.
    QVERIFY(view.addTrackButton->isVisible());
    QVERIFY(!view.addButton->isVisible());
    QVERIFY(!view.removeButton->isVisible());
    QCOMPARE(view.addTrackButton->property("styleRole").toString(), QStringLiteral("primary"));

    QSignalSpy added(&view, &HoverButtonTableView::rowToAdd);
    // The connection makes the model add the row, so the test can check that the button hides once
    // the setlist has a track.
    connect(&view, &HoverButtonTableView::rowToAdd, &fixture.model, &KestalSetlistModel::onAddTrack);
    QTest::mouseClick(view.addTrackButton, Qt::LeftButton);
    QCOMPARE(added.size(), 1);
    // -1 is the row argument used when no row is chosen.
    QCOMPARE(added.first().first().toInt(), -1);
    QCOMPARE(fixture.model.rowCount(), 1);
    QVERIFY(!view.addTrackButton->isVisible());
}

void TestSetlistViews::hoverFollowsOnlyVerticalPosition_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("rightOfColumns");

    QTest::newRow("first row") << 0 << false;
    QTest::newRow("last row") << 2 << false;
    QTest::newRow("gap right of the columns") << 1 << true;
}

void TestSetlistViews::hoverFollowsOnlyVerticalPosition()
{
    QFETCH(int, row);
    QFETCH(bool, rightOfColumns);

    SetlistFixture fixture(0, 3);
    HoverButtonTableView view;
    view.setModel(&fixture.model);
    // Five columns of 60 pixels each end at x = 300, so x = 500 lies in the empty gap right of
    // them.
    for (int column = 0; column < 5; ++column)
        view.setColumnWidth(column, 60);
    view.resize(600, 400);
    view.show();

    const QRect cell = view.visualRect(fixture.model.index(row, 1));
    // Only the y coordinate chooses the hovered row; the x coordinate may be inside a cell or past
    // the last column.
    moveMouseTo(view, QPoint(rightOfColumns ? 500 : cell.center().x(), cell.center().y()));

    QCOMPARE(view.hoveredRow, row);
    QVERIFY(view.addButton->isVisible());
    QVERIFY(view.removeButton->isVisible());
    // Beside the row, right of the last column, "+" before "-".
    const QRect rowInView = cell.translated(view.viewport()->geometry().topLeft());
    QCOMPARE(view.addButton->geometry().top(), rowInView.top());
    QVERIFY(view.addButton->geometry().left() > view.viewport()->geometry().left() + 5 * 60);
    QVERIFY(view.removeButton->geometry().left() > view.addButton->geometry().right());

    // Leaving the view clears the hovered row and hides the buttons.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view, &leave);
    QCOMPARE(view.hoveredRow, -1);
    QVERIFY(!view.addButton->isVisible());
}

void TestSetlistViews::removingLastTrackHidesRowButtons()
{
    // One track of type 1, so a single removal empties the setlist.
    SetlistFixture fixture(1, 1);
    HoverButtonTableView view;
    view.setModel(&fixture.model);
    // Connected so that the button click really removes the track from the model.
    connect(&view, &HoverButtonTableView::rowToRemove, &fixture.model, &KestalSetlistModel::onRemoveTrack);
    view.resize(600, 400);
    view.show();

    moveMouseTo(view, view.visualRect(fixture.model.index(0, 1)).center());
    QVERIFY(view.removeButton->isVisible());
    QTest::mouseClick(view.removeButton, Qt::LeftButton);

    // With the last row gone, the hover state resets to -1 and the add-track button takes the
    // place of the row buttons.
    QCOMPARE(fixture.model.rowCount(), 0);
    QVERIFY(!view.addButton->isVisible());
    QVERIFY(!view.removeButton->isVisible());
    QCOMPARE(view.hoveredRow, -1);
    QVERIFY(view.addTrackButton->isVisible());
}

void TestSetlistViews::keysAddAndRemove_data()
{
    QTest::addColumn<int>("trackCount");
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<int>("key");
    // -2 marks "no signal", because -1 is a valid rowToAdd argument meaning "no row".
    QTest::addColumn<int>("added");   // row of rowToAdd, or -2 for none
    QTest::addColumn<int>("removed"); // row of rowToRemove, or -2 for none

    // Insert passes the current row; with no current row, including an empty setlist, it passes
    // -1.
    QTest::newRow("insert below current") << 3 << 1 << int(Qt::Key_Insert) << 1 << -2;
    QTest::newRow("insert without current") << 3 << -1 << int(Qt::Key_Insert) << -1 << -2;
    QTest::newRow("insert into empty setlist") << 0 << -1 << int(Qt::Key_Insert) << -1 << -2;
    QTest::newRow("delete current") << 3 << 2 << int(Qt::Key_Delete) << -2 << 2;
    // Delete without a current row emits nothing.
    QTest::newRow("delete without current") << 3 << -1 << int(Qt::Key_Delete) << -2 << -2;
}

void TestSetlistViews::keysAddAndRemove()
{
    QFETCH(int, trackCount);
    QFETCH(int, currentRow);
    QFETCH(int, key);
    QFETCH(int, added);
    QFETCH(int, removed);

    SetlistFixture fixture(0, trackCount);
    HoverButtonTableView view;
    view.setModel(&fixture.model);
    if (currentRow >= 0)
        view.setCurrentIndex(fixture.model.index(currentRow, 1));
    QSignalSpy addSpy(&view, &HoverButtonTableView::rowToAdd);
    QSignalSpy removeSpy(&view, &HoverButtonTableView::rowToRemove);

    QTest::keyClick(&view, static_cast<Qt::Key>(key));

    QCOMPARE(addSpy.size(), added == -2 ? 0 : 1);
    if (added != -2)
        QCOMPARE(addSpy.first().first().toInt(), added);
    QCOMPARE(removeSpy.size(), removed == -2 ? 0 : 1);
    if (removed != -2)
        QCOMPARE(removeSpy.first().first().toInt(), removed);
}

void TestSetlistViews::disabledViewHidesAddTrack()
{
    SetlistFixture fixture(0, 0);
    HoverButtonTableView view;
    view.setModel(&fixture.model);
    view.show();
    QVERIFY(view.addTrackButton->isVisible());
    // The add-track button follows the view's enabled state in both directions.
    view.setEnabled(false);
    QVERIFY(!view.addTrackButton->isVisible());
    view.setEnabled(true);
    QVERIFY(view.addTrackButton->isVisible());
}

void TestSetlistViews::tabAsksForEdit_data()
{
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<int>("key");

    QTest::newRow("double click") << true << 0;
    QTest::newRow("F2") << false << int(Qt::Key_F2);
    QTest::newRow("Enter") << false << int(Qt::Key_Return);
}

void TestSetlistViews::tabAsksForEdit()
{
    QFETCH(bool, doubleClick);
    QFETCH(int, key);

    TabWidget tabs;
    // Three tabs with the middle one current, so a double click on tab 2 and a key on the current
    // tab give different indexes.
    for (const QString& name : {QStringLiteral("SL01"), QStringLiteral("SL02"), QStringLiteral("SL03")})
        tabs.addTab(new QWidget, name);
    tabs.setCurrentIndex(1);
    tabs.show();
    QSignalSpy spy(&tabs, &TabWidget::doubleClickOnTab);

    if (doubleClick)
        QTest::mouseDClick(tabs.tabBar(), Qt::LeftButton, {}, tabs.tabBar()->tabRect(2).center());
    else
        QTest::keyClick(tabs.tabBar(), static_cast<Qt::Key>(key));

    QCOMPARE(spy.size(), 1);
    // A double click asks for the clicked tab, 2; F2 and Enter ask for the current tab, 1.
    QCOMPARE(spy.first().first().toInt(), doubleClick ? 2 : 1);
}

// Creates the application object that the widget tests need; the moc include below is required
// because the Q_OBJECT test class is defined in this .cpp.
QTEST_MAIN(TestSetlistViews)
#include "tst_setlistviews.moc"
