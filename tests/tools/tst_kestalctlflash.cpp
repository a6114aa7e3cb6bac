// kestalctl flash as a user runs it, against kestal-sim over the private JACK
// server with the stand-in programmer library as the unit's DFU side.
#include "filemanager.h"
#include "jackguard.h"
#include "kestalctlrun.h"
#include "simulatorprocess.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int NewVersion = 553;
// kestalctl's flash watchdog in these tests; it also bounds the wait for a
// flash the watchdog gave up.
constexpr int WatchdogMs = 3000;

// A single-image container of the version whose image carries the version the
// unit reports once it runs it.
bool makeContainer(const QString& folder, const QString& path, int imageVersion, int version = NewVersion)
{
    const QByteArray image = QByteArray(5000, '\x5a') + "FOLVARFW:" + QByteArray::number(imageVersion);
    const QString binary = folder + QStringLiteral("/binary.bin");
    const QString manifest = folder + QStringLiteral("/manifest.json");
    const QJsonObject fields {{QStringLiteral("version"), version},
                              {QStringLiteral("crc"), static_cast<qint64>(calculateCRC32(image))}};
    return writeFile(binary, image) && writeFile(manifest, QJsonDocument(fields).toJson())
        && FileManager().mergeFiles(binary, manifest, path);
}

} // namespace

class TestKestalctlFlash : public QObject {
    Q_OBJECT

private slots:
    void init();
    void flash_data();
    void flash();
    void restoresWhatTheUpdateReset_data();
    void restoresWhatTheUpdateReset();
    void otherCommandsOnUnitInDfuMode_data();
    void otherCommandsOnUnitInDfuMode();
};

void TestKestalctlFlash::init()
{
    FOLVAR_SKIP_WITHOUT_JACK();
}

void TestKestalctlFlash::flash_data()
{
    QTest::addColumn<QStringList>("unit"); // kestal-sim's options; none: no unit
    QTest::addColumn<QString>("faults");   // for the stand-in programmer library
    QTest::addColumn<int>("imageVersion"); // what the flashed unit reports; 0: not a container
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("result");

    const QStringList spare {"--spare", "--firmware", "552"};
    const QString updated = QStringLiteral("Kestal updated: firmware 553.\nThe Kestal matches the backup");
    QTest::newRow("spare unit updated") << spare << QString() << NewVersion << 0
                                        << QStringList {"5012/5012 bytes (100%)"} << updated;
    QTest::newRow("master unit refused") << QStringList {"--master"} << QString() << NewVersion << 1
                                         << QStringList {"is connected as a master unit; its firmware cannot be "
                                                         "updated that way. Connect it over USB-B and try again."}
                                         << QString();
    QTest::newRow("flash fails")
        << spare << "download_error=-7" << NewVersion << 1
        << QStringList {"kestalctl: Firmware update failed: Firmware download failed (error -7). Check for the "
                        "recommended configuration on our website. Resume your Kestal operation by plugging "
                        "out/in the USB"}
        << QString();
    QTest::newRow("not a container") << QStringList() << QString() << 0 << 1
                                     << QStringList {"is not a valid firmware container"} << QString();
    QTest::newRow("unit back with another version")
        << spare << QString() << 554 << 1
        << QStringList {"kestalctl: The Kestal came back with firmware 554, but the container holds 553."} << QString();
    // The stand-in stalls after its first progress report; the watchdog gives
    // the flash up, but the programmer goes on writing.
    const QString stillWriting = QStringLiteral("Flash timed out. The programmer is still writing; waiting up to "
                                                "%1 seconds for it to finish. Do not disconnect the Kestal.")
                                     .arg(WatchdogMs / 1000);
    QTest::newRow("watchdog abort, then the flash completes")
        << spare << QStringLiteral("stall_ms=%1").arg(WatchdogMs * 3 / 2) << NewVersion << 0
        << QStringList {stillWriting, "The programmer finished after all: firmware update succeeded"} << updated;
    QTest::newRow("watchdog abort, programmer still busy")
        << spare << QStringLiteral("stall_ms=%1").arg(WatchdogMs * 4) << NewVersion << 1
        << QStringList {stillWriting, "The Kestal may still be in DFU mode: run \"kestalctl flash "} << QString();
}

void TestKestalctlFlash::flash()
{
    QFETCH(QStringList, unit);
    QFETCH(QString, faults);
    QFETCH(int, imageVersion);
    QFETCH(int, exitCode);
    QFETCH(QStringList, messages);
    QFETCH(QString, result);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString stateFolder = folder.filePath(QStringLiteral("dfu"));
    QVERIFY(QDir().mkpath(stateFolder));
    QVERIFY(writeFile(stateFolder + QStringLiteral("/faults"), faults.toLatin1()));
    // Inherited by the unit and by kestalctl.
    qputenv("FOLVAR_DFU_SIM_DIR", stateFolder.toLocal8Bit());
    qputenv("KESTALCTL_FLASH_WATCHDOG_MS", QByteArray::number(WatchdogMs));
    const QString container = folder.filePath(QStringLiteral("update.kbf"));
    if (imageVersion != 0)
        QVERIFY(makeContainer(folder.path(), container, imageVersion));
    else
        QVERIFY(writeFile(container, QByteArray("\x00\x00\x00\x02{}", 6) + "not a valid image"));

    SimulatorProcess simulator;
    if (!unit.isEmpty())
        QVERIFY(simulator.start(unit));
    // The images kestalctl stages for the programmer go to a folder of this run.
    const QString staging = folder.filePath(QStringLiteral("staging"));
    QVERIFY(QDir().mkpath(staging));
    QProcessEnvironment environment = KestalctlRun::testEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), staging);
    const KestalctlRun run = KestalctlRun::start({QStringLiteral("flash"), container}, QString(), 120000, environment);

    QVERIFY2(run.exitCode == exitCode, qPrintable(run.describe()));
    // Also when kestalctl leaves while the programmer still writes.
    const QStringList leftOver = QDir(staging).entryList({QStringLiteral("folvar_fw_*")}, QDir::Files);
    QVERIFY2(leftOver.isEmpty(), qPrintable(leftOver.join(QLatin1Char(' '))));
    for (const QString& message : messages)
        QVERIFY2(run.err.contains(message), qPrintable(message + QStringLiteral(" not in\n") + run.describe()));
    // Unplugging is never advised while the programmer still writes.
    if (messages.size() > 1)
        QVERIFY2(!run.err.section(messages.first(), 1).contains(QLatin1String("plugging out/in")),
                 qPrintable(run.describe()));
    QCOMPARE(run.out.trimmed(), result);
    // A unit that cannot be updated is not first reported as found.
    if (unit.contains(QStringLiteral("--master")))
        QVERIFY2(!run.err.contains(QLatin1String("Kestal found")), qPrintable(run.describe()));
    if (exitCode == 0)
        QVERIFY(simulator.state().contains(QStringLiteral("fw %1 ").arg(NewVersion)));
}

void TestKestalctlFlash::restoresWhatTheUpdateReset_data()
{
    QTest::addColumn<QStringList>("unit"); // kestal-sim's options; SEED: a small unit's data file
    QTest::addColumn<int>("version");      // of the container
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("result"); // the lines of standard output begin so
    QTest::addColumn<QString>("message");    // on standard error
    QTest::addColumn<QString>("unitHolds");  // in the unit's state line afterwards

    QTest::newRow("demo unit across 6.0.0: erased, then restored")
        << QStringList {"--spare", "--demo", "--firmware", "553"} << 600 << QStringList()
        << QStringList {"Kestal updated: firmware 600.", "Restored the Kestal's data from ",
                        "The Kestal matches the backup"}
        << "Restoring the Kestal's pads, setlists and configuration from "
        << "setlists 10 tracks 1200";
    QTest::newRow("across 6.0.0 with --no-restore: left erased")
        << QStringList {"--spare", "--seed", "SEED", "--firmware", "553"} << 600 << QStringList {"--no-restore"}
        << QStringList {"Kestal updated: firmware 600."}
        << "The Kestal's pads, setlists and configuration stay as the update left them"
        << "setlists 0 tracks 0";
    QTest::newRow("plain update: nothing to restore")
        << QStringList {"--spare", "--seed", "SEED", "--firmware", "552"} << 553 << QStringList()
        << QStringList {"Kestal updated: firmware 553.", "The Kestal matches the backup"}
        << "Reading the Kestal to compare it with the backup"
        << "setlists 1 tracks 3";
}

// After the flash the unit is read whole and compared with the backup made
// before it; what the update reset is written back unless told otherwise,
// and then the unit gives the same backup as before.
void TestKestalctlFlash::restoresWhatTheUpdateReset()
{
    QFETCH(QStringList, unit);
    QFETCH(int, version);
    QFETCH(QStringList, options);
    QFETCH(QStringList, result);
    QFETCH(QString, message);
    QFETCH(QString, unitHolds);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString stateFolder = folder.filePath(QStringLiteral("dfu"));
    QVERIFY(QDir().mkpath(stateFolder));
    qputenv("FOLVAR_DFU_SIM_DIR", stateFolder.toLocal8Bit());
    const QString container = folder.filePath(QStringLiteral("update.kbf"));
    QVERIFY(makeContainer(folder.path(), container, version, version));
    const QString seed = folder.filePath(QStringLiteral("seed.kcf"));
    QVERIFY(writeSmallUnitSeed(seed));
    unit.replaceInStrings(QStringLiteral("SEED"), seed);

    SimulatorProcess simulator;
    QVERIFY(simulator.start(unit));
    const KestalctlRun run = KestalctlRun::start(QStringList {QStringLiteral("flash"), container} + options);

    QVERIFY2(run.exitCode == 0, qPrintable(run.describe()));
    const QStringList lines = run.out.trimmed().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), result.size());
    for (qsizetype index = 0; index < lines.size(); ++index)
        QVERIFY2(lines.at(index).startsWith(result.at(index)), qPrintable(run.describe()));
    QVERIFY2(run.err.contains(message), qPrintable(run.describe()));
    QVERIFY2(simulator.state().contains(unitHolds), qPrintable(simulator.lastLine()));
    const QString restoredFrom = QStringLiteral("Restored the Kestal's data from ");
    if (!lines.value(1).startsWith(restoredFrom))
        return;

    const QString before = lines.at(1).mid(restoredFrom.size());
    const QString after = folder.filePath(QStringLiteral("after.kcf"));
    const KestalctlRun backup = KestalctlRun::start({QStringLiteral("backup"), after});
    QVERIFY2(backup.exitCode == 0, qPrintable(backup.describe()));
    const QJsonObject saved = readJsonFile(before);
    const QJsonObject now = readJsonFile(after);
    for (const char* section : {"config", "pads", "setlists"}) {
        QVERIFY2(saved.contains(QLatin1String(section)), section);
        QVERIFY2(now.value(QLatin1String(section)) == saved.value(QLatin1String(section)), section);
    }
}

void TestKestalctlFlash::otherCommandsOnUnitInDfuMode_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("backup") << QStringList {"backup", "stuck.kcf"};
    QTest::newRow("identity") << QStringList {"identity", "41"};
}

// A unit left in DFU mode by an update cut short is on USB but not on MIDI:
// the message says so and how to bring it back.
void TestKestalctlFlash::otherCommandsOnUnitInDfuMode()
{
    QFETCH(QStringList, arguments);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(writeFile(folder.filePath(QStringLiteral("device")), QByteArray()));
    qputenv("FOLVAR_DFU_SIM_DIR", folder.path().toLocal8Bit());
    const KestalctlRun run = KestalctlRun::start(arguments, folder.path(), 30000);

    QVERIFY2(run.exitCode == 1, qPrintable(run.describe()));
    QVERIFY2(run.err.contains("kestalctl: The Kestal is in firmware update (DFU) mode. Finish the update with "
                              "\"kestalctl flash FILE.kbf\", or unplug the Kestal and plug it in again."),
             qPrintable(run.describe()));
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("stuck.kcf"))));
}

QTEST_GUILESS_MAIN(TestKestalctlFlash)
#include "tst_kestalctlflash.moc"
