/*
 * Checks that a Kestal session reads and writes setlists, pads and configuration in the command
 * order and record layout the simulated unit expects. After each transfer, the session's copy must
 * equal the unit's. Local helpers flatten setlists, pads and configuration into string lists so
 * that a difference prints readably. connectQuietly brings a bench to a connected state with the
 * first read done and the sent-frame log cleared. Each test then starts a transfer, injects a
 * fault into the simulator at a chosen moment where needed, waits for signals or idleness, and
 * compares the recorded commands and both copies.
 */
#include "kestaldata.h"
#include "sessionbench.h"
#include "testdata.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <numeric>

namespace {

// Bound for waits on a whole read or write, which may take many frames.
constexpr int TransferTimeoutMs = 30000;

// Builds a pad whose name, color, short and long functions and MIDI trigger depend on its
// position, so that a record stored in the wrong place shows up in a comparison.
pad makePad(int position)
{
    pad button = makeDefaultPad(QStringLiteral("P%1").arg(position), static_cast<COLORS>(position % 10));
    button.short_fct = position % 9;
    button.double_fct = 197;
    button.long_fct = position % 4;
    button.midiInTrig = {position % 128, 3, 64, 11, 1};
    button.midiInNote[2] = {60, 15, 127, 9, 1};
    return button;
}

// One line per setlist, with its type, its name and every track field joined by '|', so that
// QCOMPARE shows which setlist differs.
QString describe(const setlist& list)
{
    QStringList parts {QString::number(list.type), list.name};
    for (const track& entry : list.tracks)
        parts << entry.name << entry.bpm << entry.length << entry.key << QString::number(entry.note);
    return parts.join('|');
}

QStringList describe(const QList<setlist>& lists)
{
    QStringList texts;
    for (const setlist& list : lists)
        texts << describe(list);
    return texts;
}

// One line per pad, covering name, color, the three functions, every MIDI-in note and the trigger.
QStringList describe(const QList<pad>& pads)
{
    QStringList texts;
    for (const pad& button : pads) {
        QStringList parts {button.name, QString::number(button.color), QString::number(button.short_fct),
                           QString::number(button.double_fct), QString::number(button.long_fct)};
        for (const midiStatusMessage& message : button.midiInNote)
            parts << serializeMidiStatusMessage(message);
        parts << serializeMidiStatusMessage(button.midiInTrig);
        texts << parts.join('|');
    }
    return texts;
}

// A connected session whose first configuration read is over, with nothing left to read.
void connectQuietly(SessionBench& bench)
{
    // The spies exist before plugging, so the first read's signals are counted.
    QSignalSpy padReads(bench.kestal.get(), &Kestal::padListChange);
    QSignalSpy setlistReads(bench.kestal.get(), &Kestal::setlistListChange);
    bench.plug();
    QTRY_COMPARE_WITH_TIMEOUT(padReads.count(), 1, TransferTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(setlistReads.count(), 1, TransferTimeoutMs);
    QCOMPARE(bench.kestal->deviceFirmwareVersion, bench.device.firmwareVersion);
    // Nothing is left flagged on the unit, so no further read starts on its own.
    QCOMPARE(bench.device.dataAvailableBits(), 0);
    QTRY_VERIFY(bench.kestal->queuedCommands().isEmpty());
    // Sent frames are cleared so that callers count only their own commands.
    bench.ports->clearSentFrames();
}

// Returned as a one-element list so that all three kinds compare through KindCopies in the same
// way.
QStringList describe(const ConfigParams& config)
{
    return {QStringLiteral("%1/%2/%3/%4/%5")
                .arg(config.displayMode)
                .arg(config.theme)
                .arg(config.brightness)
                .arg(config.mode)
                .arg(config.midiIn ? 1 : 0)};
}

// The session's and the unit's copy of one kind of data, side by side.
struct KindCopies {
    QStringList session;
    QStringList unit;
};

// Any kind other than setlists or pads is treated as configuration.
KindCopies copiesOf(const QString& kind, const SessionBench& bench)
{
    const KestalData& data = *bench.kestal->kestalData;
    if (kind == "setlists")
        return {describe(data.setlists), describe(bench.device.setlists)};
    if (kind == "pads")
        return {describe(data.pads), describe(bench.device.pads())};
    return {describe(data.config), describe(bench.device.config)};
}

} // namespace

class TestKestalTransfer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fullReadOfSeededUnit();
    void buttonRecordsInGroupsOfNine_data();
    void buttonRecordsInGroupsOfNine();
    void setlistsWrittenAndReadBack_data();
    void setlistsWrittenAndReadBack();
    void padsWrittenAtButtonIndicesAndReadBack();
    void configurationWrittenAndReadBack();
    void serialNumberAndDateCode();
    void writeDuringReadEndsWithTheUnitsCopy_data();
    void writeDuringReadEndsWithTheUnitsCopy();
    void recordPastTimeoutIsDropped();
    void setlistReadSurvivesAFault_data();
    void setlistReadSurvivesAFault();
    void lostEchoRestartsTheWriteOnce_data();
    void lostEchoRestartsTheWriteOnce();
    void announcedCountsAreBounded_data();
    void announcedCountsAreBounded();
    void unflaggedKindsAreReadOnConnection();
    void writeProgressAndReadBack_data();
    void writeProgressAndReadBack();
};

void TestKestalTransfer::initTestCase()
{
    // Transfers log thousands of lines; keep the test's output to what matters.
    QLoggingCategory::setFilterRules(QStringLiteral("midi*.info=false\nmidi*.debug=false"));
}

void TestKestalTransfer::fullReadOfSeededUnit()
{
    SessionBench bench(20);
    bench.device.seedDemo();
    QSignalSpy setlistChanges(bench.kestal.get(), &Kestal::setlistListChange);
    QSignalSpy padChanges(bench.kestal.get(), &Kestal::padListChange);
    bench.plug();

    // Exactly one setlist signal and one pad signal: the whole seeded content arrives in a single
    // read of each kind.
    QTRY_COMPARE_WITH_TIMEOUT(setlistChanges.count(), 1, TransferTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(padChanges.count(), 1, TransferTimeoutMs);
    const KestalData& data = *bench.kestal->kestalData;
    QCOMPARE(describe(data.setlists), describe(bench.device.setlists));
    QCOMPARE(describe(data.pads), describe(bench.device.pads()));
    QCOMPARE(data.pads.size(), PadCount);
    // These values come from seedDemo on the simulator.
    QCOMPARE(data.serialNumber, 250001u);
    QCOMPARE(data.dateCode, 2509u);
    QCOMPARE(data.hwVersion, 3u);
    QCOMPARE(data.config.brightness, 80u);
    QVERIFY(data.config.midiIn);
}

void TestKestalTransfer::buttonRecordsInGroupsOfNine_data()
{
    // recordCount is what the simulator stores for padCount pads: each started group of four pads
    // takes a whole group of nine records.
    QTest::addColumn<int>("padCount");
    QTest::addColumn<int>("recordCount");

    QTest::newRow("eight pads in eighteen records") << 8 << 18;
    QTest::newRow("nine pads in three groups") << 9 << 27;
    QTest::newRow("one pad in one group") << 1 << 9;
}

void TestKestalTransfer::buttonRecordsInGroupsOfNine()
{
    QFETCH(int, padCount);
    QFETCH(int, recordCount);

    SessionBench bench(20);
    QList<pad> pads;
    for (int position = 0; position < padCount; ++position)
        pads.append(makePad(position));
    bench.device.setPads(pads);
    QCOMPARE(bench.device.buttonRecordCount(), recordCount);
    QSignalSpy padChanges(bench.kestal.get(), &Kestal::padListChange);
    bench.plug();

    QTRY_COMPARE(padChanges.count(), 1);
    // One request is sent per stored record.
    QCOMPARE(bench.sentPayloads(Kestal::EVENT_GET_BUTTON).size(), recordCount);
    // Only records 2..5 of each group become pads; a whole last group holds fillers too.
    const int keptPads = (recordCount / 9) * 4;
    QCOMPARE(bench.kestal->kestalData->pads.size(), keptPads);
    // Only the written pads are compared; the rest are fillers.
    QCOMPARE(describe(bench.kestal->kestalData->pads.mid(0, padCount)), describe(pads));
}

void TestKestalTransfer::setlistsWrittenAndReadBack_data()
{
    QTest::addColumn<QList<setlist>>("written");
    QTest::addColumn<QList<int>>("storedTrackCounts");

    QTest::newRow("twelve setlists: ten are sent")
        << QList<setlist>(12, makeSetlist(0, 3, "Twelve")) << QList<int>(10, 3);
    QTest::newRow("empty list") << QList<setlist>() << QList<int>();
    QTest::newRow("type 2 keeps 20 of 25, type 0 keeps 120 of 130")
        << QList<setlist> {makeSetlist(2, 25, "Logic"), makeSetlist(0, 130, "Live")} << QList<int> {20, 120};
    QTest::newRow("a setlist without tracks")
        << QList<setlist> {makeSetlist(1, 0, "Empty"), makeSetlist(4, 2, "Midi")} << QList<int> {0, 2};
}

void TestKestalTransfer::setlistsWrittenAndReadBack()
{
    QFETCH(QList<setlist>, written);
    QFETCH(QList<int>, storedTrackCounts);

    SessionBench bench(20);
    // Two older setlists are on the unit, so a missing erase would show in the result.
    bench.device.setlists = {makeSetlist(0, 2, "Old"), makeSetlist(3, 1, "Older")};
    connectQuietly(bench);
    QCOMPARE(bench.kestal->kestalData->setlists.size(), 2);
    QSignalSpy setlistChanges(bench.kestal.get(), &Kestal::setlistListChange);

    // The warning is expected only when the list is longer than MaxSetlists; ignoreMessage fails
    // the test if it is not logged.
    if (written.size() > MaxSetlists)
        QTest::ignoreMessage(QtWarningMsg, "Limiting number of setlist transferred to Kestal");
    bench.kestal->transferSetlist(written);
    QTRY_COMPARE_WITH_TIMEOUT(setlistChanges.count(), 1, TransferTimeoutMs);

    QList<int> deviceTrackCounts;
    for (const setlist& list : std::as_const(bench.device.setlists))
        deviceTrackCounts << static_cast<int>(list.tracks.size());
    QCOMPARE(deviceTrackCounts, storedTrackCounts);
    QList<setlist> expected;
    // The expectation is the first MaxSetlists setlists after the session's own cleaning.
    for (const setlist& list : written.mid(0, MaxSetlists))
        expected << Kestal::cleanSetlist(list);
    QCOMPARE(describe(bench.kestal->kestalData->setlists), describe(expected));

    const QList<int> commands = bench.sentCommands();
    // Writes begin by erasing every setlist on the unit.
    QCOMPARE(commands.first(), int(Kestal::EVENT_SET_SETLIST_ERASE_ALL));
    const int saveAt = commands.indexOf(Kestal::EVENT_SET_SETLIST_SAVE);
    // The save comes after the erase, a name and an end record per setlist, and one frame per
    // track; for twelve setlists of three tracks that is 1 + 10 × 2 + 30 = 51.
    QCOMPARE(saveAt,
             1 + static_cast<int>(expected.size()) * 2
                 + std::accumulate(storedTrackCounts.begin(), storedTrackCounts.end(), 0));
    // The save is followed at once by a setlist count, which starts the read-back.
    QCOMPARE(commands.at(saveAt + 1), int(Kestal::EVENT_GET_SETLIST_NUMBER));
    const QList<QByteArray> ends = bench.sentPayloads(Kestal::EVENT_SET_SETLIST_EOT);
    if (!ends.isEmpty())
        QCOMPARE(ends.last(), QByteArray::number(ends.size() - 1) + "<<");
}

void TestKestalTransfer::padsWrittenAtButtonIndicesAndReadBack()
{
    SessionBench bench(20);
    connectQuietly(bench);
    QSignalSpy padChanges(bench.kestal.get(), &Kestal::padListChange);
    QList<pad> pads;
    // Nine pads fill two groups of four, plus one pad in a third group.
    for (int position = 0; position < 9; ++position)
        pads.append(makePad(position));

    bench.kestal->transferPads(pads);
    QTRY_COMPARE_WITH_TIMEOUT(padChanges.count(), 1, TransferTimeoutMs);

    QList<int> buttonIndices;
    // The first number in each button payload is the record index.
    for (const QByteArray& payload : bench.sentPayloads(Kestal::EVENT_SET_BUTTON))
        buttonIndices << getNumberFromBuffer(QString::fromLatin1(payload), 0);
    // Pad k goes to record 9 × (k / 4) + 2 + k % 4, so pad 4 goes to 11 and pad 8 to 20; records
    // 0, 1 and 6 to 8 of each group are not written.
    QCOMPARE(buttonIndices, QList<int>({2, 3, 4, 5, 11, 12, 13, 14, 20}));
    const QList<int> commands = bench.sentCommands();
    // The nine button frames are followed by a save, then a button count that starts the
    // read-back.
    QCOMPARE(commands.mid(9, 2), QList<int>({Kestal::EVENT_SET_BUTTON_SAVE, Kestal::EVENT_GET_BUTTON_NUMBER}));
    QCOMPARE(describe(bench.kestal->kestalData->pads.mid(0, 9)), describe(pads));
}

void TestKestalTransfer::configurationWrittenAndReadBack()
{
    SessionBench bench(20);
    connectQuietly(bench);
    QSignalSpy configChanges(bench.kestal.get(), &Kestal::configurationChange);
    // Field order: displayMode, theme, brightness, mode, midiIn.
    const ConfigParams config {2, 1, 7, 3, true};

    bench.kestal->transferConfiguration(config);
    // Six configuration signals come from the write and its read-back.
    QTRY_COMPARE(configChanges.count(), 6);
    // The readable part of the first frame lists the five values in field order, with 1 for
    // midiIn.
    QCOMPARE(bench.ports->sentFrames().first(),
             QByteArray("\xF0\x41\x37"
                        "2<1<7<3<1<<\xF7"));
    // After the write the whole configuration is read again, starting with the firmware version.
    QCOMPARE(bench.sentCommands().mid(1, 5),
             QList<int>({Kestal::EVENT_GET_FW_VERSION, Kestal::EVENT_GET_SERIAL_NUMBER, Kestal::EVENT_GET_DATE_CODE,
                         Kestal::EVENT_GET_HW_VERSION, Kestal::EVENT_GET_PARAMETERS}));
    const ConfigParams& stored = bench.kestal->kestalData->config;
    QCOMPARE(stored.displayMode, 2u);
    QCOMPARE(stored.theme, 1u);
    QCOMPARE(stored.brightness, 7u);
    QCOMPARE(stored.mode, 3u);
    QVERIFY(stored.midiIn);
}

void TestKestalTransfer::serialNumberAndDateCode()
{
    SessionBench bench(20);
    connectQuietly(bench);
    QSignalSpy configChanges(bench.kestal.get(), &Kestal::configurationChange);

    // 4000000000 does not fit a signed 32-bit number and goes out as 4000000000 − 2^32 =
    // −294967296; the unit and the session still hold the unsigned value.
    bench.kestal->setSerialNumber(4000000000u);
    bench.kestal->setDateCode(2512);
    // One configuration signal per setter.
    QTRY_COMPARE(configChanges.count(), 2);
    QCOMPARE(bench.sentPayloads(Kestal::EVENT_SET_SERIAL_NUMBER), QList<QByteArray>({"-294967296<"}));
    QCOMPARE(bench.device.serialNumber, 4000000000u);
    QCOMPARE(bench.device.dateCode, 2512u);
    QCOMPARE(bench.kestal->kestalData->serialNumber, 4000000000u);
}

void TestKestalTransfer::writeDuringReadEndsWithTheUnitsCopy_data()
{
    // readSoFar is how far the read has got when the write starts, counted in stored setlists or
    // in GET_BUTTON requests sent; the configuration row writes twice instead.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("readSoFar");

    QTest::newRow("setlists written once the read stored one") << "setlists" << 1;
    QTest::newRow("setlists written once the read stored two") << "setlists" << 2;
    QTest::newRow("pads written halfway through their read") << "pads" << 40;
    QTest::newRow("two configuration writes in a row") << "configuration" << 0;
}

// A write of a kind started while a read of that kind runs (connect, then
// Transfer, during the first read of a full unit): every change signal the
// write leads to must show what the unit holds, and so must the session's
// copy once all is done.
void TestKestalTransfer::writeDuringReadEndsWithTheUnitsCopy()
{
    QFETCH(QString, kind);
    QFETCH(int, readSoFar);

    SessionBench bench(20);
    bench.device.seedDemo();
    connectQuietly(bench);
    Kestal* kestal = bench.kestal.get();
    // From here on only this test asks for reads: no ping re-flags a kind.
    kestal->setPingInterval(3600000);
    // Delayed answers keep the read running when the write is queued.
    bench.device.setAnswerDelay(1);

    QStringList signalled;
    // Keeps the session's copy as it stood at the latest change signal, so the view given by the
    // last signal can be compared.
    const auto snapshot = [&] { signalled = copiesOf(kind, bench).session; };
    if (kind == "setlists") {
        connect(kestal, &Kestal::setlistListChange, kestal, snapshot);
        kestal->retrieveSetlists();
        QList<setlist> written;
        for (int number = 0; number < 3; ++number)
            written.append(makeSetlist(number % 2 == 0 ? 0 : 3, 4, QStringLiteral("New%1").arg(number)));
        // The write is queued as soon as the read has stored readSoFar setlists.
        SessionBench::whenTrue([&] { return kestal->kestalData->setlists.size() == readSoFar; },
                               [&] { kestal->transferSetlist(written); });
    } else if (kind == "pads") {
        connect(kestal, &Kestal::padListChange, kestal, snapshot);
        kestal->retrievePads();
        QList<pad> written;
        for (int position = 0; position < PadCount; ++position)
            written.append(makePad(position));
        // Pads are written once readSoFar button requests have gone out.
        SessionBench::whenTrue([&] { return bench.sentPayloads(Kestal::EVENT_GET_BUTTON).size() >= readSoFar; },
                               [&] { kestal->transferPads(written); });
    } else {
        connect(kestal, &Kestal::configurationChange, kestal, snapshot);
        // Both writes are queued in one go, without returning to the event loop between them.
        kestal->transferConfiguration(ConfigParams {2, 1, 7, 3, true});
        kestal->transferConfiguration(ConfigParams {0, 2, 40, 1, false});
    }
    // Idleness alone is not enough: at least one change signal must have been captured.
    QTRY_VERIFY_WITH_TIMEOUT(kestal->isIdle() && !signalled.isEmpty(), TransferTimeoutMs);
    // A short wait then checks that nothing starts again.
    QTest::qWait(50);
    QVERIFY(kestal->isIdle());

    const KindCopies copies = copiesOf(kind, bench);
    // The last signal must already show the unit's copy.
    QCOMPARE(signalled, copies.unit);
    QCOMPARE(copies.session, copies.unit);
}

// An answer that comes after its request timed out belongs to no read: the
// request is asked again, and the late record does not take a place in the list.
void TestKestalTransfer::recordPastTimeoutIsDropped()
{
    constexpr int ShortTimeoutMs = 200;
    SessionBench bench(20, ShortTimeoutMs);
    connectQuietly(bench);
    Kestal* kestal = bench.kestal.get();
    // Pings are put off for an hour, so no extra read is flagged during the test.
    kestal->setPingInterval(3600000);
    QList<pad> pads;
    for (int position = 0; position < PadCount; ++position)
        pads.append(makePad(position));
    bench.device.setPads(pads);
    QSignalSpy timeouts(kestal, &Kestal::answerTimeout);
    QSignalSpy retries(kestal, &Kestal::retrying);
    QSignalSpy padChanges(kestal, &Kestal::padListChange);

    // The count and records 0 to 3 answer; record 4 comes back long after the time-out.
    bench.device.holdBackAnswers(5, 2 * ShortTimeoutMs);
    kestal->retrievePads();
    QTRY_COMPARE_WITH_TIMEOUT(padChanges.count(), 1, TransferTimeoutMs);
    // Waits past the held-back answer's delay so that the late record does arrive.
    QTest::qWait(2 * ShortTimeoutMs);
    QTRY_VERIFY(kestal->isIdle());
    // The late record starts no second pad signal and takes no place in the list.
    QCOMPARE(padChanges.count(), 1);
    QCOMPARE(timeouts.count(), 0);
    // The timed-out record is asked for once more and answered, so no time-out is signalled.
    QCOMPARE(retries.count(), 1);
    QCOMPARE(describe(kestal->kestalData->pads), describe(pads));
    QVERIFY(kestal->copyComplete());
}

void TestKestalTransfer::setlistReadSurvivesAFault_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("recovers");
    QTest::newRow("answer late after the time-out") << "late" << true;
    QTest::newRow("end record of an earlier setlist") << "stale end" << true;
    QTest::newRow("unreadable frame mid-setlist") << "malformed" << true;
    QTest::newRow("one answer lost") << "lost" << true;
    QTest::newRow("unit stops answering") << "silent" << false;
}

// A setlist read ends with the unit's copy, or fails and says so: it never
// ends with a list shortened or shuffled by one bad answer.
void TestKestalTransfer::setlistReadSurvivesAFault()
{
    QFETCH(QString, fault);
    QFETCH(bool, recovers);
    constexpr int ShortTimeoutMs = 200;
    SessionBench bench(20, ShortTimeoutMs);
    connectQuietly(bench);
    Kestal* kestal = bench.kestal.get();
    kestal->setPingInterval(3600000);
    // Six setlists of types 0, 1 and 2 in turn, with 30 to 35 tracks each, so every one takes many
    // frames.
    for (int index = 0; index < 6; ++index)
        bench.device.setlists.append(makeSetlist(index % 3, 30 + index, QStringLiteral("Set%1").arg(index)));
    QSignalSpy timeouts(kestal, &Kestal::answerTimeout);
    QSignalSpy retries(kestal, &Kestal::retrying);
    QSignalSpy setlistChanges(kestal, &Kestal::setlistListChange);

    // Commands from here: the count, then one request per setlist.
    if (fault == "late")
        bench.device.holdBackAnswers(2, 2 * ShortTimeoutMs);
    kestal->retrieveSetlists();
    // Returns a predicate that is true while the session holds count setlists.
    const auto setlistsHeld = [kestal](int count) {
        return [kestal, count] { return kestal->kestalData->setlists.size() == count; };
    };
    if (fault == "stale end") {
        // The echo of the request for setlist 2 comes first, then an earlier answer's end.
        SessionBench::whenTrue(setlistsHeld(2), [kestal] {
            // These frames go to the receive slot directly, bypassing the simulator.
            const QByteArray end = QByteArray::fromHex("F7");
            kestal->onMidiMessageReceived(QByteArray::fromHex("F0413255") + end);
            kestal->onMidiMessageReceived(QByteArray::fromHex("F04133") + "0<Stale<" + end);
            kestal->onMidiMessageReceived(QByteArray::fromHex("F04135") + "0<" + end);
        });
    } else if (fault == "malformed") {
        // The next answer after the first stored setlist is garbled.
        SessionBench::whenTrue(setlistsHeld(1), [&bench] { bench.device.sendMalformedNextAnswer(); });
    } else if (fault == "lost") {
        // The next echo after the first stored setlist is lost.
        SessionBench::whenTrue(setlistsHeld(1), [&bench] { bench.device.failNextEcho(); });
    } else if (fault == "silent") {
        // In the silent row the queue-clearing warning must be logged; the unit falls silent after
        // three setlists.
        QTest::ignoreMessage(QtWarningMsg, "Timeout occurred, clearing command queue");
        SessionBench::whenTrue(setlistsHeld(3), [&bench] { bench.device.setSilent(true); });
    }
    QTRY_VERIFY_WITH_TIMEOUT(kestal->isIdle(), TransferTimeoutMs);
    // Waiting three time-outs shows that no late retry or time-out follows the first idle moment.
    QTest::qWait(3 * ShortTimeoutMs);
    QTRY_VERIFY(kestal->isIdle());
    // Every row, the silent one included, retries at least once, and the first retry names
    // setlists.
    QVERIFY(retries.count() >= 1);
    QCOMPARE(retries.first().first().toString(), QStringLiteral("setlists"));
    // Recovering rows end complete, with one setlist signal and the unit's exact list; the silent
    // row ends incomplete with one time-out.
    QCOMPARE(kestal->copyComplete(), recovers);
    QCOMPARE(timeouts.count(), recovers ? 0 : 1);
    if (recovers) {
        QCOMPARE(setlistChanges.count(), 1);
        QCOMPARE(describe(kestal->kestalData->setlists), describe(bench.device.setlists));
    }
}

void TestKestalTransfer::lostEchoRestartsTheWriteOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("firstCommand");
    QTest::newRow("setlists") << "setlists" << int(Kestal::EVENT_SET_SETLIST_ERASE_ALL);
    QTest::newRow("pads") << "pads" << int(Kestal::EVENT_SET_BUTTON);
}

// A write that loses an echo half-way is written again from its start, so
// that no record lands twice, and its read-back then shows the unit's copy.
void TestKestalTransfer::lostEchoRestartsTheWriteOnce()
{
    QFETCH(QString, kind);
    QFETCH(int, firstCommand);
    constexpr int ShortTimeoutMs = 200;
    SessionBench bench(20, ShortTimeoutMs);
    connectQuietly(bench);
    Kestal* kestal = bench.kestal.get();
    kestal->setPingInterval(3600000);
    QSignalSpy timeouts(kestal, &Kestal::answerTimeout);
    QSignalSpy retries(kestal, &Kestal::retrying);
    QSignalSpy readBacks(kestal, &Kestal::readBackComplete);
    QList<int> progress;
    // Records the confirmed count from each progress signal; the fault is injected after four of
    // them.
    connect(kestal, &Kestal::writeProgress, kestal, [&progress](int echoed, int) { progress.append(echoed); });

    const QList<setlist> setlists {makeSetlist(0, 5, "One"), makeSetlist(1, 4, "Two")};
    QList<pad> pads;
    for (int position = 0; position < PadCount; ++position)
        pads.append(makePad(position));
    if (kind == "setlists")
        kestal->transferSetlist(setlists);
    else
        kestal->transferPads(pads);
    // After four confirmations one echo is lost, which forces the write to restart.
    SessionBench::whenTrue([&progress] { return progress.size() >= 4; }, [&bench] { bench.device.failNextEcho(); });
    QTRY_COMPARE_WITH_TIMEOUT(readBacks.count(), 1, TransferTimeoutMs);
    QTRY_VERIFY(kestal->isIdle());
    QCOMPARE(readBacks.first().first().toString(), kind);
    QCOMPARE(timeouts.count(), 0);
    // One retry and no time-out: the restarted write succeeds.
    QCOMPARE(retries.count(), 1);
    // Setlists start again from their erase; pads from their first button.
    const qsizetype firstCommands = bench.sentCommands().count(firstCommand);
    if (kind == "setlists")
        QCOMPARE(firstCommands, 2);
    else
        QVERIFY(firstCommands > PadCount && firstCommands < 2 * PadCount);
    const KindCopies copies = copiesOf(kind, bench);
    QCOMPARE(copies.session, copies.unit);
    // Both copies must equal what was written, so no record landed twice or out of place.
    QCOMPARE(copies.unit, kind == "setlists" ? describe(setlists) : describe(pads));
    QVERIFY(kestal->copyComplete());
}

void TestKestalTransfer::announcedCountsAreBounded_data()
{
    QTest::addColumn<int>("announced");
    QTest::addColumn<int>("setlistRequests");
    QTest::addColumn<int>("buttonRequests");

    // Negative counts read as zero; a huge count is capped at MaxSetlists setlists and
    // MaxButtonRecords buttons.
    QTest::newRow("negative reads as none") << -1 << 0 << 0;
    QTest::newRow("no records") << 0 << 0 << 0;
    QTest::newRow("a hundred thousand") << 100000 << MaxSetlists << MaxButtonRecords;
}

// A garbled count must not drive requests for days.
void TestKestalTransfer::announcedCountsAreBounded()
{
    QFETCH(int, announced);
    QFETCH(int, setlistRequests);
    QFETCH(int, buttonRequests);

    SessionBench bench(20);
    bench.device.seedDemo();
    bench.device.announceCount(announced);
    // Two matching warnings are expected for any nonzero count; the pattern is anchored at the
    // start and holds the announced number.
    if (announced != 0) {
        const QRegularExpression warning(QStringLiteral("^The Kestal announced %1 ").arg(announced));
        QTest::ignoreMessage(QtWarningMsg, warning);
        QTest::ignoreMessage(QtWarningMsg, warning);
    }
    QSignalSpy setlistChanges(bench.kestal.get(), &Kestal::setlistListChange);
    QSignalSpy padChanges(bench.kestal.get(), &Kestal::padListChange);
    bench.plug();

    QTRY_COMPARE_WITH_TIMEOUT(setlistChanges.count(), 1, TransferTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(padChanges.count(), 1, TransferTimeoutMs);
    QTRY_VERIFY(bench.kestal->isIdle());
    // The requests sent equal the capped count, which is zero in the first two rows.
    QCOMPARE(bench.sentPayloads(Kestal::EVENT_GET_SETLISTS).size(), setlistRequests);
    QCOMPARE(bench.sentPayloads(Kestal::EVENT_GET_BUTTON).size(), buttonRequests);
}

// Runs the private slots in declaration order without a GUI application; the moc include supplies
// the Q_OBJECT code for this .cpp class.
QTEST_GUILESS_MAIN(TestKestalTransfer)
#include "tst_kestaltransfer.moc"

void TestKestalTransfer::writeProgressAndReadBack_data()
{
    // writes lists the transfers in queue order, readBacks the order in which readBackComplete
    // must report, and total the confirmed commands across all writes.
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<QStringList>("readBacks");
    QTest::addColumn<int>("total");
    // Erase, name, two tracks, end of setlist, save.
    QTest::newRow("one setlist of two tracks") << QStringList {"setlists"} << QStringList {"setlists"} << 6;
    // A configuration write is a single command.
    QTest::newRow("configuration") << QStringList {"configuration"} << QStringList {"configuration"} << 1;
    // Queued together, as the window's transfer does: one count over both,
    // though the setlists' read-back runs between them.
    QTest::newRow("setlists then configuration")
        << QStringList {"setlists", "configuration"} << QStringList {"configuration", "setlists"} << 7;
}

// Every confirmed command of the writes counts once, up to their total; each
// write's read-back is reported once it has ended, and the session's copy is
// complete again only then.
void TestKestalTransfer::writeProgressAndReadBack()
{
    QFETCH(QStringList, writes);
    QFETCH(QStringList, readBacks);
    QFETCH(int, total);
    SessionBench bench(20);
    connectQuietly(bench);
    Kestal& kestal = *bench.kestal;
    QVERIFY(kestal.copyComplete());
    QList<int> echoed;
    QStringList readBack;
    // Every progress signal must carry the same total, summed over all queued writes.
    connect(&kestal, &Kestal::writeProgress, &kestal, [&echoed, total](int confirmed, int of) {
        QCOMPARE(of, total);
        echoed.append(confirmed);
    });
    // A read-back may be reported only once all total confirmations are counted, so with both
    // writes queued the configuration's read-back is reported before the setlists'.
    connect(&kestal, &Kestal::readBackComplete, &kestal, [&](const QString& what) {
        readBack.append(what);
        QCOMPARE(echoed.size(), total);
    });

    for (const QString& write : writes) {
        if (write == "setlists")
            kestal.transferSetlist({makeSetlist(MODE_ABLETON, 2, QStringLiteral("S1"))});
        else
            kestal.transferConfiguration(ConfigParams {2, 1, 7, 3, true});
    }
    // Queuing a write makes the copy incomplete at once, before any answer.
    QVERIFY(!kestal.copyComplete());
    QTRY_VERIFY_WITH_TIMEOUT(kestal.isIdle(), TransferTimeoutMs);
    // Confirmations must run 1, 2, … up to total with no gap or repeat, for example 1 to 7 in the
    // last row.
    QList<int> expected(total);
    std::iota(expected.begin(), expected.end(), 1);
    QCOMPARE(echoed, expected);
    QCOMPARE(readBack, readBacks);
    QVERIFY(kestal.copyComplete());
}

// A unit another program has just read flags nothing as changed; the session
// still reads its whole copy once it connects.
void TestKestalTransfer::unflaggedKindsAreReadOnConnection()
{
    SessionBench bench(20);
    bench.device.seedDemo();
    bench.device.clearDataAvailable();
    bench.plug();
    // copyComplete must still become true, since pads and setlists are read even when nothing is
    // flagged.
    QTRY_VERIFY_WITH_TIMEOUT(bench.kestal->copyComplete(), TransferTimeoutMs);
    QCOMPARE(describe(bench.kestal->kestalData->setlists), describe(bench.device.setlists));
    QCOMPARE(describe(bench.kestal->kestalData->pads), describe(bench.device.pads()));
}
