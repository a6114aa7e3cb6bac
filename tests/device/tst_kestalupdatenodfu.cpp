// A session whose USB/DFU support could not start: it says so once, and every
// update is refused before the unit is asked to leave MIDI.
#include "dfudetecter.h"
#include "sessionbench.h"

#include <QSignalSpy>
#include <QtTest>

class TestKestalUpdateNoDfu : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void updateRefusedWithoutDfuSupport();
};

void TestKestalUpdateNoDfu::initTestCase()
{
    // Set by the test's environment to a folder without the programming library.
    QVERIFY(!qEnvironmentVariableIsEmpty("FOLVAR_CUBEPROGRAMMER_DIR"));
}

void TestKestalUpdateNoDfu::updateRefusedWithoutDfuSupport()
{
    SessionBench bench;
    Kestal& kestal = *bench.kestal;
    QSignalSpy unavailable(&kestal, &Kestal::dfuUnavailable);
    QTRY_COMPARE(unavailable.count(), 1);
    QVERIFY(!unavailable.at(0).at(0).toString().isEmpty());
    QVERIFY(!kestal.dfuDetector()->isStarted());

    bench.plug();
    QTRY_COMPARE(kestal.deviceFirmwareVersion, bench.device.firmwareVersion);
    kestal.setDFUBinary(QByteArray("FOLVARFW:600"));
    QSignalSpy failed(&kestal, &Kestal::updateFailed);
    kestal.updateKestal(false);

    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(),
             QStringLiteral("USB/DFU support failed to start, so the firmware cannot be updated. Please send the "
                            "log file to support."));
    QCOMPARE(kestal.state, Kestal::SPARE);
    QVERIFY(!bench.ports->sentFrames().contains(frameMidiMessage(updateModeRequest())));
    QCOMPARE(unavailable.count(), 1);
}

QTEST_GUILESS_MAIN(TestKestalUpdateNoDfu)
#include "tst_kestalupdatenodfu.moc"
