/*
 * Drives one device session over wrapped ports and times the conversations a user starts: the
 * first read after connecting, and setlist or pad writes until the lists are read back. The ports
 * are wrapped in a counting backend, whose raw pointer is kept while the session takes ownership,
 * so the frames sent during a span give its round-trip count. Two counters, raised by the
 * session's list-change signals, mark completed reads. Every wait runs a local event loop, so the
 * session keeps working meanwhile.
 */
#include "linkbench.h"

#include "countingportbackend.h"
#include "kestal.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

LinkBench::LinkBench(std::unique_ptr<MidiPortBackend> ports, int pingIntervalMs)
{
    auto counting = std::make_unique<CountingPortBackend>(std::move(ports));
    // The raw pointer is taken before the unique_ptr is moved into the session.
    counter = counting.get();
    kestal = std::make_unique<Kestal>(std::move(counting));
    kestal->setPingInterval(pingIntervalMs);
    QObject::connect(kestal.get(), &Kestal::setlistListChange, kestal.get(), [this] { setlistReads += 1; });
    QObject::connect(kestal.get(), &Kestal::padListChange, kestal.get(), [this] { padReads += 1; });
}

LinkBench::~LinkBench() = default;

// Waits in the event loop; the session runs meanwhile as it does in the window.
bool LinkBench::waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer check;
    // The check runs every millisecond and quits on completion or timeout. done is asked once more
    // afterwards, so a completion in the last moment still counts.
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || clock.hasExpired(timeoutMs))
            loop.quit();
    });
    check.start(1);
    loop.exec();
    return done();
}

LinkBench::Measure LinkBench::timed(const std::function<void()>& start, const std::function<bool()>& done,
                                    int timeoutMs)
{
    Measure measure;
    // Waits for the session to go idle first, so frames from earlier work are not counted. If it
    // stays busy past the timeout, a Measure with done false and zero figures is returned.
    if (!waitUntil([this] { return kestal->isIdle(); }, timeoutMs))
        return measure;
    const int sentBefore = counter->sentFrames();
    QElapsedTimer clock;
    clock.start();
    start();
    measure.done = waitUntil(done, timeoutMs);
    measure.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    measure.roundTrips = counter->sentFrames() - sentBefore;
    return measure;
}

LinkBench::Measure LinkBench::fullReadFromConnection(int timeoutMs)
{
    Measure measure;
    QElapsedTimer clock;
    int sentBefore = 0;
    // Timed from the moment the session sees the unit's ports open.
    const QMetaObject::Connection connection =
        QObject::connect(kestal.get(), &Kestal::connectionStatusChange, kestal.get(), [&] {
            // Only the first status change into MASTER or SPARE starts the clock and takes the
            // frame count; later changes leave both as they are.
            if (!clock.isValid() && (kestal->state == Kestal::MASTER || kestal->state == Kestal::SPARE)) {
                clock.start();
                sentBefore = counter->sentFrames();
            }
        });
    measure.done = waitUntil([&] { return clock.isValid() && setlistReads > 0 && padReads > 0; }, timeoutMs);
    // Disconnected before returning, because the lambda refers to locals of this frame.
    QObject::disconnect(connection);
    if (!measure.done)
        return measure;
    measure.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    measure.roundTrips = counter->sentFrames() - sentBefore;
    return measure;
}

LinkBench::Measure LinkBench::setlistWrite(const QList<setlist>& setlists, int timeoutMs)
{
    // The count is captured by value, so only a setlist read after this point ends the wait.
    const int before = setlistReads;
    return timed([&] { kestal->transferSetlist(setlists); }, [this, before] { return setlistReads > before; },
                 timeoutMs);
}

LinkBench::Measure LinkBench::padWrite(const QList<pad>& pads, int timeoutMs)
{
    const int before = padReads;
    return timed([&] { kestal->transferPads(pads); }, [this, before] { return padReads > before; }, timeoutMs);
}
