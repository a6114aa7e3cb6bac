#include "rawpingbench.h"

#include "kestal.h"
#include "midimanager.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace {

const QByteArray RawPing = QByteArray::fromHex("F0412B303CF7");
// An answer not in by then counts as lost; the run goes on with the next ping.
constexpr int LostAnswerMs = 1000;
// The longest pause before a spaced ping: two cycles at 256 frames.
constexpr int LongestPauseMs = 11;

} // namespace

RawPingBench::RawPingBench(MidiPortBackend& ports)
    : ports(ports)
{
}

bool RawPingBench::findUnit(QString& error)
{
    const auto names = [this](MidiPortBackend::Direction direction) {
        QStringList listed;
        QString ignored;
        int count = 0;
        ports.portCount(direction, count, ignored);
        for (int index = 0; index < count; ++index) {
            QString name;
            ports.portName(direction, index, name, ignored);
            listed << name;
        }
        return listed;
    };
    const MidiManager::PortPair pair =
        MidiManager::matchingPortPair(names(MidiPortBackend::Direction::Input),
                                      names(MidiPortBackend::Direction::Output), Kestal::acceptedDeviceNames());
    if (!pair.found()) {
        error = QStringLiteral("no port pair of a Kestal");
        return false;
    }
    inputIndex = pair.input;
    outputIndex = pair.output;
    return true;
}

bool RawPingBench::openPorts(QString& error)
{
    return ports.openPort(MidiPortBackend::Direction::Input, inputIndex, error)
        && ports.openPort(MidiPortBackend::Direction::Output, outputIndex, error);
}

void RawPingBench::closePorts()
{
    ports.closePort(MidiPortBackend::Direction::Input);
    ports.closePort(MidiPortBackend::Direction::Output);
    ports.setMessageHandler(nullptr);
}

std::vector<qint64> RawPingBench::roundTrips(Pacing pacing, int samples)
{
    return pacing == Pacing::FromMidiThread ? pacedFromMidiThread(samples) : pacedFromEventLoop(pacing, samples);
}

// Each answer is handed to this thread's event loop, as the session's are,
// and timed when it is handled there.
std::vector<qint64> RawPingBench::pacedFromEventLoop(Pacing pacing, int samples)
{
    std::vector<qint64> times;
    QEventLoop loop;
    QElapsedTimer clock;
    QTimer lostAnswer;
    lostAnswer.setSingleShot(true);
    QString error;
    const auto sendPing = [&] {
        if (static_cast<int>(times.size()) >= samples) {
            loop.quit();
            return;
        }
        clock.start();
        lostAnswer.start(LostAnswerMs);
        if (!ports.send(RawPing, error))
            loop.quit();
    };
    const auto onAnswer = [&] {
        if (!lostAnswer.isActive())
            return;
        lostAnswer.stop();
        times.push_back(clock.nsecsElapsed());
        if (pacing == Pacing::BackToBack) {
            sendPing();
            return;
        }
        const int pauseMs = 1 + QRandomGenerator::global()->bounded(LongestPauseMs);
        QTimer::singleShot(pauseMs, Qt::PreciseTimer, &loop, sendPing);
    };
    QObject::connect(&lostAnswer, &QTimer::timeout, &loop, sendPing);
    ports.setMessageHandler(
        [&](const QByteArray&) { QMetaObject::invokeMethod(&loop, onAnswer, Qt::QueuedConnection); });
    if (openPorts(error)) {
        QTimer::singleShot(0, &loop, sendPing);
        loop.exec();
    }
    closePorts();
    return times;
}

// The MIDI thread times each answer and sends the next ping itself; this
// thread only waits for the end.
std::vector<qint64> RawPingBench::pacedFromMidiThread(int samples)
{
    std::vector<qint64> times(static_cast<size_t>(samples));
    std::atomic<int> recorded {0};
    QSemaphore answered;
    QElapsedTimer clock;
    QString error;
    ports.setMessageHandler([&](const QByteArray&) {
        const int index = recorded.load();
        if (index >= samples)
            return;
        times[static_cast<size_t>(index)] = clock.nsecsElapsed();
        recorded.store(index + 1);
        answered.release();
        if (index + 1 >= samples)
            return;
        QString sendError;
        clock.start();
        ports.send(RawPing, sendError);
    });
    int received = 0;
    if (openPorts(error)) {
        clock.start();
        ports.send(RawPing, error);
        // A lost answer ends the run: only an answer sends the next ping.
        while (received < samples && answered.tryAcquire(1, LostAnswerMs))
            received += 1;
    }
    // No answer after a lost one is recorded any more.
    recorded.store(samples);
    closePorts();
    times.resize(static_cast<size_t>(received));
    return times;
}

double RawPingBench::medianSeconds(std::vector<qint64> samples)
{
    if (samples.empty())
        return 0;
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return static_cast<double>(samples[samples.size() / 2]) / 1e9;
}
