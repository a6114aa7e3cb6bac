#pragma once

#include "midiportbackend.h"

#include <QString>

#include <vector>

// Round trips of a ping on the unit's ports, without the session: what the
// link itself allows. How the next ping leaves once an answer is in decides
// how many cycles of a cycle-driven MIDI system (JACK) a round trip takes.
class RawPingBench {
public:
    // Pings on the given ports, which are left closed and without a handler
    // after each run: the session's own ports can be timed before it takes them.
    explicit RawPingBench(MidiPortBackend& ports);

    enum class Pacing {
        // Sent from the event loop as soon as the answer is handed over from
        // the MIDI thread: the way the session sends its next command.
        BackToBack,
        // Sent after a pause of random length: a lone command, at any moment of a cycle.
        Spaced,
        // Sent from the MIDI thread while it delivers the answer.
        FromMidiThread,
    };

    // Finds the unit's ports; false with a reason when there are none.
    bool findUnit(QString& error);
    // The round trips of `samples` pings, in nanoseconds; fewer when answers were lost.
    std::vector<qint64> roundTrips(Pacing pacing, int samples);

    static double medianSeconds(std::vector<qint64> samples);

private:
    bool openPorts(QString& error);
    void closePorts();
    std::vector<qint64> pacedFromEventLoop(Pacing pacing, int samples);
    std::vector<qint64> pacedFromMidiThread(int samples);

    MidiPortBackend& ports;
    int inputIndex = -1;
    int outputIndex = -1;
};
