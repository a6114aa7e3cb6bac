#pragma once

class CommandArguments;

// Looks for a Kestal and, when none is found, says why: the MIDI system, the
// ports, a unit in DFU mode and its USB access, each cause with its fix.
class DoctorCommand {
public:
    static int run(const CommandArguments& arguments);
};
