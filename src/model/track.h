#pragma once

#include <QString>
#include <array>

// One entry of a setlist: a track in a track list, a marker in a marker list.
struct track {
    QString name;
    QString bpm;    // decimal digits
    QString length; // whole seconds, decimal digits
    QString key;
    quint8 note = 0; // marker number in marker lists
    // Extra cells only the setlist PDF prints; files and the device never carry them.
    std::array<QString, 5> extraTexts;
};

// Lengths in characters that the unit keeps of a track's texts.
inline constexpr int MaxTrackNameLength = 40;
inline constexpr int MaxBpmLength = 3;
inline constexpr int MaxKeyLength = 3;
inline constexpr int MaxLengthDigits = 4;
