#include "devicelink.h"
#include "kestal.h"
#include "simulatedkestal.h"
#include "simulatedportbackend.h"
#include "sysexcodec.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTest>
#include <QTimer>

namespace {

// Long past the moment a stalled read must have been given up.
constexpr int HangGuardMs = 20000;

// A unit's ports on which the end record of every setlist is lost: the unit
// still answers each ping, but a setlist read never completes.
class PortsLosingSetlistEnds : public MidiPortBackend {
public:
    explicit PortsLosingSetlistEnds(SimulatedKestal* device)
        : ports(device)
    {
        ports.setPortNames({QStringLiteral("Kestal Spare In")}, {QStringLiteral("Kestal Spare Out")});
    }

    bool portCount(Direction direction, int& count, QString& error) override
    {
        return ports.portCount(direction, count, error);
    }
    bool portName(Direction direction, int index, QString& name, QString& error) override
    {
        return ports.portName(direction, index, name, error);
    }
    bool openPort(Direction direction, int index, QString& error) override
    {
        return ports.openPort(direction, index, error);
    }
    void closePort(Direction direction) override { ports.closePort(direction); }
    bool send(const QByteArray& bytes, QString& error) override { return ports.send(bytes, error); }
    void setMessageHandler(MessageHandler handler) override
    {
        ports.setMessageHandler([handler](const QByteArray& message) {
            const std::optional<ReceivedFrame> frame = parseReceivedFrame(message);
            if (!frame || frame->command != Kestal::EVENT_GET_SETLIST_EOT)
                handler(message);
        });
    }

    SimulatedPortBackend ports;
};

} // namespace

// kestalctl's wait for the device session, against an in-process unit.
class TestKestalctlLink : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void readStuckBetweenPingsEnds();
};

void TestKestalctlLink::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("midi*.info=false\nmidi*.debug=false"));
}

// The idle pings go on being answered while the read waits for records that
// never come: the wait must end with the "did not answer" failure.
void TestKestalctlLink::readStuckBetweenPingsEnds()
{
    SimulatedKestal unit;
    unit.seedDemo();
    auto backend = std::make_unique<PortsLosingSetlistEnds>(&unit);
    SimulatedPortBackend& ports = backend->ports;
    DeviceLink link;
    QVERIFY(link.connectUnit(std::move(backend)));

    // Should the wait never end, pulling the plug ends it, too late.
    QTimer guard;
    guard.setSingleShot(true);
    guard.setTimerType(Qt::PreciseTimer);
    connect(&guard, &QTimer::timeout, &ports, [&ports] { ports.unplug(); });
    guard.start(HangGuardMs);
    QElapsedTimer clock;
    clock.start();
    link.session().retrieveSetlists();
    QVERIFY(!link.waitUntilIdle());
    QVERIFY2(clock.elapsed() < HangGuardMs, "the wait went on while the unit answered only pings");
}

QTEST_GUILESS_MAIN(TestKestalctlLink)
#include "tst_kestalctllink.moc"
