#pragma once

#include "pad.h"
#include "setlist.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class CountingPortBackend;
class Kestal;
class MidiPortBackend;

// One device session on the given ports, timed through the conversations a
// user starts: the first read of a unit, and writes with their read-backs.
class LinkBench {
public:
    struct Measure {
        double seconds = 0;
        int roundTrips = 0;
        bool done = false;
    };

    LinkBench(std::unique_ptr<MidiPortBackend> ports, int pingIntervalMs);
    ~LinkBench();

    // From the moment the unit is connected to the end of its first full read.
    Measure fullReadFromConnection(int timeoutMs);
    Measure setlistWrite(const QList<setlist>& setlists, int timeoutMs);
    Measure padWrite(const QList<pad>& pads, int timeoutMs);

private:
    Measure timed(const std::function<void()>& start, const std::function<bool()>& done, int timeoutMs);
    bool waitUntil(const std::function<bool()>& done, int timeoutMs);

    CountingPortBackend* counter = nullptr;
    std::unique_ptr<Kestal> kestal;
    int setlistReads = 0;
    int padReads = 0;
};
