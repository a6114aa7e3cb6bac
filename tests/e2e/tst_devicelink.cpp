/*
 * Runs the real Kestal session against kestal-sim started as a child process through
 * SimulatorProcess. Each test starts the simulator with command-line options, builds its own
 * Kestal, and then waits on the session's state or on QSignalSpy counts of its read signals before
 * comparing the data it holds. Transfers are timed with waitForReads, which stops early when an
 * answer time-out is reported. The last tests run the simulator alone and check its state summary
 * or its refusal of bad options.
 */
#include "filemanager.h"
#include "jackguard.h"
#include "kestal.h"
#include "kestaldata.h"
#include "midimanager.h"
#include "simulatorprocess.h"
#include "testdata.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Connection waits are allowed 15 s, and a full write with read-back is allowed 90 s.
constexpr int ConnectTimeoutMs = 15000;
constexpr int TransferTimeoutMs = 90000;

// Setlist `number` as these tests write it: the types alternate, and names differ from one number to the next.
setlist writtenSetlist(int number, int trackCount)
{
    // Even numbers give setlist type 0 and odd numbers type 3, and the name and track pattern
    // carry the number, so swapped or repeated setlists show up in a comparison.
    const QString tag = QString::number(number);
    return makeSetlist(number % 2 == 0 ? 0 : 3, trackCount, QStringLiteral("Written ") + tag,
                       QStringLiteral("W") + tag + QStringLiteral("-%1"));
}

// Each setlist is flattened to one text joined with "|": its type and name, then the name, bpm,
// length, key and note of each track. A QCOMPARE of two such lists then prints the first setlist
// that differs in readable form.
QStringList describe(const QList<setlist>& lists)
{
    QStringList texts;
    for (const setlist& list : lists) {
        QStringList parts {QString::number(list.type), list.name};
        for (const track& entry : list.tracks)
            parts << entry.name << entry.bpm << entry.length << entry.key << QString::number(entry.note);
        texts << parts.join('|');
    }
    return texts;
}

// Each pad becomes its name, colour, the three function numbers and its serialized trigger
// message, followed by every serialized note message.
QStringList describe(const QList<pad>& pads)
{
    QStringList texts;
    for (const pad& button : pads) {
        QStringList parts {button.name,
                           QString::number(button.color),
                           QString::number(button.short_fct),
                           QString::number(button.double_fct),
                           QString::number(button.long_fct),
                           serializeMidiStatusMessage(button.midiInTrig)};
        for (const midiStatusMessage& message : button.midiInNote)
            parts << serializeMidiStatusMessage(message);
        texts << parts.join('|');
    }
    return texts;
}

// Waits until the spy has seen the count of reads. A frame lost on the MIDI
// link ends the conversation with an answer time-out: that fails at once
// instead of at the test's time limit.
bool waitForReads(const QSignalSpy& reads, int count, const QSignalSpy& answerTimeouts)
{
    // One deadline covers the whole wait, not each 50 ms poll.
    QDeadlineTimer deadline(TransferTimeoutMs);
    while (reads.count() < count && answerTimeouts.isEmpty() && !deadline.hasExpired())
        QTest::qWait(50);
    // The count must be exact, so a read beyond the expected number also fails.
    return reads.count() == count && answerTimeouts.isEmpty();
}

} // namespace

// The real port manager and session against kestal-sim over a private JACK server.
class TestDeviceLink : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void connectsAsMasterOrSpare_data();
    void connectsAsMasterOrSpare();
    void readsSeededUnit();
    void writesAndReadsBackWithNothingLost();
    void seesUnplugAndReplug();
    void simulatorSeedsFromDataFile();
    void simulatorRefusesBadOptions_data();
    void simulatorRefusesBadOptions();
};

void TestDeviceLink::initTestCase()
{
    // A full transfer logs thousands of lines; keep the test's output to what matters.
    QLoggingCategory::setFilterRules(QStringLiteral("midi*.info=false\nmidi*.debug=false"));
}

void TestDeviceLink::init()
{
    // This runs before every test function, so the JACK check applies to each test, the
    // simulator-only ones included.
    FOLVAR_SKIP_WITHOUT_JACK();
}

void TestDeviceLink::connectsAsMasterOrSpare_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("state");
    // The state is passed as an int so that the row can hold it, and it is compared against
    // int(kestal.state).
    QTest::newRow("spare") << "--spare" << int(Kestal::SPARE);
    QTest::newRow("master") << "--master" << int(Kestal::MASTER);
}

void TestDeviceLink::connectsAsMasterOrSpare()
{
    QFETCH(QString, option);
    QFETCH(int, state);

    SimulatorProcess simulator;
    QVERIFY(simulator.start({option}));
    Kestal kestal(false, 0);
    QTRY_COMPARE_WITH_TIMEOUT(int(kestal.state), state, ConnectTimeoutMs);
    // No --firmware option is given, so the test expects the version 553 that the simulator
    // reports by default.
    QTRY_COMPARE_WITH_TIMEOUT(kestal.deviceFirmwareVersion, 553, ConnectTimeoutMs);
}

void TestDeviceLink::readsSeededUnit()
{
    SimulatorProcess simulator;
    QVERIFY(simulator.start({QStringLiteral("--spare"), QStringLiteral("--demo")}));
    Kestal kestal(false, 0);
    QSignalSpy setlistReads(&kestal, &Kestal::setlistListChange);
    QSignalSpy padReads(&kestal, &Kestal::padListChange);
    QSignalSpy answerTimeouts(&kestal, &Kestal::answerTimeout);

    QVERIFY(waitForReads(setlistReads, 1, answerTimeouts));
    QVERIFY(waitForReads(padReads, 1, answerTimeouts));
    const KestalData& data = *kestal.kestalData;
    // The demo unit fills every setlist with the maximum number of tracks, and the spot checks
    // take the last track of the last setlist and the last pad.
    QCOMPARE(data.setlists.size(), MaxSetlists);
    for (const setlist& list : data.setlists)
        QCOMPARE(list.tracks.size(), MaxTracksPerSetlist);
    QCOMPARE(data.setlists.at(9).tracks.at(119).name, QStringLiteral("Stand By 5"));
    QCOMPARE(data.pads.size(), PadCount);
    QCOMPARE(data.pads.at(79).name, QStringLiteral("END"));
    QCOMPARE(data.serialNumber, 250001u);
    QCOMPARE(data.dateCode, 2509u);
    QCOMPARE(data.config.brightness, 80u);
}

void TestDeviceLink::writesAndReadsBackWithNothingLost()
{
    SimulatorProcess simulator;
    QVERIFY(simulator.start({QStringLiteral("--spare")}));
    Kestal kestal(false, 0);
    QSignalSpy setlistReads(&kestal, &Kestal::setlistListChange);
    QSignalSpy padReads(&kestal, &Kestal::padListChange);
    QSignalSpy configReads(&kestal, &Kestal::configurationChange);
    QSignalSpy answerTimeouts(&kestal, &Kestal::answerTimeout);
    // The initial reads after connecting are awaited first, so the later counts of 2 can only come
    // from the read-back that follows the writes.
    QVERIFY(waitForReads(padReads, 1, answerTimeouts));
    QVERIFY(waitForReads(setlistReads, 1, answerTimeouts));

    QList<setlist> setlists;
    for (int number = 0; number < MaxSetlists; ++number)
        setlists.append(writtenSetlist(number, MaxTracksPerSetlist));
    QList<pad> pads;
    for (int position = 0; position < PadCount; ++position) {
        pad button = makeDefaultPad(QStringLiteral("E2E %1").arg(position), static_cast<COLORS>(position % 10));
        button.short_fct = position % 11;
        button.double_fct = 197;
        button.midiInNote[1] = {position, 9, 100, 11, 1};
        pads.append(button);
    }
    // The configuration has no read counter here, so its read-back is detected by brightness
    // reaching 55.
    const ConfigParams config {3, 0, 55, 4, true};

    QElapsedTimer clock;
    clock.start();
    // The three transfers are queued back to back without waiting, so the timing covers the whole
    // write and read-back.
    kestal.transferSetlist(setlists);
    kestal.transferPads(pads);
    kestal.transferConfiguration(config);
    QVERIFY(waitForReads(setlistReads, 2, answerTimeouts));
    QVERIFY(waitForReads(padReads, 2, answerTimeouts));
    QTRY_VERIFY_WITH_TIMEOUT(kestal.kestalData->config.brightness == 55u, TransferTimeoutMs);
    qInfo().noquote() << "Full write and read-back took" << clock.elapsed() << "ms";

    QCOMPARE(describe(kestal.kestalData->setlists), describe(setlists));
    QCOMPARE(describe(kestal.kestalData->pads), describe(pads));
    QCOMPARE(kestal.kestalData->config.displayMode, 3u);
    QCOMPARE(kestal.kestalData->config.mode, 4u);
    QVERIFY(kestal.kestalData->config.midiIn);
    // The simulator's own summary confirms from its side that it stored 10 setlists with 1200
    // tracks in total.
    QVERIFY(simulator.state().contains(QStringLiteral("setlists 10 tracks 1200")));
}

void TestDeviceLink::seesUnplugAndReplug()
{
    SimulatorProcess simulator;
    QVERIFY(simulator.start({QStringLiteral("--spare")}));
    Kestal kestal(false, 0);
    QTRY_COMPARE_WITH_TIMEOUT(kestal.deviceFirmwareVersion, 553, ConnectTimeoutMs);

    QElapsedTimer clock;
    QVERIFY(simulator.command(QStringLiteral("unplug"), QStringLiteral("unplugged")));
    // The clock starts only after the simulator confirms the unplug, so the time measured is the
    // session's detection alone.
    clock.start();
    // One poll period, with room for a loaded machine.
    QTRY_COMPARE_WITH_TIMEOUT(kestal.state, Kestal::DISCONNECTED, 2 * MidiPollIntervalMs);
    // On failure, the elapsed time is printed in the message.
    QVERIFY2(clock.elapsed() <= 2 * MidiPollIntervalMs, qPrintable(QString::number(clock.elapsed())));
    // After a disconnect the stored firmware version is cleared to 0, and it must return to 553
    // after the replug.
    QCOMPARE(kestal.kestalData->fwVersion, 0u);

    QVERIFY(simulator.command(QStringLiteral("plug"), QStringLiteral("plugged")));
    QTRY_COMPARE_WITH_TIMEOUT(kestal.state, Kestal::SPARE, ConnectTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(kestal.kestalData->fwVersion, 553u, ConnectTimeoutMs);
}

void TestDeviceLink::simulatorSeedsFromDataFile()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("seed.kcf"));
    FileManager files;
    const QList<setlist> setlists = {writtenSetlist(0, 3), writtenSetlist(1, 5)};
    // All PadCount pads are the same green pad named "Seeded".
    QList<pad> pads(PadCount, makeDefaultPad(QStringLiteral("Seeded"), GREEN));
    const ConfigParams config {2, 1, 60, 3, true};
    QVERIFY(files.writeDataFile(path, files.formatSetlistToJSON(setlists), files.formatPadsToJSON(pads),
                                files.formatConfigToJSON(config)));

    SimulatorProcess simulator;
    QVERIFY(simulator.start({QStringLiteral("--seed"), path}));
    const QString state = simulator.state();
    // The summary's "2/1/60/3/1" follows the config fields in order with true written as 1, and
    // "tracks 8" is the 3 plus 5 tracks of the two setlists.
    QVERIFY2(state.contains(QStringLiteral("config 2/1/60/3/1 setlists 2 tracks 8 buttons 180")), qPrintable(state));
}

void TestDeviceLink::simulatorRefusesBadOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::newRow("delay not a number") << QStringList {"--delay", "soon"}
                                        << "error: not a delay in milliseconds: soon";
    QTest::newRow("firmware not a number")
        << QStringList {"--firmware", "5.5.3"} << "error: not a firmware version: 5.5.3";
    QTest::newRow("missing data file") << QStringList {"--seed", "/nonexistent/seed.kcf"}
                                       << "error: cannot read data file /nonexistent/seed.kcf";
}

void TestDeviceLink::simulatorRefusesBadOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);

    SimulatorProcess simulator;
    // A bad option makes the simulator exit before "ready", so start returns false and lastLine
    // holds the error line it printed.
    QVERIFY(!simulator.start(arguments));
    QCOMPARE(simulator.lastLine(), error);
}

QTEST_GUILESS_MAIN(TestDeviceLink)
#include "tst_devicelink.moc"
