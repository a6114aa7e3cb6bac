// The firmware update of the device session against a simulated unit on
// in-process ports and the stand-in programmer library: the version rule, the
// wait for DFU mode, the refusals, and a unit already in DFU mode.
#include "dfudetecter.h"
#include "kestaldata.h"
#include "sessionbench.h"
#include "standindevice.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

constexpr int DetectorStartMs = 5000;
constexpr int ConnectMs = 5000;
// The DFU device is polled once a second; the flash itself takes a few hundred ms.
constexpr int FlashMs = 15000;

const QString NoKestalText = QStringLiteral("No Kestal is connected. Connect it over USB-B and try again.");
const QString BootloaderText = QStringLiteral(
    "This firmware package cannot be used to update from the version currently on the device. A full image "
    "including the bootloader is required.");

constexpr quint32 ApplicationAddress = 0x08010000;

// An image carrying its version where the simulated unit finds it after the flash.
QByteArray markedImage(int version)
{
    return QByteArray(700, '\x11') + "FOLVARFW:" + QByteArray::number(version) + QByteArray(300, '\x22');
}

FirmwareSegment segmentAt(quint32 address, const QByteArray& data)
{
    FirmwareSegment segment;
    segment.address = address;
    segment.data = data;
    return segment;
}

FirmwarePackage singleImage(int version)
{
    FirmwarePackage package;
    package.version = version;
    package.segments = {segmentAt(FlashBaseAddress, markedImage(version))};
    package.valid = true;
    return package;
}

// Bootloader and application, or the application alone.
FirmwarePackage multiSegment(int version, bool withBootloader)
{
    FirmwarePackage package;
    package.version = version;
    package.type = QStringLiteral("BIN_MULTI");
    if (withBootloader)
        package.segments.append(segmentAt(FlashBaseAddress, QByteArray(256, '\x33')));
    package.segments.append(segmentAt(ApplicationAddress, markedImage(version)));
    package.valid = true;
    return package;
}

FirmwarePackage packageOfKind(const QString& kind, int version)
{
    if (kind == QLatin1String("single"))
        return singleImage(version);
    if (kind == QLatin1String("empty container")) {
        // As a single-image container whose blob is empty reads.
        FirmwarePackage package = singleImage(version);
        package.segments.first().data.clear();
        return package;
    }
    return multiSegment(version, kind == QLatin1String("multi"));
}

} // namespace

class TestKestalUpdate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void spareUnitRoadFollowsTheVersionRule_data();
    void spareUnitRoadFollowsTheVersionRule();
    void unitAlreadyInDfuModeIsFlashedAtOnce_data();
    void unitAlreadyInDfuModeIsFlashedAtOnce();
    void refusedBeforeAnythingIsSent_data();
    void refusedBeforeAnythingIsSent();
    void waitEndsOnTheFirstTickAfterTheLimit_data();
    void waitEndsOnTheFirstTickAfterTheLimit();
    void requestSentAgainWhenTheUnitComesBack();
    void failedApplicationFlashRetriedWithTheSamePackage_data();
    void failedApplicationFlashRetriedWithTheSamePackage();

private:
    void startSession(int firmwareVersion = 553);
    void connectSpare(int firmwareVersion);
    int updateRequestsSent() const;
    QStringList flashCalls() const;

    StandInDevice standIn; // first: names the programmer's state folder for the process
    std::unique_ptr<SessionBench> bench;
    std::unique_ptr<QObject> stateWatch;
    QList<Kestal::KESTAL_STATE> states;
};

void TestKestalUpdate::initTestCase()
{
    QVERIFY(standIn.isValid());
    // The conversation around each update is long; keep the output to what matters.
    QLoggingCategory::setFilterRules(QStringLiteral("midi*.info=false\nmidi*.debug=false"));
}

void TestKestalUpdate::init()
{
    standIn.reset();
    states.clear();
}

void TestKestalUpdate::cleanup()
{
    stateWatch.reset();
    bench.reset();
}

void TestKestalUpdate::startSession(int firmwareVersion)
{
    bench = std::make_unique<SessionBench>();
    bench->device.firmwareVersion = firmwareVersion;
    Kestal& kestal = *bench->kestal;
    stateWatch = std::make_unique<QObject>();
    connect(&kestal, &Kestal::connectionStatusChange, stateWatch.get(), [this, &kestal] {
        if (states.isEmpty() || states.last() != kestal.state)
            states.append(kestal.state);
    });
    QTRY_VERIFY_WITH_TIMEOUT(kestal.dfuDetector()->isStarted(), DetectorStartMs);
}

void TestKestalUpdate::connectSpare(int firmwareVersion)
{
    startSession(firmwareVersion);
    bench->plug();
    QTRY_COMPARE_WITH_TIMEOUT(bench->kestal->deviceFirmwareVersion, firmwareVersion, ConnectMs);
    QCOMPARE(bench->kestal->state, Kestal::SPARE);
}

int TestKestalUpdate::updateRequestsSent() const
{
    return static_cast<int>(bench->ports->sentFrames().count(frameMidiMessage(updateModeRequest())));
}

// The library calls that touch the flash, in order.
QStringList TestKestalUpdate::flashCalls() const
{
    QStringList calls;
    for (const QString& call : standIn.calls()) {
        if (call.startsWith(QLatin1String("massErase")) || call.startsWith(QLatin1String("download "))
            || call.startsWith(QLatin1String("execute ")))
            calls.append(call.section(QLatin1Char(' '), 0, 1));
    }
    return calls;
}

void TestKestalUpdate::spareUnitRoadFollowsTheVersionRule_data()
{
    QTest::addColumn<int>("deviceVersion");
    QTest::addColumn<int>("packageVersion");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("expectedCalls");

    const QStringList plainSingle {"download 08000000", "execute 08000000"};
    const QStringList erasedSingle {"massErase", "download 08000000", "execute 08000000"};
    QTest::newRow("552 to 553: plain") << 552 << 553 << "single" << plainSingle;
    QTest::newRow("599 to 600: mass erase") << 599 << 600 << "single" << erasedSingle;
    QTest::newRow("600 back to 599: mass erase") << 600 << 599 << "single" << erasedSingle;
    QTest::newRow("600 to 601: plain") << 600 << 601 << "single" << plainSingle;
    QTest::newRow("version 0 reported: mass erase") << 0 << 553 << "single" << erasedSingle;
    // A raw image has version 0: below 6.0.0, like the unit.
    QTest::newRow("raw image: plain") << 552 << 553 << "raw" << plainSingle;
    QTest::newRow("application only, within one side")
        << 552 << 553 << "application" << QStringList {"download 08010000", "execute 08000000"};
    QTest::newRow("bootloader and application across 6.0.0")
        << 599 << 600 << "multi"
        << QStringList {"massErase", "download 08000000", "download 08010000", "execute 08000000"};
}

// A spare unit is asked once to restart in DFU mode, the session waits, flashes
// by the version rule, and the unit comes back on MIDI with the new version.
void TestKestalUpdate::spareUnitRoadFollowsTheVersionRule()
{
    QFETCH(int, deviceVersion);
    QFETCH(int, packageVersion);
    QFETCH(QString, kind);
    QFETCH(QStringList, expectedCalls);

    connectSpare(deviceVersion);
    Kestal& kestal = *bench->kestal;
    if (kind == QLatin1String("raw"))
        kestal.setDFUBinary(markedImage(packageVersion));
    else
        kestal.setDFUPackage(packageOfKind(kind, packageVersion));
    const FirmwarePackage package = kestal.dfuPackage();
    QSignalSpy flashed(&kestal, &Kestal::dfuFlashingChange);
    QSignalSpy failed(&kestal, &Kestal::updateFailed);
    QSignalSpy progress(&kestal, &Kestal::dfuFlashProgress);

    kestal.updateKestal(false);
    QCOMPARE(kestal.state, Kestal::DFU_WAIT);
    QTRY_COMPARE_WITH_TIMEOUT(flashed.count(), 1, FlashMs);
    QCOMPARE(flashed.at(0).at(0).toBool(), true);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(flashCalls(), expectedCalls);
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().at(0).toLongLong(), package.totalSize());
    QCOMPARE(progress.last().at(1).toLongLong(), package.totalSize());

    QTRY_COMPARE_WITH_TIMEOUT(kestal.deviceFirmwareVersion, packageVersion, ConnectMs);
    QCOMPARE(kestal.state, Kestal::SPARE);
    // The 500 ms ticks of the wait do not repeat the request.
    QCOMPARE(updateRequestsSent(), 1);
    const QList<Kestal::KESTAL_STATE> road {Kestal::SPARE, Kestal::DFU_WAIT, Kestal::DFU, Kestal::DFU_FLASHING};
    QCOMPARE(states.mid(0, road.size()), road);
}

void TestKestalUpdate::unitAlreadyInDfuModeIsFlashedAtOnce_data()
{
    QTest::addColumn<int>("reportedVersion"); // -1: the unit never talked MIDI in this session
    QTest::addColumn<QString>("faults");
    QTest::addColumn<bool>("massErase");
    QTest::addColumn<bool>("success");

    QTest::newRow("version never reported") << -1 << QString() << true << true;
    // The unit that comes back in DFU mode may be another one: its version is unknown.
    QTest::newRow("552 reported, then unplugged") << 552 << QString() << true << true;
    QTest::newRow("download fails") << -1 << QStringLiteral("download_error=-7") << true << false;
}

// No MIDI request goes out; a failed flash ends the update through
// dfuFlashingChange alone and leaves the unit shown in DFU mode.
void TestKestalUpdate::unitAlreadyInDfuModeIsFlashedAtOnce()
{
    QFETCH(int, reportedVersion);
    QFETCH(QString, faults);
    QFETCH(bool, massErase);
    QFETCH(bool, success);

    if (reportedVersion >= 0) {
        connectSpare(reportedVersion);
        bench->ports->unplug();
        QTRY_COMPARE_WITH_TIMEOUT(bench->kestal->state, Kestal::DISCONNECTED, ConnectMs);
    } else {
        startSession();
    }
    Kestal& kestal = *bench->kestal;
    bench->ports->clearSentFrames();
    standIn.setFaults(faults);
    standIn.attach();
    QTRY_COMPARE_WITH_TIMEOUT(kestal.state, Kestal::DFU, FlashMs);

    kestal.setDFUPackage(singleImage(553));
    QSignalSpy flashed(&kestal, &Kestal::dfuFlashingChange);
    QSignalSpy failed(&kestal, &Kestal::updateFailed);
    kestal.updateKestal(false);
    QCOMPARE(kestal.state, Kestal::DFU_FLASHING);
    // Update pressed again meanwhile: the flash under way decides the outcome.
    kestal.updateKestal(false);
    QTRY_COMPARE_WITH_TIMEOUT(flashed.count(), 1, FlashMs);

    QCOMPARE(flashed.at(0).at(0).toBool(), success);
    QCOMPARE(failed.count(), 0);
    QVERIFY(bench->ports->sentFrames().isEmpty());
    QCOMPARE(flashCalls().contains(QStringLiteral("massErase")), massErase);
    if (!success)
        QTRY_COMPARE_WITH_TIMEOUT(kestal.state, Kestal::DFU, FlashMs);
}

void TestKestalUpdate::refusedBeforeAnythingIsSent_data()
{
    QTest::addColumn<QString>("unit"); // spare, master or none
    QTest::addColumn<int>("deviceVersion");
    QTest::addColumn<QString>("package"); // none, empty, empty container, single, application
    QTest::addColumn<QString>("reason");

    const QString noPackage = QStringLiteral("No valid firmware package is loaded.");
    QTest::newRow("nothing loaded") << "spare" << 552 << "none" << noPackage;
    QTest::newRow("empty raw image") << "spare" << 552 << "empty" << noPackage;
    QTest::newRow("container without a byte") << "spare" << 552 << "empty container" << noPackage;
    QTest::newRow("master unit") << "master" << 552 << "single" << NoKestalText;
    QTest::newRow("no unit at all") << "none" << 552 << "single" << NoKestalText;
    QTest::newRow("crossing 6.0.0 without bootloader") << "spare" << 599 << "application" << BootloaderText;
    QTest::newRow("version 0 without bootloader") << "spare" << 0 << "application" << BootloaderText;
}

// Refusals reach the caller as updateFailed with the reason, and the unit is
// never asked to leave MIDI for an update that cannot happen.
void TestKestalUpdate::refusedBeforeAnythingIsSent()
{
    QFETCH(QString, unit);
    QFETCH(int, deviceVersion);
    QFETCH(QString, package);
    QFETCH(QString, reason);

    startSession(deviceVersion);
    if (unit != QLatin1String("none")) {
        const QString name =
            unit == QLatin1String("master") ? QStringLiteral("Kestal Master") : QStringLiteral("Kestal Spare");
        bench->plug(name + QStringLiteral(" In"), name + QStringLiteral(" Out"));
        QTRY_COMPARE_WITH_TIMEOUT(bench->kestal->deviceFirmwareVersion, deviceVersion, ConnectMs);
    }
    Kestal& kestal = *bench->kestal;
    const Kestal::KESTAL_STATE before = kestal.state;
    if (package == QLatin1String("empty"))
        kestal.setDFUBinary(QByteArray());
    else if (package != QLatin1String("none"))
        kestal.setDFUPackage(packageOfKind(package, 600));
    QSignalSpy failed(&kestal, &Kestal::updateFailed);

    kestal.updateKestal(false);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), reason);
    QCOMPARE(kestal.state, before);
    QCOMPARE(updateRequestsSent(), 0);
    QTest::qWait(3 * DfuWaitPollMs);
    QCOMPARE(failed.count(), 1);
    QVERIFY(flashCalls().isEmpty());
    QVERIFY(!bench->device.isInDfuMode());
}

void TestKestalUpdate::waitEndsOnTheFirstTickAfterTheLimit_data()
{
    QTest::addColumn<bool>("leavesMidi");
    QTest::addColumn<int>("finalState");
    // No programmer sees the restarted unit, as without a usable driver.
    QTest::newRow("unit leaves MIDI, no DFU device") << true << int(Kestal::DISCONNECTED);
    // The ticks of the wait must not repeat the request to a unit still on MIDI.
    QTest::newRow("unit ignores the request") << false << int(Kestal::SPARE);
}

void TestKestalUpdate::waitEndsOnTheFirstTickAfterTheLimit()
{
    QFETCH(bool, leavesMidi);
    QFETCH(int, finalState);
    // Between two ticks: the tick at 2500 ms is the first one past the limit.
    constexpr int limitMs = 2200;
    constexpr int firstTickPastLimitMs = 2500;
    connectSpare(552);
    Kestal& kestal = *bench->kestal;
    bench->device.setDfuStateFolder(QString());
    bench->device.setSilent(!leavesMidi);
    kestal.setDfuWaitLimit(limitMs);
    kestal.setDFUBinary(markedImage(553));
    QSignalSpy failed(&kestal, &Kestal::updateFailed);

    QElapsedTimer clock;
    clock.start();
    kestal.updateKestal(false);
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, limitMs + 3000);
    const qint64 elapsed = clock.elapsed();

    // Never before the limit; on a busy machine the 2000 ms tick may come
    // late enough to be the first one past it, and no tick comes much later.
    QVERIFY2(elapsed >= limitMs, qPrintable(QString::number(elapsed)));
    QVERIFY2(elapsed < firstTickPastLimitMs + 450, qPrintable(QString::number(elapsed)));
    QCOMPARE(failed.at(0).at(0).toString(),
             QStringLiteral("The Kestal did not appear in DFU mode within 2 seconds.\nIf the device is showing DFU "
                            "on screen, its USB driver is most likely not usable by this computer."));
    QCOMPARE(int(kestal.state), finalState);
    QCOMPARE(updateRequestsSent(), 1);
    QVERIFY(flashCalls().isEmpty());
}

// A unit replugged while the session waits for DFU mode is asked again; the
// limit still counts from the first request.
void TestKestalUpdate::requestSentAgainWhenTheUnitComesBack()
{
    constexpr int limitMs = 4000;
    connectSpare(552);
    Kestal& kestal = *bench->kestal;
    bench->device.setDfuStateFolder(QString());
    kestal.setDfuWaitLimit(limitMs);
    kestal.setDFUPackage(singleImage(553));
    QSignalSpy failed(&kestal, &Kestal::updateFailed);

    QElapsedTimer clock;
    clock.start();
    kestal.updateKestal(false);
    QTRY_VERIFY_WITH_TIMEOUT(!bench->kestal->midiManager()->isConnected(), ConnectMs);
    QCOMPARE(kestal.state, Kestal::DFU_WAIT);
    bench->device.leaveDfuMode();
    QTRY_COMPARE_WITH_TIMEOUT(updateRequestsSent(), 2, ConnectMs);
    QTRY_VERIFY_WITH_TIMEOUT(bench->device.isInDfuMode(), ConnectMs);
    QCOMPARE(failed.count(), 0);

    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, limitMs + 3000);
    QVERIFY2(clock.elapsed() < limitMs + DfuWaitPollMs + 450, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(updateRequestsSent(), 2);
}

void TestKestalUpdate::failedApplicationFlashRetriedWithTheSamePackage_data()
{
    QTest::addColumn<bool>("lateDisconnect");
    QTest::newRow("retried at once") << false;
    // The MIDI port poll may notice the unit gone only after the DFU device
    // was found and the flash began: the session then forgets what it reported.
    QTest::newRow("MIDI loss noticed after the flash began") << true;
}

// The unit stays in DFU mode with its application half written; the version it
// reported before the request still decides the retry, so the same
// application-only package is flashed again without a full erase.
void TestKestalUpdate::failedApplicationFlashRetriedWithTheSamePackage()
{
    QFETCH(bool, lateDisconnect);
    connectSpare(552);
    Kestal& kestal = *bench->kestal;
    kestal.setDFUPackage(multiSegment(553, false));
    QSignalSpy flashed(&kestal, &Kestal::dfuFlashingChange);
    QSignalSpy failed(&kestal, &Kestal::updateFailed);
    standIn.setFaults(QStringLiteral("download_error=-7"));

    kestal.updateKestal(false);
    QTRY_COMPARE_WITH_TIMEOUT(flashed.count(), 1, FlashMs);
    QCOMPARE(flashed.at(0).at(0).toBool(), false);
    QVERIFY(kestal.failedFlashNeedsFullImage());
    QTRY_COMPARE_WITH_TIMEOUT(kestal.state, Kestal::DFU, FlashMs);
    if (lateDisconnect)
        kestal.deviceFirmwareVersion = -1;

    standIn.setFaults(QString());
    kestal.updateKestal(false);
    QTRY_COMPARE_WITH_TIMEOUT(flashed.count(), 2, FlashMs);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(flashed.at(1).at(0).toBool(), true);
    QVERIFY(!flashCalls().contains(QStringLiteral("massErase")));
    QTRY_COMPARE_WITH_TIMEOUT(kestal.deviceFirmwareVersion, 553, ConnectMs);
}

QTEST_GUILESS_MAIN(TestKestalUpdate)
#include "tst_kestalupdate.moc"
