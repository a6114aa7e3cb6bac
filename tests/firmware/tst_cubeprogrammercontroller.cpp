// The flash controller and its worker against the stand-in programmer library.
#include "cpworker.h"
#include "cubeprogrammercontroller.h"
#include "cubeprogrammerloader.h"
#include "standindevice.h"
#include "testdata.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// One ceiling for every wait on the worker; retry pauses, step delays and 3.2 s error gaps all fit
// within it.
constexpr int flashTimeoutMs = 15000;

// Segments of the given sizes, back to back from the start of flash.
FirmwarePackage packageOf(const QList<int>& sizes)
{
    FirmwarePackage package;
    // With sizes {1000, 3000}, the first segment starts at FlashBaseAddress and the second at
    // FlashBaseAddress + 1000; each gets its own pattern seed, so their bytes differ.
    quint32 address = FlashBaseAddress;
    char seed = 1;
    for (int size : sizes) {
        FirmwareSegment segment;
        segment.address = address;
        segment.data = patternBytes(size, seed++);
        package.segments.append(segment);
        address += static_cast<quint32>(size);
    }
    package.valid = true;
    return package;
}

// The system temporary folder and the cache home for as long as it lives,
// read by the worker on its own thread as well.
class TemporaryFoldersOverride {
public:
    TemporaryFoldersOverride(const QByteArray& systemFolder, const QByteArray& cacheHome)
        : savedSystemFolder(qgetenv("TMPDIR"))
        , savedCacheHome(qgetenv("XDG_CACHE_HOME"))
    {
        // Both are replaced before the worker runs, so the worker's own thread reads the
        // overridden values.
        qputenv("TMPDIR", systemFolder);
        qputenv("XDG_CACHE_HOME", cacheHome);
    }
    ~TemporaryFoldersOverride()
    {
        // Restores the saved values when the override leaves scope.
        qputenv("TMPDIR", savedSystemFolder);
        qputenv("XDG_CACHE_HOME", savedCacheHome);
    }

private:
    const QByteArray savedSystemFolder;
    const QByteArray savedCacheHome;
};

// Neither the system folder nor the cache folder can take a file.
constexpr char unwritableFolder[] = "/proc";
// Nothing can be created under /proc, so this cache home cannot be made either.
constexpr char unwritableCacheHome[] = "/proc/folvar-cache";

// The first argument of each flashPhase emission, in emission order.
QStringList phasesOf(const QSignalSpy& spy)
{
    QStringList phases;
    for (const QList<QVariant>& arguments : spy)
        phases.append(arguments.at(0).toString());
    return phases;
}

} // namespace

class TestCubeProgrammerController : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void temporaryFileHoldsTheSegment();
    void temporaryFileFolder_data();
    void temporaryFileFolder();
    void flashWritesSegmentsAndReportsByteProgress();
    void phasesWithAndWithoutMassErase_data();
    void phasesWithAndWithoutMassErase();
    void failedStepsEndInOneFailure_data();
    void failedStepsEndInOneFailure();
    void unwritableTemporaryFolderLeavesTheUnitUntouched();
    void connectionIsTriedThreeTimes_data();
    void connectionIsTriedThreeTimes();
    void deviceLossIsReportedOnce();
    void ioErrorsBecomeDeviceLossOnlyWithoutProgress_data();
    void ioErrorsBecomeDeviceLossOnlyWithoutProgress();
    void abortThenLateCompletion_data();
    void abortThenLateCompletion();
    void secondFlashAndIdleAbortAreRefused();
    void deviceListNeverShowsADeviceThatIsNotThere();
    void pollingReportsDevicesComingAndGoing();

private:
    void waitForWorker();

    StandInDevice device; // first: names the library's state folder
    CubeProgrammerController* controller = nullptr;
};

// Runs once: the controller is made after `device` has set the library's folder. The first logged
// call must be the loader path, ending in "/CubeProgrammer/FlashLoader".
void TestCubeProgrammerController::initTestCase()
{
    QVERIFY(device.isValid());
    controller = new CubeProgrammerController;
    QVERIFY2(controller->initialize(), qPrintable(controller->lastError()));
    QVERIFY(controller->lastError().isEmpty());
    QVERIFY(controller->initialize()); // a second call is a no-op
    QVERIFY(device.calls().first().startsWith(QLatin1String("loaders ")));
    QVERIFY(device.calls().first().endsWith(QLatin1String("/CubeProgrammer/FlashLoader")));
}

// Runs before each test: waits out any worker still busy from the last test, then clears device,
// faults and call log so nothing carries over.
void TestCubeProgrammerController::init()
{
    waitForWorker();
    device.reset();
}

void TestCubeProgrammerController::cleanupTestCase()
{
    delete controller;
}

void TestCubeProgrammerController::waitForWorker()
{
    // Polls while spinning the event loop, so queued signals from the worker are delivered
    // meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(!controller->isWorkerBusy(), flashTimeoutMs);
}

void TestCubeProgrammerController::temporaryFileHoldsTheSegment()
{
    CpWorker worker;
    const QByteArray bytes = patternBytes(70000, 4);
    // The 70000-byte image must land in QDir::tempPath as folvar_fw_*.bin with identical bytes.
    const QString path = worker.writeFirmwareToTempFile(bytes);
    QVERIFY(!path.isEmpty());
    QFileInfo info(path);
    QCOMPARE(info.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    QVERIFY(info.fileName().startsWith(QLatin1String("folvar_fw_")));
    QVERIFY(info.fileName().endsWith(QLatin1String(".bin")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    file.close();

    // Not removed on its own: the worker deletes it after the download.
    QVERIFY(QFile::exists(path));
    // Even an empty image gets a file, under a name distinct from the first; the test removes both
    // itself.
    const QString second = worker.writeFirmwareToTempFile(QByteArray());
    QVERIFY(!second.isEmpty());
    QVERIFY(second != path);
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::remove(second));
}

void TestCubeProgrammerController::temporaryFileFolder_data()
{
    QTest::addColumn<QByteArray>("systemFolder"); // TMPDIR
    QTest::addColumn<bool>("cacheWritable");

    // /proc exists but refuses files, so the worker must fall back to the cache folder.
    QTest::newRow("system folder takes no file") << QByteArray(unwritableFolder) << true;
    QTest::newRow("system folder missing") << QByteArray("/nonexistent-folvar-tmp") << true;
    // Both folders refuse files, so the call must fail and say why.
    QTest::newRow("no folder takes a file") << QByteArray(unwritableFolder) << false;
}

// An unusable system temporary folder must not put the file in "/", and
// when no folder at all can be written the reason says so.
void TestCubeProgrammerController::temporaryFileFolder()
{
    QFETCH(QByteArray, systemFolder);
    QFETCH(bool, cacheWritable);
    QTemporaryDir cacheHome;
    QVERIFY(cacheHome.isValid());
    // The cache home is either a fresh writable folder or one that cannot be created.
    const TemporaryFoldersOverride folders(
        systemFolder, cacheWritable ? cacheHome.path().toLocal8Bit() : QByteArray(unwritableCacheHome));
    // The warning must appear; QTest fails the test if an ignored message never arrives.
    if (!cacheWritable)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot write a temporary firmware")));
    QString reason;
    const QString path = CpWorker().writeFirmwareToTempFile(QByteArrayLiteral("image"), &reason);

    if (cacheWritable) {
        // The fallback folder is the application cache location under the overridden cache home.
        QCOMPARE(QFileInfo(path).absolutePath(), QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
        QVERIFY(reason.isEmpty());
        QVERIFY(QFile::remove(path));
    } else {
        QVERIFY(path.isEmpty());
        QVERIFY2(reason.startsWith(QLatin1String("no folder for temporary files can be written")), qPrintable(reason));
    }
}

void TestCubeProgrammerController::flashWritesSegmentsAndReportsByteProgress()
{
    device.attach();
    const FirmwarePackage package = packageOf({1000, 3000});
    QSignalSpy progress(controller, &CubeProgrammerController::flashProgress);
    QSignalSpy completions(controller, &CubeProgrammerController::flashComplete);

    // `false` asks for no mass erase.
    QVERIFY(controller->startFlash(package, false));
    QTRY_COMPARE_WITH_TIMEOUT(completions.count(), 1, flashTimeoutMs);
    waitForWorker();
    // A short pause gives any stray second completion time to be delivered before the count is
    // checked.
    QTest::qWait(50);

    // The worker reports completion too; the caller hears of it once.
    QCOMPARE(completions.count(), 1);
    QCOMPARE(completions.first(), (QList<QVariant> {true, QString()}));

    // The stand-in reports each download in four steps of its own scale.
    QList<int> written;
    for (const QList<QVariant>& arguments : progress) {
        written.append(arguments.at(0).toInt());
        QCOMPARE(arguments.at(1).toInt(), 4000);
    }
    // Progress is cumulative across segments: the 1000-byte segment reports 0, 250, 500, 750,
    // 1000; the 3000-byte one adds its steps to 1000, giving 1000, 1750, 2500, 3250, 4000, always
    // out of a total of 4000.
    QCOMPARE(written, (QList<int> {0, 250, 500, 750, 1000, 1000, 1750, 2500, 3250, 4000}));

    QCOMPARE(device.flashed(FlashBaseAddress), package.segments.at(0).data);
    QCOMPARE(device.flashed(FlashBaseAddress + 1000), package.segments.at(1).data);
    // A successful flash ends with execute and no disconnect; each of the two staged files is
    // deleted after its download.
    QVERIFY(device.executed());
    QVERIFY(!device.calls().contains(QStringLiteral("disconnect")));
    QCOMPARE(device.downloadedFiles().size(), 2);
    for (const QString& file : device.downloadedFiles()) {
        QVERIFY(file.contains(QLatin1String("folvar_fw_")));
        QVERIFY2(!QFile::exists(file), qPrintable(file));
    }
}

void TestCubeProgrammerController::phasesWithAndWithoutMassErase_data()
{
    QTest::addColumn<bool>("massErase");
    QTest::addColumn<QStringList>("phases");
    QTest::newRow("plain update") << false << QStringList {"Writing"};
    QTest::newRow("full erase") << true << QStringList {"Erasing flash", "Writing"};
}

void TestCubeProgrammerController::phasesWithAndWithoutMassErase()
{
    QFETCH(bool, massErase);
    QFETCH(QStringList, phases);
    device.attach();
    QSignalSpy phaseSpy(controller, &CubeProgrammerController::flashPhase);
    QSignalSpy completions(controller, &CubeProgrammerController::flashComplete);

    QVERIFY(controller->startFlash(packageOf({64}), massErase));
    QTRY_COMPARE_WITH_TIMEOUT(completions.count(), 1, flashTimeoutMs);
    QCOMPARE(phasesOf(phaseSpy), phases);
    // The massErase call is in the log exactly when the flash asked for it.
    QCOMPARE(device.calls().contains(QStringLiteral("massErase")), massErase);
}

void TestCubeProgrammerController::failedStepsEndInOneFailure_data()
{
    QTest::addColumn<bool>("attached");
    QTest::addColumn<QString>("faults");
    QTest::addColumn<bool>("massErase");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("disconnects");

    // Without a device there is no connection, so no disconnect follows; every other row fails
    // after connecting and must disconnect.
    QTest::newRow("no device") << false << "" << false << "No DFU device found" << false;
    QTest::newRow("erase fails") << true << "erase_error=9" << true << "Mass erase failed (error 9)" << true;
    QTest::newRow("download fails") << true << "download_error=11" << false << "Firmware download failed (error 11)"
                                    << true;
    QTest::newRow("execute fails") << true << "execute_error=-13" << false << "Execute failed (error -13)" << true;
}

void TestCubeProgrammerController::failedStepsEndInOneFailure()
{
    QFETCH(bool, attached);
    QFETCH(QString, faults);
    QFETCH(bool, massErase);
    QFETCH(QString, message);
    QFETCH(bool, disconnects);
    if (attached)
        device.attach();
    device.setFaults(faults);
    QSignalSpy completions(controller, &CubeProgrammerController::flashComplete);

    QVERIFY(controller->startFlash(packageOf({100, 200}), massErase));
    QTRY_COMPARE_WITH_TIMEOUT(completions.count(), 1, flashTimeoutMs);
    waitForWorker();
    QTest::qWait(50);

    QCOMPARE(completions.count(), 1);
    QCOMPARE(completions.first(), (QList<QVariant> {false, message}));
    QCOMPARE(device.calls().contains(QStringLiteral("disconnect")), disconnects);
    // No failed run may execute, and every staged file is deleted whatever step failed.
    QVERIFY(!device.executed());
    for (const QString& file : device.downloadedFiles())
        QVERIFY2(!QFile::exists(file), qPrintable(file));
}

// Erasing first and then failing to stage the image would leave the unit
// without firmware: nothing may reach the unit before every file is written.
void TestCubeProgrammerController::unwritableTemporaryFolderLeavesTheUnitUntouched()
{
    device.attach();
    QSignalSpy completions(controller, &CubeProgrammerController::flashComplete);
    {
        const TemporaryFoldersOverride folders(unwritableFolder, unwritableCacheHome);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot write a temporary firmware")));
        // Mass erase is requested on purpose: failing to stage must stop the flash before the
        // erase too.
        QVERIFY(controller->startFlash(packageOf({100, 200}), true));
        QTRY_COMPARE_WITH_TIMEOUT(completions.count(), 1, flashTimeoutMs);
        waitForWorker();
    }

    QCOMPARE(completions.first().at(0).toBool(), false);
    QVERIFY2(completions.first().at(1).toString().startsWith(
                 QLatin1String("Failed to write temporary firmware file: no folder for temporary files")),
             qPrintable(completions.first().at(1).toString()));
    // Neither a connect attempt nor an erase may appear in the log.
    for (const QString& call : device.calls())
        QVERIFY2(!call.startsWith(QLatin1String("connect")) && call != QLatin1String("massErase"), qPrintable(call));
}

void TestCubeProgrammerController::connectionIsTriedThreeTimes_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<bool>("success");
    // Two failed connects and a third that succeeds must still complete the flash.
    QTest::newRow("third attempt connects") << 2 << true;
    QTest::newRow("all three fail") << 3 << false;
}

void TestCubeProgrammerController::connectionIsTriedThreeTimes()
{
    QFETCH(int, failures);
    QFETCH(bool, success);
    device.attach();
    // connect_failures sets how many connects fail and connect_error the code each returns.
    device.setFaults(QStringLiteral("connect_failures=%1\nconnect_error=7\n").arg(failures));
    QSignalSpy completions(controller, &CubeProgrammerController::flashComplete);
    QElapsedTimer clock;
    clock.start();

    QVERIFY(controller->startFlash(packageOf({32}), false));
    QTRY_COMPARE_WITH_TIMEOUT(completions.count(), 1, flashTimeoutMs);

    QVERIFY2(clock.elapsed() >= 1000, "two pauses of 500 ms between the attempts");
    // Three attempts in both rows: success on the third, or failure after it.
    QCOMPARE(device.calls().filter(QRegularExpression("^connect ")).size(), 3);
    QCOMPARE(completions.first().at(0).toBool(), success);
    if (!success) {
        QCOMPARE(completions.first().at(1).toString(), QStringLiteral("Failed to connect to DFU device (error 7)"));
        // A connection never made is not disconnected.
        QVERIFY(!device.calls().contains(QStringLiteral("disconnect")));
    }
}

void TestCubeProgrammerController::deviceLossIsReportedOnce()
{
    device.attach();
    device.setFaults(QStringLiteral("no_device_lines=2\n"));
    QSignalSpy completions(controller, &CubeProgrammerController::flashComplete);
    QSignalSpy removals(controller, &CubeProgrammerController::deviceRemoved);

    QVERIFY(controller->startFlash(packageOf({500, 500}), false));
    QTRY_COMPARE_WITH_TIMEOUT(completions.count(), 1, flashTimeoutMs);
    // The worker is waited for so its later failure has arrived and can be seen to add nothing.
    waitForWorker(); // its own failure arrives after the loss and is swallowed
    QTest::qWait(50);

    QCOMPARE(completions.count(), 1);
    QCOMPARE(completions.first(), (QList<QVariant> {false, QStringLiteral("Device disconnected during flashing")}));
    // The loss is reported both as one failed completion and as one deviceRemoved.
    QCOMPARE(removals.count(), 1);
}

void TestCubeProgrammerController::ioErrorsBecomeDeviceLossOnlyWithoutProgress_data()
{
    QTest::addColumn<QString>("faults");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message");

    // Two IO error lines 3.2 s apart: a loss, unless progress came in between.
    QTest::newRow("errors keep coming") << "io_errors=2\nio_error_gap_ms=3200\ndownload_error=5\n"
                                        << false << "Device disconnected during flashing";
    QTest::newRow("progress in between") << "io_errors=2\nio_error_gap_ms=3200\nio_error_progress=1\n" << true << "";
    // Three errors 200 ms apart must still end in success.
    QTest::newRow("short burst") << "io_errors=3\nio_error_gap_ms=200\n" << true << "";
}

void TestCubeProgrammerController::ioErrorsBecomeDeviceLossOnlyWithoutProgress()
{
    QFETCH(QString, faults);
    QFETCH(bool, success);
    QFETCH(QString, message);
    device.attach();
    device.setFaults(faults);
    QSignalSpy completions(controller, &CubeProgrammerController::flashComplete);

    QVERIFY(controller->startFlash(packageOf({256}), false));
    QTRY_COMPARE_WITH_TIMEOUT(completions.count(), 1, flashTimeoutMs);
    waitForWorker();
    QTest::qWait(50);

    QCOMPARE(completions.count(), 1);
    // Exactly one completion, with the row's outcome and message; a success carries an empty
    // message.
    QCOMPARE(completions.first(), (QList<QVariant> {success, message}));
}

void TestCubeProgrammerController::abortThenLateCompletion_data()
{
    QTest::addColumn<QString>("faults");
    QTest::addColumn<QList<bool>>("outcomes");
    QTest::addColumn<QString>("workerError"); // what the worker said in the end

    // The worker is not interrupted: a late failure is swallowed, a late
    // successful execute is still reported, since the device did take it.
    QTest::newRow("late failure") << "step_ms=300\nexecute_error=4\n"
                                  << QList<bool> {false} << "Execute failed (error 4)";
    QTest::newRow("late success") << "step_ms=300\n" << QList<bool> {false, true} << "";
}

void TestCubeProgrammerController::abortThenLateCompletion()
{
    QFETCH(QString, faults);
    QFETCH(QList<bool>, outcomes);
    QFETCH(QString, workerError);
    device.attach();
    device.setFaults(faults);
    QSignalSpy completions(controller, &CubeProgrammerController::flashComplete);
    QSignalSpy phases(controller, &CubeProgrammerController::flashPhase);

    QVERIFY(controller->startFlash(packageOf({128}), false));
    QTRY_COMPARE_WITH_TIMEOUT(phases.count(), 1, flashTimeoutMs); // the download is under way
    // Aborting reports the failure at once, with the caller's reason, while the worker is still
    // running.
    QVERIFY(controller->abortFlash(QStringLiteral("Stopped by test")));
    QCOMPARE(completions.count(), 1);
    QCOMPARE(completions.first(), (QList<QVariant> {false, QStringLiteral("Stopped by test")}));

    // A new flash would be credited with the old one's late result.
    QVERIFY(controller->isWorkerBusy());
    // Refused while the old worker is busy.
    QVERIFY(!controller->startFlash(packageOf({16}), false));

    waitForWorker();
    QTest::qWait(50);
    QList<bool> seen;
    for (const QList<QVariant>& arguments : completions)
        seen.append(arguments.at(0).toBool());
    // The late failure adds nothing, so only the abort's `false` is seen; the late success adds a
    // `true` after it.
    QCOMPARE(seen, outcomes);
    QCOMPARE(controller->lastWorkerError(), workerError);

    // Once the worker is free, flashing works again.
    device.reset();
    device.attach();
    QVERIFY(controller->startFlash(packageOf({16}), false));
    // One more completion than the row's outcomes, and it must be a success.
    QTRY_COMPARE_WITH_TIMEOUT(completions.count(), outcomes.size() + 1, flashTimeoutMs);
    QCOMPARE(completions.last().at(0).toBool(), true);
}

void TestCubeProgrammerController::secondFlashAndIdleAbortAreRefused()
{
    // Aborting with nothing running is refused.
    QVERIFY(!controller->abortFlash(QStringLiteral("nothing runs")));

    device.attach();
    // step_ms slows the flash so the second start is sure to arrive while the first still runs.
    device.setFaults(QStringLiteral("step_ms=100\n"));
    QSignalSpy completions(controller, &CubeProgrammerController::flashComplete);
    QVERIFY(controller->startFlash(packageOf({64}), false));
    QVERIFY(!controller->startFlash(packageOf({64}), false));
    QTRY_COMPARE_WITH_TIMEOUT(completions.count(), 1, flashTimeoutMs);
    QCOMPARE(completions.first().at(0).toBool(), true);
    // Once the flash has completed there is nothing left to abort.
    QVERIFY(!controller->abortFlash(QStringLiteral("too late")));
}

// The stand-in reads its device file at every call while tests and the
// simulator attach and detach the device from other threads and processes.
void TestCubeProgrammerController::deviceListNeverShowsADeviceThatIsNotThere()
{
    std::atomic<bool> done {false};
    // Keeps rewriting and removing the device file with a single "USB2" entry as fast as it can.
    std::thread plugging([this, &done] {
        while (!done) {
            device.attach(QStringLiteral("USB2\n"));
            device.detach();
        }
    });
    QStringList seen;
    QElapsedTimer clock;
    clock.start();
    // Samples for at most 500 ms or until the first bad entry.
    while (clock.elapsed() < 500 && seen.isEmpty()) {
        dfuDeviceInfo* devices = nullptr;
        const int count = CubeProgrammerApi::getDfuDeviceList(&devices, CubeProgrammerApi::DfuProductId,
                                                              CubeProgrammerApi::DfuVendorId);
        for (int i = 0; i < count; ++i) {
            // Any index other than "USB2" could only come from reading a partly written file.
            if (QLatin1String(devices[i].usbIndex) != QLatin1String("USB2"))
                seen.append(QString::fromLatin1(devices[i].usbIndex));
        }
        // Each list is freed before the next call fetches a new one.
        CubeProgrammerApi::deleteInterfaceList();
    }
    done = true;
    plugging.join();
    QCOMPARE(seen, QStringList());
}

void TestCubeProgrammerController::pollingReportsDevicesComingAndGoing()
{
    QSignalSpy added(controller, &CubeProgrammerController::deviceAdded);
    QSignalSpy removed(controller, &CubeProgrammerController::deviceRemoved);
    // Starts the periodic device polling that emits deviceAdded and deviceRemoved.
    controller->start();

    device.attach(QStringLiteral("USB1\nUSB2\n"));
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 2, 5000); // one signal per new device
    // Rewriting the file with USB2 alone must report USB1 as removed, and only it.
    device.attach(QStringLiteral("USB2\n"));
    QTRY_COMPARE_WITH_TIMEOUT(removed.count(), 1, 5000);

    // Re-armed detection reports a device that is still there as new.
    controller->rearmDetection();
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 3, 5000);

    device.detach();
    QTRY_COMPARE_WITH_TIMEOUT(removed.count(), 2, 5000);
    // Waits past further polling rounds to show no extra signal follows.
    QTest::qWait(1200);
    QCOMPARE(added.count(), 3);
    QCOMPARE(removed.count(), 2);

    controller->stop();
    // Stopping leaves the controller uninitialized, so a flash is refused.
    QVERIFY(!controller->isInitialized());
    QVERIFY(!controller->startFlash(packageOf({16}), false));
}

QTEST_GUILESS_MAIN(TestCubeProgrammerController)
#include "tst_cubeprogrammercontroller.moc"
