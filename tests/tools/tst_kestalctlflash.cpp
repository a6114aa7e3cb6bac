// kestalctl flash as a user runs it, against kestal-sim over the private JACK
// server with the stand-in programmer library as the unit's DFU side.
#include "filemanager.h"
#include "kestalctlrun.h"
#include "simulatorprocess.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int NewVersion = 553;

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A single-image container whose image carries its version for the unit.
bool makeContainer(const QString& folder, const QString& path)
{
    const QByteArray image = QByteArray(5000, '\x5a') + "FOLVARFW:" + QByteArray::number(NewVersion);
    const QString binary = folder + QStringLiteral("/binary.bin");
    const QString manifest = folder + QStringLiteral("/manifest.json");
    const QJsonObject fields {{QStringLiteral("version"), NewVersion},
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
    void otherCommandsOnUnitInDfuMode_data();
    void otherCommandsOnUnitInDfuMode();
};

void TestKestalctlFlash::init()
{
    if (qEnvironmentVariableIsEmpty("JACK_DEFAULT_SERVER"))
        QSKIP("JACK_DEFAULT_SERVER is not set: run through scripts/run-tests.sh, which starts a private JACK server");
}

void TestKestalctlFlash::flash_data()
{
    QTest::addColumn<QStringList>("unit"); // kestal-sim's options; none: no unit
    QTest::addColumn<QString>("faults");   // for the stand-in programmer library
    QTest::addColumn<bool>("validContainer");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("result");

    const QStringList spare {"--spare", "--firmware", "552"};
    QTest::newRow("spare unit updated")
        << spare << QString() << true << 0 << "5012/5012 bytes (100%)" << "Kestal updated: firmware 553.";
    QTest::newRow("master unit refused")
        << QStringList {"--master"} << QString() << true << 1
        << "kestalctl: No Kestal is connected. Connect it over USB-B and try again." << QString();
    QTest::newRow("flash fails")
        << spare << "download_error=-7" << true << 1
        << "kestalctl: Firmware update failed: Firmware download failed (error -7). Check for the recommended "
           "configuration on our website. Resume your Kestal operation by plugging out/in the USB"
        << QString();
    QTest::newRow("not a container")
        << QStringList() << QString() << false << 1 << "is not a valid firmware container" << QString();
}

void TestKestalctlFlash::flash()
{
    QFETCH(QStringList, unit);
    QFETCH(QString, faults);
    QFETCH(bool, validContainer);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(QString, result);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString stateFolder = folder.filePath(QStringLiteral("dfu"));
    QVERIFY(QDir().mkpath(stateFolder));
    QVERIFY(writeFile(stateFolder + QStringLiteral("/faults"), faults.toLatin1()));
    // Inherited by the unit and by kestalctl.
    qputenv("FOLVAR_DFU_SIM_DIR", stateFolder.toLocal8Bit());
    const QString container = folder.filePath(QStringLiteral("update.kbf"));
    if (validContainer)
        QVERIFY(makeContainer(folder.path(), container));
    else
        QVERIFY(writeFile(container, QByteArray("\x00\x00\x00\x02{}", 6) + "not a valid image"));

    SimulatorProcess simulator;
    if (!unit.isEmpty())
        QVERIFY(simulator.start(unit));
    const KestalctlRun run = KestalctlRun::start({QStringLiteral("flash"), container});

    QVERIFY2(run.exitCode == exitCode, qPrintable(run.describe()));
    QVERIFY2(run.err.contains(message), qPrintable(run.describe()));
    QCOMPARE(run.out.trimmed(), result);
    if (exitCode == 0)
        QVERIFY(simulator.state().contains(QStringLiteral("fw %1 ").arg(NewVersion)));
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
