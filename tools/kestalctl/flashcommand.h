#pragma once

class CommandArguments;

// The update page's Update button without a window: loads a firmware
// container, runs the device session's update sequence with byte progress,
// and waits for the unit to come back on MIDI with its new firmware. It
// refuses what the window refuses, with the same texts.
class FlashCommand {
public:
    static int run(const CommandArguments& arguments);
};
