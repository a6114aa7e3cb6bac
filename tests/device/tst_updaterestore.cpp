// What follows a firmware update: the updated unit compared with the copy saved
// before it, and the restore of what the update reset, against a simulated
// demo unit on in-process ports and the stand-in programmer library.
#include "dfudetecter.h"
#include "differencewording.h"
#include "kestalcomparison.h"
#include "kestaldata.h"
#include "sessionbench.h"
#include "standindevice.h"
#include "transferwatch.h"
#include "updaterestore.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

constexpr int DetectorStartMs = 5000;
constexpr int ConnectMs = 10000;
// The DFU device is polled once a second; the flash itself takes a few hundred ms.
constexpr int FlashMs = 15000;
// Reading, writing and reading back the whole demo unit in process.
constexpr int RestoreMs = 20000;

const QString BackupPath = QStringLiteral("/backups/20261213_101500-250001-before-update.kcf");
const QStringList EveryPart {PadsPart, SetlistsPart, ConfigurationPart};

FirmwarePackage imageOf(int version)
{
    FirmwareSegment segment;
    segment.address = FlashBaseAddress;
    segment.data = QByteArray(700, '\x11') + "FOLVARFW:" + QByteArray::number(version);
    FirmwarePackage package;
    package.version = version;
    package.segments = {segment};
    package.valid = true;
    return package;
}

} // namespace

class TestUpdateRestore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void afterTheFlash_data();
    void afterTheFlash();
    void restoreCutShortIsTriedAgain_data();
    void restoreCutShortIsTriedAgain();
    void onlyThePartsThatDifferAreWritten();
    void partTheFirmwareCannotHoldIsListedOnce();

private:
    // A demo unit on the spare ports, read whole.
    void connectDemoUnit(int firmwareVersion);
    // What the session read from the unit, as the backup before an update holds it.
    void copyUnitData(KestalData& into) const;
    // Arms the restore with the copy, flashes the package and waits for the flash's end.
    bool flash(const KestalData& before, int packageVersion);
    // The unit's data equal the copy.
    void verifyUnitHolds(const KestalData& copy);
    int commandsSent(int command) const;

    StandInDevice standIn; // first: names the programmer's state folder for the process
    std::unique_ptr<SessionBench> bench;
    std::unique_ptr<UpdateRestore> restore;
};

void TestUpdateRestore::initTestCase()
{
    QVERIFY(standIn.isValid());
    QLoggingCategory::setFilterRules(QStringLiteral("midi*.info=false\nmidi*.debug=false"));
}

void TestUpdateRestore::init()
{
    standIn.reset();
}

void TestUpdateRestore::cleanup()
{
    restore.reset();
    bench.reset();
}

void TestUpdateRestore::connectDemoUnit(int firmwareVersion)
{
    bench = std::make_unique<SessionBench>();
    bench->device.seedDemo();
    bench->device.firmwareVersion = firmwareVersion;
    restore = std::make_unique<UpdateRestore>(bench->kestal.get());
    QTRY_VERIFY_WITH_TIMEOUT(bench->kestal->dfuDetector()->isStarted(), DetectorStartMs);
    bench->plug();
    QTRY_VERIFY_WITH_TIMEOUT(bench->kestal->copyComplete(), ConnectMs);
}

void TestUpdateRestore::copyUnitData(KestalData& into) const
{
    const KestalData& unit = *bench->kestal->kestalData;
    into.setlists = unit.setlists;
    into.pads = unit.pads;
    into.config = unit.config;
}

bool TestUpdateRestore::flash(const KestalData& before, int packageVersion)
{
    Kestal& kestal = *bench->kestal;
    QSignalSpy flashed(&kestal, &Kestal::dfuFlashingChange);
    restore->arm(before, BackupPath);
    kestal.setDFUPackage(imageOf(packageVersion));
    kestal.updateKestal(false);
    if (!QTest::qWaitFor([&flashed] { return !flashed.isEmpty(); }, FlashMs))
        return false;
    bench->ports->clearSentFrames();
    return flashed.first().first().toBool();
}

void TestUpdateRestore::verifyUnitHolds(const KestalData& copy)
{
    QList<DataDifference> found = KestalComparison::compareSetlists(copy.setlists, bench->device.setlists);
    found.append(KestalComparison::comparePads(copy.pads, bench->device.pads()));
    found.append(KestalComparison::compareConfiguration(copy.config, bench->device.config));
    QVERIFY2(found.isEmpty(), qPrintable(DifferenceWording::readBack().lines(found, 5).join(QLatin1Char('\n'))));
}

int TestUpdateRestore::commandsSent(int command) const
{
    return static_cast<int>(bench->sentCommands().count(command));
}

void TestUpdateRestore::afterTheFlash_data()
{
    QTest::addColumn<int>("deviceVersion");
    QTest::addColumn<int>("packageVersion");
    QTest::addColumn<QString>("faults");
    QTest::addColumn<QString>("outcome"); // restored, matches or none

    QTest::newRow("across 6.0.0: erased, then restored") << 553 << 600 << QString() << "restored";
    QTest::newRow("back below 6.0.0: erased, then restored") << 600 << 599 << QString() << "restored";
    QTest::newRow("plain update: the data stay") << 552 << 553 << QString() << "matches";
    QTest::newRow("failed flash: nothing to compare") << 553 << 600 << "download_error=-7"
                                                      << "none";
}

// The updated unit is read whole and compared with the copy; a unit the update
// wiped is asked about, written back, read back and matches the copy again.
void TestUpdateRestore::afterTheFlash()
{
    QFETCH(int, deviceVersion);
    QFETCH(int, packageVersion);
    QFETCH(QString, faults);
    QFETCH(QString, outcome);

    connectDemoUnit(deviceVersion);
    standIn.setFaults(faults);
    KestalData before;
    copyUnitData(before);
    QSignalSpy matches(restore.get(), &UpdateRestore::unitMatches);
    QSignalSpy needed(restore.get(), &UpdateRestore::restoreNeeded);
    QSignalSpy restored(restore.get(), &UpdateRestore::restored);
    QSignalSpy progress(restore.get(), &UpdateRestore::progressChanged);

    const bool flashed = flash(before, packageVersion);
    QCOMPARE(flashed, outcome != QLatin1String("none"));
    if (!flashed) {
        QCOMPARE(restore->phase(), UpdateRestore::Phase::Idle);
        QTest::qWait(500);
        QCOMPARE(matches.count() + needed.count(), 0);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(matches.count() + needed.count(), 1, RestoreMs);
    if (outcome == QLatin1String("matches")) {
        QCOMPARE(matches.count(), 1);
        QCOMPARE(restore->phase(), UpdateRestore::Phase::Idle);
        QCOMPARE(commandsSent(Kestal::EVENT_SET_BUTTON) + commandsSent(Kestal::EVENT_SET_SETLIST_SAVE)
                     + commandsSent(Kestal::EVENT_SET_PARAMETERS),
                 0);
        return;
    }
    QCOMPARE(needed.first().first().toStringList(), EveryPart);
    QCOMPARE(restore->phase(), UpdateRestore::Phase::Asking);
    QCOMPARE(bench->device.serialNumber, 0u); // the identity went with the erase

    restore->restore();
    QTRY_COMPARE_WITH_TIMEOUT(restored.count(), 1, RestoreMs);
    QCOMPARE(restore->phase(), UpdateRestore::Phase::Idle);
    verifyUnitHolds(before);
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.first().first().toString(), QStringLiteral("Writing 0%"));
    QCOMPARE(progress.last().first().toString(), QStringLiteral("Reading back…"));
}

void TestUpdateRestore::restoreCutShortIsTriedAgain_data()
{
    QTest::addColumn<bool>("afterSetlists"); // unplugged once the setlists were read back

    QTest::newRow("unplugged while writing the setlists") << false;
    QTest::newRow("unplugged after the setlists were read back") << true;
}

// A restore cut short names what is not known to match, refuses to run
// without a unit, and once the unit is back and read again writes only what
// still differs.
void TestUpdateRestore::restoreCutShortIsTriedAgain()
{
    QFETCH(bool, afterSetlists);

    connectDemoUnit(553);
    KestalData before;
    copyUnitData(before);
    QVERIFY(flash(before, 600));
    QSignalSpy needed(restore.get(), &UpdateRestore::restoreNeeded);
    QSignalSpy failed(restore.get(), &UpdateRestore::restoreFailed);
    QSignalSpy restored(restore.get(), &UpdateRestore::restored);
    QTRY_COMPARE_WITH_TIMEOUT(needed.count(), 1, RestoreMs);

    Kestal& kestal = *bench->kestal;
    int echoed = 0;
    QStringList readBack;
    connect(&kestal, &Kestal::writeProgress, restore.get(), [&echoed](int count) { echoed = count; });
    connect(&kestal, &Kestal::readBackComplete, restore.get(), [&readBack](const QString& what) { readBack << what; });
    restore->restore();
    SessionBench::whenTrue([&] { return afterSetlists ? readBack.contains(SetlistsPart) : echoed >= 100; },
                           [this] { bench->ports->unplug(); });
    // What was read back as written before the unplug is not missing.
    QStringList missing = EveryPart;
    for (const QString& part : std::as_const(readBack))
        missing.removeAll(part);
    QVERIFY(afterSetlists ? !missing.contains(SetlistsPart) : missing == EveryPart);
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, RestoreMs);
    QCOMPARE(failed.first().at(0).toStringList(), missing);
    QCOMPARE(failed.first().at(1).toString(), QStringLiteral("the Kestal was disconnected"));
    QCOMPARE(restore->phase(), UpdateRestore::Phase::Failed);

    restore->restore();
    QCOMPARE(failed.count(), 2);
    QCOMPARE(failed.last().at(0).toStringList(), missing);
    QCOMPARE(failed.last().at(1).toString(), QStringLiteral("the Kestal is not connected"));

    bench->plug();
    QTRY_COMPARE_WITH_TIMEOUT(kestal.state, Kestal::SPARE, ConnectMs);
    bench->ports->clearSentFrames();
    restore->restore();
    QTRY_COMPARE_WITH_TIMEOUT(restored.count(), 1, RestoreMs);
    QCOMPARE(failed.count(), 2);
    verifyUnitHolds(before);
    // Setlists cut short are written again; setlists read back as written are not.
    QCOMPARE(commandsSent(Kestal::EVENT_SET_SETLIST_SAVE), missing.contains(SetlistsPart) ? 1 : 0);
}

// A plain update that reset only the configuration: the question names it
// alone, and the restore leaves pads and setlists untouched.
void TestUpdateRestore::onlyThePartsThatDifferAreWritten()
{
    connectDemoUnit(552);
    KestalData before;
    copyUnitData(before);
    before.config.brightness = 35;
    QSignalSpy needed(restore.get(), &UpdateRestore::restoreNeeded);
    QSignalSpy restored(restore.get(), &UpdateRestore::restored);
    QVERIFY(flash(before, 553));
    QTRY_COMPARE_WITH_TIMEOUT(needed.count(), 1, RestoreMs);
    QCOMPARE(needed.first().first().toStringList(), QStringList {ConfigurationPart});

    restore->restore();
    QTRY_COMPARE_WITH_TIMEOUT(restored.count(), 1, RestoreMs);
    QCOMPARE(bench->device.config.brightness, 35u);
    QCOMPARE(commandsSent(Kestal::EVENT_SET_PARAMETERS), 1);
    QCOMPARE(commandsSent(Kestal::EVENT_SET_BUTTON) + commandsSent(Kestal::EVENT_SET_SETLIST_SAVE), 0);
}

// A part written and read back that still differs from the copy is listed,
// never reported restored, and not written again.
void TestUpdateRestore::partTheFirmwareCannotHoldIsListedOnce()
{
    connectDemoUnit(553);
    KestalData before;
    copyUnitData(before);
    before.setlists[2].name = QStringLiteral("Café");
    QSignalSpy needed(restore.get(), &UpdateRestore::restoreNeeded);
    QSignalSpy restored(restore.get(), &UpdateRestore::restored);
    QSignalSpy cannotHold(restore.get(), &UpdateRestore::unitCannotHold);
    QVERIFY(flash(before, 600));
    QTRY_COMPARE_WITH_TIMEOUT(needed.count(), 1, RestoreMs);

    restore->restore();
    QTRY_COMPARE_WITH_TIMEOUT(cannotHold.count(), 1, RestoreMs);
    QCOMPARE(cannotHold.first().first().toStringList(),
             QStringList {QStringLiteral("setlist 3 name: sent \"Café\" read back \"Cafe\"")});
    QCOMPARE(restore->missingParts(), QStringList {SetlistsPart});
    QCOMPARE(restore->phase(), UpdateRestore::Phase::Idle);
    QTest::qWait(300);
    QCOMPARE(restored.count(), 0);
    QCOMPARE(commandsSent(Kestal::EVENT_SET_SETLIST_SAVE), 1);
    // Once over, the restore does not start again.
    restore->restore();
    QTest::qWait(300);
    QCOMPARE(commandsSent(Kestal::EVENT_SET_SETLIST_SAVE), 1);
}

QTEST_GUILESS_MAIN(TestUpdateRestore)
#include "tst_updaterestore.moc"
