// Each page alone, without a session: fed values, clicked by object name,
// its intents caught as signals.
#include "configurationpage.h"
#include "homepage.h"
#include "padspage.h"
#include "screenstate.h"
#include "servicepage.h"
#include "setlistspage.h"
#include "updatepage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// Looks a widget up by object name anywhere under the page and aborts the whole run through qFatal
// when it is missing, so a renamed widget stops the tests with its name instead of failing later
// on a null pointer.
template <typename Widget>
Widget* child(const QWidget& page, const char* name)
{
    auto* widget = page.findChild<Widget*>(QLatin1String(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

// The pages are never put on screen, so isVisible() would be false for every child;
// isVisibleTo(&page) instead tells whether the widget would appear once the page itself is shown.
bool shown(const QWidget& page, const char* name)
{
    return child<QWidget>(page, name)->isVisibleTo(&page);
}

// Only the page and the two flags are set; every other ScreenState field keeps the value
// ScreenState gives it by default, which the tests rely on as the plain case.
ScreenState screenOn(WindowPage page, bool readOnly = false, bool unusable = false)
{
    ScreenState screen;
    screen.page = page;
    screen.readOnly = readOnly;
    screen.unusable = unusable;
    return screen;
}

// Tracks are default-constructed; only their count matters to the pages under test.
setlist namedSetlist(const QString& name, int tracks)
{
    setlist list;
    list.name = name;
    list.tracks.resize(tracks);
    return list;
}

// Compares just these five fields, so any other ConfigParams member may differ without failing a
// comparison.
bool sameConfig(const ConfigParams& a, const ConfigParams& b)
{
    return a.displayMode == b.displayMode && a.theme == b.theme && a.brightness == b.brightness && a.mode == b.mode
        && a.midiIn == b.midiIn;
}

} // namespace

class TestPages : public QObject {
    Q_OBJECT

private slots:
    void homeTilesRequestTheirPage_data();
    void homeTilesRequestTheirPage();
    void updatePageShowsTheFlashState_data();
    void updatePageShowsTheFlashState();
    void updateProgressRestartsOnlyWhenFlashingStarts();
    void updatePageReportsClicks();
    void setlistsPageShowsWhatMayBeDone_data();
    void setlistsPageShowsWhatMayBeDone();
    void setlistTabsFollowTheListAndKeepTheSelection();
    void setlistsPageReportsIntents_data();
    void setlistsPageReportsIntents();
    void padModeStartsOnItsFirstBank();
    void padsPageHidesItsTablesWhenUnusable();
    void configurationShownWithoutEditsReported();
    void configurationEditsReportTheWholeSettings_data();
    void configurationEditsReportTheWholeSettings();
    void configurationShowsIdentityOfAPresentUnit_data();
    void configurationShowsIdentityOfAPresentUnit();
    void serviceSerialNumberMovesOn_data();
    void serviceSerialNumberMovesOn();
    void serviceContainerToolsReportTheFilesShown();
};

// Each row pairs a home tile's object name with the page that tile must request.
void TestPages::homeTilesRequestTheirPage_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<WindowPage>("page");
    QTest::newRow("update") << "push_update_2" << WindowPage::Update;
    QTest::newRow("setlists") << "push_setlist_2" << WindowPage::Setlists;
    QTest::newRow("pads") << "push_pads_2" << WindowPage::Pads;
    QTest::newRow("configuration") << "push_configuration_2" << WindowPage::Configuration;
}

// One click must give exactly one pageRequested, whose first argument is read back as a
// WindowPage.
void TestPages::homeTilesRequestTheirPage()
{
    QFETCH(QString, button);
    QFETCH(WindowPage, page);
    HomePage home;
    QSignalSpy requested(&home, &HomePage::pageRequested);
    child<QPushButton>(home, button.toLatin1().constData())->click();
    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.at(0).at(0).value<WindowPage>(), page);
}

// Apart from the all-off row, each row turns on one flag, so a widget that wrongly follows another
// flag shows up in that row.
void TestPages::updatePageShowsTheFlashState_data()
{
    QTest::addColumn<bool>("flashing");
    QTest::addColumn<bool>("flashEnabled");
    QTest::addColumn<bool>("connectUsbB");
    QTest::newRow("idle, nothing loaded") << false << false << false;
    QTest::newRow("ready to flash") << false << true << false;
    QTest::newRow("flashing") << true << false << false;
    QTest::newRow("master unit on the update page") << false << false << true;
}

// The third member of StatusDisplay carries the USB B hint flag; the file name reaches the page
// through show's second argument, not through the ScreenState.
void TestPages::updatePageShowsTheFlashState()
{
    QFETCH(bool, flashing);
    QFETCH(bool, flashEnabled);
    QFETCH(bool, connectUsbB);
    UpdatePage page;
    ScreenState screen = screenOn(WindowPage::Update);
    screen.flashing = flashing;
    screen.flashEnabled = flashEnabled;
    screen.status = StatusDisplay {QString(), QStringLiteral("Connected"), connectUsbB};
    screen.versionText = QStringLiteral("Valid version loaded.");
    page.show(screen, QStringLiteral("firmware.kbf"));

    QCOMPARE(child<QLabel>(page, "label_filename")->text(), QStringLiteral("firmware.kbf"));
    QCOMPARE(child<QLabel>(page, "label_versionLoaded")->text(), screen.versionText);
    QCOMPARE(child<QPushButton>(page, "push_flash")->isEnabled(), flashEnabled);
    // All three progress widgets must appear exactly while flashing and be hidden otherwise.
    for (const char* name : {"progressBar", "label_flashPercent", "label_doNotDisconnect"})
        QCOMPARE(shown(page, name), flashing);
    QCOMPARE(shown(page, "label_connect_usbb"), connectUsbB);
}

// Progress survives a redraw while flashing stays true, and resets only when flashing turns false:
// 40 gives "40%", then the next show with flashing off gives 0 and "0%".
void TestPages::updateProgressRestartsOnlyWhenFlashingStarts()
{
    UpdatePage page;
    ScreenState screen = screenOn(WindowPage::Update);
    screen.flashing = true;
    page.show(screen, QString());
    page.showFlashProgress(40);
    // A redraw during the update keeps the progress.
    page.show(screen, QString());
    QCOMPARE(child<QProgressBar>(page, "progressBar")->value(), 40);
    QCOMPARE(child<QLabel>(page, "label_flashPercent")->text(), QStringLiteral("40%"));
    screen.flashing = false;
    page.show(screen, QString());
    QCOMPARE(child<QProgressBar>(page, "progressBar")->value(), 0);
    QCOMPARE(child<QLabel>(page, "label_flashPercent")->text(), QStringLiteral("0%"));
}

// holdFlashButton must disable push_flash even though the last ScreenState still had flashEnabled
// set.
void TestPages::updatePageReportsClicks()
{
    UpdatePage page;
    ScreenState screen = screenOn(WindowPage::Update);
    screen.flashEnabled = true;
    page.show(screen, QString());
    QSignalSpy browse(&page, &UpdatePage::browseClicked);
    QSignalSpy flash(&page, &UpdatePage::flashClicked);
    child<QPushButton>(page, "push_browse")->click();
    child<QPushButton>(page, "push_flash")->click();
    QCOMPARE(browse.size(), 1);
    QCOMPARE(flash.size(), 1);
    page.holdFlashButton();
    QVERIFY(!child<QPushButton>(page, "push_flash")->isEnabled());
}

// In the last row the unit cannot be shown, so it has no setlists to list either.
void TestPages::setlistsPageShowsWhatMayBeDone_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("unusable");
    QTest::addColumn<bool>("hasSetlists");
    QTest::newRow("computer copy with setlists") << false << false << true;
    QTest::newRow("empty computer copy") << false << false << false;
    QTest::newRow("unit's copy") << true << false << true;
    QTest::newRow("unit that cannot be shown") << true << true << false;
}

// Tabs are filled before show() is called, as the page would be in use; for the "unit's copy" row
// this expects add and edit hidden, export and tabs shown, and no "no setlist" label.
void TestPages::setlistsPageShowsWhatMayBeDone()
{
    QFETCH(bool, readOnly);
    QFETCH(bool, unusable);
    QFETCH(bool, hasSetlists);
    SetlistsPage page;
    page.showTabs(hasSetlists ? QList<setlist> {namedSetlist(QStringLiteral("Live"), 3)} : QList<setlist> {}, 0);
    page.show(screenOn(WindowPage::Setlists, readOnly, unusable), hasSetlists, false);

    // The unit's copy is read-only, not disabled: it scrolls, selects and copies, but opens no editor.
    auto* table = child<QTableView>(page, "tableView_setlist");
    QVERIFY(table->isEnabled());
    // Editing is switched off exactly when the copy is read-only.
    QCOMPARE(table->editTriggers() == QAbstractItemView::NoEditTriggers, readOnly);
    // The model is set only after show(), and the Insert key on a current cell must emit
    // trackAddRequested once, but only on an editable copy.
    QStandardItemModel tracks(3, 2);
    page.setTrackModel(&tracks);
    QSignalSpy added(&page, &SetlistsPage::trackAddRequested);
    table->setCurrentIndex(tracks.index(1, 1));
    QTest::keyClick(table, Qt::Key_Insert);
    QCOMPARE(added.size(), readOnly ? 0 : 1);
    QCOMPARE(shown(page, "push_addSetlist"), !readOnly);
    QCOMPARE(shown(page, "push_updateSetlist"), !readOnly && hasSetlists);
    QCOMPARE(shown(page, "push_exportSetlistToPDF"), hasSetlists);
    QCOMPARE(shown(page, "tabWidget_setlist"), !unusable);
    QCOMPARE(shown(page, "label_noSetlist"), !unusable && !hasSetlists);
    // The move arrows stay hidden whatever the screen state until showMoveArrows(true) is called.
    QVERIFY(!shown(page, "push_moveUp"));
    page.showMoveArrows(true);
    QVERIFY(shown(page, "push_moveUp") && shown(page, "push_moveDown"));
}

// showTabs takes the index to select, here 2 of three tabs, and neither this rebuild nor the later
// one down to two tabs may emit setlistSelected.
void TestPages::setlistTabsFollowTheListAndKeepTheSelection()
{
    SetlistsPage page;
    QSignalSpy selected(&page, &SetlistsPage::setlistSelected);
    page.showTabs({namedSetlist(QStringLiteral("A"), 1), namedSetlist(QStringLiteral("B"), 1),
                   namedSetlist(QStringLiteral("C"), 1)},
                  2);
    auto* tabs = child<QTabWidget>(page, "tabWidget_setlist");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(page.currentSetlist(), 2);
    // The rebuild itself is no user's choice.
    QCOMPARE(selected.size(), 0);

    page.showTabs({namedSetlist(QStringLiteral("A"), 1), namedSetlist(QStringLiteral("Renamed"), 1)}, 1);
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(1), QStringLiteral("Renamed"));
    QCOMPARE(page.currentSetlist(), 1);
    QCOMPARE(selected.size(), 0);

    // Only a tab change that does not come from showTabs is reported, with the new index, 0.
    tabs->setCurrentIndex(0);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.at(0).at(0).toInt(), 0);
}

// The intents are kept as SIGNAL() strings so that one test body can spy on five different signals
// through QSignalSpy's string constructor.
void TestPages::setlistsPageReportsIntents_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("intent");
    QTest::newRow("new setlist") << "push_addSetlist" << QByteArray(SIGNAL(addClicked()));
    QTest::newRow("edit setlist") << "push_updateSetlist" << QByteArray(SIGNAL(editClicked()));
    QTest::newRow("export to PDF") << "push_exportSetlistToPDF" << QByteArray(SIGNAL(exportPdfClicked()));
    QTest::newRow("move up") << "push_moveUp" << QByteArray(SIGNAL(moveUpClicked()));
    QTest::newRow("move down") << "push_moveDown" << QByteArray(SIGNAL(moveDownClicked()));
}

// The page is never shown and its move arrows start hidden, yet a programmatic click must still
// emit the matching intent once.
void TestPages::setlistsPageReportsIntents()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, intent);
    SetlistsPage page;
    QSignalSpy spy(&page, intent.constData());
    child<QPushButton>(page, button.toLatin1().constData())->click();
    QCOMPARE(spy.size(), 1);
}

// bankSelected carries the index of tabWidget_pad, then that of tabWidget_pad_2; choosing 3 in
// tabWidget_pad reports {3, 0} and currentBank() becomes 0, so a new tabWidget_pad choice restarts
// at the first tab of tabWidget_pad_2.
void TestPages::padModeStartsOnItsFirstBank()
{
    PadsPage page;
    QSignalSpy selected(&page, &PadsPage::bankSelected);
    child<QTabWidget>(page, "tabWidget_pad_2")->setCurrentIndex(2);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.at(0), (QVariantList {0, 2}));

    child<QTabWidget>(page, "tabWidget_pad")->setCurrentIndex(3);
    QCOMPARE(selected.size(), 2);
    QCOMPARE(selected.at(1), (QVariantList {3, 0}));
    QCOMPARE(page.currentBank(), 0);
}

// A read-only, unusable unit hides both tab widgets and the table; a default ScreenState shows the
// table again and restores its edit triggers.
void TestPages::padsPageHidesItsTablesWhenUnusable()
{
    PadsPage page;
    page.show(screenOn(WindowPage::Pads, true, true));
    for (const char* name : {"tabWidget_pad", "tabWidget_pad_2", "tableView_pads"})
        QVERIFY(!shown(page, name));
    // The unit's pads are read-only, not disabled: they scroll, select and copy.
    auto* table = child<QTableView>(page, "tableView_pads");
    QVERIFY(table->isEnabled());
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    page.show(screenOn(WindowPage::Pads));
    QVERIFY(shown(page, "tableView_pads"));
    QVERIFY(table->editTriggers() != QAbstractItemView::NoEditTriggers);
}

// Filling the editors from a config must not count as a user edit, and reading config() back must
// return the same five values.
void TestPages::configurationShownWithoutEditsReported()
{
    ConfigurationPage page;
    QSignalSpy edited(&page, &ConfigurationPage::configEdited);
    ConfigParams config;
    config.displayMode = 1;
    config.mode = 2;
    config.brightness = 42;
    config.theme = 1;
    config.midiIn = true;
    page.show(screenOn(WindowPage::Configuration), config);
    QCOMPARE(edited.size(), 0);
    QVERIFY(sameConfig(page.config(), config));
    QCOMPARE(child<QSpinBox>(page, "spinbox_brightness")->value(), 42);
    QVERIFY(child<QRadioButton>(page, "radio_day")->isChecked());
}

// The editors are of three widget types, one spin box, two combo boxes and one check box, and each
// type is worked differently below.
void TestPages::configurationEditsReportTheWholeSettings_data()
{
    QTest::addColumn<QString>("editor");
    QTest::newRow("brightness") << "spinbox_brightness";
    QTest::newRow("display") << "combo_altDisplay";
    QTest::newRow("mode") << "combo_mode";
    QTest::newRow("MIDI in") << "check_midiIn";
}

// The spy is created after show(), so only the edit made below is counted; brightness starts at 10
// so that a single step up leaves a visible difference.
void TestPages::configurationEditsReportTheWholeSettings()
{
    QFETCH(QString, editor);
    ConfigurationPage page;
    ConfigParams config;
    config.brightness = 10;
    page.show(screenOn(WindowPage::Configuration), config);
    QSignalSpy edited(&page, &ConfigurationPage::configEdited);
    QWidget* widget = child<QWidget>(page, editor.toLatin1().constData());
    // Every row names a spin box, combo box or check box, so one of these three branches always
    // applies.
    if (auto* spin = qobject_cast<QSpinBox*>(widget))
        spin->stepUp();
    else if (auto* combo = qobject_cast<QComboBox*>(widget))
        combo->setCurrentIndex(1);
    else
        qobject_cast<QCheckBox*>(widget)->click();
    QCOMPARE(edited.size(), 1);
    // The signal carries the complete settings as they now stand, not just the field that changed.
    QVERIFY(sameConfig(edited.at(0).at(0).value<ConfigParams>(), page.config()));
    QVERIFY(!sameConfig(page.config(), config));
    // Brightness moves in steps of five.
    if (editor == QLatin1String("spinbox_brightness"))
        QCOMPARE(int(page.config().brightness), 15);
}

void TestPages::configurationShowsIdentityOfAPresentUnit_data()
{
    QTest::addColumn<bool>("present");
    QTest::newRow("unit present") << true;
    QTest::newRow("no unit") << false;
}

// The identity is set in both rows; only device.present decides whether its four labels appear,
// and the serial label is built from the first value.
void TestPages::configurationShowsIdentityOfAPresentUnit()
{
    QFETCH(bool, present);
    ConfigurationPage page;
    ScreenState screen = screenOn(WindowPage::Configuration);
    screen.device.present = present;
    screen.identity = {250001, 2509, 553, 3};
    page.show(screen, ConfigParams());
    for (const char* name : {"label_SN", "label_datecode", "label_FW_version", "label_HW_version"})
        QCOMPARE(shown(page, name), present);
    if (present)
        QCOMPARE(child<QLabel>(page, "label_SN")->text(), QStringLiteral("Serial number: 250001"));
}

void TestPages::serviceSerialNumberMovesOn_data()
{
    QTest::addColumn<bool>("atMaximum");
    QTest::newRow("below the maximum") << false;
    QTest::newRow("at the maximum") << true;
}

// At the maximum the box is left unchanged; below it, 1234 is sent together with the clock value
// given to showClock, and the box moves on to 1235.
void TestPages::serviceSerialNumberMovesOn()
{
    QFETCH(bool, atMaximum);
    ServicePage page;
    ScreenState screen = screenOn(WindowPage::Service);
    screen.identity.fwVersion = 553;
    screen.testText = QStringLiteral("Test mode inactivated");
    page.show(screen);
    page.showClock(1797154452);
    auto* box = child<QSpinBox>(page, "spinbox_sn");
    const int serial = atMaximum ? box->maximum() : 1234;
    box->setValue(serial);
    QSignalSpy identity(&page, &ServicePage::identityClicked);
    QSignalSpy refused(&page, &ServicePage::serialNumberAtMaximum);
    child<QPushButton>(page, "push_sn")->click();
    // At the maximum there is no next number: nothing is written, and the window is told.
    QCOMPARE(identity.size(), atMaximum ? 0 : 1);
    QCOMPARE(refused.size(), atMaximum ? 1 : 0);
    if (!atMaximum)
        QCOMPARE(identity.at(0), (QVariantList {quint32(serial), quint32(1797154452)}));
    QCOMPARE(box->value(), atMaximum ? serial : serial + 1);
    QCOMPARE(child<QLabel>(page, "label_test")->text(), screen.testText);
}

// The CRC is shown as the decimal form of the unsigned value passed to showBinaryFile.
void TestPages::serviceContainerToolsReportTheFilesShown()
{
    ServicePage page;
    page.showBinaryFile(QStringLiteral("/tmp/app.bin"), 0xCBF43926);
    page.showManifestFile(QStringLiteral("/tmp/manifest.json"));
    page.showContainerFile(QStringLiteral("/tmp/app.kbf"));
    QCOMPARE(child<QLineEdit>(page, "line_crc32")->text(), QString::number(0xCBF43926));
    QSignalSpy merge(&page, &ServicePage::mergeClicked);
    QSignalSpy unmerge(&page, &ServicePage::unmergeClicked);
    child<QPushButton>(page, "push_merge")->click();
    child<QPushButton>(page, "push_unmerge")->click();
    // Merge reports the binary path first and the manifest path second, the two files last shown;
    // unmerge reports only the container path.
    QCOMPARE(merge.at(0), (QVariantList {QStringLiteral("/tmp/app.bin"), QStringLiteral("/tmp/manifest.json")}));
    QCOMPARE(unmerge.at(0), (QVariantList {QStringLiteral("/tmp/app.kbf")}));
    QSignalSpy test(&page, &ServicePage::testModeClicked);
    child<QPushButton>(page, "push_test_mode")->click();
    QCOMPARE(test.size(), 1);
}

// Because the Q_OBJECT test class is declared in this .cpp, the generated moc file has to be
// included here.
QTEST_MAIN(TestPages)
#include "tst_pages.moc"
