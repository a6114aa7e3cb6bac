// The window against kestal-sim over the private JACK server: data files in and
// out through a unit, and a firmware update started by a dropped container.
#include "checklistdialog.h"
#include "dfudetecter.h"
#include "dialogrunner.h"
#include "filedialogrunner.h"
#include "filemanager.h"
#include "jackguard.h"
#include "kestal.h"
#include "kestalctlrun.h"
#include "kestaldata.h"
#include "mainwindow.h"
#include "simulatedkestal.h"
#include "simulatorprocess.h"
#include "standindevice.h"
#include "testdata.h"
#include "testfiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

// Bounds each wait for the unit to appear, return after an unplug, or show a box; waitForUnit uses
// it as its deadline.
constexpr int ConnectTimeoutMs = 20000;
// The longest wait: full reads of a seeded unit and writes to it over JACK, when checking
// copyComplete, isIdle and transferRunning.
constexpr int TransferTimeoutMs = 120000;
// Used only for the wait between clicking Update and the box that reports how the flash ended.
constexpr int FlashTimeoutMs = 60000;
// The tests that start the unit without --firmware wait for 553 instead. This version is passed to
// the simulator only by the update test.
constexpr int OldVersion = 552;
// Going from OldVersion to this one makes the window warn with "Update erases the Kestal" before
// it flashes.
constexpr int NewVersion = 600;

// The sections of a data file as the file manager reads them, written back
// in its own form: two files hold the same data when these are equal.
struct FileData {
    // Each field is left as an empty object when that section fails to import, so two files that
    // both lack a section still compare equal on it.
    QJsonObject setlists;
    QJsonObject pads;
    QJsonObject config;
};

// Imports each section on its own, so a file with a bad or missing section still yields the
// others. The test's comparison then names the section that differs rather than failing the whole
// read.
FileData readData(const QString& path)
{
    FileManager files;
    QList<setlist> setlists;
    QList<pad> pads;
    ConfigParams config;
    FileData data;
    if (files.importSetlistInJSON(path, setlists))
        data.setlists = files.formatSetlistToJSON(setlists);
    if (files.importPadsInJSON(path, pads))
        data.pads = files.formatPadsToJSON(pads);
    if (files.importConfigInJSON(path, config))
        data.config = files.formatConfigToJSON(config);
    return data;
}

// Formats the in-memory data with the same three formatters that readData uses, so a session's
// data and a file can be compared field by field without writing a file.
FileData dataOf(const KestalData& unit)
{
    FileManager files;
    return {files.formatSetlistToJSON(unit.setlists), files.formatPadsToJSON(unit.pads),
            files.formatConfigToJSON(unit.config)};
}

// A seed for a unit: nine setlists of every type, the demo's pads with new
// names, and a configuration away from the defaults.
bool writeSeed(const QString& path, const QString& prefix)
{
    SimulatedKestal demo;
    demo.seedDemo();
    QList<pad> pads = demo.pads();
    // Only every seventh pad is renamed. With the prefix A, pads 0, 7, 14 and so on become A0, A7,
    // A14, and the others keep the demo names.
    for (int index = 0; index < pads.size(); index += 7)
        pads[index].name = QStringLiteral("%1%2").arg(prefix).arg(index);
    QList<setlist> setlists;
    // number % 5 goes through types 0 to 4 and then 0 to 3. The second argument grows from 3 to
    // 11. The names run from prefix1 to prefix9, which is why the ninth tab reads A9.
    for (int number = 0; number < 9; ++number) {
        const QString name = prefix + QString::number(number + 1);
        setlists.append(makeSetlist(number % 5, 3 + number, name, name + QStringLiteral("-%1"), 1));
    }
    // A configuration that differs from the defaults makes a transfer or import that dropped the
    // configuration show up in the config comparison.
    const ConfigParams config = makeConfig(3, 1, 64, 5);
    FileManager files;
    return files.writeDataFile(path, files.formatSetlistToJSON(setlists), files.formatPadsToJSON(pads),
                               files.formatConfigToJSON(config));
}

// A single-image container of the given version, built as a release is.
bool writeContainer(const QString& path, int version)
{
    // The version is written into the image text after 4096 filler bytes. The manifest's crc is
    // calculated over exactly these bytes.
    const QByteArray image = QByteArray(4096, '\x5a') + "FOLVARFW:" + QByteArray::number(version);
    // The image and the manifest are written next to the container, with names taken from its
    // path. Unlike the package built in the update test, the container is not read back here; the
    // window reads it when it is dropped.
    const QString binary = path + QStringLiteral(".image");
    const QString manifest = path + QStringLiteral(".manifest");
    const QJsonObject fields {{QStringLiteral("version"), version},
                              {QStringLiteral("crc"), qint64(calculateCRC32(image))}};
    return writeFile(binary, image) && writeFile(manifest, QJsonDocument(fields).toJson())
        && FileManager().mergeFiles(binary, manifest, path);
}

} // namespace

// Each test starts its own simulated unit and opens a new MainWindow. Dialogs and file dialogs are
// answered by the runners installed in init, so nothing waits for a person.
class TestWindowDevice : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void importedFileReachesTheUnit();
    void unitExportedEqualsBackup();
    void renamedTrackReachesTheUnitAcrossATabClick();
    void transferBacksUpAndVerifies_data();
    void transferBacksUpAndVerifies();
    void droppedContainerUpdatesTheUnit_data();
    void droppedContainerUpdatesTheUnit();

private:
    void openWindow();
    bool waitForUnit(int firmwareVersion);
    // Must be called before the click that opens the dialog, because the runner looks the answer
    // up when the dialog runs.
    void answer(const QString& title, int result) { answers[title] = result; }
    // A subfolder of the shared temporary folder; transferBacksUpAndVerifies removes it before
    // each row so it can count the backups made.
    QString backupFolder() const { return folder.filePath(QStringLiteral("backups")); }
    template <typename Widget>
    Widget* widget(const char* name) const
    {
        // Looks the widget up by object name; findChild gives nullptr when no child has that name
        // or that type.
        return window->findChild<Widget*>(QLatin1String(name));
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    StandInDevice standIn; // first: names the programmer's state folder for the process
    // One folder for the whole test case, kept across tests and data rows, so a test that reuses a
    // file name removes the old file first.
    QTemporaryDir folder;
    // Reset in cleanup, so each test gets a new window with no state from the one before.
    std::unique_ptr<MainWindow> window;
    // Cleared in init. Dialogs that are not message boxes and have no answer get Rejected, so an
    // unexpected dialog is refused rather than left waiting.
    QMap<QString, int> answers; // by dialog title; message boxes default to OK
    // Cleared in init; the tests compare it with an exact list, so one extra box fails them.
    QStringList boxes;          // titles of the message boxes shown
    // Taken from the front, one path for each file dialog shown; once it is empty the runner
    // answers with an empty path.
    QStringList fileAnswers;
};

void TestWindowDevice::initTestCase()
{
    QVERIFY(standIn.isValid());
    QVERIFY(folder.isValid());
    // Qt's test mode sends the window's standard locations to test folders rather than the user's
    // own.
    QStandardPaths::setTestModeEnabled(true);
    // Turns off info and debug output for every logging category whose name starts with midi.
    QLoggingCategory::setFilterRules(QStringLiteral("midi*.info=false\nmidi*.debug=false"));
}

void TestWindowDevice::init()
{
    // init runs before each test function and before each data row, so the skip check comes before
    // any state is set up.
    FOLVAR_SKIP_WITHOUT_JACK();
    standIn.reset();
    answers.clear();
    boxes.clear();
    // Replaces running the dialog. Message boxes are recorded by title and answered from answers,
    // or with Ok. Every other dialog is answered from answers, or with Rejected.
    DialogRunner::setRunner([this](QDialog& dialog) {
        if (qobject_cast<QMessageBox*>(&dialog)) {
            boxes.append(dialog.windowTitle());
            return answers.value(dialog.windowTitle(), QMessageBox::Ok);
        }
        return answers.value(dialog.windowTitle(), QDialog::Rejected);
    });
    // Ignores the dialog's kind and its three string arguments; only the order of the queued paths
    // matters.
    FileDialogRunner::setRunner([this](FileDialogRunner::Kind, const QString&, const QString&, const QString&) {
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    });
}

void TestWindowDevice::cleanup()
{
    // The window goes first, while the runners still answer any dialog it shows as it closes.
    window.reset();
    // Empty runners are installed so that lambdas capturing this are not kept after the test.
    DialogRunner::setRunner({});
    FileDialogRunner::setRunner({});
}

void TestWindowDevice::openWindow()
{
    window = std::make_unique<MainWindow>();
    // A short ping interval, so the session should notice a unit that is unplugged or plugged back
    // well within ConnectTimeoutMs.
    window->deviceSession()->setPingInterval(200);
    window->setBackupFolder(backupFolder());
}

// Polls every 50 ms until the session is SPARE, reports the given firmware, is idle and has a
// nonzero hwVersion. It returns false when the deadline runs out first.
bool TestWindowDevice::waitForUnit(int firmwareVersion)
{
    Kestal& session = *window->deviceSession();
    QDeadlineTimer deadline(ConnectTimeoutMs);
    while (!deadline.hasExpired()
           && !(session.state == Kestal::SPARE && session.deviceFirmwareVersion == firmwareVersion && session.isIdle()
                && session.kestalData->hwVersion != 0))
        QTest::qWait(50);
    return !deadline.hasExpired();
}

// A file backed up from one unit, imported into the computer copy and
// transferred to another: the device view then shows exactly the file.
void TestWindowDevice::importedFileReachesTheUnit()
{
    const QString seed = folder.filePath(QStringLiteral("seed-a.kcf"));
    const QString backup = folder.filePath(QStringLiteral("backup-a.kcf"));
    QVERIFY(writeSeed(seed, QStringLiteral("A")));
    {
        SimulatorProcess first;
        QVERIFY(first.start({QStringLiteral("--spare"), QStringLiteral("--seed"), seed}));
        const KestalctlRun run = KestalctlRun::start({QStringLiteral("backup"), backup});
        QVERIFY2(run.exitCode == 0, qPrintable(run.describe()));
    }
    // The backup read through the file manager is the reference that the computer copy and later
    // the device view are checked against.
    const FileData file = readData(backup);

    SimulatorProcess unit;
    QVERIFY(unit.start({QStringLiteral("--spare")}));
    openWindow();
    QVERIFY(waitForUnit(553));

    answer(QStringLiteral("Select information to export"), QDialog::Accepted);
    answer(QStringLiteral("Select setlist"), CheckListDialog::SecondChoice); // Replace
    // The import's file dialog receives the backup's path.
    fileAnswers = {backup};
    widget<QPushButton>("push_import")->click();
    // Compared straight after the click with no wait: the import into the computer copy has
    // finished by the time click() returns.
    const FileData computer = dataOf(*window->computerSession()->kestalData);
    QCOMPARE(computer.setlists, file.setlists);
    QCOMPARE(computer.pads, file.pads);
    QCOMPARE(computer.config, file.config);

    QTRY_VERIFY(widget<QPushButton>("push_transfer")->isEnabled());
    // The transfer is started only after the window has read the whole unit.
    QTRY_VERIFY_WITH_TIMEOUT(window->deviceSession()->copyComplete(), TransferTimeoutMs);
    answer(QStringLiteral("Select information to transfer"), QDialog::Accepted);
    widget<QPushButton>("push_transfer")->click();
    Kestal& session = *window->deviceSession();
    // Waiting first for the session to leave idle keeps the next wait from passing before the
    // transfer has begun.
    QTRY_VERIFY_WITH_TIMEOUT(!session.isIdle(), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(session.isIdle(), TransferTimeoutMs);

    widget<QPushButton>("push_switchToKestal")->click();
    QCOMPARE(window->currentDataMode(), 1);
    const FileData shown = dataOf(*session.kestalData);
    QCOMPARE(shown.setlists, file.setlists);
    QCOMPARE(shown.pads, file.pads);
    QCOMPARE(shown.config, file.config);
    auto* tabs = widget<QTabWidget>("tabWidget_setlist");
    // Nine setlists from writeSeed, the last one named A9 from the prefix and the number 9.
    QCOMPARE(tabs->count(), 9);
    QCOMPARE(tabs->tabText(8), QStringLiteral("A9"));
    QCOMPARE(widget<QComboBox>("combo_mode")->currentIndex(), 5);
    // No message box at all: the import and the transfer raised no warning or error.
    QVERIFY(boxes.isEmpty());
}

// A unit's data brought to the computer and exported is what kestalctl backs
// up from the same unit; kestalctl restores the exported file onto it.
void TestWindowDevice::unitExportedEqualsBackup()
{
    const QString seed = folder.filePath(QStringLiteral("seed-b.kcf"));
    const QString exported = folder.filePath(QStringLiteral("exported-b.kcf"));
    const QString backup = folder.filePath(QStringLiteral("backup-b.kcf"));
    QVERIFY(writeSeed(seed, QStringLiteral("B")));
    SimulatorProcess unit;
    QVERIFY(unit.start({QStringLiteral("--spare"), QStringLiteral("--seed"), seed}));
    openWindow();
    QVERIFY(waitForUnit(553));
    // Waits until all nine seeded setlists have been read from the unit, then until the session is
    // idle, before the unit's data is used.
    QTRY_COMPARE_WITH_TIMEOUT(window->deviceSession()->kestalData->setlists.size(), 9, TransferTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(window->deviceSession()->isIdle(), TransferTimeoutMs);

    widget<QPushButton>("push_switchToKestal")->click();
    answer(QStringLiteral("Select information to transfer"), QDialog::Accepted);
    // Run from the device view, so the unit's data is brought into the computer copy, which the
    // export below then writes to a file.
    widget<QPushButton>("push_transfer")->click();
    widget<QPushButton>("push_switchToComputer")->click();
    answer(QStringLiteral("Select information to export"), QDialog::Accepted);
    answer(QStringLiteral("Select setlist"), QDialog::Accepted);
    fileAnswers = {exported};
    widget<QPushButton>("push_export")->click();
    QVERIFY(boxes.isEmpty());
    window.reset();

    const KestalctlRun backedUp = KestalctlRun::start({QStringLiteral("backup"), backup});
    QVERIFY2(backedUp.exitCode == 0, qPrintable(backedUp.describe()));
    // The exported file and kestalctl's backup of the same unit must read back as the same JSON.
    QCOMPARE(readJsonFile(exported), readJsonFile(backup));

    const KestalctlRun restored = KestalctlRun::start({QStringLiteral("restore"), exported});
    QVERIFY2(restored.exitCode == 0, qPrintable(restored.describe()));
    // An exit code of 0 alone is not enough; the output must also report that the read-back
    // matched.
    QVERIFY2(restored.out.contains(QLatin1String("the read-back matches")), qPrintable(restored.describe()));
}

// A name typed into a track and left open while another setlist's tab is
// clicked is kept; transferred, it reads back from the unit.
void TestWindowDevice::renamedTrackReachesTheUnitAcrossATabClick()
{
    SimulatorProcess unit;
    QVERIFY(unit.start({QStringLiteral("--spare")}));
    openWindow();
    QVERIFY(waitForUnit(553));
    QTRY_VERIFY_WITH_TIMEOUT(window->deviceSession()->copyComplete(), TransferTimeoutMs);
    // Two setlists go into the computer copy; the track edited below is in the first one.
    window->computerSession()->transferSetlist(
        {makeSetlist(0, 5, QStringLiteral("First")), makeSetlist(0, 5, QStringLiteral("Second"))});
    // Shown so that the editor widget exists and the mouse click lands on a visible tab bar.
    window->show();
    widget<QPushButton>("push_setlists")->click();
    auto* table = widget<QTableView>("tableView_setlist");
    // Row 2, column 1 of the first setlist's table; its name must arrive on the unit as
    // tracks.at(2).name.
    const QModelIndex name = table->model()->index(2, 1);
    table->setCurrentIndex(name);
    table->edit(name);
    auto* editor = qobject_cast<QLineEdit*>(table->indexWidget(name));
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Renamed"));
    QTabBar* tabs = widget<QTabWidget>("tabWidget_setlist")->tabBar();
    // The tab is clicked while the editor is still open. The typed name must be kept, not lost
    // when the view changes.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QCOMPARE(tabs->currentIndex(), 1);

    answer(QStringLiteral("Select information to transfer"), QDialog::Accepted);
    widget<QPushButton>("push_transfer")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window->transferRunning(), TransferTimeoutMs);
    QCOMPARE(widget<QLabel>("label_statusLine")->text(), QStringLiteral("The Kestal matches the computer copy."));
    // The name typed as Renamed reads back from the unit as RENAMED.
    QCOMPARE(window->deviceSession()->kestalData->setlists.at(0).tracks.at(2).name, QStringLiteral("RENAMED"));
    QVERIFY(boxes.isEmpty());
}

void TestWindowDevice::transferBacksUpAndVerifies_data()
{
    // The same transfer is run once to the end and once cut off by an unplug.
    QTest::addColumn<bool>("unplug");
    QTest::newRow("transferred") << false;
    QTest::newRow("unplugged half-way") << true;
}

// Before a transfer the window saves what the unit holds, as kestalctl backs
// it up; after it, the unit's read-back matches the computer copy. A unit
// unplugged half-way gives one box that says so.
void TestWindowDevice::transferBacksUpAndVerifies()
{
    QFETCH(bool, unplug);
    const QString seed = folder.filePath(QStringLiteral("seed-c.kcf"));
    const QString before = folder.filePath(QStringLiteral("before-c.kcf"));
    QVERIFY(writeSeed(seed, QStringLiteral("C")));
    // The temporary folder is shared by both rows, so the backups and the reference file of the
    // first row are removed first. Otherwise the second row would find two backups.
    QDir(backupFolder()).removeRecursively();
    QFile::remove(before);
    SimulatorProcess unit;
    QVERIFY(unit.start({QStringLiteral("--spare"), QStringLiteral("--seed"), seed}));
    // Taken before the window opens, as the reference that the window's own backup must match.
    const KestalctlRun backedUp = KestalctlRun::start({QStringLiteral("backup"), before});
    QVERIFY2(backedUp.exitCode == 0, qPrintable(backedUp.describe()));
    openWindow();
    QVERIFY(waitForUnit(553));
    QTRY_VERIFY_WITH_TIMEOUT(window->deviceSession()->copyComplete(), TransferTimeoutMs);
    // One large setlist gives enough writes for the unplug below to land part-way through them.
    window->computerSession()->transferSetlist({makeSetlist(0, 40, QStringLiteral("New"))});

    answer(QStringLiteral("Select information to transfer"), QDialog::Accepted);
    widget<QPushButton>("push_transfer")->click();
    // Checked right after the click: the backup already exists before the transfer is waited for.
    const QStringList backups = QDir(backupFolder()).entryList({QStringLiteral("*-before-transfer.kcf")});
    QCOMPARE(backups.size(), 1);
    QCOMPARE(readJsonFile(QDir(backupFolder()).filePath(backups.first())), readJsonFile(before));
    if (unplug) {
        // Somewhere in the middle of the writes.
        const auto writtenPercent = [this] {
            const QString caption = widget<QLabel>("label_transfer")->text();
            // A caption of "Writing 37%" loses its first 8 characters to give "37%", then its last
            // one to give 37. Any other caption gives -1.
            return caption.startsWith(QStringLiteral("Writing ")) ? caption.mid(8).chopped(1).toInt() : -1;
        };
        QTRY_VERIFY_WITH_TIMEOUT(writtenPercent() >= 20, TransferTimeoutMs);
        QVERIFY(unit.command(QStringLiteral("unplug"), QStringLiteral("unplugged")));
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.isEmpty(), ConnectTimeoutMs);
        // After the first box, a short pause so that a second box, if one follows, is also counted
        // by the exact comparison.
        QTest::qWait(200);
        QCOMPARE(boxes, QStringList {"Transfer incomplete"});
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!window->transferRunning(), TransferTimeoutMs);
    QCOMPARE(widget<QLabel>("label_statusLine")->text(), QStringLiteral("The Kestal matches the computer copy."));
    QVERIFY(boxes.isEmpty());
    // After a verified transfer the window no longer counts as modified.
    QVERIFY(!window->isWindowModified());
}

void TestWindowDevice::droppedContainerUpdatesTheUnit_data()
{
    QTest::addColumn<QString>("faults");
    QTest::newRow("flashed") << "";
    // An empty string means the DFU side is given no faults and the flash succeeds.
    QTest::newRow("download fails") << "download_error=-5";
}

// A container dropped on the window, Update clicked: the bar climbs to 100%,
// the unit comes back with the new version and the identity the flash wiped.
// A failed flash says so and gives no unit this one's identity.
void TestWindowDevice::droppedContainerUpdatesTheUnit()
{
    QFETCH(QString, faults);
    const bool fails = !faults.isEmpty();
    // The faults are set before the simulator starts, so they are in place for the whole flash.
    if (fails)
        standIn.setFaults(faults);
    const QString container = folder.filePath(QStringLiteral("update.kbf"));
    QVERIFY(writeContainer(container, NewVersion));
    SimulatorProcess unit;
    // Passes this process's value of the variable on, so the simulator and the programmer side use
    // the same state folder.
    unit.setEnvironmentVariable(QStringLiteral("FOLVAR_DFU_SIM_DIR"), qEnvironmentVariable("FOLVAR_DFU_SIM_DIR"));
    QVERIFY(unit.start({QStringLiteral("--spare"), QStringLiteral("--firmware"), QString::number(OldVersion)}));
    // This identity is the one the window must put back after the flash; the unit later reports it
    // as serial 250001 date 2509.
    QVERIFY(unit.command(QStringLiteral("identity 250001 2509"), QStringLiteral("identity")));
    openWindow();
    QVERIFY(waitForUnit(OldVersion));
    QTRY_VERIFY_WITH_TIMEOUT(window->deviceSession()->dfuDetector()->isStarted(), ConnectTimeoutMs);
    QCOMPARE(window->deviceSession()->kestalData->serialNumber, 250001u);
    // The update backs the unit up first.
    QTRY_VERIFY_WITH_TIMEOUT(window->deviceSession()->copyComplete(), ConnectTimeoutMs);

    QMimeData dragged;
    dragged.setUrls({QUrl::fromLocalFile(container)});
    // A drop is sent only after the drag-enter has been accepted, in the order a real drag would
    // deliver them.
    QDragEnterEvent entered(QPoint(20, 20), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &entered);
    QVERIFY(entered.isAccepted());
    QDropEvent dropped(QPointF(20, 20), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &dropped);
    QCOMPARE(widget<QLabel>("label_filename")->text(), QStringLiteral("update.kbf"));
    QTRY_VERIFY(widget<QPushButton>("push_flash")->isEnabled());
    // Keeps the highest value the bar reached rather than the last one, so a bar reset after the
    // flash does not hide the 100%.
    int highest = 0;
    connect(widget<QProgressBar>("progressBar"), &QProgressBar::valueChanged, window.get(),
            [&highest](int value) { highest = std::max(highest, value); });

    widget<QPushButton>("push_flash")->click();
    // Crossing 6.0.0 erases the unit: the window says so first, and the test agrees.
    QCOMPARE(boxes, QStringList {"Update erases the Kestal"});
    // Cleared so that the next wait sees only the box that reports how the flash ended.
    boxes.clear();
    QVERIFY(unit.waitForLine(QStringLiteral("dfu mode")));
    // The new firmware starts without the unit's identity.
    QVERIFY(unit.command(QStringLiteral("identity 0 0"), QStringLiteral("identity")));

    QTRY_VERIFY_WITH_TIMEOUT(!boxes.isEmpty(), FlashTimeoutMs);
    if (!fails) {
        QCOMPARE(boxes, QStringList {"Success"});
        QCOMPARE(highest, 100);
        QVERIFY(unit.waitForLine(QStringLiteral("back on midi")));
        QCOMPARE(unit.lastLine(), QStringLiteral("back on midi, firmware %1").arg(NewVersion));
        QTRY_COMPARE_WITH_TIMEOUT(window->deviceSession()->deviceFirmwareVersion, NewVersion, ConnectTimeoutMs);
        // The unit's own state must show the identity it had before the flash, written back by the
        // window.
        QTRY_VERIFY_WITH_TIMEOUT(unit.state().contains(QLatin1String("serial 250001 date 2509")), ConnectTimeoutMs);
        QTRY_COMPARE(window->deviceSession()->kestalData->serialNumber, 250001u);
        return;
    }
    QCOMPARE(boxes, QStringList {"Firmware update failed"});
    // The unit is replugged as another one.
    standIn.detach();
    // A different identity on the replugged unit: it must be shown as 777 and must not be given
    // 250001.
    QVERIFY(unit.command(QStringLiteral("identity 777 1234"), QStringLiteral("identity")));
    QVERIFY(unit.command(QStringLiteral("plug"), QStringLiteral("back on midi")));
    QVERIFY(waitForUnit(OldVersion));
    QTRY_COMPARE(window->deviceSession()->kestalData->serialNumber, 777u);
    // The pause gives the window time to write an identity, so the next check would catch the old
    // one reaching this unit.
    QTest::qWait(1000);
    QVERIFY(unit.state().contains(QLatin1String("serial 777 date 1234")));
}

QTEST_MAIN(TestWindowDevice)
#include "tst_windowdevice.moc"
