// Transfers to the unit that the user can follow and trust: progress, the
// read-back compared with what was sent, a backup first, and no lost work on close.
#include "unitbackup.h"
#include "windowbench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int TransferTimeoutMs = 30000;
const QString TransferTitle = QStringLiteral("Select information to transfer");
const QString ExportTitle = QStringLiteral("Select information to export");

} // namespace

class TestSafeTransfers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void transferIsVerified_data();
    void transferIsVerified();
    void cutShortTransferSaysSo_data();
    void cutShortTransferSaysSo();
    void backupBeforeTransfer_data();
    void backupBeforeTransfer();
    void closeGuard_data();
    void closeGuard();
    void transferToComputerWaitsForWholeRead();

private:
    // A unit holding the demo data, read completely by the window.
    void connectDemoUnit();
    void clickTransfer();
    QString statusLine() const { return bench->widget<QLabel>("label_statusLine")->text(); }

    QTemporaryDir folder;
    std::unique_ptr<WindowBench> bench;
};

void TestSafeTransfers::initTestCase()
{
    QVERIFY(folder.isValid());
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("midi*.debug=false\nmidi*.info=false"));
}

void TestSafeTransfers::init()
{
    bench = std::make_unique<WindowBench>();
}

void TestSafeTransfers::cleanup()
{
    bench.reset();
}

void TestSafeTransfers::connectDemoUnit()
{
    bench->device.seedDemo();
    bench->plug();
    QTRY_VERIFY_WITH_TIMEOUT(bench->session().copyComplete(), TransferTimeoutMs);
    QTRY_VERIFY(bench->widget<QPushButton>("push_transfer")->isEnabled());
}

void TestSafeTransfers::clickTransfer()
{
    bench->answers[TransferTitle] = answerWith(QDialog::Accepted);
    bench->click("push_transfer");
}

void TestSafeTransfers::transferIsVerified_data()
{
    QTest::addColumn<QString>("accented");
    QTest::addColumn<int>("accentedTracks");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<int>("listedLines");

    QTest::newRow("matches") << "" << 0 << "" << 0;
    QTest::newRow("accented setlist name")
        << QStringLiteral("Café") << 0 << QStringLiteral("setlist 1 name: sent &quot;Café&quot;") << 1;
    // One difference per track name and one for the setlist's: 20 listed, the rest counted.
    QTest::newRow("more differences than a box lists")
        << QStringLiteral("Fête") << 25 << QStringLiteral("<br>and 6 more<br>") << 20;
}

// The caption follows the transfer and the button waits for its end; then the
// unit's read-back is compared with what was sent: a match in the status line,
// differences in a box.
void TestSafeTransfers::transferIsVerified()
{
    QFETCH(QString, accented);
    QFETCH(int, accentedTracks);
    QFETCH(QString, listed);
    QFETCH(int, listedLines);
    connectDemoUnit();
    QList<setlist> setlists = makeSetlists(QStringLiteral("SL"), 3, 30);
    if (!accented.isEmpty())
        setlists[0].name = accented;
    for (int entry = 0; entry < accentedTracks; ++entry)
        setlists[0].tracks[entry].name = accented + QString::number(entry);
    bench->computer().transferSetlist(setlists);
    QVERIFY(bench->window->isWindowModified());

    clickTransfer();
    QVERIFY(!bench->widget<QPushButton>("push_transfer")->isEnabled());
    QCOMPARE(bench->widget<QLabel>("label_transfer")->text(), QStringLiteral("Writing 0%"));
    QTRY_VERIFY_WITH_TIMEOUT(!bench->window->transferRunning(), TransferTimeoutMs);
    QTRY_COMPARE(bench->widget<QLabel>("label_transfer")->text(), QStringLiteral("Transfer to Kestal"));
    QVERIFY(bench->widget<QPushButton>("push_transfer")->isEnabled());

    if (listed.isEmpty()) {
        QCOMPARE(statusLine(), QStringLiteral("The Kestal matches the computer copy."));
        QVERIFY(bench->boxes.isEmpty());
        QVERIFY(!bench->window->isWindowModified());
        // The next edit makes the copies differ: the line no longer says they match.
        QList<setlist> edited = bench->computerData().setlists;
        edited[0].name = QStringLiteral("EDITED");
        bench->computer().transferSetlist(edited);
        QVERIFY(statusLine() != QStringLiteral("The Kestal matches the computer copy."));
        return;
    }
    QTRY_COMPARE(bench->boxTitles(), QStringList {"Transfer differs"});
    QVERIFY2(bench->boxes.first().text.contains(listed), qPrintable(bench->boxes.first().text));
    QCOMPARE(bench->boxes.first().text.count(QStringLiteral("setlist 1 ")), listedLines);
    QVERIFY(bench->window->isWindowModified());
}

void TestSafeTransfers::cutShortTransferSaysSo_data()
{
    QTest::addColumn<bool>("unplug");
    QTest::addColumn<QString>("reason");
    QTest::newRow("unplugged") << true << "the Kestal was disconnected";
    QTest::newRow("unit stops answering") << false << "the Kestal stopped answering";
}

// A transfer that ends early says why and what the unit may hold part of, in
// one box, whatever number of writes it dropped.
void TestSafeTransfers::cutShortTransferSaysSo()
{
    QFETCH(bool, unplug);
    QFETCH(QString, reason);
    connectDemoUnit();
    bench->session().setAnswerTimeout(300);
    // Slow answers keep the setlists' write running long enough to be cut in
    // its middle, whatever the speed of the machine and the build.
    bench->device.setAnswerDelay(5);
    bench->computer().transferSetlist(makeSetlists(QStringLiteral("SL"), 5, 20));

    clickTransfer();
    QTRY_VERIFY(bench->widget<QLabel>("label_transfer")->text() != QStringLiteral("Writing 0%"));
    if (unplug)
        bench->ports->unplug();
    else
        bench->device.setSilent(true);
    QTRY_VERIFY_WITH_TIMEOUT(!bench->boxes.isEmpty(), TransferTimeoutMs);
    QTest::qWait(50);
    QCOMPARE(bench->boxTitles(), QStringList {"Transfer incomplete"});
    const QString text = bench->boxes.first().text;
    QVERIFY2(text.contains(reason), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("The setlists, pads and configuration were not written completely")),
             qPrintable(text));
    QVERIFY(!bench->window->transferRunning());
    QVERIFY(bench->window->isWindowModified());
}

void TestSafeTransfers::backupBeforeTransfer_data()
{
    QTest::addColumn<bool>("folderWritable");
    QTest::addColumn<bool>("readComplete");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("reason");

    QTest::newRow("saved") << true << true << -1 << "";
    QTest::newRow("folder unwritable, cancelled") << false << true << int(QMessageBox::Cancel) << "cannot be created";
    QTest::newRow("folder unwritable, confirmed") << false << true << int(QMessageBox::Yes) << "cannot be created";
    QTest::newRow("copy still being read, cancelled")
        << true << false << int(QMessageBox::Cancel) << "has not been read completely";
}

// The unit's copy is saved before a transfer overwrites it, and the status
// line names the file; without a backup the transfer starts only when the
// user says so in a box that gives the reason.
void TestSafeTransfers::backupBeforeTransfer()
{
    QFETCH(bool, folderWritable);
    QFETCH(bool, readComplete);
    QFETCH(int, answer);
    QFETCH(QString, reason);
    connectDemoUnit();
    const QList<setlist> before = bench->device.setlists;
    if (!folderWritable) {
        const QString blocker = folder.filePath(QStringLiteral("not-a-folder"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        bench->window->setBackupFolder(blocker + QStringLiteral("/backups"));
    }
    if (!readComplete)
        bench->session().retrievePads();
    if (answer >= 0)
        bench->answers[QStringLiteral("No backup")] = [answer](QDialog&) { return answer; };
    bench->computer().transferSetlist(makeSetlists(QStringLiteral("New"), 2));

    clickTransfer();
    const bool goesOn = answer < 0 || answer == QMessageBox::Yes;
    QCOMPARE(bench->window->transferRunning(), goesOn);
    if (answer >= 0) {
        QCOMPARE(bench->boxTitles(), QStringList {"No backup"});
        QVERIFY2(bench->boxes.first().text.contains(reason), qPrintable(bench->boxes.first().text));
    }
    if (!goesOn) {
        QTRY_VERIFY(bench->session().isIdle());
        QCOMPARE(asJson(bench->device.setlists), asJson(before));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!bench->window->transferRunning(), TransferTimeoutMs);
    QCOMPARE(namesOf(bench->device.setlists), QStringList({"New1", "New2"}));
    if (!folderWritable)
        return;
    const QStringList backups = bench->backupFiles();
    QCOMPARE(backups.size(), 1);
    QVERIFY(backups.first().endsWith(QStringLiteral("-%1-before-transfer.kcf").arg(bench->device.serialNumber)));
    QList<setlist> saved;
    QVERIFY(FileManager().importSetlistInJSON(QDir(bench->backups.path()).filePath(backups.first()), saved));
    QCOMPARE(asJson(saved), asJson(before));
    QCOMPARE(bench->widget<QLabel>("label_statusLine")->toolTip(),
             QStringLiteral("Backup before the transfer: %1")
                 .arg(QDir::toNativeSeparators(QDir(bench->backups.path()).filePath(backups.first()))));
}

void TestSafeTransfers::closeGuard_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("exportTo");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QStringList>("leftOut"); // parts unchecked in the export
    QTest::addColumn<int>("questions");

    const QStringList all;
    QTest::newRow("nothing changed") << "" << -1 << "" << false << true << all << 0;
    QTest::newRow("changed, Export") << "setlists" << int(QMessageBox::Save) << "out.kcf" << true << true << all << 1;
    QTest::newRow("changed, Export cancelled in the file dialog")
        << "setlists" << int(QMessageBox::Save) << "" << true << false << all << 1;
    QTest::newRow("changed, Discard") << "pads" << int(QMessageBox::Discard) << "" << true << true << all << 1;
    QTest::newRow("changed, Cancel") << "configuration" << int(QMessageBox::Cancel) << "" << true << false << all << 1;
    QTest::newRow("changed, then exported whole") << "exported" << -1 << "" << false << true << all << 0;
    // The pads are not in the file: asked again, and Cancel the second time keeps the window.
    QTest::newRow("changed, Export without the pads")
        << "setlists" << int(QMessageBox::Save) << "out.kcf" << true << false << QStringList {"Pads"} << 2;
}

// Closing asks only while the computer copy holds changes kept nowhere else;
// Export closes once the file is written.
void TestSafeTransfers::closeGuard()
{
    QFETCH(QString, edit);
    QFETCH(int, answer);
    QFETCH(QString, exportTo);
    QFETCH(bool, asked);
    QFETCH(bool, closes);
    QFETCH(QStringList, leftOut);
    QFETCH(int, questions);
    MainWindow& window = *bench->window;
    bench->window->show();
    QVERIFY(!window.isWindowModified());
    if (edit == "pads") {
        QList<pad> pads = bench->computerData().pads;
        pads[3].name = QStringLiteral("Edited");
        bench->computer().transferPads(pads);
    } else if (edit == "configuration") {
        ConfigParams config = bench->computerData().config;
        config.brightness = 12;
        bench->computer().transferConfiguration(config);
    } else if (!edit.isEmpty()) {
        bench->computer().transferSetlist(makeSetlists(QStringLiteral("SL"), 2));
    }
    bench->answers[ExportTitle] = answerWith(QDialog::Accepted);
    bench->answers[QStringLiteral("Select setlist")] = answerWith(QDialog::Accepted);
    if (edit == "exported") {
        bench->fileAnswers = {folder.filePath(QStringLiteral("whole.kcf"))};
        bench->click("push_export");
        QVERIFY(!window.isWindowModified());
    }
    QCOMPARE(window.isWindowModified(), !edit.isEmpty() && edit != "exported");
    QCOMPARE(window.windowTitle().endsWith(QStringLiteral("[*]")), true);
    bench->answers[ExportTitle] = answerWith(QDialog::Accepted, leftOut);
    int asks = 0;
    if (answer >= 0) {
        bench->answers[QStringLiteral("Unsaved changes")] = [answer, &asks](QDialog&) {
            return ++asks == 1 ? answer : int(QMessageBox::Cancel);
        };
    }
    const QString exported = exportTo.isEmpty() ? QString() : folder.filePath(exportTo);
    bench->fileAnswers = {exported};

    QCOMPARE(window.close(), closes);
    QCOMPARE(bench->boxTitles().contains(QStringLiteral("Unsaved changes")), asked);
    QCOMPARE(bench->boxTitles().count(QStringLiteral("Unsaved changes")), questions);
    if (!exported.isEmpty()) {
        QList<setlist> written;
        QVERIFY(FileManager().importSetlistInJSON(exported, written));
        QCOMPARE(namesOf(written), QStringList({"SL1", "SL2"}));
    }
}

// The unit's copy is taken only once it is read to the end: until then the
// button is off and its tooltip says why.
void TestSafeTransfers::transferToComputerWaitsForWholeRead()
{
    bench->click("push_switchToKestal");
    bench->device.seedDemo();
    bench->plug();
    auto* transfer = bench->widget<QPushButton>("push_transfer");
    bool sawReading = false;
    QElapsedTimer clock;
    clock.start();
    while (!bench->session().copyComplete() && clock.elapsed() < TransferTimeoutMs) {
        QTest::qWait(2);
        if (bench->session().copyComplete())
            break;
        QVERIFY(!transfer->isEnabled());
        if (bench->session().kestalData->fwVersion != 0
            && transfer->toolTip().contains(QStringLiteral("still being read")))
            sawReading = true;
    }
    QVERIFY(bench->session().copyComplete());
    QVERIFY(sawReading);
    QTRY_VERIFY(transfer->isEnabled());
    QCOMPARE(transfer->toolTip(), QStringLiteral("Transfer to Computer"));
}

QTEST_MAIN(TestSafeTransfers)
#include "tst_safetransfers.moc"
