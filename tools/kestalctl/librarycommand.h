#pragma once

#include "setlist.h"

#include <QString>

class CommandArguments;
class SongLibrary;

// The song library from the command line: import songs from CSV or TSV, list
// and export them, list the library's setlists, and send one of them into a
// slot of a data file or of the connected unit. "--library PATH" names
// another database than the program's own.
class LibraryCommand {
public:
    static int importSongs(const CommandArguments& arguments);
    static int list(const CommandArguments& arguments);
    static int exportSongs(const CommandArguments& arguments);
    static int setlists(const CommandArguments& arguments);
    static int send(const CommandArguments& arguments);

private:
    // Opens the library for reading or for a change; false with the message printed.
    static bool openLibrary(const CommandArguments& arguments, SongLibrary& library, bool forChange);
    // The setlist ready for the unit, cut when --cut allows it; false with
    // the overage printed when it is over the unit's limits.
    static bool prepareSetlist(const CommandArguments& arguments, const SongLibrary& library, ::setlist& result);
    static int sendToFile(const QString& path, int slot, const ::setlist& list);
    static int sendToUnit(const CommandArguments& arguments, int slot, const ::setlist& list);
};
