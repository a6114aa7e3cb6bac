// The window's history: every change of the computer copy is one step that
// undo and redo take back and forth, named for the user; the unit's copy is
// never changed by it.
#include "computercopy.h"
#include "copyhistory.h"
#include "padspage.h"
#include "setlistrules.h"
#include "setlistspage.h"
#include "windowbench.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Action = std::function<void(WindowBench& bench, const QString& folder)>;

// Finds an action by the shortcut the table gave it rather than by its name: the first of the
// table's actions whose shortcut list contains the sequence built from the standard key. Returns
// nullptr when none does, and the callers trigger the result directly.
QAction* tableAction(QTableView* table, QKeySequence::StandardKey key)
{
    for (QAction* action : table->actions()) {
        if (action->shortcuts().contains(QKeySequence(key)))
            return action;
    }
    return nullptr;
}

// Sets both the current index and a ClearAndSelect selection, so that the current cell and the
// selection are the same single cell, whichever of the two a command reads.
void selectCell(WindowBench& bench, int row, int column)
{
    auto* table = bench.widget<QTableView>("tableView_setlist");
    table->setCurrentIndex(table->model()->index(row, column));
    table->selectionModel()->select(table->model()->index(row, column), QItemSelectionModel::ClearAndSelect);
}

} // namespace

// Lets the std::function be a QTest data column, so that rows can carry a change and QFETCH can
// read it back.
Q_DECLARE_METATYPE(Action)

class TestWindowHistory : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void eachChangeIsOneStep_data();
    void eachChangeIsOneStep();
    void modifiedMarkFollowsCleanState();
    void undoShowsWhereTheStepWas_data();
    void undoShowsWhereTheStepWas();
    void unitCopyIsCopiedOnly();

private:
    // A fresh bench is made in init and destroyed in cleanup, so every data row starts from a new
    // window.
    std::unique_ptr<WindowBench> bench;
    // One temporary folder for the whole run, created with the test object; the import row writes
    // its data file into it.
    QTemporaryDir folder;
};

void TestWindowHistory::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("midi*.debug=false\nmidi*.info=false\ndefault.debug=false"));
    // The folder is checked once here because it outlives every test function.
    QVERIFY(folder.isValid());
}

// Two setlists in the computer copy, another in the unit's, and a history
// that starts there.
void TestWindowHistory::init()
{
    // QtTest calls init before each data row as well as each function, so every row gets this same
    // starting state.
    bench = std::make_unique<WindowBench>();
    // The unit's copy is taken only from a unit read whole.
    bench->plug();
    QTRY_VERIFY_WITH_TIMEOUT(bench->session().copyComplete(), 30000);
    // The unit's side gets one setlist, different from both of the computer copy's, so that a
    // change leaking into the unit's copy would show in the comparison at the end of
    // eachChangeIsOneStep.
    bench->session().kestalData->setlists = {makeSetlist(1, 4, QStringLiteral("Unit"), QStringLiteral("U%1"))};
    bench->session().kestalData->config = makeConfig();
    // Setlist "A" is tab 0 and "B" is tab 1; the delete and drag rows count on that order.
    bench->computer().transferSetlist(
        {makeSetlist(0, 5, QStringLiteral("A")), makeSetlist(0, 2, QStringLiteral("B"), QStringLiteral("B%1"))});
    // The history restarts after the setup transfer, so the stack is empty and each row's change
    // is its only step (count 1).
    bench->window->copyHistory()->restart();
    // The setlist rows work on the setlists page's widgets, so that page is shown first.
    bench->click("push_setlists");
}

void TestWindowHistory::cleanup()
{
    bench.reset();
}

void TestWindowHistory::eachChangeIsOneStep_data()
{
    QTest::addColumn<Action>("change");
    QTest::addColumn<QString>("step");

    // Edits row 1, column 1 through the model, as a typed cell edit would.
    QTest::newRow("cell edit") << Action([](WindowBench& b, const QString&) {
        auto* table = b.widget<QTableView>("tableView_setlist");
        table->model()->setData(table->model()->index(1, 1), QStringLiteral("NEW NAME"));
    }) << QStringLiteral("Rename track");
    QTest::newRow("track added") << Action([](WindowBench& b, const QString&) {
        // Emits the page's request signal itself instead of clicking, asking for a track in
        // setlist 0.
        emit b.window->findChild<SetlistsPage*>()->trackAddRequested(0);
    }) << QStringLiteral("Add track");
    QTest::newRow("track moved down") << Action([](WindowBench& b, const QString&) {
        selectCell(b, 1, 1);
        b.click("push_moveDown");
    }) << QStringLiteral("Move track down");
    QTest::newRow("new setlist") << Action([](WindowBench& b, const QString&) {
        b.answers.insert(SetlistDialogKey, [](QDialog&) { return int(QDialog::Accepted); });
        b.click("push_addSetlist");
    }) << QStringLiteral("New setlist \"SL03\"");
    QTest::newRow("setlist deleted") << Action([](WindowBench& b, const QString&) {
        // The dialog answers Delete on the current setlist, "A" at tab 0, which has tracks and so
        // brings the confirmation box.
        b.answers.insert(SetlistDialogKey, [](QDialog&) { return SetlistDialogDelete; });
        b.click("push_updateSetlist");
        // A setlist with tracks is deleted only once the user agreed.
        QCOMPARE(b.boxes.size(), 1);
        QVERIFY(b.boxes.first().text.contains(QStringLiteral("Delete the setlist")));
        // The box is cleared here so that the final check that no box appeared covers only the
        // undo and redo.
        b.boxes.clear();
    }) << QStringLiteral("Delete setlist \"A\"");
    QTest::newRow("configuration widget") << Action([](WindowBench& b, const QString&) {
        b.click("push_configuration");
        auto* brightness = b.widget<QSpinBox>("spinbox_brightness");
        // Toggles between 40 and 41, so the value changes whatever the configuration held.
        brightness->setValue(brightness->value() == 40 ? 41 : 40);
    }) << QStringLiteral("Change brightness");
    QTest::newRow("import") << Action([](WindowBench& b, const QString& dir) {
        const QString path = dir + QStringLiteral("/import.kcf");
        FileManager files;
        QList<setlist> imported;
        // Nine setlists, named I0 to I8, so that replacing the copy's two setlists is a large
        // change to take back in one step.
        for (int i = 0; i < 9; ++i)
            imported << makeSetlist(0, 120, QStringLiteral("I%1").arg(i));
        // The middle part of the file is an empty object, so the file holds setlists and
        // configuration only, which is what the expected step name lists.
        QVERIFY(files.writeDataFile(path, files.formatSetlistToJSON(imported), QJsonObject(),
                                    files.formatConfigToJSON(makeConfig(1, 0, 30, 2, false))));
        b.answers.insert(QStringLiteral("Select information to export"),
                         [](QDialog&) { return int(QDialog::Accepted); });
        b.answers.insert(QStringLiteral("Select setlist"), answerWith(CheckListDialog::SecondChoice)); // Replace
        b.fileAnswers = {path};
        b.click("push_import");
    }) << QStringLiteral("Import setlists and configuration");
    QTest::newRow("transfer to computer") << Action([](WindowBench& b, const QString&) {
        b.click("push_switchToKestal");
        b.answers.insert(QStringLiteral("Select information to transfer"),
                         [](QDialog&) { return int(QDialog::Accepted); });
        // Calls the window's transfer slot directly while the unit's view is shown, then returns
        // to the computer's view, where the test expects the step.
        b.window->onClick_transfer();
        b.click("push_switchToComputer");
    }) << QStringLiteral("Transfer to Computer");
    QTest::newRow("paste from a spreadsheet") << Action([](WindowBench& b, const QString&) {
        // Two tab-separated rows, as a spreadsheet puts them on the clipboard, pasted at row 2;
        // the step counts both rows.
        QApplication::clipboard()->setText(QStringLiteral("Opener\t128\tEm\t4:10\nCloser\t90\tG\t5:00\n"));
        selectCell(b, 2, 1);
        tableAction(b.widget<QTableView>("tableView_setlist"), QKeySequence::Paste)->trigger();
    }) << QStringLiteral("Paste 2 tracks");
    QTest::newRow("drag onto another setlist's tab") << Action([](WindowBench& b, const QString&) {
        auto* table = b.widget<QTableView>("tableView_setlist");
        // QAbstractItemModel::mimeData returns a new object that the caller owns, so unique_ptr
        // deletes it once both events are sent.
        const std::unique_ptr<QMimeData> data(table->model()->mimeData({table->model()->index(3, 1)}));
        QTabBar* tabs = b.widget<QTabWidget>("tabWidget_setlist")->tabBar();
        // Drops on the centre of tab 1, the tab of setlist "B".
        const QPointF onB = tabs->tabRect(1).center();
        // The enter event comes first so that the tab bar can accept the drag before it gets the
        // drop.
        QDragEnterEvent enter(onB.toPoint(), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tabs, &enter);
        QDropEvent drop(onB, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tabs, &drop);
        QVERIFY(drop.isAccepted());
    }) << QStringLiteral("Move 1 track to \"B\"");
    QTest::newRow("pad cell edit") << Action([](WindowBench& b, const QString&) {
        b.click("push_pads");
        auto* pads = b.widget<QTableView>("tableView_pads");
        // Edits column 2 of the first pad row.
        pads->model()->setData(pads->model()->index(0, 2), QStringLiteral("KICK"));
    }) << QStringLiteral("Rename pad");
}

void TestWindowHistory::eachChangeIsOneStep()
{
    QFETCH(Action, change);
    QFETCH(QString, step);

    QUndoStack* stack = bench->window->undoStack();
    // The unit's copy is snapshotted too, so that the end of the test can show that neither the
    // change nor undo or redo touched it.
    const ComputerCopy unitBefore = ComputerCopy::of(*bench->session().kestalData);
    const ComputerCopy before = ComputerCopy::of(bench->computerData());
    change(*bench, folder.path());
    const ComputerCopy after = ComputerCopy::of(bench->computerData());
    // The copy must really have changed, or the round trip below would prove nothing.
    QVERIFY(after != before);
    // Exactly one step: a change that pushed several steps, or none, fails here.
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->undoText(), step);
    QCOMPARE(bench->widget<QPushButton>("push_undo")->toolTip(), QStringLiteral("Undo ") + step);

    stack->undo();
    QVERIFY(ComputerCopy::of(bench->computerData()) == before);
    stack->redo();
    QVERIFY(ComputerCopy::of(bench->computerData()) == after);
    stack->undo();
    QVERIFY(ComputerCopy::of(bench->computerData()) == before);
    // Undo and redo only move the stack's index, so the step stays on the stack: the count is
    // still 1.
    QCOMPARE(stack->count(), 1);
    QVERIFY(ComputerCopy::of(*bench->session().kestalData) == unitBefore);
    QVERIFY(bench->boxes.isEmpty());
}

void TestWindowHistory::undoShowsWhereTheStepWas_data()
{
    // Each row makes a change, moves the user to another page, then checks what undo and redo
    // bring into view.
    QTest::addColumn<Action>("change");     // made, then the user moves elsewhere
    QTest::addColumn<QString>("elsewhere"); // the page button clicked before the undo
    QTest::addColumn<QString>("title");     // of the page the undo shows
    QTest::addColumn<int>("setlist");       // the setlist tab shown after it, -1: not looked at
    QTest::addColumn<int>("mode");          // the pad tabs shown after it, -1: not looked at
    QTest::addColumn<int>("bank");

    QTest::newRow("track renamed in another setlist") << Action([](WindowBench& b, const QString&) {
        // Renames in setlist 1, then shows setlist 0 again, so that undo has to switch back to
        // setlist 1.
        auto* tabs = b.widget<QTabWidget>("tabWidget_setlist");
        tabs->setCurrentIndex(1);
        auto* table = b.widget<QTableView>("tableView_setlist");
        table->model()->setData(table->model()->index(0, 1), QStringLiteral("OTHER"));
        tabs->setCurrentIndex(0);
    }) << "push_pads"
                                                      << "SETLISTS" << 1 << -1 << -1;
    QTest::newRow("setlist deleted") << Action([](WindowBench& b, const QString&) {
        // Deletes "B" at tab 1. After the redo only "A" is left, so the check below expects min(1,
        // 1 - 1) = 0.
        b.widget<QTabWidget>("tabWidget_setlist")->setCurrentIndex(1);
        b.answers.insert(SetlistDialogKey, [](QDialog&) { return SetlistDialogDelete; });
        b.click("push_updateSetlist");
    }) << "push_configuration"
                                     << "SETLISTS" << 1 << -1 << -1;
    QTest::newRow("pad renamed in another mode's bank") << Action([](WindowBench& b, const QString&) {
        b.click("push_pads");
        // Mode tab 1 and bank tab 2 are chosen before the edit, and mode 0 afterwards, so the
        // check expects mode 1 and bank 2 to be shown again.
        b.widget<QTabWidget>("tabWidget_pad")->setCurrentIndex(1);
        b.widget<QTabWidget>("tabWidget_pad_2")->setCurrentIndex(2);
        auto* pads = b.widget<QTableView>("tableView_pads");
        pads->model()->setData(pads->model()->index(0, 3), QStringLiteral("KICK"));
        b.widget<QTabWidget>("tabWidget_pad")->setCurrentIndex(0);
    }) << "push_setlists"
                                                        << "PADS" << -1 << 1 << 2;
    QTest::newRow("configuration widget") << Action([](WindowBench& b, const QString&) {
        b.click("push_configuration");
        auto* brightness = b.widget<QSpinBox>("spinbox_brightness");
        brightness->setValue(brightness->value() == 40 ? 41 : 40);
    }) << "push_setlists"
                                          << "CONFIGURATION" << -1 << -1 << -1;
    // On a page that is not one of the copy's, the undo leaves the user there.
    QTest::newRow("undone from the compare page") << Action([](WindowBench& b, const QString&) {
        auto* table = b.widget<QTableView>("tableView_setlist");
        // Renames on the setlists page, which init opened; the user then goes to the compare page,
        // and the expected title stays "COMPARE".
        table->model()->setData(table->model()->index(0, 1), QStringLiteral("OTHER"));
    }) << "push_compare"
                                                  << "COMPARE" << -1 << -1 << -1;
}

// Undo and redo open the page, the setlist and the bank where the step was,
// so that the user sees what came back.
void TestWindowHistory::undoShowsWhereTheStepWas()
{
    QFETCH(Action, change);
    QFETCH(QString, elsewhere);
    QFETCH(QString, title);
    QFETCH(int, setlist);
    QFETCH(int, mode);
    QFETCH(int, bank);

    change(*bench, folder.path());
    const ComputerCopy after = ComputerCopy::of(bench->computerData());
    // click takes a const char*, so the button name from the data column is converted.
    bench->click(elsewhere.toLatin1().constData());
    // First pass undoes, second pass redoes; the page title, uppercased so that case does not
    // matter, is checked after each.
    for (bool undo : {true, false}) {
        if (undo)
            bench->window->undoStack()->undo();
        else
            bench->window->undoStack()->redo();
        QCOMPARE(bench->widget<QLabel>("label_top")->text().toUpper(), title);
        // A setlist deleted again leaves the one before it shown.
        const auto* setlists = bench->window->findChild<SetlistsPage*>();
        if (setlist >= 0)
            QCOMPARE(setlists->currentSetlist(), std::min(setlist, setlists->setlistCount() - 1));
        if (mode >= 0) {
            QCOMPARE(bench->window->findChild<PadsPage*>()->currentMode(), mode);
            QCOMPARE(bench->window->findChild<PadsPage*>()->currentBank(), bank);
        }
        if (!undo)
            QVERIFY(ComputerCopy::of(bench->computerData()) == after);
        // The next step is taken from somewhere else again.
        bench->click(elsewhere.toLatin1().constData());
    }
}

void TestWindowHistory::modifiedMarkFollowsCleanState()
{
    MainWindow& window = *bench->window;
    auto* undo = bench->widget<QPushButton>("push_undo");
    auto* redo = bench->widget<QPushButton>("push_redo");
    // After init's restart the window starts unmodified, with nothing to undo or redo.
    QVERIFY(!window.isWindowModified());
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());

    // A transfer to the computer makes the copy the unit's: saved.
    bench->click("push_switchToKestal");
    bench->answers.insert(QStringLiteral("Select information to transfer"),
                          [](QDialog&) { return int(QDialog::Accepted); });
    // The transfer is itself a step (undo becomes enabled), yet it leaves the window unmodified.
    window.onClick_transfer();
    bench->click("push_switchToComputer");
    QVERIFY(!window.isWindowModified());
    QVERIFY(undo->isEnabled());

    auto* table = bench->widget<QTableView>("tableView_setlist");
    // Renames the first track of the first setlist, which marks the window as modified.
    table->model()->setData(table->model()->index(0, 1), QStringLiteral("INTRO"));
    QVERIFY(window.isWindowModified());
    QCOMPARE(undo->accessibleName(), QStringLiteral("Undo Rename marker"));
    // One undo reaches the state just after the transfer, which counts as saved.
    undo->click();
    QVERIFY(!window.isWindowModified());
    QCOMPARE(redo->accessibleName(), QStringLiteral("Redo Rename marker"));
    undo->click(); // before the transfer: not what the unit holds
    QVERIFY(window.isWindowModified());
    // Two undos bring back init's first setlist name, "A".
    QCOMPARE(bench->computerData().setlists.first().name, QStringLiteral("A"));
}

void TestWindowHistory::unitCopyIsCopiedOnly()
{
    bench->click("push_switchToKestal");
    auto* table = bench->widget<QTableView>("tableView_setlist");
    // With the unit's copy shown, only Copy stays enabled: paste, cut, dragging from the table and
    // dropping on the tabs are all refused.
    QVERIFY(tableAction(table, QKeySequence::Copy)->isEnabled());
    QVERIFY(!tableAction(table, QKeySequence::Paste)->isEnabled());
    QVERIFY(!tableAction(table, QKeySequence::Cut)->isEnabled());
    QVERIFY(!table->dragEnabled());
    QVERIFY(!bench->widget<QTabWidget>("tabWidget_setlist")->tabBar()->acceptDrops());

    table->selectionModel()->select(table->model()->index(1, 1), QItemSelectionModel::ClearAndSelect);
    tableAction(table, QKeySequence::Copy)->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("U1\n")); // a marker list: names only

    bench->click("push_switchToComputer");
    // The table pointer taken before the switch is checked again for dragging, because the same
    // view serves both copies.
    QVERIFY(tableAction(bench->widget<QTableView>("tableView_setlist"), QKeySequence::Paste)->isEnabled());
    QVERIFY(table->dragEnabled());
}

QTEST_MAIN(TestWindowHistory)
#include "tst_windowhistory.moc"
