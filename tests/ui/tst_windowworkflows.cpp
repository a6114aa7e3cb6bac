// The window's data workflows driven through its buttons, with every dialog
// and file dialog answered by the test.
#include "setlistrules.h"
#include "windowbench.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLoggingCategory>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

namespace {

// Drives the main window's setlist, import, export, PDF, keyboard, accessibility and serial-number
// workflows through a WindowBench, and each test follows the same order. Data is loaded through
// bench->computer() or a file written by writeDataFile. Answer callbacks are stored in
// bench->answers, keyed by dialog or box title, and paths in bench->fileAnswers. A named button is
// then clicked, and the test checks bench->computerData(), the widgets, and the recorded dialogs
// and boxes. ExportTitle is the key of the section check-list dialog that import, export and the
// PDF column question all use.
const QString ExportTitle = QStringLiteral("Select information to export");
// Key of the dialog that lists setlists by name with check boxes; in the import tests its push_ok
// button means Append and push_reject means Replace.
const QString SelectSetlistTitle = QStringLiteral("Select setlist");

// Collects track names in their order, so two setlists can be compared by content even after one
// of them was renamed; a setlist with no tracks gives an empty list.
QStringList trackNames(const setlist& list)
{
    QStringList names;
    for (const track& entry : list.tracks)
        names.append(entry.name);
    return names;
}

// Seeds a fresh simulated unit on each call, so every caller gets its own list of pads to trim or
// compare.
QList<pad> demoPads()
{
    SimulatedKestal unit;
    unit.seedDemo();
    return unit.pads();
}

// A data file as the file manager writes it; an empty list leaves its section empty.
void writeDataFile(const QString& path, const QList<setlist>& setlists, const QList<pad>& pads,
                   const ConfigParams* config)
{
    // The same FileManager both formats and writes each section, so the file has the layout the
    // window's import reads. A QVERIFY failure here only returns from this helper, and the caller
    // goes on.
    FileManager files;
    // An empty list or a null config becomes an empty QJsonObject, which leaves that section empty
    // in the file.
    QVERIFY(files.writeDataFile(path, setlists.isEmpty() ? QJsonObject() : files.formatSetlistToJSON(setlists),
                                pads.isEmpty() ? QJsonObject() : files.formatPadsToJSON(pads),
                                config ? files.formatConfigToJSON(*config) : QJsonObject()));
}

// What a check box offered by a dialog looked like when it was shown.
struct OfferedBox {
    // Lets a test tell a box that was never shown from one shown unchecked, because QMap::value
    // returns a default OfferedBox with every flag false.
    bool present = false;
    bool checked = false;
    bool enabled = false;
};

// Wraps another answer: it records every check box's text and state before `then` changes them,
// then returns whatever `then` returns. Boxes with the same text overwrite each other. `seen` is
// captured by reference, so the map must outlive the dialog being answered.
WindowBench::Answer recordBoxes(QMap<QString, OfferedBox>& seen, WindowBench::Answer then)
{
    return [&seen, then](QDialog& dialog) {
        for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
            seen.insert(box->text(), {true, box->isChecked(), box->isEnabled()});
        return then(dialog);
    };
}

} // namespace

// QtTest runs each slot that has a _data partner once per row, and calls init before and cleanup
// after every row.
class TestWindowWorkflows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void setlistRules_data();
    void setlistRules();
    void newSetlistLimit_data();
    void newSetlistLimit();
    void setlistDialogResults_data();
    void setlistDialogResults();
    void setlistDialogAsksFirst_data();
    void setlistDialogAsksFirst();
    void fullSetlistRefusesInsertion_data();
    void fullSetlistRefusesInsertion();
    void importSetlistSelection_data();
    void importSetlistSelection();
    void pageButtonsOpenTheirPageFromOutside_data();
    void pageButtonsOpenTheirPageFromOutside();
    void keyboardReachesSetlistControls();
    void keyboardReachesEveryControl_data();
    void keyboardReachesEveryControl();
    void importOffersUsableSectionsOnly_data();
    void importOffersUsableSectionsOnly();
    void configurationRoundTrip_data();
    void configurationRoundTrip();
    void exportedFileReadsBackAsRestoreReadsIt();
    void backupFormatFileImportsUnchanged();
    void exportWithNoSetlistSelected();
    void failedExportKeepsEarlierFile_data();
    void failedExportKeepsEarlierFile();
    void pdfColumnQuestion_data();
    void pdfColumnQuestion();
    void trackMoves_data();
    void trackMoves();
    void serialNumberSpinBox_data();
    void serialNumberSpinBox();

private:
    // Rebuilt for every row, so answers, recorded dialogs and window data never carry over from
    // one row to the next.
    std::unique_ptr<WindowBench> bench;
    // One temporary folder for the whole run; files with the same name, such as sections.kcf, are
    // rewritten by each row that uses them.
    QTemporaryDir folder;
    QString pathIn(const QString& name) const { return folder.filePath(name); }
    void showSetlists(const QList<setlist>& setlists);
    void importFile(const QString& path);
};

// Test mode redirects QStandardPaths to test locations, so settings the window stores stay away
// from the user's own. The filter rules silence debug and info output from the midi categories and
// the default category. A folder that cannot be created stops the whole run here.
void TestWindowWorkflows::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("midi*.debug=false\nmidi*.info=false\ndefault.debug=false"));
    QVERIFY(folder.isValid());
}

void TestWindowWorkflows::init()
{
    bench = std::make_unique<WindowBench>();
}

void TestWindowWorkflows::cleanup()
{
    bench.reset();
}

// Loads setlists from the computer side and checks that the tab widget shows one tab per setlist;
// an empty list expects zero tabs.
void TestWindowWorkflows::showSetlists(const QList<setlist>& setlists)
{
    bench->computer().transferSetlist(setlists);
    QCOMPARE(bench->widget<QTabWidget>("tabWidget_setlist")->count(), setlists.size());
}

// Runs the import of a file; the answers for its dialogs are set by the caller.
void TestWindowWorkflows::importFile(const QString& path)
{
    // Only queues the path for the file dialog and presses Import; answers for ExportTitle and
    // SelectSetlistTitle must already be set, or those dialogs get whatever the bench does by
    // default.
    bench->fileAnswers = {path};
    bench->click("push_import");
}

// The rules in their own terms, where a window would only add noise.
void TestWindowWorkflows::setlistRules_data()
{
    // Each row gives the setlists already present, the number offered, the check state of each
    // offered one, import or export mode, and whether the choice was accepted (Append) or not
    // (Replace).
    QTest::addColumn<int>("present");
    QTest::addColumn<int>("offered");
    QTest::addColumn<QList<bool>>("checked");
    QTest::addColumn<bool>("importMode");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("expected");

    // Twelve checked flags, one per offered setlist.
    const QList<bool> all(12, true);
    QList<bool> firstTwoOff = all;
    firstTwoOff[0] = firstTwoOff[1] = false;
    // Replace with all twelve checked keeps only the first nine. Append onto five keeps the five
    // and adds I1 to I4, so the total again stops at nine.
    QTest::newRow("replace keeps nine") << 3 << 12 << all << true << false << namesOf(makeSetlists("I", 9));
    // With the first two unchecked, ten remain checked (I3 to I12), and the first nine of them, I3
    // to I11, equal makeSetlists("I", 11).mid(2).
    QTest::newRow("replace skips unchecked")
        << 3 << 12 << firstTwoOff << true << false << namesOf(makeSetlists("I", 11).mid(2));
    QTest::newRow("append onto five") << 5 << 12 << all << true << true
                                      << namesOf(makeSetlists("P", 5) + makeSetlists("I", 4));
    QTest::newRow("append nothing checked")
        << 5 << 12 << QList<bool>(12, false) << true << true << namesOf(makeSetlists("P", 5));
    // Replace with nothing checked empties the list, while Append with nothing checked leaves the
    // five present ones as they were.
    QTest::newRow("replace nothing checked") << 5 << 12 << QList<bool>(12, false) << true << false << QStringList();
    // In export mode the present setlists do not count, so three offered and checked give all
    // three even with five present.
    QTest::newRow("export selection ignores present")
        << 5 << 3 << all << false << true << namesOf(makeSetlists("I", 3));
}

void TestWindowWorkflows::setlistRules()
{
    QFETCH(int, present);
    QFETCH(int, offered);
    QFETCH(QList<bool>, checked);
    QFETCH(bool, importMode);
    QFETCH(bool, accepted);
    QFETCH(QStringList, expected);
    // Calls the selection rule directly, without a window.
    const QList<setlist> result =
        selectedSetlists(makeSetlists("P", present), makeSetlists("I", offered), checked, importMode, accepted);
    QCOMPARE(namesOf(result), expected);
}

void TestWindowWorkflows::newSetlistLimit_data()
{
    QTest::addColumn<int>("present");
    QTest::addColumn<bool>("dialogShown");
    QTest::addColumn<QString>("proposed");

    // Proposed names as the rows pin them: SL01 with no setlists, SL010 with nine. With ten the
    // button is off, no dialog runs and shownName stays empty.
    QTest::newRow("none") << 0 << true << "SL01";
    QTest::newRow("nine") << 9 << true << "SL010";
    QTest::newRow("ten") << 10 << false << "";
}

// With ten setlists the button is off and says why; a new setlist is shown at once.

void TestWindowWorkflows::newSetlistLimit()
{
    QFETCH(int, present);
    QFETCH(bool, dialogShown);
    QFETCH(QString, proposed);
    showSetlists(makeSetlists("S", present));
    QString shownName;
    // Reads the proposed name, picks combo entry 3 and accepts; the test then expects the new
    // setlist to have type 3.
    bench->answers[SetlistDialogKey] = [&shownName](QDialog& dialog) {
        shownName = dialog.findChild<QLineEdit*>()->text();
        dialog.findChild<QComboBox*>()->setCurrentIndex(3);
        return int(QDialog::Accepted);
    };

    auto* add = bench->widget<QPushButton>("push_addSetlist");
    // The enabled state and the "at most 10 setlists" tooltip must agree: exactly one of them
    // holds for each row.
    QCOMPARE(add->isEnabled(), dialogShown);
    QCOMPARE(add->toolTip().contains(QStringLiteral("at most 10 setlists")), !dialogShown);
    // Clicked even when disabled, to show that a disabled button opens no dialog.
    bench->click("push_addSetlist");

    // bench->dialogs records which dialogs were shown, by key.
    QCOMPARE(bench->dialogs.contains(SetlistDialogKey), dialogShown);
    QCOMPARE(shownName, proposed);
    const QList<setlist>& now = bench->computerData().setlists;
    QCOMPARE(now.size(), dialogShown ? present + 1 : present);
    if (dialogShown) {
        QCOMPARE(now.last().name, proposed);
        QCOMPARE(now.last().type, 3);
        QCOMPARE(bench->widget<QTabWidget>("tabWidget_setlist")->count(), present + 1);
        // The new setlist's tab becomes current, at index present.
        QCOMPARE(bench->widget<QTabWidget>("tabWidget_setlist")->currentIndex(), present);
    }
}

void TestWindowWorkflows::setlistDialogResults_data()
{
    QTest::addColumn<int>("present");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("expected");

    // The answer always types "Renamed", so only result 1 (Accepted) keeps that name and result 0
    // discards it. Delete removes the current setlist, S2 here.
    QTest::newRow("renamed") << 3 << 1 << QStringList {"S1", "Renamed", "S3"};
    QTest::newRow("cancelled") << 3 << 0 << QStringList {"S1", "S2", "S3"};
    QTest::newRow("deleted") << 3 << SetlistDialogDelete << QStringList {"S1", "S3"};
    // With a single setlist, deleting it leaves none, and the PDF export button is then hidden
    // (checked at the end).
    QTest::newRow("only one deleted") << 1 << SetlistDialogDelete << QStringList();
    // Duplicate appends a copy of the current setlist under the same name, S2, when eight are
    // present; with nine present the list stays unchanged.
    QTest::newRow("duplicated with eight") << 8 << SetlistDialogDuplicate << (namesOf(makeSetlists("S", 8)) << "S2");
    QTest::newRow("duplicated with nine") << 9 << SetlistDialogDuplicate << namesOf(makeSetlists("S", 9));
}

void TestWindowWorkflows::setlistDialogResults()
{
    QFETCH(int, present);
    QFETCH(int, result);
    QFETCH(QStringList, expected);
    // Three tracks in each setlist, so the track check below compares real content.
    const QList<setlist> before = makeSetlists("S", present, 3);
    showSetlists(before);
    auto* tabs = bench->widget<QTabWidget>("tabWidget_setlist");
    // The second tab is current when there are at least two, so the edited setlist is S2; with one
    // setlist it is that one.
    tabs->setCurrentIndex(present > 1 ? 1 : 0);
    bench->answers[SetlistDialogKey] = [result](QDialog& dialog) {
        dialog.findChild<QLineEdit*>()->setText(QStringLiteral("Renamed"));
        return result;
    };

    bench->click("push_updateSetlist");

    const QList<setlist>& now = bench->computerData().setlists;
    QCOMPARE(namesOf(now), expected);
    QStringList tabTexts;
    for (int index = 0; index < tabs->count(); ++index)
        tabTexts.append(tabs->tabText(index));
    QCOMPARE(tabTexts, expected);
    // Whatever happened to the names, every setlist kept its tracks.
    for (const setlist& list : now) {
        // A renamed setlist and a duplicate of S2 are both looked up as S2, so every setlist must
        // still carry the tracks of the original it came from.
        const QString original = list.name == QLatin1String("Renamed") ? QStringLiteral("S2") : list.name;
        QCOMPARE(trackNames(list), trackNames(before.at(namesOf(before).indexOf(original))));
    }
    // The Setlists page is opened so the visibility of the PDF button reflects whether any setlist
    // is left.
    bench->click("push_setlists");
    QCOMPARE(bench->widget<QPushButton>("push_exportSetlistToPDF")->isVisibleTo(bench->window.get()),
             !expected.isEmpty());
}

void TestWindowWorkflows::setlistDialogAsksFirst_data()
{
    QTest::addColumn<int>("tracks");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("type");
    // Holds QMessageBox::Ok or QMessageBox::Cancel, returned for the box titled "Setlist".
    QTest::addColumn<int>("confirm");      // the answer to the question, if one is asked
    QTest::addColumn<QString>("question"); // a part of it; empty: nothing asked
    QTest::addColumn<int>("setlistsAfter");
    QTest::addColumn<int>("tracksAfter"); // of the second setlist, when it is still there

    const int del = SetlistDialogDelete;
    const int ok = QMessageBox::Ok;
    const int cancel = QMessageBox::Cancel;
    // Deleting a setlist that has tracks asks first, and its text names the setlist and its track
    // count; Ok deletes it, and Cancel keeps all three setlists with 120 tracks.
    QTest::newRow("delete, confirmed") << 120 << del << 0 << ok << "\"S2\" and its 120 tracks" << 2 << 0;
    QTest::newRow("delete, cancelled") << 120 << del << 0 << cancel << "\"S2\" and its 120 tracks" << 3 << 120;
    // A setlist with no tracks is deleted without a question, so the Cancel answer is never used
    // and two setlists remain.
    QTest::newRow("delete of an empty setlist") << 0 << del << 0 << cancel << "" << 2 << 0;
    // Changing 120 tracks to type 2 asks about dropping the last 100; Ok leaves 20 tracks, the
    // type 2 limit also seen in the insertion test, and Cancel leaves 120.
    QTest::newRow("to Logic, confirmed") << 120 << 1 << 2 << ok << "last 100 tracks of \"S2\"" << 3 << 20;
    QTest::newRow("to Logic, cancelled") << 120 << 1 << 2 << cancel << "last 100 tracks of \"S2\"" << 3 << 120;
    QTest::newRow("to Logic, short enough") << 20 << 1 << 2 << cancel << "" << 3 << 20;
    // Type 3 holds all 120 tracks, so nothing is cut and nothing is asked.
    QTest::newRow("to Cubase, nothing cut") << 120 << 1 << 3 << cancel << "" << 3 << 120;
}

// Deleting a setlist or cutting its tracks by a type change asks first; Cancel keeps everything.
void TestWindowWorkflows::setlistDialogAsksFirst()
{
    QFETCH(int, tracks);
    QFETCH(int, result);
    QFETCH(int, type);
    QFETCH(int, confirm);
    QFETCH(QString, question);
    QFETCH(int, setlistsAfter);
    QFETCH(int, tracksAfter);
    // Three setlists, with the middle one replaced by a type 0 setlist named S2 that has the row's
    // track count.
    QList<setlist> setlists = makeSetlists("S", 3, 3);
    setlists[1] = makeSetlist(0, tracks, QStringLiteral("S2"));
    showSetlists(setlists);
    bench->widget<QTabWidget>("tabWidget_setlist")->setCurrentIndex(1);
    bench->answers[SetlistDialogKey] = [result, type](QDialog& dialog) {
        // Picks the row's type in the dialog's combo box before returning the result code.
        dialog.findChild<QComboBox*>()->setCurrentIndex(type);
        return result;
    };
    // The confirmation box is answered from the same answers map, keyed by its title.
    bench->answers[QStringLiteral("Setlist")] = [confirm](QDialog&) { return confirm; };

    bench->click("push_updateSetlist");

    QCOMPARE(bench->boxTitles().contains(QStringLiteral("Setlist")), !question.isEmpty());
    // Only the first recorded box is checked for the expected fragment; its full text is printed
    // on failure.
    if (!question.isEmpty())
        QVERIFY2(bench->boxes.first().text.contains(question), qPrintable(bench->boxes.first().text));
    const QList<setlist>& now = bench->computerData().setlists;
    QCOMPARE(now.size(), setlistsAfter);
    // The track count is checked only when the second setlist still exists.
    if (setlistsAfter == 3)
        QCOMPARE(now.at(1).tracks.size(), tracksAfter);
}

void TestWindowWorkflows::fullSetlistRefusesInsertion_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("tracks");
    QTest::addColumn<QString>("limit"); // named in the message; empty: the track is added

    // Type 0 holds 120 entries and type 2 holds 20. At 119, one short of full, the insertion goes
    // ahead.
    QTest::newRow("full Ableton") << 0 << 120 << "at most 120 entries";
    QTest::newRow("full Logic") << 2 << 20 << "at most 20 entries";
    QTest::newRow("one short of full") << 0 << 119 << "";
}

// Insert on a full setlist is refused with a message; its last track stays.
void TestWindowWorkflows::fullSetlistRefusesInsertion()
{
    QFETCH(int, type);
    QFETCH(int, tracks);
    QFETCH(QString, limit);
    QList<setlist> setlists = makeSetlists("S", 1, tracks);
    setlists[0].type = type;
    showSetlists(setlists);
    const QString lastName = setlists[0].tracks.last().name;
    auto* table = bench->widget<QTableView>("tableView_setlist");
    // Row 0 is current, so an insert goes in before the end; the last track keeps its name whether
    // or not the insertion is refused.
    table->setCurrentIndex(table->model()->index(0, 1));

    // The Insert key on the table is the insertion path under test.
    QTest::keyClick(table, Qt::Key_Insert);

    const setlist& now = bench->computerData().setlists.first();
    QCOMPARE(now.tracks.size(), limit.isEmpty() ? tracks + 1 : tracks);
    QCOMPARE(now.tracks.last().name, lastName);
    QCOMPARE(bench->boxTitles().contains(QStringLiteral("Setlist full")), !limit.isEmpty());
    if (!limit.isEmpty())
        QVERIFY2(bench->boxes.first().text.contains(limit), qPrintable(bench->boxes.first().text));
}

void TestWindowWorkflows::importSetlistSelection_data()
{
    QTest::addColumn<int>("present");
    QTest::addColumn<QStringList>("unchecked");
    QTest::addColumn<QString>("answer"); // Append, Replace or Escape
    QTest::addColumn<QStringList>("expected");

    const QStringList present5 = namesOf(makeSetlists("P", 5));
    // With no setlists present, Replace keeps the first nine of twelve. With I1 and I5 unchecked,
    // it keeps the next nine checked ones, which ends at I11.
    QTest::newRow("12 replace") << 0 << QStringList() << "Replace" << namesOf(makeSetlists("I", 9));
    QTest::newRow("12 replace, two unchecked") << 3 << QStringList {"I1", "I5"} << "Replace"
                                               << QStringList {"I2", "I3", "I4", "I6", "I7", "I8", "I9", "I10", "I11"};
    // Append onto five fills up to nine with I1 to I4. Escape imports nothing and leaves the five
    // present ones.
    QTest::newRow("12 append onto 5") << 5 << QStringList() << "Append" << (present5 + namesOf(makeSetlists("I", 4)));
    QTest::newRow("escape imports nothing") << 5 << QStringList() << "Escape" << present5;
    QTest::newRow("replace, none checked") << 5 << namesOf(makeSetlists("I", 12)) << "Replace" << QStringList();
    QTest::newRow("append, none checked") << 5 << namesOf(makeSetlists("I", 12)) << "Append" << present5;
}

void TestWindowWorkflows::importSetlistSelection()
{
    QFETCH(int, present);
    QFETCH(QStringList, unchecked);
    QFETCH(QString, answer);
    QFETCH(QStringList, expected);
    showSetlists(makeSetlists("P", present));
    const QString path = pathIn(QStringLiteral("twelve.kcf"));
    // The file holds twelve setlists and empty pads and config sections.
    writeDataFile(path, makeSetlists("I", 12), {}, nullptr);

    // The section dialog is accepted as shown.
    bench->answers[ExportTitle] = answerWith(QDialog::Accepted);
    QStringList offered;
    // Records the offered names before answering, so the check below also sees what was offered
    // when the dialog was escaped.
    bench->answers[SelectSetlistTitle] = [&](QDialog& dialog) {
        for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
            offered.append(box->text());
        if (answer == QLatin1String("Escape")) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
            // Returns the dialog's own result, so the window sees the same outcome that the key
            // press or button click produced.
            return dialog.result();
        }
        // Called only to untick the named boxes; its return value is dropped, because the button
        // click that follows decides the result.
        answerWith(QDialog::Accepted, unchecked)(dialog);
        dialog.findChild<QPushButton*>(answer == QLatin1String("Append") ? "push_ok" : "push_reject")->click();
        return dialog.result();
    };
    importFile(path);

    // All twelve are offered even though at most nine can be kept.
    QCOMPARE(offered, namesOf(makeSetlists("I", 12)));
    QCOMPARE(namesOf(bench->computerData().setlists), expected);
}

void TestWindowWorkflows::pageButtonsOpenTheirPageFromOutside_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("title");

    // Titles are compared with label_top's text in upper case.
    QTest::newRow("setlists") << "push_setlists"
                              << "SETLISTS";
    QTest::newRow("pads") << "push_pads"
                          << "PADS";
    QTest::newRow("configuration") << "push_configuration"
                                   << "CONFIGURATION";
    QTest::newRow("update") << "push_update"
                            << "UPDATE";
}

// A screen reader's default action on a page button opens the page, and the
// current page's button reads as checked; so do the switch buttons.
void TestWindowWorkflows::pageButtonsOpenTheirPageFromOutside()
{
    QFETCH(QString, button);
    QFETCH(QString, title);
    bench->window->show();
    auto* pushed = bench->window->findChild<QPushButton*>(button);
    // Goes through the accessibility interface, as an assistive tool would, rather than clicking
    // the button.
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(pushed);
    QVERIFY(reader && reader->actionInterface());
    const QStringList actions = reader->actionInterface()->actionNames();
    QVERIFY(!actions.isEmpty());

    // Triggers the first action the interface reports for the button.
    reader->actionInterface()->doAction(actions.first());
    // QTRY_COMPARE keeps processing events until the page label changes or the timeout ends.
    QTRY_COMPARE(bench->widget<QLabel>("label_top")->text().toUpper(), title);
    QVERIFY(reader->state().checked);
    // A second press leaves the page open and its button checked.
    reader->actionInterface()->doAction(actions.first());
    QCOMPARE(bench->widget<QLabel>("label_top")->text().toUpper(), title);
    QVERIFY(reader->state().checked);

    // Only the computer-side switch button reads as checked.
    QVERIFY(
        QAccessible::queryAccessibleInterface(bench->widget<QPushButton>("push_switchToComputer"))->state().checked);
    QVERIFY(!QAccessible::queryAccessibleInterface(bench->widget<QPushButton>("push_switchToKestal"))->state().checked);
}

// From the keyboard alone: Tab leaves the track table and reaches the setlist
// tabs, "Edit setlist" and "New setlist"; Ctrl+Tab moves between setlists;
// Enter presses a focused button.
void TestWindowWorkflows::keyboardReachesSetlistControls()
{
    // Three setlists of three tracks, so Ctrl+Tab has somewhere to move. The window must be shown
    // and active for key clicks to follow real focus.
    showSetlists(makeSetlists("S", 3, 3));
    MainWindow& window = *bench->window;
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    bench->click("push_setlists");
    auto* table = bench->widget<QTableView>("tableView_setlist");
    auto* tabs = bench->widget<QTabWidget>("tabWidget_setlist");
    table->setFocus();
    table->setCurrentIndex(table->model()->index(0, 0));
    // The table keeps arrow keys for itself: Right moves from column 0 to column 1.
    QTest::keyClick(table, Qt::Key_Right);
    QCOMPARE(table->currentIndex().column(), 1);

    // Ctrl+Tab pressed on the table moves the setlist tabs from index 0 to index 1.
    QTest::keyClick(table, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(tabs->currentIndex(), 1);

    QSet<QString> reached;
    // Sixty Tab presses bound the walk so it ends even if focus cycles. Object names are
    // collected, so every unnamed widget counts once, as the empty name.
    for (int step = 0; step < 60; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QWidget* focused = QApplication::focusWidget())
            reached.insert(focused->objectName());
    }
    // Tab leaves the track table.
    QVERIFY2(reached.size() > 1, qPrintable(QStringList(reached.values()).join(QLatin1Char(' '))));
    for (const char* name : {"push_updateSetlist", "push_addSetlist"}) {
        QVERIFY2(reached.contains(QLatin1String(name)), name);
    }

    bench->widget<QPushButton>("push_addSetlist")->setFocus();
    // Return on the focused New setlist button must open the setlist dialog.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(bench->dialogs.contains(SetlistDialogKey));
}

void TestWindowWorkflows::keyboardReachesEveryControl_data()
{
    QTest::addColumn<QString>("pageButton");
    QTest::addColumn<QString>("page");

    // Each row pairs a page button with the page's object name; LibraryPage is a class name, for a
    // page created at run time.
    QTest::newRow("home") << "push_folvarLogo"
                          << "tab_homepage";
    QTest::newRow("update") << "push_update"
                            << "tab_update";
    QTest::newRow("setlists") << "push_setlists"
                              << "tab_setlists";
    QTest::newRow("pads") << "push_pads"
                          << "tab_pads";
    QTest::newRow("configuration") << "push_configuration"
                                   << "tab_config";
    QTest::newRow("library") << "push_library"
                             << "LibraryPage";
    QTest::newRow("compare") << "push_compare"
                             << "tab_compare";
}

// From the page's button, Tab alone, and Shift+Tab alone, reach every control the page shows and
// enables, and the chrome's controls around it.
void TestWindowWorkflows::keyboardReachesEveryControl()
{
    QFETCH(QString, pageButton);
    QFETCH(QString, page);
    showSetlists(makeSetlists("S", 2, 3));
    MainWindow& window = *bench->window;
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // click takes a char pointer, so the QString is converted to Latin-1 first.
    bench->click(pageButton.toLatin1().constData());
    // Pages added at run time are found by their class.
    QWidget* shown = window.findChild<QWidget*>(page);
    // The class name is tried only when no object carries the page name, and the first match is
    // kept.
    for (QWidget* candidate : window.findChildren<QWidget*>()) {
        if (!shown && QLatin1String(candidate->metaObject()->className()) == page)
            shown = candidate;
    }
    QVERIFY(shown && shown->isVisible());

    // A control is a Tab stop when it takes Tab focus, is visible within the window, is enabled
    // and has no focus proxy. Auto-exclusive radio buttons share one stop per group, so they are
    // checked separately below.
    const auto tabStop = [&window](QWidget* control) {
        // Exclusive radio buttons are one Tab stop together (arrows move within): checked apart.
        const auto* radio = qobject_cast<QRadioButton*>(control);
        return (control->focusPolicy() & Qt::TabFocus) && control->isVisibleTo(&window) && control->isEnabled()
            && !control->focusProxy() && !(radio && radio->autoExclusive());
    };
    QSet<QWidget*> expected;
    for (QWidget* control : shown->findChildren<QWidget*>()) {
        if (tabStop(control))
            expected.insert(control);
    }
    // Chrome controls are expected only when they pass the same test; a disabled push_export, for
    // example, is not required.
    for (const char* name : {"push_update", "push_setlists", "push_switchToComputer", "push_export"}) {
        if (tabStop(bench->widget<QWidget>(name)))
            expected.insert(bench->widget<QWidget>(name));
    }

    // Forward with Tab and back with Shift+Tab: neither way is trapped.
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        // Each direction starts from the page's button.
        bench->widget<QWidget>(pageButton.toLatin1().constData())->setFocus();
        QSet<QWidget*> reached;
        // The bound is three presses per widget in the window, and the walk stops early once every
        // expected control has been reached.
        for (int step = 0; step < 3 * window.findChildren<QWidget*>().size() && !reached.contains(expected); ++step) {
            QTest::keyClick(QApplication::focusWidget(), key);
            reached.insert(QApplication::focusWidget());
        }
        QStringList missed;
        // Missed controls are reported as objectName/className, because many controls have no
        // object name.
        for (QWidget* control : expected - reached)
            missed << control->objectName() + QLatin1Char('/') + QLatin1String(control->metaObject()->className());
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(QLatin1Char(' '))));
        QMap<QWidget*, bool> radioGroupReached;
        // Radio buttons are grouped by parent widget: each group with a visible, enabled button
        // must have at least one of its buttons reached.
        for (QRadioButton* radio : shown->findChildren<QRadioButton*>()) {
            if (radio->isVisibleTo(&window) && radio->isEnabled())
                radioGroupReached[radio->parentWidget()] |= reached.contains(radio);
        }
        QVERIFY(!radioGroupReached.values().contains(false));
    }
}

void TestWindowWorkflows::importOffersUsableSectionsOnly_data()
{
    // A non-empty value is written to the file byte for byte.
    QTest::addColumn<QByteArray>("content"); // empty: written by the file manager with the sections below
    QTest::addColumn<int>("setlistCount");
    QTest::addColumn<int>("padCount");
    QTest::addColumn<bool>("withConfig");
    QTest::addColumn<QStringList>("offered"); // boxes checked and enabled; empty: "Invalid file"

    // A complete file with two setlists, the demo pads and a config, written and read back once.
    // The truncated row keeps its first half, and the damaged row replaces every ':' with ';'. The
    // scratch folder is removed after the bytes are read.
    const QByteArray whole = [] {
        QTemporaryDir scratch;
        const QString path = scratch.filePath(QStringLiteral("whole.kcf"));
        const ConfigParams config = makeConfig(2, 1, 55, 3);
        writeDataFile(path, makeSetlists("I", 2), demoPads(), &config);
        return readFile(path);
    }();

    // The row with 79 pads offers Setlists and Config but not Pads, so the pads section counts as
    // usable only with all 80.
    QTest::newRow("all three") << QByteArray() << 2 << 80 << true << QStringList {"Setlists", "Pads", "Config"};
    QTest::newRow("79 pads") << QByteArray() << 2 << 79 << true << QStringList {"Setlists", "Config"};
    QTest::newRow("configuration only") << QByteArray() << 0 << 0 << true << QStringList {"Config"};
    QTest::newRow("pads only") << QByteArray() << 0 << 80 << false << QStringList {"Pads"};
    QTest::newRow("truncated") << whole.left(whole.size() / 2) << 0 << 0 << false << QStringList();
    QTest::newRow("damaged") << QByteArray(whole).replace(':', ';') << 0 << 0 << false << QStringList();
    QTest::newRow("foreign json") << QByteArray(R"({"project": "x", "tracks": [1, 2]})") << 0 << 0 << false
                                  << QStringList();
    QTest::newRow("json array") << QByteArray("[1, 2, 3]") << 0 << 0 << false << QStringList();
    // A single space rather than an empty array, because empty content selects the generated file
    // in the test.
    QTest::newRow("empty") << QByteArray(" ") << 0 << 0 << false << QStringList();
    // The explicit length of 11 keeps the embedded zero bytes.
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11) << 0 << 0 << false << QStringList();
}

void TestWindowWorkflows::importOffersUsableSectionsOnly()
{
    QFETCH(QByteArray, content);
    QFETCH(int, setlistCount);
    QFETCH(int, padCount);
    QFETCH(bool, withConfig);
    QFETCH(QStringList, offered);

    const QString path = pathIn(QStringLiteral("sections.kcf"));
    // Empty content means the file is built with FileManager from the row's counts, and pads are
    // trimmed with mid(0, padCount).
    if (content.isEmpty()) {
        const ConfigParams config = makeConfig(2, 1, 55, 3);
        writeDataFile(path, makeSetlists("I", setlistCount), demoPads().mid(0, padCount),
                      withConfig ? &config : nullptr);
    } else {
        QVERIFY(writeFile(path, content));
    }
    showSetlists(makeSetlists("P", 3));
    // JSON snapshots taken before the import show afterwards which sections the import changed.
    const QJsonObject setlistsBefore = asJson(bench->computerData().setlists);
    const QJsonObject padsBefore = asJson(bench->computerData().pads);
    const QJsonObject configBefore = asJson(bench->computerData().config);

    QMap<QString, OfferedBox> seen;
    bench->answers[ExportTitle] = recordBoxes(seen, answerWith(QDialog::Accepted));
    // Replace is chosen, so imported setlists replace the three present ones instead of being
    // added.
    bench->answers[SelectSetlistTitle] = answerWith(CheckListDialog::SecondChoice); // Replace
    importFile(path);

    if (offered.isEmpty()) {
        // An unusable file gives exactly one "Invalid file" box with that exact text, and the
        // section dialog never opens.
        QCOMPARE(bench->boxTitles(), QStringList {"Invalid file"});
        QCOMPARE(bench->boxes.first().text, QStringLiteral("File does not contain setlists, pads or config"));
        QVERIFY(!bench->dialogs.contains(ExportTitle));
    } else {
        QVERIFY(bench->boxes.isEmpty());
        // All three boxes are always shown; each is checked and enabled only when its section can
        // be used.
        for (const QString& part : {QStringLiteral("Setlists"), QStringLiteral("Pads"), QStringLiteral("Config")}) {
            QVERIFY2(seen.value(part).present, qPrintable(part));
            QCOMPARE(seen.value(part).checked, offered.contains(part));
            QCOMPARE(seen.value(part).enabled, offered.contains(part));
        }
    }
    // Only the sections offered changed.
    QCOMPARE(asJson(bench->computerData().setlists) != setlistsBefore, offered.contains("Setlists"));
    QCOMPARE(asJson(bench->computerData().pads) != padsBefore, offered.contains("Pads"));
    QCOMPARE(asJson(bench->computerData().config) != configBefore, offered.contains("Config"));
}

void TestWindowWorkflows::configurationRoundTrip_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("displayMode");
    QTest::addColumn<int>("theme");
    QTest::addColumn<bool>("midiIn");

    // mode and displayMode are combo indices, so the rows cover the first, a middle and the last
    // entries of each combo.
    QTest::newRow("first entries, night, MIDI in off") << 0 << 0 << 0 << false;
    QTest::newRow("middle entries, day, MIDI in on") << 3 << 2 << 1 << true;
    QTest::newRow("last entries") << 9 << 4 << 1 << false;
}

void TestWindowWorkflows::configurationRoundTrip()
{
    QFETCH(int, mode);
    QFETCH(int, displayMode);
    QFETCH(int, theme);
    QFETCH(bool, midiIn);
    ConfigParams config;
    config.mode = quint32(mode);
    config.displayMode = quint32(displayMode);
    config.theme = quint32(theme);
    config.midiIn = midiIn;
    // A fixed brightness of 42, so the comparison of the whole config after the round trip also
    // covers a field with no combo box.
    config.brightness = 42;
    bench->computer().transferConfiguration(config);
    QCOMPARE(bench->widget<QComboBox>("combo_mode")->currentIndex(), mode);
    QCOMPARE(bench->widget<QComboBox>("combo_altDisplay")->currentIndex(), displayMode);

    const QString path = pathIn(QStringLiteral("config.kcf"));
    // Setlists and Pads are unticked, so the exported file carries only the configuration.
    bench->answers[ExportTitle] = answerWith(QDialog::Accepted, {"Setlists", "Pads"});
    bench->fileAnswers = {path};
    bench->click("push_export");
    const QJsonObject written = readJsonFile(path).value("config").toObject();
    // toInt(-1) makes a missing key read as -1, so it cannot pass for the row that expects 0.
    QCOMPARE(written.value("mode").toInt(-1), mode);
    QCOMPARE(written.value("displayMode").toInt(-1), displayMode);

    // Loads a different configuration with midiIn flipped, so the import has to restore every
    // field.
    bench->computer().transferConfiguration(ConfigParams {1, 0, 7, 1, !midiIn});
    bench->answers[ExportTitle] = answerWith(QDialog::Accepted);
    importFile(path);
    // The whole imported config, brightness included, must equal the one exported.
    QCOMPARE(asJson(bench->computerData().config), asJson(config));
    QCOMPARE(bench->widget<QComboBox>("combo_mode")->currentIndex(), mode);
    QCOMPARE(bench->widget<QComboBox>("combo_altDisplay")->currentIndex(), displayMode);
}

// The window's file read the way kestalctl restore reads a file: the same data.
void TestWindowWorkflows::exportedFileReadsBackAsRestoreReadsIt()
{
    SimulatedKestal demo;
    demo.seedDemo();
    // The computer side gets all of the demo data: setlists, pads and configuration.
    bench->computer().transferSetlist(demo.setlists);
    bench->computer().transferPads(demo.pads());
    bench->computer().transferConfiguration(demo.config);

    const QString path = pathIn(QStringLiteral("exported.kcf"));
    bench->answers[ExportTitle] = answerWith(QDialog::Accepted);
    bench->answers[SelectSetlistTitle] = answerWith(QDialog::Accepted);
    bench->fileAnswers = {path};
    bench->click("push_export");
    // No message box means the export went through.
    QVERIFY(bench->boxes.isEmpty());

    FileManager files;
    QList<setlist> setlists;
    QList<pad> pads;
    ConfigParams config;
    // Each section is read back on its own by FileManager, as a separate reader would read it.
    QVERIFY(files.importSetlistInJSON(path, setlists));
    QVERIFY(files.importPadsInJSON(path, pads));
    QVERIFY(files.importConfigInJSON(path, config));
    // An export keeps at most nine setlists, as an import does.
    QCOMPARE(asJson(setlists), asJson(bench->computerData().setlists.mid(0, MaxSelectedSetlists)));
    QCOMPARE(asJson(pads), asJson(bench->computerData().pads));
    QCOMPARE(asJson(config), asJson(demo.config));
}

// A file written as kestalctl backup writes it imports with nothing changed.
void TestWindowWorkflows::backupFormatFileImportsUnchanged()
{
    SimulatedKestal demo;
    demo.seedDemo();
    // Exactly nine setlists, so the import's limit cuts nothing and any difference must come from
    // the format.
    const QList<setlist> nine = demo.setlists.mid(0, MaxSelectedSetlists);
    const QString path = pathIn(QStringLiteral("backup.kcf"));
    writeDataFile(path, nine, demo.pads(), &demo.config);

    bench->answers[ExportTitle] = answerWith(QDialog::Accepted);
    // Replace makes the imported setlists the whole list, so it can be compared with `nine` as it
    // is.
    bench->answers[SelectSetlistTitle] = answerWith(CheckListDialog::SecondChoice); // Replace
    importFile(path);

    QCOMPARE(asJson(bench->computerData().setlists), asJson(nine));
    QCOMPARE(asJson(bench->computerData().pads), asJson(demo.pads()));
    QCOMPARE(asJson(bench->computerData().config), asJson(demo.config));
}

void TestWindowWorkflows::exportWithNoSetlistSelected()
{
    showSetlists(makeSetlists("S", 2));
    const QString path = pathIn(QStringLiteral("nosetlist.kcf"));
    bench->answers[ExportTitle] = answerWith(QDialog::Accepted);
    // Both setlists are unticked, so the export has no setlist to write.
    bench->answers[SelectSetlistTitle] = answerWith(QDialog::Accepted, {"S1", "S2"});
    bench->fileAnswers = {path};
    bench->click("push_export");

    // The user is told, but the file is still written: its setlists section is an empty object and
    // its pads section is filled.
    QCOMPARE(bench->boxTitles(), QStringList {"No setlist to export"});
    const QJsonObject root = readJsonFile(path);
    QVERIFY(root.value("setlists").isObject());
    QVERIFY(root.value("setlists").toObject().isEmpty());
    QVERIFY(!root.value("pads").toObject().isEmpty());
}

void TestWindowWorkflows::failedExportKeepsEarlierFile_data()
{
    // "missing" leaves the folder uncreated; "read-only" creates it and writes an earlier file
    // into it.
    QTest::addColumn<QString>("where"); // missing or read-only

    QTest::newRow("missing folder") << "missing";
    QTest::newRow("read-only folder and file") << "read-only";
}

void TestWindowWorkflows::failedExportKeepsEarlierFile()
{
    QFETCH(QString, where);
    showSetlists(makeSetlists("S", 2));
    const QString target = folder.filePath(where) + QStringLiteral("/setlists.kcf");
    const QByteArray earlier("earlier export");
    if (where != QLatin1String("missing")) {
        QVERIFY(QDir().mkpath(folder.filePath(where)));
        QVERIFY(writeFile(target, earlier));
    }
    // The folder's permissions are saved first, so they can be restored and the temporary folder
    // can still be removed afterwards.
    QFile::Permissions permissions = QFile::permissions(folder.filePath(where));
    if (where == QLatin1String("read-only")) {
        // Owner read on the file, and read plus execute on the folder, so the folder can be listed
        // but nothing in it can be created or written.
        QFile::setPermissions(target, QFile::ReadOwner);
        QFile::setPermissions(folder.filePath(where), QFile::ReadOwner | QFile::ExeOwner);
        // An account that can still write, such as an administrator, would make the row
        // meaningless, so the row is skipped after restoring the folder.
        if (QFileInfo(target).isWritable()) {
            QFile::setPermissions(folder.filePath(where), permissions);
            QSKIP("this user writes into read-only folders and files");
        }
    }
    bench->answers[ExportTitle] = answerWith(QDialog::Accepted);
    bench->answers[SelectSetlistTitle] = answerWith(QDialog::Accepted);
    bench->fileAnswers = {target};
    bench->click("push_export");

    // Restored before any check, so a failing QCOMPARE does not leave behind a folder that cannot
    // be deleted.
    QFile::setPermissions(folder.filePath(where), permissions);
    QCOMPARE(bench->boxTitles(), QStringList {"Cannot write the file"});
    if (where == QLatin1String("missing"))
        QVERIFY(!QFile::exists(target));
    else
        QCOMPARE(readFile(target), earlier);
    // One file at most: the export leaves no extra file in the folder, and the missing folder
    // stays empty.
    QCOMPARE(QDir(folder.filePath(where)).entryList(QDir::Files).size(), where == QLatin1String("missing") ? 0 : 1);
}

void TestWindowWorkflows::pdfColumnQuestion_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("asked");

    // Types 0 and 3 ask which columns to print; the other types go straight to the file dialog.
    QTest::newRow("Ableton") << 0 << true;
    QTest::newRow("Protools") << 1 << false;
    QTest::newRow("Logic") << 2 << false;
    QTest::newRow("Reaper") << 3 << true;
    QTest::newRow("Midi") << 4 << false;
}

void TestWindowWorkflows::pdfColumnQuestion()
{
    QFETCH(int, type);
    QFETCH(bool, asked);
    // One setlist of four tracks of the row's type.
    showSetlists({makeSetlist(type, 4, QStringLiteral("Printed"))});
    QMap<QString, OfferedBox> seen;
    // Key is unticked, and the boxes are recorded as the dialog first showed them.
    bench->answers[ExportTitle] = recordBoxes(seen, answerWith(QDialog::Accepted, {"Key"}));
    const QString path = pathIn(QStringLiteral("printed-%1.pdf").arg(type));
    bench->fileAnswers = {path};

    bench->click("push_exportSetlistToPDF");

    QCOMPARE(bench->dialogs.contains(ExportTitle), asked);
    if (asked)
        QCOMPARE(QStringList(seen.keys()), (QStringList {"BPM", "Key", "Length"}));
    // Exactly one file dialog is shown, with this caption, and the written file starts with the
    // PDF signature.
    QCOMPARE(bench->fileCaptions, QStringList {"Export setlist"});
    QVERIFY(bench->boxes.isEmpty());
    QVERIFY(readFile(path).startsWith("%PDF"));
}

void TestWindowWorkflows::trackMoves_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("selectedRow");

    const QStringList unchanged {"S1 T1", "S1 T2", "S1 T3"};
    // Moving the first row up or the last row down changes nothing and keeps that row selected.
    QTest::newRow("first up") << 0 << true << unchanged << 0;
    QTest::newRow("last down") << 2 << false << unchanged << 2;
    // A moved middle track stays selected at its new row. With no selection, nothing moves and
    // nothing becomes selected.
    QTest::newRow("middle up") << 1 << true << QStringList {"S1 T2", "S1 T1", "S1 T3"} << 0;
    QTest::newRow("middle down") << 1 << false << QStringList {"S1 T1", "S1 T3", "S1 T2"} << 2;
    QTest::newRow("no selection") << -1 << true << unchanged << -1;
}

void TestWindowWorkflows::trackMoves()
{
    QFETCH(int, row);
    QFETCH(bool, up);
    QFETCH(QStringList, order);
    QFETCH(int, selectedRow);
    showSetlists(makeSetlists("S", 1, 3));
    bench->click("push_setlists");
    auto* view = bench->widget<QTableView>("tableView_setlist");
    QVERIFY(bench->widget<QPushButton>("push_moveUp")->isVisibleTo(bench->window.get()));
    // The selection is made in column 1 of the row, and the checks below expect it to stay in
    // column 1 after the move.
    if (row >= 0)
        view->selectionModel()->select(view->model()->index(row, 1), QItemSelectionModel::ClearAndSelect);

    bench->click(up ? "push_moveUp" : "push_moveDown");

    QCOMPARE(trackNames(bench->computerData().setlists.first()), order);
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    // -1 stands for no selection, matching the row that selects nothing.
    QCOMPARE(selected.isEmpty() ? -1 : selected.first().row(), selectedRow);
    if (selectedRow >= 0)
        QCOMPARE(selected.first().column(), 1);
}

void TestWindowWorkflows::serialNumberSpinBox_data()
{
    QTest::addColumn<int>("serial");
    QTest::addColumn<int>("next");
    QTest::newRow("41") << 41 << 42;
    // No next number: nothing is written, and the user is told.
    QTest::newRow("largest the box holds") << std::numeric_limits<int>::max() << std::numeric_limits<int>::max();
}

void TestWindowWorkflows::serialNumberSpinBox()
{
    QFETCH(int, serial);
    QFETCH(int, next);
    // The simulated unit is plugged in, and the test waits until the serial button is enabled and
    // the session is idle before writing.
    bench->plug();
    QTRY_VERIFY(bench->widget<QPushButton>("push_sn")->isEnabled());
    QTRY_VERIFY(bench->session().isIdle());
    auto* spinBox = bench->widget<QSpinBox>("spinbox_sn");
    spinBox->setValue(serial);
    // The date code is taken from the label and must be a positive number, so the device check
    // below cannot pass on a default zero.
    const quint32 dateCode = bench->widget<QLabel>("label_unix_time")->text().toUInt();
    QVERIFY(dateCode > 0);

    bench->click("push_sn");

    // After a successful write the box moves on to the next number; when there is none, it keeps
    // its value.
    QCOMPARE(spinBox->value(), next);
    if (next == serial) {
        QCOMPARE(bench->boxTitles(), QStringList {"Serial number"});
        // Waits 200 ms so that a write sent anyway would have reached the device before the check
        // that it did not.
        QTest::qWait(200);
        QVERIFY(bench->device.serialNumber != quint32(serial));
        return;
    }
    // The write reaches the device asynchronously, so both values are polled until they arrive.
    QTRY_COMPARE(bench->device.serialNumber, quint32(serial));
    QTRY_COMPARE(bench->device.dateCode, dateCode);
}

// QTEST_MAIN creates the application object and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestWindowWorkflows)
#include "tst_windowworkflows.moc"
