// The whole update road over real MIDI ports: a spare unit played by kestal-sim
// on the private JACK server, the stand-in programmer library as its DFU side,
// and a container built here the way a release is.
#include "dfudetecter.h"
#include "filemanager.h"
#include "jackguard.h"
#include "kestal.h"
#include "kestaldata.h"
#include "simulatorprocess.h"
#include "testfiles.h"
#include "transferwatch.h"
#include "updaterestore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int ConnectTimeoutMs = 15000;
constexpr int FlashTimeoutMs = 30000;
constexpr int OldVersion = 552;
constexpr int NewVersion = 600;
// A small unit read whole, written back and read again over JACK.
constexpr int RestoreTimeoutMs = 40000;

// A container of the version, built the way a release is, read back as the window reads it.
bool makePackage(const QString& folder, int version, FirmwarePackage& package)
{
    const QByteArray image = QByteArray(4096, '\x5a') + "FOLVARFW:" + QByteArray::number(version);
    const QString binaryPath = folder + QStringLiteral("/binary.bin");
    const QString manifestPath = folder + QStringLiteral("/manifest.json");
    const QString containerPath = folder + QStringLiteral("/update.kbf");
    const QJsonObject manifest {{QStringLiteral("version"), version},
                                {QStringLiteral("crc"), static_cast<qint64>(calculateCRC32(image))}};
    FileManager files;
    QJsonDocument readManifest;
    return writeFile(binaryPath, image) && writeFile(manifestPath, QJsonDocument(manifest).toJson())
        && files.mergeFiles(binaryPath, manifestPath, containerPath)
        && files.unmergeFiles(containerPath, readManifest, package, false);
}

} // namespace

class TestFirmwareUpdate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void spareUnitIsUpdatedAndComesBackWithTheNewVersion();
    void restoreCutShortByAnUnplugSucceedsTheSecondTime();
};

void TestFirmwareUpdate::initTestCase()
{
    // The conversation around the update is long; keep the output to what matters.
    QLoggingCategory::setFilterRules(QStringLiteral("midi*.info=false\nmidi*.debug=false"));
}

void TestFirmwareUpdate::init()
{
    FOLVAR_SKIP_WITHOUT_JACK();
}

void TestFirmwareUpdate::spareUnitIsUpdatedAndComesBackWithTheNewVersion()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString stateFolder = folder.filePath(QStringLiteral("dfu"));
    QVERIFY(QDir().mkpath(stateFolder));
    // Read by the programmer library in this process and by the unit.
    qputenv("FOLVAR_DFU_SIM_DIR", stateFolder.toLocal8Bit());

    FirmwarePackage package;
    QVERIFY(makePackage(folder.path(), NewVersion, package));

    SimulatorProcess simulator;
    simulator.setEnvironmentVariable(QStringLiteral("FOLVAR_DFU_SIM_DIR"), stateFolder);
    QVERIFY(simulator.start({QStringLiteral("--spare"), QStringLiteral("--firmware"), QString::number(OldVersion)}));
    Kestal kestal(false, 0);
    QTRY_VERIFY_WITH_TIMEOUT(kestal.dfuDetector()->isStarted(), ConnectTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(kestal.deviceFirmwareVersion, OldVersion, ConnectTimeoutMs);
    QCOMPARE(kestal.state, Kestal::SPARE);

    kestal.setDFUPackage(package);
    QSignalSpy flashed(&kestal, &Kestal::dfuFlashingChange);
    QSignalSpy failed(&kestal, &Kestal::updateFailed);
    QSignalSpy progress(&kestal, &Kestal::dfuFlashProgress);
    kestal.updateKestal(false);
    QCOMPARE(kestal.state, Kestal::DFU_WAIT);

    QTRY_COMPARE_WITH_TIMEOUT(flashed.count() + failed.count(), 1, FlashTimeoutMs);
    QVERIFY2(failed.isEmpty(), failed.isEmpty() ? "" : qPrintable(failed.at(0).at(0).toString()));
    QCOMPARE(flashed.at(0).at(0).toBool(), true);
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().at(0).toLongLong(), package.totalSize());

    QVERIFY(simulator.waitForLine(QStringLiteral("back on midi")));
    QCOMPARE(simulator.lastLine(), QStringLiteral("back on midi, firmware %1").arg(NewVersion));
    QTRY_COMPARE_WITH_TIMEOUT(kestal.deviceFirmwareVersion, NewVersion, ConnectTimeoutMs);
    QCOMPARE(kestal.state, Kestal::SPARE);
    QCOMPARE(failed.count(), 0);
}

// An update across 6.0.0 wipes the unit; the restore is cut short by an
// unplug, names what is missing, and the second try puts everything back.
void TestFirmwareUpdate::restoreCutShortByAnUnplugSucceedsTheSecondTime()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString stateFolder = folder.filePath(QStringLiteral("dfu"));
    QVERIFY(QDir().mkpath(stateFolder));
    qputenv("FOLVAR_DFU_SIM_DIR", stateFolder.toLocal8Bit());
    FirmwarePackage package;
    QVERIFY(makePackage(folder.path(), NewVersion, package));
    const QString seed = folder.filePath(QStringLiteral("seed.kcf"));
    QVERIFY(writeSmallUnitSeed(seed));

    SimulatorProcess simulator;
    simulator.setEnvironmentVariable(QStringLiteral("FOLVAR_DFU_SIM_DIR"), stateFolder);
    QVERIFY(simulator.start({QStringLiteral("--spare"), QStringLiteral("--seed"), seed, QStringLiteral("--firmware"),
                             QStringLiteral("553")}));
    Kestal kestal(false, 0);
    UpdateRestore restore(&kestal);
    QTRY_VERIFY_WITH_TIMEOUT(kestal.dfuDetector()->isStarted() && kestal.copyComplete(), RestoreTimeoutMs);
    const auto unitData = [&simulator] {
        return simulator.state().section(QStringLiteral(" config "), 1).section(QStringLiteral(" available "), 0, 0);
    };
    const QString unitBefore = unitData();
    QVERIFY(unitBefore.contains(QLatin1String("setlists 1 tracks 3")));

    QSignalSpy needed(&restore, &UpdateRestore::restoreNeeded);
    QSignalSpy failed(&restore, &UpdateRestore::restoreFailed);
    QSignalSpy restored(&restore, &UpdateRestore::restored);
    restore.arm(*kestal.kestalData, seed);
    kestal.setDFUPackage(package);
    kestal.updateKestal(false);
    QVERIFY(simulator.waitForLine(QStringLiteral("wiped by mass erase"), FlashTimeoutMs));
    QVERIFY(simulator.waitForLine(QStringLiteral("back on midi")));
    QTRY_COMPARE_WITH_TIMEOUT(needed.count(), 1, RestoreTimeoutMs);
    QCOMPARE(needed.first().first().toStringList(), (QStringList {PadsPart, SetlistsPart, ConfigurationPart}));

    int echoed = 0;
    connect(&kestal, &Kestal::writeProgress, &restore, [&echoed](int count) { echoed = count; });
    restore.restore();
    QTRY_VERIFY_WITH_TIMEOUT(echoed >= 20, RestoreTimeoutMs);
    QVERIFY(simulator.command(QStringLiteral("unplug"), QStringLiteral("unplugged")));
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, ConnectTimeoutMs);
    QVERIFY(!failed.first().first().toStringList().isEmpty());
    QCOMPARE(failed.first().at(1).toString(), QStringLiteral("the Kestal was disconnected"));
    QCOMPARE(restored.count(), 0);

    QVERIFY(simulator.command(QStringLiteral("plug"), QStringLiteral("plugged")));
    QTRY_COMPARE_WITH_TIMEOUT(kestal.state, Kestal::SPARE, ConnectTimeoutMs);
    restore.restore();
    QTRY_COMPARE_WITH_TIMEOUT(restored.count(), 1, RestoreTimeoutMs);
    QCOMPARE(failed.count(), 1);
    // Configuration, pads and setlists as before the update; the identity is the window's to write back.
    QCOMPARE(unitData(), unitBefore);
}

QTEST_GUILESS_MAIN(TestFirmwareUpdate)
#include "tst_firmwareupdate.moc"
