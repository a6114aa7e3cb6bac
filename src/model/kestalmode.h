#pragma once

#include <QObject>

// The host modes of the device; registered so that logs print member names.
namespace KestalModes {
Q_NAMESPACE

enum KESTAL_MODE {
    MODE_ABLETON = 0,
    MODE_PROTOOLS = 1,
    MODE_LOGIC = 2,
    MODE_REAPER = 3,
    MODE_MIDI = 4,
    UNKNOWN_MODE = 5,
};
Q_ENUM_NS(KESTAL_MODE)

} // namespace KestalModes

using KestalModes::KESTAL_MODE;
using KestalModes::MODE_ABLETON;
using KestalModes::MODE_LOGIC;
using KestalModes::MODE_MIDI;
using KestalModes::MODE_PROTOOLS;
using KestalModes::MODE_REAPER;
using KestalModes::UNKNOWN_MODE;

inline constexpr int ModeCount = 5; // the modes with a function table
