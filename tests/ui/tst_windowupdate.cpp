// The update page, file drops and the driver prompt, against an in-process
// unit and the stand-in programmer library.
#include "dfudetecter.h"
#include "standindevice.h"
#include "windowbench.h"
#include "windowrules.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLoggingCategory>
#include <QMimeData>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>
#include <QtTest>

namespace {

// Timeouts in milliseconds for the QTRY_*_WITH_TIMEOUT waits: detector start and unit connection,
// a whole update, and an update followed by a restore.
constexpr int DetectorStartMs = 10000;
constexpr int UpdateMs = 30000;
constexpr int RestoreMs = 90000;
// The identity the connected unit starts with, and the serial a different unit shows after a
// failed update; the failing rows expect the session to report OtherUnitSerial, not Serial.
constexpr quint32 Serial = 250001;
constexpr quint32 DateCode = 2509;
constexpr quint32 OtherUnitSerial = 777;

// Puts the version's decimal text after a fixed marker, between fixed filler runs. Images of
// different versions therefore differ in content, so a test can compare a loaded segment byte for
// byte with markedImage(600).
QByteArray markedImage(int version)
{
    return QByteArray(700, '\x11') + "FOLVARFW:" + QByteArray::number(version) + QByteArray(300, '\x22');
}

// A single-image container of the given version, built as a release is.
bool writeContainer(const QString& path, int version)
{
    // The image and manifest are written beside the target as path.image and path.manifest and
    // stay there after the merge.
    const QByteArray image = markedImage(version);
    const QString binary = path + QStringLiteral(".image");
    const QString manifest = path + QStringLiteral(".manifest");
    // The manifest records the version and the CRC32 of the exact image bytes, so the container's
    // own checksum matches its image.
    const QJsonObject fields {{QStringLiteral("version"), version},
                              {QStringLiteral("crc"), qint64(calculateCRC32(image))}};
    // The && chain stops at the first failure, so false means some file was not written or the
    // merge failed.
    return writeFile(binary, image) && writeFile(manifest, QJsonDocument(fields).toJson())
        && FileManager().mergeFiles(binary, manifest, path);
}

// A multi-segment container whose digest does not match its segment.
bool writeContainerWithBadDigest(const QString& path)
{
    const QByteArray image = markedImage(700);
    // The sha256 field is a fixed text, not computed from the image, so the segment's digest check
    // fails while size, address and manifest stay well formed.
    const QJsonObject segment {
        {"address", "0x08000000"}, {"size", image.size()}, {"name", "app"}, {"sha256", QString(64, QLatin1Char('0'))}};
    const QJsonObject manifest {{"version", 700}, {"type", "BIN_MULTI"}, {"segments", QJsonArray {segment}}};
    const QByteArray text = QJsonDocument(manifest).toJson(QJsonDocument::Compact);
    // Layout of the written file: a 4-byte big-endian length of the compact JSON manifest, then
    // that manifest, then the raw image.
    QByteArray length(4, '\0');
    qToBigEndian<qint32>(qint32(text.size()), length.data());
    return writeFile(path, length + text + image);
}

// Counts sent frames whose third byte equals the command code. Every frame must hold at least 3
// bytes for at(2).
int framesWithCommand(const SimulatedPortBackend& ports, int command)
{
    int count = 0;
    for (const QByteArray& frame : ports.sentFrames())
        count += quint8(frame.at(2)) == command ? 1 : 0;
    return count;
}

} // namespace

class TestWindowUpdate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void drops_data();
    void drops();
    void dragEnterWantsUrls();
    void containerWithBadDigestChangesNothing();
    void progress_data();
    void progress();
    void updateAndIdentity_data();
    void updateAndIdentity();
    void questionsBeforeUpdate_data();
    void questionsBeforeUpdate();
    void restoreAfterUpdate_data();
    void restoreAfterUpdate();
    void driverPrompt_data();
    void driverPrompt();
    void updatesUnavailableOnLinux_data();
    void updatesUnavailableOnLinux();

private:
    // Sends a drag-enter and then a drop holding every path as a local-file URL, both to the
    // window.
    void drop(const QStringList& paths);
    // Plugs the unit at that version in, waits for its whole copy and loads the file.
    void connectUnit(int unitVersion, const QString& file);
    QString loadedName() const { return bench->widget<QLabel>("label_filename")->text(); }

    StandInDevice standIn; // first: names the programmer's state folder for the process
    // Holds the containers and loose files built in initTestCase; all rows and test functions
    // share them.
    QTemporaryDir folder;
    std::unique_ptr<WindowBench> bench;
};

void TestWindowUpdate::initTestCase()
{
    QVERIFY(standIn.isValid());
    QVERIFY(folder.isValid());
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("midi*.debug=false\nmidi*.info=false"));
    // fw.kbf is a valid container of version 600; the tests that connect a unit load it unless
    // they build their own.
    QVERIFY(writeContainer(folder.filePath(QStringLiteral("fw.kbf")), 600));
    // Same bytes with the name in capitals; the drops table expects nothing loaded and no label
    // set for it.
    QVERIFY(QFile::copy(folder.filePath(QStringLiteral("fw.kbf")), folder.filePath(QStringLiteral("FW.KBF"))));
    // A raw image without a container, version 0 in its marker; drops compares line_crc32 against
    // its CRC32.
    QVERIFY(writeFile(folder.filePath(QStringLiteral("fw.bin")), markedImage(0)));
    QVERIFY(writeFile(folder.filePath(QStringLiteral("manifest.json")), "{}"));
    // Empty file; only its name matters in the drops rows that unlock the service page.
    QVERIFY(writeFile(folder.filePath(QStringLiteral("maint.access")), ""));
}

void TestWindowUpdate::init()
{
    // The StandInDevice is reset before each new bench, so faults set by one row do not carry into
    // the next.
    standIn.reset();
    bench = std::make_unique<WindowBench>();
    // Every test expects the DFU detector to be running before it acts; waits up to
    // DetectorStartMs.
    QTRY_VERIFY_WITH_TIMEOUT(bench->session().dfuDetector()->isStarted(), DetectorStartMs);
}

void TestWindowUpdate::cleanup()
{
    bench.reset();
}

// One drop of the given files, as a file manager delivers it.
void TestWindowUpdate::drop(const QStringList& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    // The window must accept the enter for the drop to count, as a file manager's drag would need.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bench->window.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bench->window.get(), &dropped);
}

void TestWindowUpdate::connectUnit(int unitVersion, const QString& file)
{
    bench->device.firmwareVersion = unitVersion;
    bench->plug();
    // Waits for the session to report the same firmware version, then for the unit's whole copy,
    // before any file is dropped.
    QTRY_COMPARE_WITH_TIMEOUT(bench->session().deviceFirmwareVersion, unitVersion, DetectorStartMs);
    QTRY_VERIFY(bench->session().copyComplete());
    drop({file});
    // The flash button enabling is the sign that both the unit and the dropped container are
    // ready.
    QTRY_VERIFY(bench->widget<QPushButton>("push_flash")->isEnabled());
}

void TestWindowUpdate::drops_data()
{
    QTest::addColumn<QStringList>("drops"); // one drop each; files of one drop joined by '+'
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("kbfLabel");
    QTest::addColumn<QString>("binaryLabel");
    QTest::addColumn<QString>("jsonLabel");
    QTest::addColumn<bool>("serviceUnlocked");

    QTest::newRow("kbf") << QStringList {"fw.kbf"} << "fw.kbf"
                         << "fw.kbf"
                         << ""
                         << "" << false;
    // Only the exact lowercase name is expected to load; the capitalised copy leaves every label
    // empty.
    QTest::newRow("KBF in capitals") << QStringList {"FW.KBF"} << ""
                                     << ""
                                     << ""
                                     << "" << false;
    QTest::newRow("bin, service page locked") << QStringList {"fw.bin"} << ""
                                              << ""
                                              << "fw.bin"
                                              << "" << false;
    // Two separate drops: maint.access first unlocks the service page, so the following fw.bin
    // both fills its label and becomes the loaded file.
    QTest::newRow("bin after maint.access") << QStringList {"maint.access", "fw.bin"} << "fw.bin"
                                            << ""
                                            << "fw.bin"
                                            << "" << true;
    // One drop with both files, split on '+': the binary label is set and the service page
    // unlocks, yet nothing counts as loaded.
    QTest::newRow("bin before maint.access, one drop") << QStringList {"fw.bin+maint.access"} << ""
                                                       << ""
                                                       << "fw.bin"
                                                       << "" << true;
    QTest::newRow("manifest") << QStringList {"manifest.json"} << ""
                              << ""
                              << ""
                              << "manifest.json" << false;
}

void TestWindowUpdate::drops()
{
    QFETCH(QStringList, drops);
    QFETCH(QString, loaded);
    QFETCH(QString, kbfLabel);
    QFETCH(QString, binaryLabel);
    QFETCH(QString, jsonLabel);
    QFETCH(bool, serviceUnlocked);
    // Empty names stay empty, so an empty expected label is compared with an empty text instead of
    // the folder path.
    const auto pathOf = [this](const QString& name) { return name.isEmpty() ? name : folder.filePath(name); };

    for (const QString& names : drops) {
        QStringList paths;
        for (const QString& name : names.split(QLatin1Char('+')))
            paths.append(pathOf(name));
        drop(paths);
    }

    QCOMPARE(loadedName(), loaded);
    QCOMPARE(bench->widget<QLabel>("label_kbf_filename")->text(), pathOf(kbfLabel));
    QCOMPARE(bench->widget<QLabel>("label_binary_filename")->text(), pathOf(binaryLabel));
    QCOMPARE(bench->widget<QLabel>("label_json_filename")->text(), pathOf(jsonLabel));
    // The CRC field is filled only when a binary label is set; the only binary here is fw.bin, so
    // the expected text is the CRC32 of markedImage(0).
    QCOMPARE(bench->widget<QLineEdit>("line_crc32")->text(),
             binaryLabel.isEmpty() ? QString() : QString::number(calculateCRC32(markedImage(0))));
    // Visible push_debug stands for an unlocked service page.
    QCOMPARE(!bench->widget<QPushButton>("push_debug")->isHidden(), serviceUnlocked);
    if (loaded == QLatin1String("fw.kbf"))
        QCOMPARE(bench->session().dfuPackage().version, 600);
    QVERIFY(bench->boxes.isEmpty());
}

void TestWindowUpdate::dragEnterWantsUrls()
{
    QMimeData text;
    // Plain text, not a URL list, even though it reads like a file name.
    text.setText(QStringLiteral("fw.kbf"));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // A QEvent is constructed accepted, so the flag is cleared first; otherwise the check could
    // not show that the window refused it.
    enter.setAccepted(false);
    QCoreApplication::sendEvent(bench->window.get(), &enter);
    QVERIFY(!enter.isAccepted());
}

void TestWindowUpdate::containerWithBadDigestChangesNothing()
{
    const QString bad = folder.filePath(QStringLiteral("bad.kbf"));
    QVERIFY(writeContainerWithBadDigest(bad));
    // Loads a good container first, so the bad drop has state it could overwrite.
    drop({folder.filePath(QStringLiteral("fw.kbf"))});
    const QString versionLine = bench->widget<QLabel>("label_versionLoaded")->text();

    // Every check below must still show the first file: name, version line, version 600 and its
    // image bytes.
    drop({bad});

    QCOMPARE(loadedName(), QStringLiteral("fw.kbf"));
    QCOMPARE(bench->widget<QLabel>("label_versionLoaded")->text(), versionLine);
    QCOMPARE(bench->session().dfuPackage().version, 600);
    QCOMPARE(bench->session().dfuPackage().segments.first().data, markedImage(600));
}

void TestWindowUpdate::progress_data()
{
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("percent"); // -1: unchanged

    // Percent is truncated, not rounded: 2 of 3 gives 66 (66.67 cut down), 1 of 3 gives 33.
    QTest::newRow("1 of 3") << 1 << 3 << 33;
    QTest::newRow("2 of 3") << 2 << 3 << 66;
    QTest::newRow("all") << 3 << 3 << 100;
    QTest::newRow("nothing yet") << 0 << 1000 << 0;
    // A zero total must not change the bar: it stays at the 70 set before, with no division by
    // zero.
    QTest::newRow("total 0") << 5 << 0 << -1;
    // 30000000 times 100 is 3000000000, past the 32-bit int maximum of 2147483647, so this row
    // passes only if the percent is worked out without that overflow; expected 75.
    QTest::newRow("large image") << 30000000 << 40000000 << 75;
}

void TestWindowUpdate::progress()
{
    QFETCH(int, written);
    QFETCH(int, total);
    QFETCH(int, percent);
    auto* bar = bench->widget<QProgressBar>("progressBar");
    auto* label = bench->widget<QLabel>("label_flashPercent");
    // Sets a known starting value of 70% that the "unchanged" row compares against.
    emit bench->session().dfuFlashProgress(7, 10);

    emit bench->session().dfuFlashProgress(written, total);

    // For the unchanged row shown is 70, the value from the 7 of 10 signal.
    const int shown = percent < 0 ? 70 : percent;
    QCOMPARE(bar->value(), shown);
    QCOMPARE(label->text(), QString::number(shown) + QLatin1Char('%'));
}

void TestWindowUpdate::updateAndIdentity_data()
{
    QTest::addColumn<int>("unitVersion"); // the container holds 600
    QTest::addColumn<QString>("faults");
    QTest::addColumn<bool>("reachesDfu");
    QTest::addColumn<bool>("wipedByFlash");
    QTest::addColumn<QStringList>("boxes"); // the confirmation, if any, then the outcome
    QTest::addColumn<quint32>("serialAfter");

    const QString erases = QStringLiteral("Update erases the Kestal");
    const QString failed = QStringLiteral("Firmware update failed");
    const QString older = QStringLiteral("Install older firmware");
    // 552 to the container's 600 crosses 6.0.0: the erase question is shown and one set-serial
    // frame is expected.
    QTest::newRow("erased across 6.0.0: identity written back")
        << 552 << "" << true << true << QStringList {erases, "Success"} << Serial;
    QTest::newRow("plain update, identity kept: nothing written")
        << 601 << "" << true << false << QStringList {older, "Success"} << Serial;
    QTest::newRow("flash failed, another unit plugged")
        << 601 << "download_error=-5" << true << false << QStringList {older, failed} << OtherUnitSerial;
    // The unit never reaches DFU mode, so the failure box appears after the shortened wait and no
    // identity is written.
    QTest::newRow("unit never in DFU mode, another unit plugged")
        << 552 << "" << false << false << QStringList {erases, failed} << OtherUnitSerial;
}

// Update clicked on a connected unit: the box that tells the outcome, and the
// serial number and date code written back only when this update changed them.
void TestWindowUpdate::updateAndIdentity()
{
    QFETCH(int, unitVersion);
    QFETCH(QString, faults);
    QFETCH(bool, reachesDfu);
    QFETCH(bool, wipedByFlash);
    QFETCH(QStringList, boxes);
    QFETCH(quint32, serialAfter);
    const QString box = boxes.last();
    SimulatedKestal& unit = bench->device;
    unit.serialNumber = Serial;
    unit.dateCode = DateCode;
    if (!faults.isEmpty())
        standIn.setFaults(faults);
    // An empty state folder keeps the unit out of DFU mode; the 300 ms wait limit makes the
    // session give up fast.
    if (!reachesDfu) {
        unit.setDfuStateFolder(QString());
        bench->session().setDfuWaitLimit(300);
    }
    connectUnit(unitVersion, folder.filePath(QStringLiteral("fw.kbf")));
    // Frames sent while connecting are cleared, so framesWithCommand counts only what the update
    // sent.
    bench->ports->clearSentFrames();

    bench->click("push_flash");
    // One backup is written before flashing, named after the unit's serial, for example ending in
    // -250001-before-update.kcf.
    QCOMPARE(bench->backupFiles().size(), 1);
    QVERIFY(bench->backupFiles().first().endsWith(QStringLiteral("-%1-before-update.kcf").arg(Serial)));

    QTRY_COMPARE_WITH_TIMEOUT(bench->boxTitles(), boxes, UpdateMs);
    if (box == QLatin1String("Success")) {
        QTRY_COMPARE_WITH_TIMEOUT(bench->session().deviceFirmwareVersion, 600, UpdateMs);
    } else {
        // Whatever unit comes next is not given this one's identity.
        standIn.detach();
        // The session must then report 777 from the new unit instead of writing Serial onto it.
        unit.serialNumber = OtherUnitSerial;
        unit.leaveDfuMode();
        QTRY_COMPARE_WITH_TIMEOUT(bench->session().state, Kestal::SPARE, UpdateMs);
    }
    // On success this stays Serial; after a failure it becomes OtherUnitSerial.
    QTRY_COMPARE_WITH_TIMEOUT(bench->session().kestalData->serialNumber, serialAfter, UpdateMs);
    QTRY_VERIFY(bench->session().isIdle());
    QCOMPARE(unit.serialNumber, serialAfter);
    QCOMPARE(unit.dateCode, DateCode);
    // Exactly one set-serial frame when the flash wiped the unit, none when the identity survived
    // or the update failed.
    QCOMPARE(framesWithCommand(*bench->ports, Kestal::EVENT_SET_SERIAL_NUMBER), wipedByFlash ? 1 : 0);
    // A unit as it leaves the factory matches its backup: nothing to ask.
    QCOMPARE(bench->boxTitles(), boxes);
}

void TestWindowUpdate::questionsBeforeUpdate_data()
{
    QTest::addColumn<int>("unitVersion");
    QTest::addColumn<int>("fileVersion");
    QTest::addColumn<QList<int>>("answers"); // to the questions, in order
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QStringList>("wording"); // found in the last question
    QTest::addColumn<bool>("updates");

    const QString older = QStringLiteral("Install older firmware");
    const QString erases = QStringLiteral("Update erases the Kestal");
    const QStringList eraseWording {"update from v553 to v600 erases the whole Kestal",
                                    "restored from it after the update"};
    const QList<int> agreed {QMessageBox::Ok};
    const QList<int> cancelled {QMessageBox::Cancel};
    QTest::newRow("plain update: nothing asked")
        << 600 << 600 << QList<int>() << QStringList() << QStringList() << true;
    QTest::newRow("across 6.0.0: erase and restore named")
        << 553 << 600 << agreed << QStringList {erases} << eraseWording << true;
    QTest::newRow("across 6.0.0, cancelled")
        << 553 << 600 << cancelled << QStringList {erases} << eraseWording << false;
    QTest::newRow("older file: both versions named")
        << 700 << 600 << agreed << QStringList {older} << QStringList {"v600", "older than the v700"} << true;
    QTest::newRow("older file, cancelled")
        << 700 << 600 << cancelled << QStringList {older} << QStringList {"v600", "v700"} << false;
    QTest::newRow("older and across 6.0.0: asked both")
        << 601 << 553 << QList<int> {QMessageBox::Ok, QMessageBox::Ok} << QStringList {older, erases}
        << QStringList {"from v601 to v553"} << true;
}

// Update clicked: the questions before anything is saved or flashed, and
// their answers.
void TestWindowUpdate::questionsBeforeUpdate()
{
    QFETCH(int, unitVersion);
    QFETCH(int, fileVersion);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, wording);
    QFETCH(bool, updates);
    // One container per file version, such as v553.kbf; QFile::exists short-circuits, so rows
    // sharing a version reuse the file.
    const QString file = folder.filePath(QStringLiteral("v%1.kbf").arg(fileVersion));
    QVERIFY(QFile::exists(file) || writeContainer(file, fileVersion));
    // Both titles draw from one answer list in order; in the last row the older-firmware question
    // takes the first Ok and the erase question the second.
    for (const QString& title : {QStringLiteral("Install older firmware"), QStringLiteral("Update erases the Kestal")})
        bench->answers[title] = [&answers](QDialog&) { return answers.takeFirst(); };
    connectUnit(unitVersion, file);

    bench->click("push_flash");

    QCOMPARE(bench->boxTitles(), asked);
    // An empty list shows exactly as many questions were asked as answers given; with too few
    // answers takeFirst would run on an empty list.
    QVERIFY(answers.isEmpty());
    for (const QString& words : wording)
        QVERIFY2(bench->boxes.last().text.contains(words), qPrintable(bench->boxes.last().text));
    // A cancelled question leaves no backup, so nothing is saved before all questions are agreed.
    QCOMPARE(bench->backupFiles().size(), updates ? 1 : 0);
    if (updates) {
        QTRY_VERIFY_WITH_TIMEOUT(bench->boxTitles().contains(QStringLiteral("Success")), UpdateMs);
        QTRY_COMPARE_WITH_TIMEOUT(bench->session().deviceFirmwareVersion, fileVersion, UpdateMs);
    } else {
        QVERIFY(bench->session().isIdle());
        QCOMPARE(bench->session().state, Kestal::SPARE);
    }
}

void TestWindowUpdate::restoreAfterUpdate_data()
{
    QTest::addColumn<int>("answer");        // to the restore question
    QTest::addColumn<QStringList>("boxes"); // after the update's outcome
    QTest::addColumn<bool>("restored");

    const QString asked = QStringLiteral("Restore the Kestal");
    const QString done = QStringLiteral("Kestal restored");
    QTest::newRow("Restore: written back and verified") << int(QMessageBox::Yes) << QStringList {asked, done} << true;
    QTest::newRow("Not now: backup named") << int(QMessageBox::No) << QStringList {asked} << false;
}

// A unit with data updated across 6.0.0 comes back erased; what each answer
// to the restore question leaves on the unit and in the status line.
void TestWindowUpdate::restoreAfterUpdate()
{
    QFETCH(int, answer);
    QFETCH(QStringList, boxes);
    QFETCH(bool, restored);
    SimulatedKestal& unit = bench->device;
    // Seeds demo data, then swaps in a small setlist set so the restore finishes within RestoreMs.
    unit.seedDemo();
    unit.setlists = makeSetlists(QStringLiteral("Set "), 2, 4); // a short restore
    // JSON snapshots taken before connecting, compared at the end to see whether the unit holds
    // its old data again.
    const QJsonObject setlistsBefore = asJson(unit.setlists);
    const QJsonObject padsBefore = asJson(unit.pads());
    const QJsonObject configBefore = asJson(unit.config);
    bench->answers[QStringLiteral("Restore the Kestal")] = [answer](QDialog&) { return answer; };
    // Version 553 to the container's 600 crosses 6.0.0, so the flash erases the unit's data.
    connectUnit(553, folder.filePath(QStringLiteral("fw.kbf")));

    bench->click("push_flash");

    // mid(2) skips the first two boxes, the ones up to the update's outcome; the restore question
    // and its result follow.
    QTRY_COMPARE_WITH_TIMEOUT(bench->boxTitles().mid(2), boxes, RestoreMs);
    QTRY_VERIFY(bench->session().isIdle());
    auto* status = bench->widget<QLabel>("label_statusLine");
    // The tooltip names the first backup file with native separators, whatever the answer was.
    const QString backup = QDir::toNativeSeparators(bench->backups.filePath(bench->backupFiles().first()));
    QCOMPARE(status->toolTip(), QStringLiteral("Backup before the update: ") + backup);
    // The status line's tone property is "good" after a restore and "warning" when it was put off.
    QCOMPARE(status->property("tone").toString(), restored ? QStringLiteral("good") : QStringLiteral("warning"));
    if (restored)
        QCOMPARE(status->text(), QStringLiteral("The Kestal matches the backup"));
    // True only if setlists, pads and config all equal the snapshots.
    const bool holdsBackup = asJson(unit.setlists) == setlistsBefore && asJson(unit.pads()) == padsBefore
        && asJson(unit.config) == configBefore;
    QCOMPARE(holdsBackup, restored);
}

void TestWindowUpdate::driverPrompt_data()
{
    QTest::addColumn<bool>("supported");
    QTest::addColumn<QString>("package");
    QTest::addColumn<QList<int>>("answers"); // to the question, in order
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("signalCount");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("installs");

    const QString package = QStringLiteral("C:/Folvar/driver/STM32Bootloader.inf");
    const QString asked = QStringLiteral("Driver required");
    const QList<int> yes {QMessageBox::Yes};
    // Answering No, then Yes: three signals give two questions and a success box; the third signal
    // asks nothing once installed.
    QTest::newRow("declined, then installed")
        << true << package << QList<int> {QMessageBox::No, QMessageBox::Yes} << int(WinDriverInstaller::Installed) << 3
        << QStringList {asked, asked, "Driver installed"} << 1;
    QTest::newRow("installed, reboot needed")
        << true << package << yes << int(WinDriverInstaller::InstalledRebootRequired) << 2
        << QStringList {asked, "Driver installed"} << 1;
    // A cancelled install leaves the question open, so the second signal asks again.
    QTest::newRow("cancelled: asked again")
        << true << package << QList<int> {QMessageBox::Yes, QMessageBox::No} << int(WinDriverInstaller::Cancelled) << 2
        << QStringList {asked, asked} << 1;
    // After a failure the second signal shows no new question.
    QTest::newRow("failed: not asked again") << true << package << yes << int(WinDriverInstaller::Failed) << 2
                                             << QStringList {asked, "Driver installation failed"} << 1;
    QTest::newRow("package missing on install") << true << package << yes << int(WinDriverInstaller::PackageMissing)
                                                << 2 << QStringList {asked, "Driver installation failed"} << 1;
    // With no package path a single "Driver missing" box appears over both signals and install is
    // never called.
    QTest::newRow("no bundled package") << true << "" << QList<int>() << 0 << 2 << QStringList {"Driver missing"} << 0;
    QTest::newRow("not Windows") << false << package << QList<int>() << 0 << 2 << QStringList() << 0;
}

void TestWindowUpdate::driverPrompt()
{
    QFETCH(bool, supported);
    QFETCH(QString, package);
    QFETCH(QList<int>, answers);
    QFETCH(int, result);
    QFETCH(int, signalCount);
    QFETCH(QStringList, boxes);
    QFETCH(int, installs);
    int installCalls = 0;
    // Injects three callables: a platform check, the package path, and an install that counts
    // calls, sets an error text and returns the row's result.
    bench->window->setDriverInstaller({[supported] { return supported; }, [package] { return package; },
                                       [&installCalls, result](QString& error) {
                                           ++installCalls;
                                           // The angle brackets check that the failure box escapes
                                           // the error: it must show &lt;no&gt;.
                                           error = QStringLiteral("pnputil said <no>");
                                           return WinDriverInstaller::InstallResult(result);
                                       }});
    bench->answers[QStringLiteral("Driver required")] = [&answers](QDialog&) { return answers.takeFirst(); };

    // Each emit stands for one more detection of a unit without its driver.
    for (int count = 0; count < signalCount; ++count)
        emit bench->session().dfuDriverMissing();

    QCOMPARE(bench->boxTitles(), boxes);
    QCOMPARE(installCalls, installs);
    QVERIFY(answers.isEmpty());
    for (const ShownBox& shown : bench->boxes) {
        if (shown.title == QLatin1String("Driver installation failed"))
            QVERIFY2(shown.text.contains(QLatin1String("pnputil said &lt;no&gt;")), qPrintable(shown.text));
        if (result == WinDriverInstaller::InstalledRebootRequired && shown.title == QLatin1String("Driver installed"))
            QVERIFY(shown.text.contains(QLatin1String("restart your computer")));
    }
}

void TestWindowUpdate::updatesUnavailableOnLinux_data()
{
    QTest::addColumn<QString>("trigger"); // browse, drop or update

    QTest::newRow("Browse") << "browse";
    QTest::newRow("dropped container") << "drop";
    QTest::newRow("Update") << "update";
}

// Where users install the programmer library themselves, the page says why
// updates are off, and the box opens once, when an update is asked for.
void TestWindowUpdate::updatesUnavailableOnLinux()
{
    // Only runs where the unavailable box is deferred; elsewhere it opens at start.
    if (DfuUnavailableBoxAtStart)
        QSKIP("the box opens at start on this platform");
    QFETCH(QString, trigger);
    const QString reason = QStringLiteral("libCubeProgrammer_API.so: cannot open shared object file");
    // Preloaded so a file dialog, if one opened, would return fw.kbf; fileCaptions must stay
    // empty, showing none opened.
    bench->fileAnswers = {folder.filePath(QStringLiteral("fw.kbf"))};
    // The three ways of asking for an update; each must lead to the same single box.
    const auto ask = [&] {
        if (trigger == QLatin1String("browse"))
            bench->click("push_browse");
        else if (trigger == QLatin1String("drop"))
            drop({folder.filePath(QStringLiteral("fw.kbf"))});
        else
            bench->window->onClick_updateDevice();
    };

    // Only the version line changes at this point: no box opens on the signal.
    emit bench->session().dfuUnavailable(reason);
    QTest::qWait(50);
    QVERIFY(bench->boxes.isEmpty());
    QCOMPARE(bench->widget<QLabel>("label_versionLoaded")->text(), dfuUnavailableText(reason));

    // The first request opens the box, naming the reason from the signal.
    ask();
    QTRY_COMPARE(bench->boxTitles(), QStringList {"Firmware update unavailable"});
    QVERIFY(bench->boxes.first().text.contains(reason));
    // A second request and a new reason open no further box, and the version line keeps the first
    // reason.
    ask();
    emit bench->session().dfuUnavailable(QStringLiteral("another reason"));
    QTest::qWait(50);

    QCOMPARE(bench->boxes.size(), 1);
    QVERIFY(bench->fileCaptions.isEmpty());
    QCOMPARE(loadedName(), QString());
    QCOMPARE(bench->widget<QLabel>("label_versionLoaded")->text(), dfuUnavailableText(reason));
}

QTEST_MAIN(TestWindowUpdate)
#include "tst_windowupdate.moc"
