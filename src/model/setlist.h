#pragma once

#include "track.h"

#include <QList>
#include <QString>

// A setlist: its type is its mode (KESTAL_MODE); Ableton (0) and Reaper (3)
// setlists are track lists, every other type a marker list.
struct setlist {
    qint32 type = 0;
    QString name;
    QList<track> tracks;
};

inline constexpr int MaxSetlists = 10;
// A data file's setlists are read up to this many; more than a unit keeps, so
// that a user can still choose among a longer collection.
inline constexpr int MaxImportedSetlists = 100;
inline constexpr int MaxSetlistNameLength = 12;
inline constexpr int MaxTracksPerSetlist = 120;
inline constexpr int MaxTracksPerLogicSetlist = 20;

inline constexpr bool isTrackList(int setlistType)
{
    return setlistType == 0 || setlistType == 3;
}

// Entry limit of a setlist of the given type: Logic setlists hold fewer entries.
inline constexpr int trackLimit(int setlistType)
{
    return setlistType == 2 ? MaxTracksPerLogicSetlist : MaxTracksPerSetlist;
}

// Whether one more entry fits a setlist of this type that holds `count`.
inline constexpr bool insertionFits(int setlistType, int count)
{
    return count < trackLimit(setlistType);
}

// How many entries a setlist that holds `count` would lose if it took this type.
inline constexpr int tracksCutByType(int newType, int count)
{
    return count > trackLimit(newType) ? count - trackLimit(newType) : 0;
}
