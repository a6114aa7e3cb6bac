#pragma once

#include "unitbackup.h"

class CommandArguments;
class DeviceLink;

// Reads configuration, pads and setlists from the connected unit into a data
// file that the window imports.
class BackupCommand {
public:
    static int run(const CommandArguments& arguments);
    // Reads the whole copy of the connected unit and saves it in the backups
    // folder before a restore or a flash changes it. False, with the message
    // printed, when it could not be read or written.
    static bool saveBeforeChange(DeviceLink& link, UnitBackup::Occasion occasion);
    // Why no backup could be saved, and the way around it.
    static QString noBackupText(const QString& reason);
    // Reads the connected unit's pads and setlists, with progress.
    static bool readPadsAndSetlists(DeviceLink& link);
};
