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

inline bool operator==(const track& a, const track& b)
{
    return a.name == b.name && a.bpm == b.bpm && a.length == b.length && a.key == b.key && a.note == b.note
        && a.extraTexts == b.extraTexts;
}
inline bool operator!=(const track& a, const track& b)
{
    return !(a == b);
}

// Lengths in characters that the unit keeps of a track's texts.
inline constexpr int MaxTrackNameLength = 40;
inline constexpr int MaxBpmLength = 3;
inline constexpr int MaxKeyLength = 3;
inline constexpr int MaxLengthDigits = 4;
inline constexpr int MaxMarkerNameChars = 38;
// The BPM range a track may carry.
inline constexpr int LowestTrackBpm = 40;
inline constexpr int HighestTrackBpm = 255;
// The characters a track's name and key may hold, as a pattern for the whole text.
inline constexpr char TrackTextCharacters[] = "[A-Za-z0-9\\(\\)\\[\\]#&+/\\s]+";
