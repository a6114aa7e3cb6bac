// The DFU detector: its state table, the flash watchdog and the driver check.
#include "cubeprogrammercontroller.h"
#include "dfudetecter.h"
#include "standindevice.h"

#include <QSignalSpy>
#include <QtTest>

#include <deque>

// Lets the state enum serve as a data column and be read back by QFETCH.
Q_DECLARE_METATYPE(DFUdetecter::DFU_DEVICE_STATE)

namespace {

// Upper bound for waiting on a flash to end and on the worker to go idle.
constexpr int flashTimeoutMs = 15000;

// One valid 512-byte segment at FlashBaseAddress; 512 is what the progress checks expect as both
// bytes done and total.
FirmwarePackage smallPackage()
{
    FirmwarePackage package;
    FirmwareSegment segment;
    segment.address = FlashBaseAddress;
    segment.data = QByteArray(512, '\x5a');
    package.segments.append(segment);
    package.valid = true;
    return package;
}

// Turns one word of a state-table row into a direct call of the matching detector slot; an unknown
// word fails the test.
void applyEvent(DFUdetecter& detecter, const QString& event)
{
    if (event == QLatin1String("add"))
        detecter.onDeviceAdded();
    else if (event == QLatin1String("remove"))
        detecter.onDeviceRemoved();
    else if (event == QLatin1String("ok"))
        detecter.onFlashComplete(true, QString());
    else if (event == QLatin1String("fail"))
        detecter.onFlashComplete(false, QStringLiteral("failed"));
    else if (event == QLatin1String("refused"))
        detecter.launchUpdate(smallPackage(), false); // never launched: the controller refuses
    else
        QFAIL(qPrintable("unknown event " + event));
}

// N and R map to their presences; any other letter, P in the data, means no device is present.
WinDriverInstaller::DfuPresence presenceOf(QChar letter)
{
    if (letter == QLatin1Char('N'))
        return WinDriverInstaller::NoDriver;
    return letter == QLatin1Char('R') ? WinDriverInstaller::Ready : WinDriverInstaller::NotPresent;
}

} // namespace

class TestDfuDetecter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void stateTable_data();
    void stateTable();
    void driverMissingOncePerEpisode_data();
    void driverMissingOncePerEpisode();
    void launchedDetecterFollowsDeviceAndFlash();
    void watchdogFailsOnlyAStalledFlash_data();
    void watchdogFailsOnlyAStalledFlash();
    void destroyedMidFlashLetsTheWorkerFinish();

private:
    StandInDevice device; // first: names the library's state folder
};

void TestDfuDetecter::initTestCase()
{
    QVERIFY(device.isValid());
}

// Runs before each test function and each data row, so no attachment or fault from an earlier row
// carries over.
void TestDfuDetecter::init()
{
    device.reset();
}

// changes counts dfuStatusChange signals, so a row fixes both the end state and how many moves it
// took. A repeated add or remove in the same state signals nothing: add,add gives 1 and
// fail,remove,remove gives 2. A flash outcome lasts until the next add or remove, so ok,add,remove
// passes COMPLETED, CONNECTED and DISCONNECTED for 3.
void TestDfuDetecter::stateTable_data()
{
    QTest::addColumn<QString>("events");
    QTest::addColumn<DFUdetecter::DFU_DEVICE_STATE>("state");
    QTest::addColumn<int>("changes");

    QTest::newRow("device appears") << "add" << DFUdetecter::CONNECTED << 1;
    QTest::newRow("appears twice") << "add,add" << DFUdetecter::CONNECTED << 1;
    QTest::newRow("removed while absent") << "remove" << DFUdetecter::DISCONNECTED << 0;
    QTest::newRow("appears and goes") << "add,remove" << DFUdetecter::DISCONNECTED << 2;
    QTest::newRow("flash succeeded") << "add,ok" << DFUdetecter::DFU_FLASHING_COMPLETED << 2;
    QTest::newRow("completed until re-enumerated") << "ok,add" << DFUdetecter::CONNECTED << 2;
    QTest::newRow("completed, then gone") << "ok,remove" << DFUdetecter::DISCONNECTED << 2;
    QTest::newRow("failed, back, still there") << "fail,add,add" << DFUdetecter::CONNECTED << 2;
    QTest::newRow("failed, gone twice") << "fail,remove,remove" << DFUdetecter::DISCONNECTED << 2;
    QTest::newRow("refused flash") << "add,refused" << DFUdetecter::DFU_FLASHING_FAILED << 2;
    QTest::newRow("refused, device seen again") << "refused,add" << DFUdetecter::CONNECTED << 2;
    QTest::newRow("success, add, remove") << "ok,add,remove" << DFUdetecter::DISCONNECTED << 3;
}

void TestDfuDetecter::stateTable()
{
    QFETCH(QString, events);
    QFETCH(DFUdetecter::DFU_DEVICE_STATE, state);
    QFETCH(int, changes);

    DFUdetecter detecter;
    QSignalSpy spy(&detecter, &DFUdetecter::dfuStatusChange);
    for (const QString& event : events.split(QLatin1Char(',')))
        applyEvent(detecter, event);
    QCOMPARE(detecter.getState(), state);
    QCOMPARE(spy.count(), changes);
    // isDetected holds in every state but DISCONNECTED, the two flash outcomes included.
    QCOMPARE(detecter.isDetected(), state != DFUdetecter::DISCONNECTED);
}

// A report needs two checks without a driver in a row and comes once per episode, so NNNNNNNN
// gives 1. A ready check restarts the count, so NRNR gives 0 and NRNN 1; a check with no device
// ends the episode, so NNNPNN gives 2.
void TestDfuDetecter::driverMissingOncePerEpisode_data()
{
    QTest::addColumn<QString>("checks"); // N no driver, R ready, P not present
    QTest::addColumn<int>("reports");

    QTest::newRow("driver bound at the second check") << "NRNR" << 0;
    QTest::newRow("two checks without driver") << "NN" << 1;
    QTest::newRow("stays without driver") << "NNNNNNNN" << 1;
    QTest::newRow("unplugged and plugged again") << "NNNPNN" << 2;
    QTest::newRow("one good check starts a new count") << "NRNN" << 1;
}

void TestDfuDetecter::driverMissingOncePerEpisode()
{
    QFETCH(QString, checks);
    QFETCH(int, reports);

    // answers is declared before the detector so it outlives the probe that refers to it; there is
    // one check per letter, so the deque never runs empty.
    std::deque<WinDriverInstaller::DfuPresence> answers;
    for (QChar letter : checks)
        answers.push_back(presenceOf(letter));
    DFUdetecter detecter;
    detecter.setDriverProbe([&answers] {
        const WinDriverInstaller::DfuPresence answer = answers.front();
        answers.pop_front();
        return answer;
    });
    QSignalSpy spy(&detecter, &DFUdetecter::driverMissing);
    for (int i = 0; i < checks.size(); ++i)
        detecter.onDriverCheck();
    QCOMPARE(spy.count(), reports);
}

void TestDfuDetecter::launchedDetecterFollowsDeviceAndFlash()
{
    DFUdetecter detecter;
    QSignalSpy phases(&detecter, &DFUdetecter::flashPhase);
    QSignalSpy progress(&detecter, &DFUdetecter::flashProgress);
    QVERIFY(detecter.launch());
    QVERIFY(detecter.isStarted());

    device.attach();
    QTRY_COMPARE_WITH_TIMEOUT(detecter.getState(), DFUdetecter::CONNECTED, 3000);

    // launchUpdate sets DFU_FLASHING before it returns; the flash then runs on until the state
    // changes again.
    detecter.launchUpdate(smallPackage(), true);
    QCOMPARE(detecter.getState(), DFUdetecter::DFU_FLASHING);
    QTRY_COMPARE_WITH_TIMEOUT(detecter.getState(), DFUdetecter::DFU_FLASHING_COMPLETED, flashTimeoutMs);
    // Two phases are reported, and the last progress pair is the package's 512 bytes written out
    // of 512.
    QCOMPARE(phases.count(), 2);
    QCOMPARE(progress.last(), (QList<QVariant> {512, 512}));

    // The started firmware has left DFU mode; a DFU device seen later, like
    // a unit restarted into DFU again, is reported as newly connected.
    device.attach();
    QTRY_COMPARE_WITH_TIMEOUT(detecter.getState(), DFUdetecter::CONNECTED, 3000);

    // The driver check stays off where there is no Windows driver to check.
    detecter.setDriverProbe([] { return WinDriverInstaller::NoDriver; });
    QSignalSpy missing(&detecter, &DFUdetecter::driverMissing);
    // Two check intervals plus a 200 ms margin give the two missing-driver checks one report
    // needs, on a platform that supports the check.
    QTest::qWait(2 * DFUdetecter::driverCheckIntervalMs + 200);
    QCOMPARE(missing.count(), WinDriverInstaller::isSupportedPlatform() ? 1 : 0);
}

void TestDfuDetecter::watchdogFailsOnlyAStalledFlash_data()
{
    QTest::addColumn<QString>("faults");
    QTest::addColumn<DFUdetecter::DFU_DEVICE_STATE>("outcome");
    QTest::addColumn<QString>("message");

    // Watchdog 800 ms: a 3 s stall trips it, steady 150 ms steps do not.
    QTest::newRow("stall") << "stall_ms=3000\nexecute_error=3\n"
                           << DFUdetecter::DFU_FLASHING_FAILED << "Flash timed out";
    QTest::newRow("slow but steady") << "steps=12\nstep_ms=150\n" << DFUdetecter::DFU_FLASHING_COMPLETED << "";
}

void TestDfuDetecter::watchdogFailsOnlyAStalledFlash()
{
    QFETCH(QString, faults);
    QFETCH(DFUdetecter::DFU_DEVICE_STATE, outcome);
    QFETCH(QString, message);

    DFUdetecter detecter;
    detecter.setFlashWatchdogInterval(800);
    QVERIFY(detecter.launch());
    // The controller is a child of the detector; its flashComplete carries the failure message as
    // the second argument, empty on success.
    auto* controller = detecter.findChild<CubeProgrammerController*>();
    QVERIFY(controller);
    QSignalSpy completions(controller, &CubeProgrammerController::flashComplete);
    device.attach();
    device.setFaults(faults);

    // The reason reaches the log that support asks for.
    if (!message.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Flash failed: ") + message));
    detecter.launchUpdate(smallPackage(), false);
    QCOMPARE(detecter.getState(), DFUdetecter::DFU_FLASHING);
    QTRY_VERIFY_WITH_TIMEOUT(detecter.getState() != DFUdetecter::DFU_FLASHING, flashTimeoutMs);
    QCOMPARE(detecter.getState(), outcome);
    QCOMPARE(completions.first().at(1).toString(), message);
    QCOMPARE(detecter.lastFlashError(), message);

    // Let the worker finish its blocked call before the detecter goes.
    QTRY_VERIFY_WITH_TIMEOUT(!controller->isWorkerBusy(), flashTimeoutMs);
    // Once the blocked worker has finished, exactly one completion has been emitted in either row,
    // so the late end of the stalled call adds none.
    QCOMPARE(completions.count(), 1);
}

// The library's callbacks reach the controller through process-wide state:
// going away mid-flash must wait for the worker and leave nothing behind that
// a later controller would trip over.
void TestDfuDetecter::destroyedMidFlashLetsTheWorkerFinish()
{
    // Made on the heap so it can be deleted while its worker is still downloading.
    auto* detecter = new DFUdetecter;
    QSignalSpy phases(detecter, &DFUdetecter::flashPhase);
    QVERIFY(detecter->launch());
    device.attach();
    device.setFaults(QStringLiteral("steps=6\nstep_ms=150\n"));
    detecter->launchUpdate(smallPackage(), false);
    QTRY_COMPARE_WITH_TIMEOUT(phases.count(), 1, flashTimeoutMs); // the download is under way
    // delete waits for the worker: right after it returns the device has run execute, and the
    // single temporary download file is already gone.
    delete detecter;

    QVERIFY(device.executed());
    QCOMPARE(device.downloadedFiles().size(), 1);
    QVERIFY(!QFile::exists(device.downloadedFiles().first()));

    // The device is cleared and its slow steps removed, so a second detector in the same process
    // must flash the full 512 bytes from a clean start.
    device.reset();
    device.setFaults(QString());
    DFUdetecter next;
    QSignalSpy progress(&next, &DFUdetecter::flashProgress);
    QVERIFY(next.launch());
    device.attach();
    QTRY_COMPARE_WITH_TIMEOUT(next.getState(), DFUdetecter::CONNECTED, 3000);
    next.launchUpdate(smallPackage(), false);
    QTRY_COMPARE_WITH_TIMEOUT(next.getState(), DFUdetecter::DFU_FLASHING_COMPLETED, flashTimeoutMs);
    QCOMPARE(progress.last(), (QList<QVariant> {512, 512}));
}

QTEST_GUILESS_MAIN(TestDfuDetecter)
#include "tst_dfudetecter.moc"
