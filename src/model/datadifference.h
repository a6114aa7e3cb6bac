#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One way in which two copies of a unit's data differ. "Left" and "right" are
// the two copies as they were given to the comparison: what was sent and what
// was read back, file A and file B, the computer copy and a backup.
struct DataDifference {
    enum class Section { Configuration, Pads, Setlists };
    enum class Kind {
        Changed, // a field holds another value
        Added,   // a setlist, track or pad only the right copy holds
        Removed, // one only the left copy holds
        Moved,   // the same setlist, track or pad bank at another place
    };

    Section section = Section::Configuration;
    Kind kind = Kind::Changed;
    // Where it is, numbered from 1 as the window shows it: "configuration",
    // "setlist 3", "setlist 3 track 17", "Ableton bank 2 pad 3", "Ableton bank 2".
    QString location;
    // The field of a changed value ("name", "MIDI trigger channel"); empty for
    // a whole setlist, track, pad or bank added, removed or moved.
    QString field;
    // Values as shown: a text value in quotes, a number as digits; a moved item
    // shows where it is on each side. Empty on the side that lacks an item.
    QString left;
    QString right;

    // Which records it concerns, counted from 0; -1 on a side that lacks them.
    // A setlist's setlist and track positions; a pad's or bank's first pad.
    int leftItem = -1;
    int rightItem = -1;
    int leftTrack = -1;
    int rightTrack = -1;

    // "setlist 3 track 17 name" or "setlist 3".
    QString where() const;
    bool operator==(const DataDifference& other) const;

    static QString sectionName(Section section);
    static QString kindName(Kind kind);
};
