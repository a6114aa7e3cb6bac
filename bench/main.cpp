// Times the device link: raw round trips on the MIDI ports, the session's
// transfers against kestal-sim, and the session's own cost per command
// against the in-process simulated unit. Not a test: it prints figures.
//
//   folvar-bench --in-process
//   folvar-bench --jack PERIOD     (JACK_DEFAULT_SERVER names a running server)

#include "kestal.h"
#include "linkbench.h"
#include "rawpingbench.h"
#include "rtmidiportbackend.h"
#include "simulatedkestal.h"
#include "simulatedportbackend.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QStringList>

#include <cstdio>

namespace {

// The number of pings behind each raw round-trip figure, of which the median is taken.
constexpr int PingSamples = 200;
// A full read or transfer still running after two minutes is printed as not finished.
constexpr int TransferLimitMs = 120000;
// Turns a JACK period in frames into seconds: 256 frames give 256 / 48000 ≈ 5.33 ms per cycle.
constexpr double JackSampleRate = 48000;

void printLine(const QString& text)
{
    std::printf("%s\n", qPrintable(text));
    // Flushed at once, so each row appears before the next step starts.
    std::fflush(stdout);
}

void printMeasure(const QString& setting, const QString& name, const LinkBench::Measure& measure,
                  double roundTripSeconds)
{
    if (!measure.done) {
        printLine(QStringLiteral("| %1 | %2 | did not finish | | |").arg(setting, name));
        return;
    }
    // How many times longer the transfer took than its round trips would at the raw rate: 2 s over
    // 500 round trips of 2 ms gives 2.00.
    const double ratio = measure.seconds / (measure.roundTrips * roundTripSeconds);
    printLine(QStringLiteral("| %1 | %2 | %3 s | %4 | %5 |")
                  .arg(setting, name, QString::number(measure.seconds, 'f', 3), QString::number(measure.roundTrips),
                       QString::number(ratio, 'f', 2)));
}

bool startSimulator(QProcess& simulator)
{
    // The simulator is looked for in the same folder as this program.
    simulator.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/kestal-sim"));
    simulator.setArguments({QStringLiteral("--spare"), QStringLiteral("--demo")});
    simulator.setStandardErrorFile(QProcess::nullDevice());
    simulator.start();
    // Reads the simulator's output until one chunk contains "ready". A 10-second wait with no
    // output, or the process ending, gives false.
    while (simulator.waitForReadyRead(10000)) {
        if (simulator.readAll().contains("ready"))
            return true;
    }
    return false;
}

int benchOnJack(const QString& period)
{
    QProcess simulator;
    if (!startSimulator(simulator)) {
        printLine(QStringLiteral("kestal-sim did not start"));
        return 1;
    }
    const QString setting = QStringLiteral("JACK, %1 frames").arg(period);
    // A period of "256" gives 256 / 48000 ≈ 5.33 ms per cycle.
    const double cycleSeconds = period.toDouble() / JackSampleRate;
    // The reference is timed on the ports the session then takes, so that
    // both go through the same clients of the MIDI system.
    auto ports = std::make_unique<RtMidiPortBackend>();
    // RawPingBench holds the ports by reference and leaves them closed, so the same backend can
    // afterwards be moved into the session.
    RawPingBench raw(*ports);
    QString error;
    // If findUnit fails or no answer comes, roundTrip is 0, and the run ends before any transfer.
    const double roundTrip = raw.findUnit(error)
        ? RawPingBench::medianSeconds(raw.roundTrips(RawPingBench::Pacing::BackToBack, PingSamples))
        : 0;
    if (roundTrip <= 0) {
        printLine(QStringLiteral("No answer to a raw ping on the unit's ports %1").arg(error));
        return 1;
    }
    const auto printRawPing = [&](const QString& how, double seconds) {
        // Each row shows the median in ms, in JACK cycles, and as a ratio to the back-to-back
        // median, so the back-to-back row reads 1.00.
        printLine(QStringLiteral("| %1 | raw ping round trip, %2 (median of %3) | %4 ms, %5 cycles | 1 | %6 |")
                      .arg(setting, how)
                      .arg(PingSamples)
                      .arg(seconds * 1000, 0, 'f', 2)
                      .arg(seconds / cycleSeconds, 0, 'f', 2)
                      .arg(seconds / roundTrip, 0, 'f', 2));
    };
    printRawPing(QStringLiteral("back to back as the session sends"), roundTrip);
    printRawPing(QStringLiteral("spaced"),
                 RawPingBench::medianSeconds(raw.roundTrips(RawPingBench::Pacing::Spaced, PingSamples)));
    printRawPing(QStringLiteral("sent from the MIDI thread"),
                 RawPingBench::medianSeconds(raw.roundTrips(RawPingBench::Pacing::FromMidiThread, PingSamples)));

    // A simulated unit in this process, used only as the source of the setlists and pads written
    // below. The session talks to the external simulator.
    SimulatedKestal demo;
    demo.seedDemo();
    LinkBench bench(std::move(ports), PingIntervalMs);
    const LinkBench::Measure fullRead = bench.fullReadFromConnection(TransferLimitMs);
    // A unit plugged in should show within half as long again as its round trips take, plus 0.3 s.
    const double fullReadGoal = 1.5 * fullRead.roundTrips * roundTrip + 0.3;
    printMeasure(setting,
                 QStringLiteral("full read of a filled unit from connection (goal %1 s)").arg(fullReadGoal, 0, 'f', 2),
                 fullRead, roundTrip);
    printMeasure(setting, QStringLiteral("setlist write 10 x 120 with read-back"),
                 bench.setlistWrite(demo.setlists, TransferLimitMs), roundTrip);
    printMeasure(setting, QStringLiteral("pad write 80 with read-back"), bench.padWrite(demo.pads(), TransferLimitMs),
                 roundTrip);
    // Closes the simulator's standard input and waits up to 5 s for it to finish. The result is 0
    // either way.
    simulator.closeWriteChannel();
    simulator.waitForFinished(5000);
    return 0;
}

void printCostPerCommand(const QString& name, const LinkBench::Measure& measure)
{
    // Seconds divided by the frames sent: 0.6 s over 3000 commands prints 200.0 µs. An unfinished
    // run, or one that sent no frames, prints "did not finish".
    const QString cost = measure.done && measure.roundTrips > 0
        ? QStringLiteral("%1 µs per command").arg(measure.seconds * 1e6 / measure.roundTrips, 0, 'f', 1)
        : QStringLiteral("did not finish");
    printLine(QStringLiteral("| in-process | %1 | %2 s | %3 | %4 |")
                  .arg(name, QString::number(measure.seconds, 'f', 3), QString::number(measure.roundTrips), cost));
}

int benchInProcess()
{
    SimulatedKestal device;
    device.seedDemo();
    // No external process is involved: the simulated ports lead straight to device and carry the
    // names of a spare unit's port pair.
    auto ports = std::make_unique<SimulatedPortBackend>(&device);
    ports->setPortNames({QStringLiteral("Kestal Spare In")}, {QStringLiteral("Kestal Spare Out")});
    LinkBench bench(std::move(ports), PingIntervalMs);
    // Writes are timed only after the first full read has finished.
    if (!bench.fullReadFromConnection(TransferLimitMs).done) {
        printLine(QStringLiteral("The first read of the in-process unit did not finish"));
        return 1;
    }
    // Copies of the device's own data, so the writes send back what the unit already holds.
    const QList<setlist> setlists = device.setlists;
    const QList<pad> pads = device.pads();
    printCostPerCommand(QStringLiteral("setlist write 10 x 120 with read-back"),
                        bench.setlistWrite(setlists, TransferLimitMs));
    printCostPerCommand(QStringLiteral("pad write 80 with read-back"), bench.padWrite(pads, TransferLimitMs));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // The session logs every command; the figures are about the link.
    QLoggingCategory::setFilterRules(QStringLiteral("midi*.info=false\nmidi*.debug=false"));
    const QStringList arguments = QCoreApplication::arguments();
    // Accepts exactly --in-process, or --jack followed by a period. Anything else prints the usage
    // and exits with 2.
    if (arguments.size() == 2 && arguments.at(1) == QLatin1String("--in-process"))
        return benchInProcess();
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--jack"))
        return benchOnJack(arguments.at(2));
    std::fprintf(stderr, "usage: folvar-bench --in-process | --jack PERIOD\n");
    return 2;
}
