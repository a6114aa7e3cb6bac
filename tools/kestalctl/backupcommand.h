#pragma once

class CommandArguments;
class DeviceLink;

// Reads configuration, pads and setlists from the connected unit into a data
// file that the window imports.
class BackupCommand {
public:
    static int run(const CommandArguments& arguments);

private:
    static bool readPadsAndSetlists(DeviceLink& link);
};
