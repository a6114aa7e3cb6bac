// The whole update road over real MIDI ports: a spare unit played by kestal-sim
// on the private JACK server, the stand-in programmer library as its DFU side,
// and a container built here the way a release is.
#include "dfudetecter.h"
#include "filemanager.h"
#include "jackguard.h"
#include "kestal.h"
#include "simulatorprocess.h"
#include "testfiles.h"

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

} // namespace

class TestFirmwareUpdate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void spareUnitIsUpdatedAndComesBackWithTheNewVersion();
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

    const QByteArray image = QByteArray(4096, '\x5a') + "FOLVARFW:" + QByteArray::number(NewVersion);
    const QString binaryPath = folder.filePath(QStringLiteral("binary.bin"));
    const QString manifestPath = folder.filePath(QStringLiteral("manifest.json"));
    const QString containerPath = folder.filePath(QStringLiteral("update.kbf"));
    const QJsonObject manifest {{QStringLiteral("version"), NewVersion},
                                {QStringLiteral("crc"), static_cast<qint64>(calculateCRC32(image))}};
    QVERIFY(writeFile(binaryPath, image));
    QVERIFY(writeFile(manifestPath, QJsonDocument(manifest).toJson()));
    FileManager files;
    QVERIFY(files.mergeFiles(binaryPath, manifestPath, containerPath));
    QJsonDocument readManifest;
    FirmwarePackage package;
    QVERIFY(files.unmergeFiles(containerPath, readManifest, package, false));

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
    QCOMPARE(progress.last().at(0).toInt(), image.size());

    QVERIFY(simulator.waitForLine(QStringLiteral("back on midi")));
    QCOMPARE(simulator.lastLine(), QStringLiteral("back on midi, firmware %1").arg(NewVersion));
    QTRY_COMPARE_WITH_TIMEOUT(kestal.deviceFirmwareVersion, NewVersion, ConnectTimeoutMs);
    QCOMPARE(kestal.state, Kestal::SPARE);
    QCOMPARE(failed.count(), 0);
}

QTEST_GUILESS_MAIN(TestFirmwareUpdate)
#include "tst_firmwareupdate.moc"
