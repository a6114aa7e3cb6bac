#pragma once

#include <QtGlobal>

// The device configuration.
struct ConfigParams {
    quint32 displayMode = 0; // index into DisplayModes_toString
    quint32 theme = 0;       // 0 night, any other value day
    quint32 brightness = 0;  // 0..100
    quint32 mode = 0;        // index into RunMode_toString
    bool midiIn = false;     // MIDI input enabled
};

inline constexpr bool operator==(const ConfigParams& a, const ConfigParams& b)
{
    return a.displayMode == b.displayMode && a.theme == b.theme && a.brightness == b.brightness && a.mode == b.mode
        && a.midiIn == b.midiIn;
}
inline constexpr bool operator!=(const ConfigParams& a, const ConfigParams& b)
{
    return !(a == b);
}
