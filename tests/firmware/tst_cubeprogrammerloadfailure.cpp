// Without the programming library: every wrapper fails softly and the
// controller and the detector report why they cannot start.
#include "cubeprogrammercontroller.h"
#include "cubeprogrammerloader.h"
#include "dfudetecter.h"

#include <QSignalSpy>
#include <QtTest>

class TestCubeProgrammerLoadFailure : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void wrappersFailWithoutLibrary();
    void controllerReportsTheLoadFailure();
    void detecterReportsInitialisationFailure();
};

// A failed check here stops the whole run, since every later test needs the library to be missing.
void TestCubeProgrammerLoadFailure::initTestCase()
{
    // Set by the test's environment to a folder without the library.
    QVERIFY(!qEnvironmentVariableIsEmpty("FOLVAR_CUBEPROGRAMMER_DIR"));
}

void TestCubeProgrammerLoadFailure::wrappersFailWithoutLibrary()
{
    // The loader shows the failure three ways: a false result, a non-zero last error and a
    // non-empty reason text.
    QVERIFY(!cubeprogrammer_dynload_init());
    QVERIFY(cubeprogrammer_dynload_last_error() != 0);
    QVERIFY(!cubeprogrammer_dynload_failure_reason().isEmpty());

    // devices must still be null after the failed list call, so that wrapper leaves its
    // out-parameter untouched; each wrapper with a result gives -1.
    dfuDeviceInfo* devices = nullptr;
    char index[] = "USB1";
    QCOMPARE(
        CubeProgrammerApi::getDfuDeviceList(&devices, CubeProgrammerApi::DfuProductId, CubeProgrammerApi::DfuVendorId),
        -1);
    QCOMPARE(devices, nullptr);
    QCOMPARE(CubeProgrammerApi::connectDfuBootloader(index), -1);
    QCOMPARE(CubeProgrammerApi::massErase(nullptr), -1);
    QCOMPARE(CubeProgrammerApi::downloadFile(L"/nowhere.bin", FlashBaseAddress, 0, 0, L""), -1);
    QCOMPARE(CubeProgrammerApi::execute(FlashBaseAddress), -1);
    // The void wrappers have no result to check; the test only requires that they return.
    CubeProgrammerApi::deleteInterfaceList();
    CubeProgrammerApi::disconnect();
    CubeProgrammerApi::setLoadersPath("/nowhere");
    CubeProgrammerApi::setDisplayCallbacks({nullptr, nullptr, nullptr});
}

void TestCubeProgrammerLoadFailure::controllerReportsTheLoadFailure()
{
    CubeProgrammerController controller;
    // The controller's message begins with a fixed prefix and embeds the loader's own reason, so
    // both appear in one text.
    QVERIFY(!controller.initialize());
    QVERIFY(!controller.isInitialized());
    QVERIFY2(controller.lastError().startsWith(QLatin1String("Could not load CubeProgrammer/")),
             qPrintable(controller.lastError()));
    QVERIFY(controller.lastError().contains(cubeprogrammer_dynload_failure_reason()));

    // Every entry point is then called on the uninitialised controller; the two that return a
    // result refuse with false.
    controller.start();
    controller.rearmDetection();
    QVERIFY(!controller.startFlash(FirmwarePackage(), false));
    QVERIFY(!controller.abortFlash(QStringLiteral("nothing runs")));
    controller.stop();
}

void TestCubeProgrammerLoadFailure::detecterReportsInitialisationFailure()
{
    DFUdetecter detecter;
    QSignalSpy failures(&detecter, &DFUdetecter::initializationFailed);
    QSignalSpy changes(&detecter, &DFUdetecter::dfuStatusChange);

    // A failed launch emits initializationFailed once with the same prefixed message, keeps the
    // state DISCONNECTED and emits no status change.
    QVERIFY(!detecter.launch());
    QVERIFY(!detecter.isStarted());
    QCOMPARE(failures.count(), 1);
    QVERIFY(failures.first().at(0).toString().startsWith(QLatin1String("Could not load CubeProgrammer/")));
    QCOMPARE(detecter.getState(), DFUdetecter::DISCONNECTED);
    QCOMPARE(changes.count(), 0);

    // Asking for an update after a failed launch still moves the state to DFU_FLASHING_FAILED.
    detecter.launchUpdate(FirmwarePackage(), false);
    QCOMPARE(detecter.getState(), DFUdetecter::DFU_FLASHING_FAILED);
}

QTEST_GUILESS_MAIN(TestCubeProgrammerLoadFailure)
#include "tst_cubeprogrammerloadfailure.moc"
