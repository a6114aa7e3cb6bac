#pragma once

#include "configparams.h"

#include <QString>

// What the user reads in "Undo ..." for the edits made in tables and widgets.
class StepNames {
public:
    // A cell of the setlist table: "Rename track", "Change BPM", ...
    static QString setlistCell(int setlistType, int column);
    // A cell of the pad table, by its row: "Rename pad", "Change long press", ...
    static QString padCell(int row);
    // The configuration field that differs: "Change brightness", ...
    static QString configuration(const ConfigParams& before, const ConfigParams& after);
    // "1 track" or "3 tracks"; "marker(s)" in a marker list.
    static QString entries(int setlistType, int count);
};
