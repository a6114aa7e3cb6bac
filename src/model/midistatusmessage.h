#pragma once

#include <QtGlobal>

// Message types, as the high nibble of the MIDI status byte.
inline constexpr qint32 MidiStatusNote = 9;
inline constexpr qint32 MidiStatusControlChange = 11;
inline constexpr qint32 MidiStatusProgramChange = 12;

// One MIDI message description: a pad's custom message or its trigger.
struct midiStatusMessage {
    qint32 note = 0;    // note, controller or program number
    qint32 channel = 0; // counted from 0
    qint32 value = 0;   // velocity or controller value
    qint32 cc = 0;      // status high nibble: 9 note, 11 control change, 12 program change
    qint32 active = 0;  // 0 off, 1 on
};

// What every message of a pad the program creates starts as:
// a note message on the second channel, not active.
inline constexpr midiStatusMessage defaultMidiStatusMessage()
{
    midiStatusMessage message;
    message.channel = 1;
    message.cc = MidiStatusNote;
    return message;
}
