/*
 * Tests that MidiManager finds the unit's ports by name, opens them, keeps them across polls and
 * closes them on unplug, all against a SimulatedPortBackend that plays a SimulatedKestal. Each
 * test builds a fresh Rig, changes the simulated port lists and watches the status, the port
 * indexes and the midiConnectionStatusChanged signal. The manager learns of changes by polling, so
 * tests wait with QTRY for the expected change, then sleep SettleMs and check that no further
 * signal came. That second check catches a pair that is dropped and taken again.
 */
#include "midimanager.h"
#include "simulatedkestal.h"
#include "simulatedportbackend.h"

#include <QSignalSpy>
#include <QTest>

using Direction = MidiPortBackend::Direction;

namespace {

// The rows of choosesPortsByNamePriority expect a "Kestal Spare" port to win over a "Kestal
// Master" one at a lower index, and "Kestal" to match in any case inside a longer name.
const QList<QString> AcceptedNames = {QStringLiteral("Kestal Spare"), QStringLiteral("Kestal Master"),
                                      QStringLiteral("Kestal")};
// Five-millisecond polls keep the tests short; SettleMs spans twelve polls, enough for a spurious
// reconnect to show up as an extra signal.
constexpr int PollMs = 5;
constexpr int SettleMs = 60;

// Global because qInstallMessageHandler takes a plain function pointer, which cannot capture a
// test's local list.
QStringList loggedCriticals;

// While installed, this handler swallows every message and keeps only the critical ones.
void collectCriticals(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg)
        loggedCriticals.append(message);
}

} // namespace

class TestMidiManager : public QObject {
    Q_OBJECT

private slots:
    void choosesPortsByNamePriority_data();
    void choosesPortsByNamePriority();
    void unplugClosesPortsAndSignalsOnce();
    void portsThatMoveKeepTheConnection_data();
    void portsThatMoveKeepTheConnection();
    void failedOpenBansPairUntilPortListChanges_data();
    void failedOpenBansPairUntilPortListChanges();
    void sendFramesOnlyWhenConnected_data();
    void sendFramesOnlyWhenConnected();
    void receivedMessagesAreHandedOn();
    void enumerationErrorLoggedOncePerChange();

private:
    // Members are built in declaration order, so the device exists before the backend that points
    // at it and outlives the manager that owns that backend.
    struct Rig {
        SimulatedKestal device;
        SimulatedPortBackend* ports = nullptr;
        std::unique_ptr<MidiManager> manager;

        Rig()
        {
            auto backend = std::make_unique<SimulatedPortBackend>(&device);
            // The raw pointer is taken before the move, since moving leaves backend empty;
            // afterwards the manager owns the backend and ports only observes it.
            ports = backend.get();
            manager = std::make_unique<MidiManager>(AcceptedNames, std::move(backend));
            manager->setPollInterval(PollMs);
        }
    };
};

void TestMidiManager::choosesPortsByNamePriority_data()
{
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QStringList>("outputs");
    QTest::addColumn<int>("inIndex");
    QTest::addColumn<int>("outIndex");
    QTest::addColumn<QString>("deviceName");

    // Indexes are positions within each list: here the spare ports at index 1 are chosen although
    // the master ports sit at index 0.
    QTest::newRow("spare wins over a master with a lower index")
        << QStringList {"Kestal Master In", "Kestal Spare In"} << QStringList {"Kestal Master Out", "Kestal Spare Out"}
        << 1 << 1 << "Kestal Spare";
    QTest::newRow("plain name in other case among other words")
        << QStringList {"Midi Through", "USB kESTAL port 2"} << QStringList {"usb KESTAL port 2"} << 1 << 0 << "Kestal";
    QTest::newRow("master alone") << QStringList {"Synth", "Kestal Master In"} << QStringList {"Kestal Master Out"} << 1
                                  << 0 << "Kestal Master";
    // Without one name for both, the output's "Kestal Spare" and the input's
    // "Kestal" disagreed at every poll and the pair was dropped and taken again.
    QTest::newRow("input and output named differently")
        << QStringList {"USB Kestal In"} << QStringList {"Kestal Spare Out"} << 0 << 0 << "Kestal";
    QTest::newRow("only an input of the device")
        << QStringList {"Kestal Spare In"} << QStringList {"Synth"} << -1 << -1 << "";
    QTest::newRow("no device") << QStringList {"Synth"} << QStringList {"Synth"} << -1 << -1 << "";
}

void TestMidiManager::choosesPortsByNamePriority()
{
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, outputs);
    QFETCH(int, inIndex);
    QFETCH(int, outIndex);
    QFETCH(QString, deviceName);

    Rig rig;
    QSignalSpy changes(rig.manager.get(), &MidiManager::midiConnectionStatusChanged);
    rig.ports->setPortNames(inputs, outputs);
    const bool expectConnection = inIndex != -1;
    if (expectConnection) {
        QTRY_COMPARE(changes.count(), 1);
        // After the first change, still seeing one signal after SettleMs shows the pair stays open
        // across polls instead of being dropped and retaken.
        QTest::qWait(SettleMs);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(rig.manager->status(), int(MidiManager::PORTS_OPEN));
        QCOMPARE(rig.manager->inputPortIndex(), inIndex);
        QCOMPARE(rig.manager->outputPortIndex(), outIndex);
        QCOMPARE(rig.manager->deviceName(), deviceName);
    } else {
        // There is nothing to wait for, so several polls are let pass before checking that none of
        // them opened a port.
        QTest::qWait(SettleMs);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(rig.manager->status(), int(MidiManager::PORTS_CLOSED));
        QVERIFY(!rig.ports->isOpen(Direction::Input));
    }
    QCOMPARE(rig.manager->isConnected(), expectConnection);
}

void TestMidiManager::unplugClosesPortsAndSignalsOnce()
{
    Rig rig;
    QSignalSpy changes(rig.manager.get(), &MidiManager::midiConnectionStatusChanged);
    rig.ports->setPortNames({"Kestal Spare In"}, {"Kestal Spare Out"});
    QTRY_COMPARE(changes.count(), 1);

    // Unplugging must give exactly one more signal and close both directions; a third signal on
    // replug shows the manager connects again after closing.
    rig.ports->unplug();
    QTRY_COMPARE(changes.count(), 2);
    QTest::qWait(SettleMs);
    QCOMPARE(changes.count(), 2);
    QCOMPARE(rig.manager->status(), int(MidiManager::PORTS_CLOSED));
    QCOMPARE(rig.manager->inputPortIndex(), -1);
    QVERIFY(!rig.ports->isOpen(Direction::Input));
    QVERIFY(!rig.ports->isOpen(Direction::Output));

    rig.ports->setPortNames({"Kestal Spare In"}, {"Kestal Spare Out"});
    QTRY_COMPARE(changes.count(), 3);
    QVERIFY(rig.manager->isConnected());
}

void TestMidiManager::portsThatMoveKeepTheConnection_data()
{
    QTest::addColumn<QStringList>("inputsAfter");
    QTest::addColumn<QStringList>("outputsAfter");
    QTest::addColumn<int>("inIndex");
    QTest::addColumn<int>("outIndex");

    // The Synth entries vanish, so the unit's ports move from index 1 to 0 while staying plugged.
    QTest::newRow("a device listed before the unit goes away")
        << QStringList {"Kestal Spare In"} << QStringList {"Kestal Spare Out"} << 0 << 0;
    QTest::newRow("a device comes before the unit") << QStringList {"New In", "Synth", "Kestal Spare In"}
                                                    << QStringList {"Synth", "New Out", "Kestal Spare Out"} << 2 << 2;
}

void TestMidiManager::portsThatMoveKeepTheConnection()
{
    QFETCH(QStringList, inputsAfter);
    QFETCH(QStringList, outputsAfter);
    QFETCH(int, inIndex);
    QFETCH(int, outIndex);

    Rig rig;
    QSignalSpy changes(rig.manager.get(), &MidiManager::midiConnectionStatusChanged);
    rig.ports->setPortNames({"Synth", "Kestal Spare In"}, {"Synth", "Kestal Spare Out"});
    QTRY_COMPARE(changes.count(), 1);

    rig.ports->setPortNames(inputsAfter, outputsAfter);
    // One signal in all and an output open count of 1 show the manager followed the new indexes
    // without closing and reopening the ports.
    QTRY_COMPARE(rig.manager->inputPortIndex(), inIndex);
    QCOMPARE(rig.manager->outputPortIndex(), outIndex);
    QTest::qWait(SettleMs);
    QCOMPARE(changes.count(), 1);
    QVERIFY(rig.manager->isConnected());
    QCOMPARE(rig.ports->openCount(Direction::Output), 1);
    QVERIFY(rig.ports->isOpen(Direction::Output));
}

void TestMidiManager::failedOpenBansPairUntilPortListChanges_data()
{
    QTest::addColumn<bool>("unplugFirst");
    QTest::addColumn<QStringList>("inputsAfter");
    QTest::addColumn<QStringList>("outputsAfter");
    QTest::addColumn<int>("outIndexAfter");

    const QStringList inputs {"Synth", "Kestal Spare In"};
    const QStringList outputs {"Synth", "Kestal Spare Out"};
    // An identical list keeps the pair banned. A reordered list counts as a change and lifts the
    // ban, leaving the output at index 0. An unplug and replug is a change too, even though the
    // final list equals the first.
    QTest::newRow("port list unchanged: still banned") << false << inputs << outputs << -1;
    QTest::newRow("same names in another order") << false << inputs << QStringList {"Kestal Spare Out", "Synth"} << 0;
    QTest::newRow("unplugged and plugged in again") << true << inputs << outputs << 1;
}

void TestMidiManager::failedOpenBansPairUntilPortListChanges()
{
    QFETCH(bool, unplugFirst);
    QFETCH(QStringList, inputsAfter);
    QFETCH(QStringList, outputsAfter);
    QFETCH(int, outIndexAfter);

    Rig rig;
    QSignalSpy changes(rig.manager.get(), &MidiManager::midiConnectionStatusChanged);
    // Set before the ports appear, so the very first attempt to open output 1 fails.
    rig.ports->setFailingPorts(Direction::Output, {1});
    rig.ports->setPortNames({"Synth", "Kestal Spare In"}, {"Synth", "Kestal Spare Out"});
    QTRY_COMPARE(rig.manager->status(), int(MidiManager::PORTS_CLOSED_SOME_BANNED));
    QTest::qWait(SettleMs);
    // One attempt only: the input opened, the output failed, the input was closed again.
    QCOMPARE(rig.ports->openCount(Direction::Input), 1);
    // A failed open is not counted, so zero means no output ever opened and no retry happened
    // during the settle wait.
    QCOMPARE(rig.ports->openCount(Direction::Output), 0);
    QVERIFY(!rig.ports->isOpen(Direction::Input));
    QCOMPARE(changes.count(), 0);

    // The other program lets go of the port.
    rig.ports->setFailingPorts(Direction::Output, {});
    // The unplug empties the list, which the manager sees as a change, so the ban no longer holds
    // when the same names return.
    if (unplugFirst) {
        rig.ports->unplug();
        QTest::qWait(SettleMs);
    }
    rig.ports->setPortNames(inputsAfter, outputsAfter);
    if (outIndexAfter == -1) {
        QTest::qWait(SettleMs);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(rig.manager->status(), int(MidiManager::PORTS_CLOSED_SOME_BANNED));
        return;
    }
    QTRY_COMPARE(changes.count(), 1);
    QCOMPARE(rig.manager->status(), int(MidiManager::PORTS_OPEN));
    QCOMPARE(rig.manager->outputPortIndex(), outIndexAfter);
}

void TestMidiManager::sendFramesOnlyWhenConnected_data()
{
    QTest::addColumn<bool>("plugged");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("expectedFrame");

    // The frame puts 0x41 after 0xF0, adds 0x55 where the payload is missing and closes with 0xF7;
    // a note-on passes as it is, a program change is refused, and without ports nothing is sent.
    QTest::newRow("sysex without payload") << true << QByteArray::fromHex("F036") << QByteArray::fromHex("F0413655F7");
    QTest::newRow("note on unchanged") << true << QByteArray::fromHex("903C7F") << QByteArray::fromHex("903C7F");
    QTest::newRow("program change refused") << true << QByteArray::fromHex("C005") << QByteArray();
    QTest::newRow("not connected") << false << QByteArray::fromHex("F036") << QByteArray();
}

void TestMidiManager::sendFramesOnlyWhenConnected()
{
    QFETCH(bool, plugged);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, expectedFrame);

    Rig rig;
    rig.device.setSilent(true);
    if (plugged)
        rig.ports->setPortNames({"Kestal Spare In"}, {"Kestal Spare Out"});
    // A send looks at the ports itself, without waiting for the poll.
    rig.manager->sendMidiMessage(message);
    const QList<QByteArray> expected = expectedFrame.isEmpty() ? QList<QByteArray>() : QList {expectedFrame};
    QCOMPARE(rig.ports->sentFrames(), expected);
}

void TestMidiManager::receivedMessagesAreHandedOn()
{
    Rig rig;
    QSignalSpy received(rig.manager.get(), &MidiManager::midiMessageReceived);
    rig.ports->setPortNames({"Kestal Spare In"}, {"Kestal Spare Out"});
    // The count is checked right after the send with no wait, so the simulated unit's reply must
    // arrive within the call; it is the frame the codec test reads as firmware version 553.
    rig.manager->sendMidiMessage(QByteArray::fromHex("F03B"));
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toByteArray(), QByteArray::fromHex("F0413B3535333CF7"));
}

// The poll runs every second for as long as the program does: an error that
// stays must not fill the log.
void TestMidiManager::enumerationErrorLoggedOncePerChange()
{
    Rig rig;
    loggedCriticals.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectCriticals);
    // Each appearance of the error must log exactly two criticals however many polls see it:
    // twenty polls give two, and clearing then setting it again gives two more, four in all.
    rig.ports->setEnumerationError(QStringLiteral("No MIDI API available"));
    QTest::qWait(20 * PollMs);
    const QStringList once = loggedCriticals;
    rig.ports->setEnumerationError(QString());
    QTest::qWait(4 * PollMs);
    rig.ports->setEnumerationError(QStringLiteral("No MIDI API available"));
    QTest::qWait(4 * PollMs);
    // Restored before the compares, because a failing QCOMPARE returns from the function and would
    // leave the collector installed.
    qInstallMessageHandler(previous);

    QCOMPARE(once, QStringList(2, QStringLiteral("No MIDI API available")));
    QCOMPARE(loggedCriticals, QStringList(4, QStringLiteral("No MIDI API available")));
}

QTEST_GUILESS_MAIN(TestMidiManager)
#include "tst_midimanager.moc"
