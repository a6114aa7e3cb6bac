// The main window on the offscreen platform, its device session wired to a
// simulated unit through in-process ports. Widgets are found by object name and
// every box is answered through DialogRunner.
#include "dfudetecter.h"
#include "dialogrunner.h"
#include "imagehelpers.h"
#include "kestal.h"
#include "kestaldata.h"
#include "kestalpadmodel.h"
#include "mainwindow.h"
#include "midimanager.h"
#include "simulatedkestal.h"
#include "simulatedportbackend.h"
#include "standindevice.h"
#include "testdata.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Limit for waits on the unit's first read and on the session settling, in milliseconds as the
// QTRY macros take it.
constexpr int FirstReadMs = 20000;
// The update road polls the DFU device once a second.
constexpr int UpdateRoadMs = 30000;

// The spare-port names that plug() uses by default. The master test names "Kestal Master" ports
// instead and expects the MASTER state.
const QString SpareIn = QStringLiteral("Kestal Spare In");
const QString SpareOut = QStringLiteral("Kestal Spare Out");
// The texts label_configuratorIncompatibility shows, compared word for word.
const QString NotCompatibleText = QStringLiteral("Kestal firmware version not compatible with Configurator");
const QString NotRetrievedText = QStringLiteral("Version not yet retrieved from Kestal...");
const QString NotConnectedText = QStringLiteral("Kestal not connected");

// A window whose device session talks to a simulated unit, with timers short
// enough for a conversation to take milliseconds.
struct WindowBench {
    // Declared first, so it is destroyed after the window, whose backend holds a pointer to it.
    SimulatedKestal unit;
    // Stays valid as long as the window, which owns the backend it points at.
    SimulatedPortBackend* ports = nullptr;
    std::unique_ptr<MainWindow> window;
    QTemporaryDir backups;

    WindowBench()
    {
        auto backend = std::make_unique<SimulatedPortBackend>(&unit);
        ports = backend.get();
        // The window takes ownership of the backend and builds its device session on it.
        window = std::make_unique<MainWindow>(std::move(backend));
        window->setBackupFolder(backups.path());
        // Polling every 10 and pinging every 50 let a whole read of the unit finish in
        // milliseconds.
        session()->midiManager()->setPollInterval(10);
        session()->setPingInterval(50);
        window->show();
    }

    Kestal* session() const { return window->deviceSession(); }
    KestalData* data() const { return session()->kestalData; }

    template <typename Widget>
    Widget* find(const char* name) const
    {
        auto* widget = window->findChild<Widget*>(QLatin1String(name));
        if (!widget)
            qFatal("no widget named %s", name);
        return widget;
    }

    void click(const char* buttonName) { find<QPushButton>(buttonName)->click(); }
    // isHidden reads the widget's own hide flag, so a widget on a page that is not current still
    // counts as shown unless it was hidden itself.
    bool shown(const char* name) const { return !find<QWidget>(name)->isHidden(); }
    QString text(const char* labelName) const { return find<QLabel>(labelName)->text(); }

    void plug(const QString& input = SpareIn, const QString& output = SpareOut)
    {
        // Naming the ports is what makes the unit appear to the session's port polling.
        ports->setPortNames({input}, {output});
    }

    // The unit is on the ports, and its configuration, pads and setlists have been read.
    bool firstReadDone() const { return data()->hwVersion != 0 && session()->copyComplete() && session()->isIdle(); }

    // Sets the session state as the session would, and redraws.
    void showState(int state)
    {
        // Any int is cast, so states outside the enum, such as 9, can be pushed to test how the
        // window copes. No transition logic of the session runs.
        session()->state = Kestal::KESTAL_STATE(state);
        window->updateUX();
    }

    // Counts, over the bench's whole life, the frames whose byte at index 2 equals the command.
    // Calls made after an update therefore include everything sent before it.
    int framesSent(int command) const
    {
        int count = 0;
        for (const QByteArray& frame : ports->sentFrames())
            count += quint8(frame.at(2)) == command ? 1 : 0;
        return count;
    }
};

// What the status row's picture shows for an icon, drawn the way the window draws it.
QImage statusPicture(const QString& icon, const QLabel* label)
{
    // The probe has the real label's size, so the icon is drawn at the same size and the two
    // pixmaps can be compared as images.
    QLabel probe;
    probe.resize(label->size());
    loadSvg(icon, &probe);
    return probe.pixmap().toImage();
}

QString describe(const ConfigParams& config)
{
    // One string per configuration, so a failed comparison prints all five fields at once.
    return QStringLiteral("display %1 theme %2 brightness %3 mode %4 midi-in %5")
        .arg(config.displayMode)
        .arg(config.theme)
        .arg(config.brightness)
        .arg(config.mode)
        .arg(config.midiIn);
}

// What the configuration page's editors show, in the same words.
QString describeEditors(const WindowBench& bench)
{
    // The day radio stands for theme 1 and night for 0. The combos give their indices, in
    // makeConfig's order: display, theme, brightness, mode, midi-in.
    return describe(makeConfig(quint32(bench.find<QComboBox>("combo_altDisplay")->currentIndex()),
                               bench.find<QRadioButton>("radio_day")->isChecked() ? 1 : 0,
                               quint32(bench.find<QSpinBox>("spinbox_brightness")->value()),
                               quint32(bench.find<QComboBox>("combo_mode")->currentIndex()),
                               bench.find<QCheckBox>("check_midiIn")->isChecked()));
}

// A raw image that the simulated unit takes as the given firmware version once flashed.
QString writeImage(const QTemporaryDir& folder, int version)
{
    // Example: version 554 gives kestal-554.bin in the folder. If the file cannot be created, an
    // empty path is returned and loadFile gets that.
    const QString path = folder.filePath(QStringLiteral("kestal-%1.bin").arg(version));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(QByteArray(512, '\x11') + "FOLVARFW:" + QByteArray::number(version) + QByteArray(256, '\x22'));
    return path;
}

} // namespace

// Checks of the main window against a simulated unit. It covers the status row, which pages and
// notices show in each state, device versus computer mode, pad navigation, the first read of a
// demo unit, and the firmware update path through DFU.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void statusRowFollowsTheSessionState_data();
    void statusRowFollowsTheSessionState();
    void unknownStateLeavesTheStatusRow();
    void compatibilityDecidesWhatTheDevicePagesShow_data();
    void compatibilityDecidesWhatTheDevicePagesShow();
    void readOnlyNoticeOnDataPagesInDeviceMode_data();
    void readOnlyNoticeOnDataPagesInDeviceMode();
    void masterUnitAsksForUsbBOnTheUpdatePage();
    void navigationNeverStrandsTheUser_data();
    void navigationNeverStrandsTheUser();
    void modeTabResetsTheBankTab();
    void demoUnitShowsItsIdentityOnceRead();
    void deviceModeNeverWritesIntoTheComputerCopy();
    void flashButtonComesBackAfterThePause();
    void identityWrittenBackOnceAfterAnUpdate_data();
    void identityWrittenBackOnceAfterAnUpdate();

private:
    StandInDevice standIn; // first: names the programmer's state folder for the process
    std::unique_ptr<WindowBench> bench;
    // Texts of the message boxes shown during a test, in order. They are cleared in init.
    QStringList boxTexts;
};

void TestMainWindow::initTestCase()
{
    QVERIFY(standIn.isValid());
    QStandardPaths::setTestModeEnabled(true);
    // Also drops every message in the cubeprogrammer categories, not only debug and info.
    QLoggingCategory::setFilterRules(QStringLiteral("midi*.debug=false\nmidi*.info=false\ncubeprogrammer*=false"));
    // Every message box is recorded and answered Ok, and any other dialog is rejected at once, so
    // no dialog waits for a user on the offscreen platform.
    DialogRunner::setRunner([this](QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            boxTexts.append(box->text());
            return int(QMessageBox::Ok);
        }
        return int(QDialog::Rejected);
    });
}

void TestMainWindow::init()
{
    standIn.reset();
    boxTexts.clear();
    bench = std::make_unique<WindowBench>();
}

void TestMainWindow::cleanup()
{
    bench.reset();
}

void TestMainWindow::statusRowFollowsTheSessionState_data()
{
    // previous is shown before state, so the row checks what the window draws after that
    // transition rather than from start-up.
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("connectUsbB");
    QTest::addColumn<bool>("doNotDisconnect");

    const QString connected = QStringLiteral(":/icons/connected.svg");
    const QString warning = QStringLiteral(":/icons/warning.svg");
    const QString update = QStringLiteral("push_update");
    const QString setlists = QStringLiteral("push_setlists");
    // Only a master unit on the update page asks for USB B with its own icon. On another page the
    // same master shows as connected.
    QTest::newRow("master on the update page")
        << int(Kestal::DISCONNECTED) << int(Kestal::MASTER) << update << QStringLiteral(":/icons/connect_spare.svg")
        << QStringLiteral("Connect USB B") << true << false;
    QTest::newRow("master elsewhere") << int(Kestal::DISCONNECTED) << int(Kestal::MASTER) << setlists << connected
                                      << QStringLiteral("Connected") << false << false;
    QTest::newRow("spare on the update page") << int(Kestal::MASTER) << int(Kestal::SPARE) << update << connected
                                              << QStringLiteral("Connected") << false << false;
    QTest::newRow("dfu") << int(Kestal::DFU_WAIT) << int(Kestal::DFU) << update << connected
                         << QStringLiteral("(DFU) Connected") << false << false;
    // Only flashing shows the do-not-disconnect warning and the progress bar.
    QTest::newRow("flashing") << int(Kestal::DFU) << int(Kestal::DFU_FLASHING) << update << warning
                              << QStringLiteral("Updating...") << false << true;
    QTest::newRow("unplugged while flashing")
        << int(Kestal::DFU_FLASHING) << int(Kestal::DISCONNECTED) << update
        << QStringLiteral(":/icons/not connected.svg") << QStringLiteral("Disconnected") << false << false;
    QTest::newRow("waiting for dfu after master") << int(Kestal::MASTER) << int(Kestal::DFU_WAIT) << update << warning
                                                  << QStringLiteral("Entering DFU mode...") << false << false;
}

void TestMainWindow::statusRowFollowsTheSessionState()
{
    QFETCH(int, previous);
    QFETCH(int, state);
    QFETCH(QString, page);
    QFETCH(QString, icon);
    QFETCH(QString, text);
    QFETCH(bool, connectUsbB);
    QFETCH(bool, doNotDisconnect);

    // The page is opened first because what the status row says depends on the page.
    bench->click(page.toLatin1().constData());
    bench->showState(previous);
    bench->showState(state);

    QCOMPARE(bench->text("label_status_connection"), text);
    const auto* picture = bench->find<QLabel>("label_status_connected");
    // The label's pixmap is compared pixel by pixel with the icon drawn afresh, and a failure
    // names the icon.
    QVERIFY2(picture->pixmap().toImage() == statusPicture(icon, picture), qPrintable(icon));
    QCOMPARE(bench->shown("label_connect_usbb"), connectUsbB);
    QCOMPARE(bench->shown("label_doNotDisconnect"), doNotDisconnect);
    QCOMPARE(bench->shown("progressBar"), doNotDisconnect);
    // Only the disconnected and DFU-wait rows check the test-mode label.
    if (state == Kestal::DISCONNECTED || state == Kestal::DFU_WAIT)
        QCOMPARE(bench->text("label_test"), QStringLiteral("Test mode inactivated"));
}

void TestMainWindow::unknownStateLeavesTheStatusRow()
{
    // DFU first gives the row a known text and picture to keep.
    bench->showState(Kestal::DFU);
    const QImage before = bench->find<QLabel>("label_status_connected")->pixmap().toImage();
    // The test fails unless state 9 logs exactly this critical message.
    QTest::ignoreMessage(QtCriticalMsg, "Kestal connection state unknown");
    bench->showState(9);
    QCOMPARE(bench->text("label_status_connection"), QStringLiteral("(DFU) Connected"));
    QVERIFY(bench->find<QLabel>("label_status_connected")->pixmap().toImage() == before);
}

void TestMainWindow::compatibilityDecidesWhatTheDevicePagesShow_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("firmware");
    QTest::addColumn<bool>("deviceMode");
    QTest::addColumn<QString>("notice"); // empty: no notice, the device's data is shown
    QTest::addColumn<bool>("transfer");

    // In these rows, firmware 0 and 532 read as not yet retrieved, 533 and 552 as incompatible,
    // and 553 as compatible, for master and spare alike.
    QTest::newRow("532 never reported") << int(Kestal::SPARE) << 532 << true << NotRetrievedText << false;
    QTest::newRow("533 too old") << int(Kestal::SPARE) << 533 << true << NotCompatibleText << false;
    QTest::newRow("552 too old") << int(Kestal::MASTER) << 552 << true << NotCompatibleText << false;
    QTest::newRow("553 compatible") << int(Kestal::SPARE) << 553 << true << QString() << true;
    QTest::newRow("master 553 compatible") << int(Kestal::MASTER) << 553 << true << QString() << true;
    QTest::newRow("not yet read") << int(Kestal::SPARE) << 0 << true << NotRetrievedText << false;
    // Without a unit in MASTER or SPARE, even firmware 553 gives the not-connected notice.
    QTest::newRow("no unit") << int(Kestal::DISCONNECTED) << 553 << true << NotConnectedText << false;
    QTest::newRow("unit in dfu mode") << int(Kestal::DFU) << 553 << true << NotConnectedText << false;
    // In computer mode no notice shows, yet the transfer still depends on the unit's firmware: off
    // at 552, on at 553.
    QTest::newRow("552 in computer mode") << int(Kestal::SPARE) << 552 << false << QString() << false;
    QTest::newRow("553 in computer mode") << int(Kestal::SPARE) << 553 << false << QString() << true;
}

void TestMainWindow::compatibilityDecidesWhatTheDevicePagesShow()
{
    QFETCH(int, state);
    QFETCH(int, firmware);
    QFETCH(bool, deviceMode);
    QFETCH(QString, notice);
    QFETCH(bool, transfer);

    // The version is written straight into the session's data; no unit is plugged in this test.
    bench->data()->fwVersion = quint32(firmware);
    bench->click("push_setlists");
    bench->click(deviceMode ? "push_switchToKestal" : "push_switchToComputer");
    bench->showState(state);

    QCOMPARE(bench->shown("label_configuratorIncompatibility"), !notice.isEmpty());
    if (!notice.isEmpty())
        QCOMPARE(bench->text("label_configuratorIncompatibility"), notice);
    // The device's tabs, tables and parameters show exactly when no notice does.
    for (const char* name : {"tabWidget_setlist", "tabWidget_pad", "tabWidget_pad_2", "tableView_setlist",
                             "tableView_pads", "groupBox_param"})
        QVERIFY2(bench->shown(name) == notice.isEmpty(), name);

    auto* button = bench->find<QPushButton>("push_transfer");
    // The unit's copy is taken only once read completely, which this unit never is.
    const bool readPending = deviceMode && !bench->session()->copyComplete();
    // Example: the "553 compatible" row allows a transfer, but in device mode the copy is never
    // complete here, so the button stays disabled. In computer mode with 553 it is enabled.
    QCOMPARE(button->isEnabled(), transfer && !readPending);
    // The dynamic "class" property marks the button connected or disconnected along with the
    // transfer.
    QCOMPARE(button->property("class").toString(),
             transfer ? QStringLiteral("connected") : QStringLiteral("disconnected"));
    // The serial-number button needs only a nonzero firmware version, whatever the state.
    QCOMPARE(bench->find<QPushButton>("push_sn")->isEnabled(), firmware != 0);

    // The notice belongs to the data pages only.
    bench->click("push_update");
    QVERIFY(!bench->shown("label_configuratorIncompatibility"));
}

void TestMainWindow::readOnlyNoticeOnDataPagesInDeviceMode_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("deviceMode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("importExport");

    QTest::newRow("setlists, device") << "push_setlists" << true << "SETLISTS" << true << false;
    QTest::newRow("pads, device") << "push_pads" << true << "PADS" << true << false;
    QTest::newRow("configuration, device") << "push_configuration" << true << "CONFIGURATION" << true << false;
    QTest::newRow("configuration, computer") << "push_configuration" << false << "CONFIGURATION" << false << true;
    QTest::newRow("update, device") << "push_update" << true << "UPDATE" << false << false;
    QTest::newRow("update, computer") << "push_update" << false << "UPDATE" << false << false;
}

void TestMainWindow::readOnlyNoticeOnDataPagesInDeviceMode()
{
    QFETCH(QString, page);
    QFETCH(bool, deviceMode);
    QFETCH(QString, title);
    QFETCH(bool, readOnly);
    QFETCH(bool, importExport);

    // The switch first, from a data page, so that the page change comes last.
    bench->click("push_setlists");
    bench->click(deviceMode ? "push_switchToKestal" : "push_switchToComputer");
    bench->click(page.toLatin1().constData());

    QCOMPARE(bench->text("label_top"), title);
    QCOMPARE(bench->shown("label_readOnly"), readOnly);
    // Import and export show only on the configuration page in computer mode.
    for (const char* name : {"push_import", "push_export", "label_importExport"})
        QVERIFY2(bench->shown(name) == importExport, name);
    // The configuration editors follow the mode on every page: disabled in device mode, enabled in
    // computer mode.
    for (const char* name :
         {"combo_altDisplay", "combo_mode", "radio_day", "radio_night", "spinbox_brightness", "check_midiIn"})
        QVERIFY2(bench->find<QWidget>(name)->isEnabled() == !deviceMode, name);
    // The tables of the unit's copy are read-only, not disabled: they still scroll, select and copy.
    for (const char* name : {"tableView_pads", "tableView_setlist"}) {
        auto* table = bench->find<QAbstractItemView>(name);
        QVERIFY2(table->isEnabled(), name);
        QVERIFY2((table->editTriggers() == QAbstractItemView::NoEditTriggers) == deviceMode, name);
    }
    // Adding a setlist is offered only in computer mode, and the transfer label names the other
    // side as its destination.
    QCOMPARE(bench->shown("push_addSetlist"), !deviceMode);
    QCOMPARE(bench->text("label_transfer"),
             deviceMode ? QStringLiteral("Transfer to Computer") : QStringLiteral("Transfer to Kestal"));
}

void TestMainWindow::masterUnitAsksForUsbBOnTheUpdatePage()
{
    bench->plug(QStringLiteral("Kestal Master In"), QStringLiteral("Kestal Master Out"));
    // The "Master" port names are what put the session in the MASTER state.
    QTRY_COMPARE_WITH_TIMEOUT(bench->session()->state, Kestal::MASTER, FirstReadMs);

    // The window opens on the home page; the update page asks for the spare port.
    QCOMPARE(bench->text("label_status_connection"), QStringLiteral("Connected"));
    bench->click("push_update");
    QCOMPARE(bench->text("label_status_connection"), QStringLiteral("Connect USB B"));
    QVERIFY(bench->shown("label_connect_usbb"));

    bench->click("push_setlists");
    QCOMPARE(bench->text("label_status_connection"), QStringLiteral("Connected"));
    QVERIFY(!bench->shown("label_connect_usbb"));

    // Back through the home page's tile as well as the left column's button.
    for (const char* button : {"push_update_2", "push_configuration", "push_update"}) {
        // Each click is checked on the page it lands on: the update page asks for USB B and every
        // other page says connected.
        bench->click(button);
        const bool updatePage = bench->text("label_top") == QLatin1String("UPDATE");
        QCOMPARE(bench->text("label_status_connection"),
                 updatePage ? QStringLiteral("Connect USB B") : QStringLiteral("Connected"));
        QCOMPARE(bench->shown("label_connect_usbb"), updatePage);
    }
    // A master unit cannot be updated: the flash button waits for the spare port.
    QVERIFY(!bench->find<QPushButton>("push_flash")->isEnabled());
}

void TestMainWindow::modeTabResetsTheBankTab()
{
    // Pads are named P0, P1 and so on in position order, and go into the computer copy, so no unit
    // is needed.
    QList<pad> pads;
    for (int position = 0; position < PadCount; ++position)
        pads.append(makeDefaultPad(QStringLiteral("P%1").arg(position), BLUE));
    bench->window->computerSession()->transferPads(pads);
    bench->click("push_pads");

    auto* modes = bench->find<QTabWidget>("tabWidget_pad");
    auto* banks = bench->find<QTabWidget>("tabWidget_pad_2");
    banks->setCurrentIndex(3);
    // The expected names fit four pads per bank and sixteen per mode. Bank 3 of the first mode
    // starts at 3 × 4 = P12, bank 0 of mode 1 at P16, and bank 2 of mode 1 at 16 + 2 × 4 = P24.
    QCOMPARE(bench->find<QTableView>("tableView_pads")
                 ->model()
                 ->data(bench->find<QTableView>("tableView_pads")->model()->index(KestalPadModel::NameRow, 0)),
             QVariant(QStringLiteral("P12")));

    // Changing the mode tab must send the bank tab back to bank 0.
    modes->setCurrentIndex(1);
    QCOMPARE(modes->tabText(1), QStringLiteral("Protools"));
    QCOMPARE(banks->currentIndex(), 0);
    QCOMPARE(banks->tabText(0), QStringLiteral("Bank 1"));
    auto* model = qobject_cast<KestalPadModel*>(bench->find<QTableView>("tableView_pads")->model());
    QVERIFY(model);
    QCOMPARE(model->mode, MODE_PROTOOLS);
    QStringList shown;
    for (int column = 0; column < model->columnCount(); ++column)
        shown << model->data(model->index(KestalPadModel::NameRow, column)).toString();
    QCOMPARE(shown, QStringList({"P16", "P17", "P18", "P19"}));

    // A bank change within the mode keeps the mode.
    banks->setCurrentIndex(2);
    QCOMPARE(modes->currentIndex(), 1);
    QCOMPARE(model->data(model->index(KestalPadModel::NameRow, 0)).toString(), QStringLiteral("P24"));
}

void TestMainWindow::demoUnitShowsItsIdentityOnceRead()
{
    // The identity values are later shown unchanged in the labels, and the date code as a plain
    // number.
    bench->unit.seedDemo();
    bench->unit.serialNumber = 40312;
    bench->unit.dateCode = 1718000000;
    bench->unit.firmwareVersion = 561;
    bench->unit.hardwareVersion = 4;
    // The window says disconnected until the ports are named.
    QCOMPARE(bench->text("label_status_connection"), QStringLiteral("Disconnected"));

    bench->plug();
    QTRY_VERIFY_WITH_TIMEOUT(bench->firstReadDone(), FirstReadMs);

    QCOMPARE(bench->text("label_status_connection"), QStringLiteral("Connected"));
    QCOMPARE(bench->text("label_SN"), QStringLiteral("Serial number: 40312"));
    QCOMPARE(bench->text("label_datecode"), QStringLiteral("Date code: 1718000000"));
    QCOMPARE(bench->text("label_FW_version"), QStringLiteral("FW version: 561"));
    QCOMPARE(bench->text("label_HW_version"), QStringLiteral("HW version: 4"));
    for (const char* name : {"label_SN", "label_datecode", "label_FW_version", "label_HW_version"})
        QVERIFY2(bench->shown(name), name);
    QVERIFY(bench->find<QPushButton>("push_transfer")->isEnabled());

    bench->click("push_setlists");
    bench->click("push_switchToKestal");
    // The demo unit's setlists fill ten tabs once device mode is on.
    QCOMPARE(bench->find<QTabWidget>("tabWidget_setlist")->count(), 10);
    QVERIFY(bench->shown("push_exportSetlistToPDF"));

    // Unplugged, the identity goes with the unit.
    bench->ports->unplug();
    // The waits use FirstReadMs, since the session notices the unplug only when it polls.
    QTRY_COMPARE_WITH_TIMEOUT(bench->text("label_status_connection"), QStringLiteral("Disconnected"), FirstReadMs);
    QVERIFY(!bench->shown("label_SN"));
    QCOMPARE(bench->text("label_configuratorIncompatibility"), NotConnectedText);
}

void TestMainWindow::deviceModeNeverWritesIntoTheComputerCopy()
{
    const ConfigParams onComputer = makeConfig(1, 0, 20, 2, false);
    // The unit and the computer copy get configurations that differ in every field, so each editor
    // shows which copy it reads.
    const ConfigParams onUnit = makeConfig(3, 1, 75, 7, true);
    bench->unit.config = onUnit;
    bench->window->computerSession()->transferConfiguration(onComputer);
    bench->plug();
    QTRY_VERIFY_WITH_TIMEOUT(bench->firstReadDone(), FirstReadMs);

    bench->click("push_configuration");
    // Computer mode is the default, so the editors show the computer copy before the switch.
    QCOMPARE(describeEditors(*bench), describe(onComputer));
    bench->click("push_switchToKestal");
    QCOMPARE(describeEditors(*bench), describe(onUnit));

    // The unit's configuration changes and is read again while it is on screen.
    bench->unit.config = makeConfig(4, 0, 5, 9, false);
    // The unit announces new configuration data, and the session must read it again and refresh
    // the editors while device mode is on screen.
    bench->unit.raiseDataAvailable(Kestal::ConfigurationAvailable);
    QTRY_COMPARE_WITH_TIMEOUT(describeEditors(*bench), describe(bench->unit.config), FirstReadMs);

    bench->click("push_switchToComputer");
    // The device read left the computer copy exactly as it was transferred.
    QCOMPARE(describe(bench->window->computerSession()->kestalData->config), describe(onComputer));
    QCOMPARE(describeEditors(*bench), describe(onComputer));

    // A user's edit still reaches the computer's copy, and only there.
    bench->find<QSpinBox>("spinbox_brightness")->setValue(33);
    bench->find<QRadioButton>("radio_day")->setChecked(true);
    // Brightness 33 and day, which is theme 1, turn (1, 0, 20, 2, false) into (1, 1, 33, 2,
    // false). The device data still equals the unit's configuration.
    QCOMPARE(describe(bench->window->computerSession()->kestalData->config), describe(makeConfig(1, 1, 33, 2, false)));
    QCOMPARE(describe(bench->data()->config), describe(bench->unit.config));
}

void TestMainWindow::flashButtonComesBackAfterThePause()
{
    constexpr int PauseMs = 400;
    bench->window->setFlashButtonPause(PauseMs);
    bench->unit.seedDemo();
    bench->plug();
    QTRY_VERIFY_WITH_TIMEOUT(bench->firstReadDone(), FirstReadMs);
    // The DFU detector must have started before an image is loaded and flashed.
    QTRY_VERIFY_WITH_TIMEOUT(bench->session()->dfuDetector()->isStarted(), FirstReadMs);
    // The ping interval is raised to 3600 × 1000 so no ping comes during the timed check.
    bench->session()->setPingInterval(3600 * 1000);

    QTemporaryDir folder;
    // A version-554 image loads and enables the flash button.
    QVERIFY(bench->window->loadFile(writeImage(folder, 554)));
    auto* flash = bench->find<QPushButton>("push_flash");
    QVERIFY(flash->isEnabled());

    // An image that the session refuses before it asks the unit anything:
    // crossing 6.0.0 erases the chip, and this one brings no bootloader.
    FirmwareSegment application;
    application.address = FlashBaseAddress + 0x10000;
    application.data = QByteArray(1024, '\x33');
    FirmwarePackage package;
    package.version = 600;
    package.type = QStringLiteral("BIN_MULTI");
    package.segments = {application};
    package.valid = true;
    // This package replaces the one loaded from the file, so the click below flashes it.
    bench->session()->setDFUPackage(package);

    QElapsedTimer clock;
    clock.start();
    flash->click();
    // The button goes disabled as soon as it is clicked, and the unit stays SPARE because the
    // session never sent it toward DFU.
    QVERIFY(!flash->isEnabled());
    QCOMPARE(bench->session()->state, Kestal::SPARE);
    // At a quarter of the pause the button is still off. It must come back within five pauses, but
    // not before one full pause has passed.
    QTest::qWait(PauseMs / 4);
    QVERIFY(!flash->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(flash->isEnabled(), 5 * PauseMs);
    QVERIFY(clock.elapsed() >= PauseMs);
    // The warning that the update erases the unit, then the refusal.
    QTRY_COMPARE(boxTexts.size(), 2);
}

void TestMainWindow::identityWrittenBackOnceAfterAnUpdate_data()
{
    QTest::addColumn<quint32>("serialAfterUpdate");
    QTest::addColumn<quint32>("dateCodeAfterUpdate");
    QTest::addColumn<int>("writes");

    // If the update wipes the identity, serial number and date code are each written back once. If
    // the identity survives, nothing is written.
    QTest::newRow("identity lost") << quint32(0) << quint32(0) << 1;
    QTest::newRow("identity kept") << quint32(40312) << quint32(1718000000) << 0;
}

void TestMainWindow::identityWrittenBackOnceAfterAnUpdate()
{
    QFETCH(quint32, serialAfterUpdate);
    QFETCH(quint32, dateCodeAfterUpdate);
    QFETCH(int, writes);

    bench->unit.serialNumber = 40312;
    bench->unit.dateCode = 1718000000;
    bench->plug();
    QTRY_VERIFY_WITH_TIMEOUT(bench->firstReadDone(), FirstReadMs);
    QTRY_VERIFY_WITH_TIMEOUT(bench->session()->dfuDetector()->isStarted(), FirstReadMs);

    QTemporaryDir folder;
    QVERIFY(bench->window->loadFile(writeImage(folder, 554)));
    // The update is started through the window's slot rather than a click.
    bench->window->onClick_updateDevice();
    QTRY_VERIFY_WITH_TIMEOUT(bench->unit.isInDfuMode(), FirstReadMs);
    // Once the unit is in DFU mode, its identity is set to what the row says the update leaves
    // behind.
    bench->unit.serialNumber = serialAfterUpdate;
    bench->unit.dateCode = dateCodeAfterUpdate;

    // Firmware 554 is read after the update, which is allowed the longer UpdateRoadMs for the DFU
    // polling.
    QTRY_COMPARE_WITH_TIMEOUT(bench->data()->fwVersion, 554u, UpdateRoadMs);
    QTRY_VERIFY_WITH_TIMEOUT(bench->session()->isIdle(), FirstReadMs);
    // The only box is the success message; no warning or error showed.
    QCOMPARE(boxTexts, QStringList({QStringLiteral("Firmware update succeeded")}));
    // In both rows the unit ends with its original identity, either written back or never lost.
    QCOMPARE(bench->unit.serialNumber, 40312u);
    QCOMPARE(bench->unit.dateCode, 1718000000u);
    QCOMPARE(bench->framesSent(Kestal::EVENT_SET_SERIAL_NUMBER), writes);
    QCOMPARE(bench->framesSent(Kestal::EVENT_SET_DATE_CODE), writes);

    // Later reads of the unit write nothing more.
    bench->unit.serialNumber = 7;
    bench->unit.raiseDataAvailable(Kestal::ConfigurationAvailable);
    QTRY_COMPARE_WITH_TIMEOUT(bench->text("label_SN"), QStringLiteral("Serial number: 7"), FirstReadMs);
    QTRY_VERIFY_WITH_TIMEOUT(bench->session()->isIdle(), FirstReadMs);
    QCOMPARE(bench->framesSent(Kestal::EVENT_SET_SERIAL_NUMBER), writes);
    QCOMPARE(bench->unit.serialNumber, 7u);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

void TestMainWindow::navigationNeverStrandsTheUser_data()
{
    // Each row puts the window in a state while it is on the update page, and says whether the
    // other pages' buttons must stay visible.
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("navigationShown");

    QTest::newRow("disconnected") << int(Kestal::DISCONNECTED) << true;
    QTest::newRow("spare") << int(Kestal::SPARE) << true;
    // Only the DFU wait and flashing states hide the navigation.
    QTest::newRow("entering DFU mode") << int(Kestal::DFU_WAIT) << false;
    QTest::newRow("flashing") << int(Kestal::DFU_FLASHING) << false;
}

void TestMainWindow::navigationNeverStrandsTheUser()
{
    QFETCH(int, state);
    QFETCH(bool, navigationShown);

    // The window opens on the home page, with every page within reach.
    WindowBench fresh;
    QCOMPARE(fresh.text("label_top"), QStringLiteral("HOME"));
    for (const char* name : {"push_update", "push_setlists", "push_pads", "push_configuration"})
        QVERIFY2(fresh.shown(name), name);

    // On the update page the other pages stay reachable unless an update runs.
    fresh.click("push_update_2");
    // The state is set after the tile click, so the window is already on the update page when it
    // redraws.
    fresh.showState(state);
    QCOMPARE(fresh.text("label_top"), QStringLiteral("UPDATE"));
    for (const char* name : {"push_setlists", "push_pads", "push_configuration"})
        QVERIFY2(fresh.shown(name) == navigationShown, name);
    // The transfer button is hidden on the update page in every row.
    QVERIFY(!fresh.shown("push_transfer"));
    fresh.showState(Kestal::DISCONNECTED);
}
