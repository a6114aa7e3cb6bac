#pragma once

#include "librarysetlist.h"
#include "setlist.h"

#include <QString>
#include <QStringList>

class SongLibrary;

// What a setlist holds beyond what the unit keeps, measured on the texts as
// they are sent (7-bit): how many entries too many, how many characters of the
// name too many, and every entry text that would be cut.
struct SetlistOverage {
    int extraEntries = 0;
    int entryLimit = 0;
    int nameExcess = 0;
    QStringList cutTexts; // "entry 3 \"Song\": the key \"F# minor\" would become \"F# \""

    bool withinLimits() const { return extraEntries == 0 && nameExcess == 0 && cutTexts.isEmpty(); }
    // One sentence per overage, for a message box or the terminal.
    QString describe() const;
};

// A library setlist on its way to one of the unit's slots. Limits are not
// applied while a setlist is edited, only here, and a setlist is cut only
// when the user agrees.
class SetlistLimits {
public:
    // The unit's record: the songs' names, and in track lists their BPM, key
    // and length; marker lists carry only names, numbered from 1.
    static ::setlist unitSetlist(const LibrarySetlist& list, const SongLibrary& library);
    static SetlistOverage measure(const ::setlist& list);
    // The setlist cut to what the unit keeps; texts over a limit are sent in
    // their 7-bit form, cut to length.
    static ::setlist cut(const ::setlist& list);
    // The longest entry name the unit keeps in a setlist of this type.
    static int entryNameLimit(int type);
};
