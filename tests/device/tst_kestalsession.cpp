/*
 * Drives a Kestal session against a simulated unit on a SessionBench and checks its conversation.
 * It covers how the role is read from port names, the order of commands on connection, resting
 * pings, time-outs and retries, unplugging during a write, late frames, virtual sessions,
 * test-mode counters and the demo data. Each test builds its own bench, plugs the simulated ports
 * and waits with QTRY macros for the session to reach a state. It then checks the frames the bench
 * recorded as sent, together with signal spies on the session. Spies are created before the action
 * they watch, and the sent-frame log is cleared before any phase whose commands are counted.
 */
#include "demounit.h"
#include "kestaldata.h"
#include "sessionbench.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Answer time-out handed to benches whose tests wait for a time-out or a retry; it is kept short
// so those tests finish quickly.
constexpr int ShortTimeoutMs = 150;
// Short wait after an action so that queued events are delivered before the test checks that
// nothing more happened.
constexpr int SettleMs = 60;

} // namespace

// Qt Test runs each private slot as a test function; a slot ending in _data supplies the rows its
// partner is run with.
class TestKestalSession : public QObject {
    Q_OBJECT

private slots:
    void demoUnitIsLikeARealOne();
    void masterOrSpareFromPortNames_data();
    void masterOrSpareFromPortNames();
    void connectionConversation();
    void firstReadStartsWithoutIdleWaits_data();
    void firstReadStartsWithoutIdleWaits();
    void restingConnectionPingsOncePerPeriod();
    void unansweredCommandClearsQueueAfterTimeout_data();
    void unansweredCommandClearsQueueAfterTimeout();
    void disconnectionSignalsInOrderAndDropsQueue();
    void unplugSeenBySendEndsTheConversation();
    void writeEndsConfirmedOrItsLossSignalled_data();
    void writeEndsConfirmedOrItsLossSignalled();
    void lateFrameOfUnpluggedUnitIsIgnored_data();
    void lateFrameOfUnpluggedUnitIsIgnored();
    void forcedRecomputationSignalsWithoutStateChange();
    void virtualSessionNeverSends();
    void virtualSessionIgnoresDeviceSlots_data();
    void virtualSessionIgnoresDeviceSlots();
    void testModeEvents_data();
    void testModeEvents();
};

// Master is chosen only when both names contain master, in any letter case; a master input paired
// with a plain output gives SPARE.
void TestKestalSession::masterOrSpareFromPortNames_data()
{
    QTest::addColumn<QString>("inputName");
    QTest::addColumn<QString>("outputName");
    QTest::addColumn<int>("state");

    QTest::newRow("both master") << "Kestal Master In"
                                 << "Kestal Master Out" << int(Kestal::MASTER);
    QTest::newRow("master in other case") << "KESTAL master In"
                                          << "kestal MASTER Out" << int(Kestal::MASTER);
    QTest::newRow("only the input says master") << "Kestal Master In"
                                                << "Kestal Out" << int(Kestal::SPARE);
    QTest::newRow("spare") << "Kestal Spare In"
                           << "Kestal Spare Out" << int(Kestal::SPARE);
}

void TestKestalSession::masterOrSpareFromPortNames()
{
    QFETCH(QString, inputName);
    QFETCH(QString, outputName);
    QFETCH(int, state);

    // Each row gets a fresh bench, so exactly one state change, the one caused by plugging, is
    // expected.
    SessionBench bench;
    QSignalSpy stateChanges(bench.kestal.get(), &Kestal::connectionStatusChange);
    bench.plug(inputName, outputName);
    QTRY_COMPARE(stateChanges.count(), 1);
    QCOMPARE(int(bench.kestal->state), state);
    // The session reports the input port's name, not the output's.
    QCOMPARE(bench.kestal->portName, inputName);
}

// The first ping of a connection asks for the firmware version (payload 1<) and
// its answer reads the configuration only, whatever the mask; the next ping
// (payload 0<) then reads what the mask flags: pads, then setlists.
void TestKestalSession::connectionConversation()
{
    SessionBench bench;
    bench.device.setPads(QList<pad>(4, makeDefaultPad(QStringLiteral("A"), RED)));
    QSignalSpy configChanges(bench.kestal.get(), &Kestal::configurationChange);
    bench.plug();

    // Two pings frame the read: the first is followed by the five configuration reads, the second
    // by the pad and setlist counts.
    const QList<int> expected = {
        Kestal::EVENT_REFLASHER_PING_KESTAL_READY,
        Kestal::EVENT_GET_FW_VERSION,
        Kestal::EVENT_GET_SERIAL_NUMBER,
        Kestal::EVENT_GET_DATE_CODE,
        Kestal::EVENT_GET_HW_VERSION,
        Kestal::EVENT_GET_PARAMETERS,
        Kestal::EVENT_REFLASHER_PING_KESTAL_READY,
        Kestal::EVENT_GET_BUTTON_NUMBER,
        Kestal::EVENT_GET_SETLIST_NUMBER,
    };
    // Waits until at least nine commands have gone out; more may follow, so only the first nine
    // are compared, in order.
    QTRY_VERIFY(bench.sentCommands().size() >= expected.size());
    QCOMPARE(bench.sentCommands().mid(0, expected.size()), expected);
    const QList<QByteArray> pings = bench.sentPayloads(Kestal::EVENT_REFLASHER_PING_KESTAL_READY);
    QCOMPARE(pings.at(0), QByteArray("1<"));
    QCOMPARE(pings.at(1), QByteArray("0<"));
    // Five configuration signals, as many as the configuration reads listed above.
    QCOMPARE(configChanges.count(), 5);
    QCOMPARE(bench.kestal->deviceFirmwareVersion, 553);
    QCOMPARE(bench.kestal->apiVersion, 1);
    // Pads come after the configuration, so their count is waited for rather than checked at once.
    QTRY_COMPARE(bench.kestal->kestalData->pads.size(), 4);

    // Once everything is read, the unit flags nothing: pings only.
    bench.ports->clearSentFrames();
    // 350 ms of rest must produce at least one ping and no other command.
    QTest::qWait(350);
    const QList<int> idle = bench.sentCommands();
    QVERIFY(!idle.isEmpty());
    QCOMPARE(idle, QList<int>(idle.size(), Kestal::EVENT_REFLASHER_PING_KESTAL_READY));
}

void TestKestalSession::firstReadStartsWithoutIdleWaits_data()
{
    QTest::addColumn<int>("flagged");
    QTest::newRow("a unit that flags all its data") << 7;
    // As after another program read it: pads and setlists are still unread here.
    QTest::newRow("a unit that flags nothing") << 0;
}

// A unit plugged in is read whole at once: the idle period is longer than the
// test, so only the connection and the first answers may start the pings.
void TestKestalSession::firstReadStartsWithoutIdleWaits()
{
    QFETCH(int, flagged);

    // An idle period of 3600000 ms (one hour) lets no timed ping fire during the test, so any ping
    // seen comes from the connection or from an answer.
    SessionBench bench(3600000);
    bench.device.clearDataAvailable();
    // The row's mask replaces whatever the simulator flags by default; with 0 the session must
    // still read pads and setlists.
    bench.device.raiseDataAvailable(flagged);
    bench.device.setPads(QList<pad>(4, makeDefaultPad(QStringLiteral("A"), RED)));
    bench.device.setlists = QList<setlist>(2, setlist {0, QStringLiteral("Show"), {}});
    bench.plug();

    QTRY_VERIFY(bench.kestal->copyComplete());
    QCOMPARE(bench.kestal->kestalData->pads.size(), 4);
    QCOMPARE(bench.kestal->kestalData->setlists.size(), 2);
    const QList<QByteArray> pings = bench.sentPayloads(Kestal::EVENT_REFLASHER_PING_KESTAL_READY);
    // Exactly two pings, "1<" then "0<"; a third would mean the session had waited for the idle
    // timer.
    QCOMPARE(pings, QList<QByteArray>({"1<", "0<"}));
    QTRY_VERIFY(bench.kestal->isIdle());
}

// Once the unit is read the connection rests: a ping per idle period, never
// one straight after another.
void TestKestalSession::restingConnectionPingsOncePerPeriod()
{
    constexpr int periodMs = 200;
    // The bench's idle period is set to 200 ms.
    SessionBench bench(periodMs);
    QElapsedTimer clock;
    clock.start();
    QList<qint64> pingTimes;
    // Records when each ping leaves the bench; the byte at index 2 is compared with the command
    // code, so that is where a frame carries it.
    connect(&bench.device, &SimulatedKestal::frameSent, this, [&](const QByteArray& frame) {
        if (static_cast<quint8>(frame.at(2)) == Kestal::EVENT_REFLASHER_PING_KESTAL_READY)
            pingTimes.append(clock.elapsed());
    });
    bench.plug();
    QTRY_VERIFY(bench.kestal->copyComplete());
    // Pings from the initial read are discarded so that only the resting phase is timed.
    pingTimes.clear();

    // Allows up to 20 periods (4000 ms) for four resting pings.
    QTRY_VERIFY_WITH_TIMEOUT(pingTimes.size() >= 4, 20 * periodMs);
    for (qsizetype index = 1; index < pingTimes.size(); ++index) {
        // A coarse timer may fire up to 5 % early.
        QVERIFY2(pingTimes.at(index) - pingTimes.at(index - 1) >= periodMs * 9 / 10,
                 qPrintable(QStringLiteral("pings %1 ms apart").arg(pingTimes.at(index) - pingTimes.at(index - 1))));
    }
}

void TestKestalSession::unansweredCommandClearsQueueAfterTimeout_data()
{
    // recovers tells whether the single retry gets a usable answer; the silent and other-command
    // rows keep the unit silent, so their retry fails too.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("recovers");
    QTest::newRow("silent unit") << "silent" << false;
    QTest::newRow("echo swallowed once") << "swallow" << true;
    QTest::newRow("malformed answer") << "malformed" << true;
    QTest::newRow("answered with another command") << "other" << false;
}

// A write without a usable answer is made once more; only when that try fails
// too is everything queued dropped, and nothing after it reaches the unit.
void TestKestalSession::unansweredCommandClearsQueueAfterTimeout()
{
    QFETCH(QString, fault);
    QFETCH(bool, recovers);

    // An idle period of 10 s keeps pings rare, while the answer time-out is the short one.
    SessionBench bench(10000, ShortTimeoutMs);
    bench.plug();
    QTRY_VERIFY(bench.kestal->copyComplete());
    QTRY_VERIFY(bench.kestal->isIdle());
    // Counting starts after the initial read, so only the two writes below and their retries are
    // seen.
    bench.ports->clearSentFrames();
    if (fault == "swallow")
        bench.device.failNextEcho();
    else if (fault == "malformed")
        bench.device.sendMalformedNextAnswer();
    else
        bench.device.setSilent(true);
    QSignalSpy timeouts(bench.kestal.get(), &Kestal::answerTimeout);
    QSignalSpy retries(bench.kestal.get(), &Kestal::retrying);
    QSignalSpy dropped(bench.kestal.get(), &Kestal::writeDropped);

    // Two writes are queued; the date code waits behind the serial number, so it reaches the unit
    // only if the serial number gets through.
    bench.kestal->setSerialNumber(77);
    bench.kestal->setDateCode(2512);
    // An echo of a command this session has not sent is no answer to it.
    if (fault == "other") {
        // The injected frame arrives once the first write is on the wire, so it is taken as a
        // candidate answer to it and must be rejected.
        QTRY_COMPARE(bench.ports->sentFrames().size(), 1);
        bench.kestal->onMidiMessageReceived(QByteArray::fromHex("F0413E55F7"));
    }

    // ignoreMessage also fails the test if the warning is not logged, so the failing rows must
    // clear the queue with that warning.
    if (!recovers)
        QTest::ignoreMessage(QtWarningMsg, "Timeout occurred, clearing command queue");
    QTRY_VERIFY(bench.kestal->isIdle());
    QTest::qWait(SettleMs);
    // Two serial-number frames, the first try and the one retry; no third attempt is made.
    QCOMPARE(bench.sentPayloads(Kestal::EVENT_SET_SERIAL_NUMBER).size(), 2);
    QCOMPARE(retries.count(), 1);
    QCOMPARE(retries.first().first().toString(), QStringLiteral("serial number"));
    // Recovering rows signal no time-out; in the failing rows the date code never arrives, so the
    // simulator's stays 0 instead of 2512.
    QCOMPARE(timeouts.count(), recovers ? 0 : 1);
    QCOMPARE(bench.device.dateCode, recovers ? 2512u : 0u);
    if (!recovers) {
        // Both queued writes are reported dropped, the serial number first.
        QCOMPARE(dropped.count(), 2);
        QCOMPARE(dropped.first().first().toString(), QStringLiteral("serial number"));
    }
}

void TestKestalSession::disconnectionSignalsInOrderAndDropsQueue()
{
    SessionBench bench;
    bench.device.serialNumber = 250001;
    bench.device.setPads(QList<pad>(4, makeDefaultPad(QStringLiteral("A"), RED)));
    QSignalSpy padReads(bench.kestal.get(), &Kestal::padListChange);
    QSignalSpy setlistReads(bench.kestal.get(), &Kestal::setlistListChange);
    bench.plug();
    // The first read must finish, with one pad and one setlist signal, before the order of later
    // signals is recorded.
    QTRY_COMPARE(padReads.count(), 1);
    QTRY_COMPARE(setlistReads.count(), 1);
    QCOMPARE(bench.kestal->kestalData->serialNumber, 250001u);

    QStringList order;
    Kestal* kestal = bench.kestal.get();
    // These connections are made after the read, so only the signals caused by the unplug are
    // logged.
    connect(kestal, &Kestal::configurationChange, kestal, [&] { order << "configuration"; });
    connect(kestal, &Kestal::setlistListChange, kestal, [&] { order << "setlists"; });
    connect(kestal, &Kestal::padListChange, kestal, [&] { order << "pads"; });
    connect(kestal, &Kestal::connectionStatusChange, kestal, [&] { order << "state"; });

    // A silent unit leaves the configuration write pending in the queue at the moment of the
    // unplug.
    bench.device.setSilent(true);
    kestal->transferConfiguration(ConfigParams {});
    QTRY_VERIFY(!bench.sentPayloads(Kestal::EVENT_SET_PARAMETERS).isEmpty());
    QVERIFY(!kestal->queuedCommands().isEmpty());

    bench.ports->unplug();
    QTRY_COMPARE(kestal->state, Kestal::DISCONNECTED);
    // Listeners of the state change are notified after every data signal of the disconnection.
    QCOMPARE(order, QStringList({"configuration", "setlists", "pads", "state"}));
    // Serial number back to 0 and no pads: the session's copy is cleared rather than kept for the
    // next unit.
    QCOMPARE(kestal->kestalData->serialNumber, 0u);
    QVERIFY(kestal->kestalData->pads.isEmpty());
    // Nothing meant for the unplugged unit reaches the next one.
    QVERIFY(kestal->queuedCommands().isEmpty());

    bench.ports->clearSentFrames();
    bench.device.setSilent(false);
    // After replugging, the conversation starts afresh with a ping, and the configuration write
    // that was pending is never sent.
    bench.plug();
    QTRY_COMPARE(kestal->kestalData->serialNumber, 250001u);
    QCOMPARE(bench.sentCommands().at(0), int(Kestal::EVENT_REFLASHER_PING_KESTAL_READY));
    QVERIFY(bench.sentPayloads(Kestal::EVENT_SET_PARAMETERS).isEmpty());
}

// During a long write a send, not the port poll, is often the first to see
// that the unit is gone: the conversation must end there as well, without a
// time-out afterwards and without pings to a unit that is not there.
void TestKestalSession::unplugSeenBySendEndsTheConversation()
{
    // Idle period of 100 ms together with the short answer time-out.
    SessionBench bench(100, ShortTimeoutMs);
    bench.plug();
    QTRY_COMPARE(bench.kestal->state, Kestal::SPARE);
    Kestal* kestal = bench.kestal.get();
    // Port polling is set to once an hour, so only a failing send can reveal the unplug.
    kestal->midiManager()->setPollInterval(3600000);
    QSignalSpy timeouts(kestal, &Kestal::answerTimeout);

    kestal->transferPads(QList<pad>(PadCount, makeDefaultPad(QStringLiteral("A"), RED)));
    // At least four button frames are on the wire before the unplug, so the write is part-way
    // through.
    QTRY_VERIFY(bench.sentPayloads(Kestal::EVENT_SET_BUTTON).size() >= 4);
    bench.ports->unplug();
    QTRY_COMPARE(kestal->state, Kestal::DISCONNECTED);
    QVERIFY(kestal->queuedCommands().isEmpty());

    // 150 + 3 × 100 = 450 ms, past the answer time-out plus three idle periods, which is long
    // enough for a stray time-out or ping to show.
    QTest::qWait(ShortTimeoutMs + 3 * 100);
    QCOMPARE(timeouts.count(), 0);
    QVERIFY(kestal->queuedCommands().isEmpty());
    QVERIFY(kestal->isIdle());

    // Polling is restored so that the replug is noticed.
    kestal->midiManager()->setPollInterval(10);
    bench.ports->clearSentFrames();
    bench.plug();
    // A firmware version read back from the simulator shows the new conversation ran.
    QTRY_COMPARE(kestal->kestalData->fwVersion, quint32(bench.device.firmwareVersion));
    QCOMPARE(bench.sentCommands().at(0), int(Kestal::EVENT_REFLASHER_PING_KESTAL_READY));
    QCOMPARE(timeouts.count(), 0);
}

void TestKestalSession::writeEndsConfirmedOrItsLossSignalled_data()
{
    // written tells whether the pads must reach the unit; only removing the other device's ports
    // leaves the unit connected.
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("written");

    QTest::newRow("a device listed before the unit goes away") << "other device gone" << true;
    QTest::newRow("the unit is unplugged") << "unplug" << false;
    QTest::newRow("the unit stops answering") << "silent" << false;
}

// A write must never stop half-way without a word: either the unit confirms
// it and it is read back, or the session says it was dropped.
void TestKestalSession::writeEndsConfirmedOrItsLossSignalled()
{
    QFETCH(QString, event);
    QFETCH(bool, written);

    SessionBench bench(100, ShortTimeoutMs);
    // The synth's ports are listed before the unit's, so removing them changes where the unit's
    // ports sit in the lists.
    bench.ports->setPortNames({"Synth In", "Kestal Spare In"}, {"Synth Out", "Kestal Spare Out"});
    QTRY_COMPARE(bench.kestal->state, Kestal::SPARE);
    QTRY_COMPARE(bench.kestal->deviceFirmwareVersion, bench.device.firmwareVersion);
    Kestal* kestal = bench.kestal.get();
    QSignalSpy padChanges(kestal, &Kestal::padListChange);
    QSignalSpy dropped(kestal, &Kestal::writeDropped);
    QSignalSpy stateChanges(kestal, &Kestal::connectionStatusChange);
    // Delayed answers make the row's event land while the write is still running.
    bench.device.setAnswerDelay(1);
    const QList<pad> pads(PadCount, makeDefaultPad(QStringLiteral("New"), GREEN));

    kestal->transferPads(pads);
    // The row's event fires once 20 button frames have been sent, in the middle of the write.
    SessionBench::whenTrue([&] { return bench.sentPayloads(Kestal::EVENT_SET_BUTTON).size() >= 20; },
                           [&] {
                               if (event == "other device gone")
                                   bench.ports->setPortNames({"Kestal Spare In"}, {"Kestal Spare Out"});
                               else if (event == "unplug")
                                   bench.ports->unplug();
                               else
                                   bench.device.setSilent(true);
                           });
    if (event == "silent")
        QTest::ignoreMessage(QtWarningMsg, "Timeout occurred, clearing command queue");
    // Waits for either outcome, then for the queue to go idle.
    QTRY_VERIFY(padChanges.count() + dropped.count() >= 1);
    QTRY_VERIFY(kestal->isIdle());

    // A write counts as done only if a pad signal came and the session holds all PadCount pads.
    QCOMPARE(padChanges.count() > 0 && kestal->kestalData->pads.size() == PadCount, written);
    QCOMPARE(dropped.count(), written ? 0 : 1);
    if (!written)
        QCOMPARE(dropped.at(0).at(0).toString(), QStringLiteral("pads"));
    else
        QCOMPARE(bench.device.pads().first().name, QStringLiteral("New"));
    // Losing another device's ports must not change the session's state at all.
    if (event == "other device gone")
        QCOMPARE(stateChanges.count(), 0);
}

// A frame the unit sent just before it was unplugged can be handed over after
// the session saw it go: it must neither fill the cleared data nor start a read.
void TestKestalSession::lateFrameOfUnpluggedUnitIsIgnored_data()
{
    // Each row is a whole frame of the kind its name gives; it is delivered straight to the
    // receive slot after the unplug.
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("configuration answer") << QByteArray("\xF0\x41\x38"
                                                        "2<1<7<3<1<\xF7");
    QTest::newRow("button count") << QByteArray("\xF0\x41\x41"
                                                "9<\xF7");
    QTest::newRow("empty setlist count") << QByteArray("\xF0\x41\x36"
                                                       "0<\xF7");
}

void TestKestalSession::lateFrameOfUnpluggedUnitIsIgnored()
{
    QFETCH(QByteArray, frame);

    SessionBench bench;
    bench.plug();
    // A firmware version read back means the unit answered before it was unplugged.
    QTRY_COMPARE(bench.kestal->deviceFirmwareVersion, bench.device.firmwareVersion);
    bench.ports->unplug();
    QTRY_COMPARE(bench.kestal->state, Kestal::DISCONNECTED);

    Kestal* kestal = bench.kestal.get();
    QSignalSpy configChanges(kestal, &Kestal::configurationChange);
    QSignalSpy padChanges(kestal, &Kestal::padListChange);
    QSignalSpy setlistChanges(kestal, &Kestal::setlistListChange);
    kestal->onMidiMessageReceived(frame);
    QTest::qWait(SettleMs);
    QCOMPARE(configChanges.count() + padChanges.count() + setlistChanges.count(), 0);
    // Brightness is still the default: the configuration frame was not applied to the cleared
    // data.
    QCOMPARE(kestal->kestalData->config.brightness, ConfigParams().brightness);
    QVERIFY(kestal->isIdle());
}

void TestKestalSession::forcedRecomputationSignalsWithoutStateChange()
{
    SessionBench bench;
    QSignalSpy stateChanges(bench.kestal.get(), &Kestal::connectionStatusChange);
    // With false and no real change nothing is signalled; with true the signal is emitted although
    // the state stays DISCONNECTED.
    bench.kestal->recomputeState(false);
    QCOMPARE(stateChanges.count(), 0);
    bench.kestal->recomputeState(true);
    QCOMPARE(stateChanges.count(), 1);
    QCOMPARE(bench.kestal->state, Kestal::DISCONNECTED);
}

void TestKestalSession::virtualSessionNeverSends()
{
    // This session has no MIDI manager, as the next check shows, yet it starts with a full list of
    // PadCount pads.
    Kestal session(true, 1);
    QVERIFY(!session.midiManager());
    QCOMPARE(session.kestalData->pads.size(), PadCount);

    QSignalSpy setlistChanges(&session, &Kestal::setlistListChange);
    setlist longList;
    longList.type = 2;
    longList.tracks.resize(25);
    // Twelve type-2 setlists of 25 tracks each are stored at once with one signal; type-2 tracks
    // are cut to MaxTracksPerLogicSetlist, as the last setlist shows.
    session.transferSetlist(QList<setlist>(12, longList));
    QCOMPARE(setlistChanges.count(), 1);
    QCOMPARE(session.kestalData->setlists.size(), 12);
    QCOMPARE(session.kestalData->setlists.at(11).tracks.size(), MaxTracksPerLogicSetlist);

    // Test mode queues one command that nothing sends, and the state stays DISCONNECTED.
    session.startTestMode();
    QTest::qWait(SettleMs);
    QCOMPARE(session.queuedCommands().size(), 1);
    QCOMPARE(session.state, Kestal::DISCONNECTED);
}

// Slots that a device session's timers and port manager call must not crash
// when they reach a virtual session, which has neither.
void TestKestalSession::virtualSessionIgnoresDeviceSlots_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::newRow("ping") << QByteArray("onPingTimeout");
    QTest::newRow("answer time-out") << QByteArray("onExpectedMessageTimeout");
    QTest::newRow("port status") << QByteArray("onMidiConnectionStatusChanged");
    QTest::newRow("DFU status") << QByteArray("onDfuStatusChanged");
    QTest::newRow("DFU wait") << QByteArray("onDfuWaitPoll");
}

void TestKestalSession::virtualSessionIgnoresDeviceSlots()
{
    QFETCH(QByteArray, slot);

    Kestal session(true, 1);
    QSignalSpy stateChanges(&session, &Kestal::connectionStatusChange);
    // invokeMethod looks the slot up by name and calls it at once; it returns false if no such
    // slot exists.
    QVERIFY(QMetaObject::invokeMethod(&session, slot.constData(), Qt::DirectConnection));
    QVERIFY(session.queuedCommands().isEmpty());
    QCOMPARE(stateChanges.count(), 0);
    QCOMPARE(session.kestalData->pads.size(), PadCount);
}

void TestKestalSession::testModeEvents_data()
{
    // countedIndex -1 means no counter may move; 9 and -1 lie outside the pads 0 to 8.
    QTest::addColumn<int>("pressed");
    QTest::addColumn<int>("countedIndex");

    QTest::newRow("pad 4") << 4 << 4;
    QTest::newRow("first pad") << 0 << 0;
    QTest::newRow("last pad") << 8 << 8;
    QTest::newRow("index 9 is ignored") << 9 << -1;
    QTest::newRow("negative index is ignored") << -1 << -1;
}

void TestKestalSession::testModeEvents()
{
    QFETCH(int, pressed);
    QFETCH(int, countedIndex);

    SessionBench bench;
    bench.plug();
    QTRY_COMPARE(bench.kestal->state, Kestal::SPARE);
    QSignalSpy testChanges(bench.kestal.get(), &Kestal::testParamChange);
    bench.kestal->startTestMode();
    // The echo that starts test mode is itself a test-mode message.
    QTRY_COMPARE(testChanges.count(), 1);
    QVERIFY(bench.device.inTestMode());

    // Two presses of one pad, so a counted pad shows 2; with the start echo that makes three test
    // signals.
    bench.device.pressPad(pressed);
    bench.device.pressPad(pressed);
    QTRY_COMPARE(testChanges.count(), 3);
    // Zero-initialised counters, with only the pressed pad's slot set.
    std::array<qint32, TestInputCount> expected {};
    if (countedIndex >= 0)
        expected[static_cast<size_t>(countedIndex)] = 2;
    QCOMPARE(bench.kestal->kestalData->testCounters, expected);
    QCOMPARE(bench.kestal->kestalData->testMidiIn, 0);

    // A MIDI-in event raises a fourth signal and its own counter.
    bench.device.receiveMidiIn();
    QTRY_COMPARE(testChanges.count(), 4);
    QCOMPARE(bench.kestal->kestalData->testMidiIn, 1);
}

// The demo unit is what screenshots and trials show: every pad function must
// be one of its mode, as on a real unit.
void TestKestalSession::demoUnitIsLikeARealOne()
{
    const QList<pad> pads = demoPads();
    QCOMPARE(pads.size(), PadCount);
    QSet<int> colors;
    int customCommands = 0;
    int triggers = 0;
    for (int position = 0; position < pads.size(); ++position) {
        const pad& shown = pads.at(position);
        // Pads fall into ModeCount consecutive blocks of equal size, one per mode, so position
        // divided by the block size gives a pad's mode.
        const auto mode = static_cast<KESTAL_MODE>(position / (PadCount / ModeCount));
        // The short, double and long functions must all appear in that mode's feature list.
        for (const qint32 function : {shown.short_fct, shown.double_fct, shown.long_fct}) {
            QVERIFY2(KestalData::modeFeatures().value(mode).contains(function),
                     qPrintable(QStringLiteral("pad %1: %2").arg(position).arg(function)));
            customCommands += function == CustomMidiFunctionId ? 1 : 0;
        }
        QVERIFY(shown.short_fct != NoneFunctionId);
        // Names must be non-empty and at most six characters long.
        QVERIFY(!shown.name.isEmpty() && shown.name.size() <= 6);
        colors.insert(shown.color);
        triggers += shown.midiInTrig.active;
    }
    // The demo pads must use ten distinct colors, and some of them must use custom MIDI commands
    // and MIDI-in triggers.
    QCOMPARE(colors.size(), 10);
    QVERIFY(customCommands > 0);
    QVERIFY(triggers > 0);

    const QList<setlist> setlists = demoSetlists();
    QCOMPARE(setlists.size(), MaxSetlists);
    bool refusedCharacter = false;
    for (const setlist& list : setlists) {
        // Every demo setlist is filled to MaxTracksPerSetlist tracks and keeps within the name
        // limits.
        QCOMPARE(list.tracks.size(), MaxTracksPerSetlist);
        QVERIFY(list.name.size() <= MaxSetlistNameLength);
        for (const track& song : list.tracks) {
            QVERIFY(song.name.size() <= MaxTrackNameLength);
            refusedCharacter = refusedCharacter || song.name.contains(QLatin1Char('-'));
        }
    }
    // At least one track name must contain '-'.
    QVERIFY(refusedCharacter);
}

// Runs the private slots in declaration order without a GUI application; the moc include supplies
// the Q_OBJECT code for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestKestalSession)
#include "tst_kestalsession.moc"
