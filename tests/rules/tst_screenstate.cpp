// What the screen shows for a session's state, and what a dropped file is:
// decided without a widget.
#include "kestal.h"
#include "kestaldata.h"
#include "screenstate.h"

#include <QTest>

// Checks what screenStateOf derives from a unit's state, its firmware and the window's facts, and
// what droppedFileKind makes of a file name, with no window involved.
class TestScreenState : public QObject {
    Q_OBJECT

private slots:
    void stateOfTheUnit_data();
    void stateOfTheUnit();
    void deviceModeOverAnUnusableUnit_data();
    void deviceModeOverAnUnusableUnit();
    void versionLine_data();
    void versionLine();
    void droppedFiles_data();
    void droppedFiles();
};

namespace {

// The unit's state and firmware are set by hand, so screenStateOf can be tested without a
// connected unit.
ScreenState stateFor(int deviceState, quint32 firmware, const WindowFacts& facts)
{
    Kestal device(true, 1);
    // Data rows carry states as int, so the value is cast back to the enum here.
    device.state = Kestal::KESTAL_STATE(deviceState);
    device.kestalData->fwVersion = firmware;
    return screenStateOf(device, facts);
}

} // namespace

void TestScreenState::stateOfTheUnit_data()
{
    QTest::addColumn<int>("deviceState");
    QTest::addColumn<bool>("flashEnabled");
    QTest::addColumn<bool>("flashing");
    QTest::addColumn<bool>("updating");
    QTest::addColumn<bool>("testModeOff");
    // With a firmware loaded, the update starts from a spare unit or one in DFU mode.
    QTest::newRow("disconnected") << int(Kestal::DISCONNECTED) << false << false << false << true;
    QTest::newRow("master") << int(Kestal::MASTER) << false << false << false << false;
    QTest::newRow("spare") << int(Kestal::SPARE) << true << false << false << false;
    QTest::newRow("DFU") << int(Kestal::DFU) << true << false << false << false;
    // Waiting for DFU counts as updating but not yet as flashing.
    QTest::newRow("waiting for DFU") << int(Kestal::DFU_WAIT) << false << false << true << true;
    QTest::newRow("flashing") << int(Kestal::DFU_FLASHING) << false << true << true << false;
}

void TestScreenState::stateOfTheUnit()
{
    QFETCH(int, deviceState);
    QFETCH(bool, flashEnabled);
    QFETCH(bool, flashing);
    QFETCH(bool, updating);
    QFETCH(bool, testModeOff);
    WindowFacts facts;
    facts.page = WindowPage::Update;
    facts.firmwareLoaded = true;
    // The unit reports firmware 553 in every row.
    const ScreenState screen = stateFor(deviceState, 553, facts);
    QCOMPARE(screen.flashEnabled, flashEnabled);
    QCOMPARE(screen.flashing, flashing);
    QCOMPARE(screen.updating, updating);
    QCOMPARE(screen.testText == QStringLiteral("Test mode inactivated"), testModeOff);
    // Every state is expected to produce some status.
    QVERIFY(screen.status.has_value());
    // Without a loaded firmware nothing is flashed.
    facts.firmwareLoaded = false;
    // Without loaded firmware, flashing stays disabled for every state, including SPARE and DFU.
    QVERIFY(!stateFor(deviceState, 553, facts).flashEnabled);
}

void TestScreenState::deviceModeOverAnUnusableUnit_data()
{
    QTest::addColumn<DataMode>("mode");
    QTest::addColumn<int>("deviceState");
    QTest::addColumn<quint32>("firmware");
    QTest::addColumn<WindowPage>("page");
    QTest::addColumn<bool>("unusable");
    QTest::addColumn<bool>("dataPage");
    QTest::newRow("computer copy, no unit")
        << DataMode::Computer << int(Kestal::DISCONNECTED) << 0u << WindowPage::Pads << false << true;
    QTest::newRow("unit's copy, no unit")
        << DataMode::Device << int(Kestal::DISCONNECTED) << 0u << WindowPage::Setlists << true << true;
    QTest::newRow("unit's copy, old firmware")
        << DataMode::Device << int(Kestal::SPARE) << 540u << WindowPage::Configuration << true << true;
    QTest::newRow("unit's copy, compatible unit")
        << DataMode::Device << int(Kestal::SPARE) << 553u << WindowPage::Pads << false << true;
    QTest::newRow("unit's copy, service page")
        << DataMode::Device << int(Kestal::DISCONNECTED) << 0u << WindowPage::Service << true << false;
}

void TestScreenState::deviceModeOverAnUnusableUnit()
{
    QFETCH(DataMode, mode);
    QFETCH(int, deviceState);
    QFETCH(quint32, firmware);
    QFETCH(WindowPage, page);
    QFETCH(bool, unusable);
    QFETCH(bool, dataPage);
    WindowFacts facts;
    facts.dataMode = mode;
    facts.page = page;
    const ScreenState screen = stateFor(deviceState, firmware, facts);
    // readOnly depends on the data mode alone, whatever the unit's state.
    QCOMPARE(screen.readOnly, mode == DataMode::Device);
    QCOMPARE(screen.unusable, unusable);
    QCOMPARE(screen.dataPage, dataPage);
}

void TestScreenState::versionLine_data()
{
    QTest::addColumn<QString>("unavailable");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing loaded") << QString() << false << QString();
    // The text names the unit's firmware, 553 from stateFor, and the loaded one, 560 set in
    // versionLine.
    QTest::newRow("loaded") << QString() << true << "Valid version loaded. Click Update to flash from v553 to v560";
    // This row exists only when the missing update system is not reported in a box at start; its
    // expected text is built by the same dfuUnavailableText with the reason.
    if (!DfuUnavailableBoxAtStart)
        QTest::newRow("update system missing")
            << "no library" << true << dfuUnavailableText(QStringLiteral("no library"));
}

void TestScreenState::versionLine()
{
    QFETCH(QString, unavailable);
    QFETCH(bool, loaded);
    QFETCH(QString, expected);
    WindowFacts facts;
    facts.firmwareLoaded = loaded;
    facts.loadedFirmwareVersion = 560;
    facts.dfuUnavailableReason = unavailable;
    QCOMPARE(stateFor(Kestal::SPARE, 553, facts).versionText, expected);
}

void TestScreenState::droppedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("serviceUnlocked");
    QTest::addColumn<DroppedFile>("kind");
    // The kind is taken from the file name alone. A .hex file counts as a loaded binary only with
    // the service unlocked.
    QTest::newRow("binary") << "/tmp/app.bin" << false << DroppedFile::Binary;
    QTest::newRow("hex, service unlocked") << "/tmp/app.hex" << true << DroppedFile::LoadedBinary;
    QTest::newRow("manifest") << "/tmp/manifest.json" << false << DroppedFile::Manifest;
    QTest::newRow("container") << "/tmp/app.kbf" << false << DroppedFile::Container;
    QTest::newRow("service key") << "/media/key/maint.access" << false << DroppedFile::ServiceKey;
    // A data file is ignored here even with the service unlocked.
    QTest::newRow("data file") << "/tmp/live.kcf" << true << DroppedFile::Ignored;
    // maint.access is recognised only as the file's own name, not as a folder in its path.
    QTest::newRow("key's name in a folder only") << "/tmp/maint.access/app.txt" << true << DroppedFile::Ignored;
}

void TestScreenState::droppedFiles()
{
    QFETCH(QString, name);
    QFETCH(bool, serviceUnlocked);
    QFETCH(DroppedFile, kind);
    QCOMPARE(droppedFileKind(name, serviceUnlocked), kind);
}

QTEST_GUILESS_MAIN(TestScreenState)
#include "tst_screenstate.moc"
