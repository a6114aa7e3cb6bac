#pragma once

#include "midistatusmessage.h"

#include <QString>

// The short text form of a MIDI message description: "note;channel+1;value;cc;active",
// for example 60;1;127;9;1.
QString serializeMidiStatusMessage(const midiStatusMessage& message);
// Ignores the custom-MIDI function name and parentheses; fields without a part stay 0.
midiStatusMessage deserializeMidiStatusMessage(const QString& text);
// The message as a musician reads it: "Note 60, channel 1", "CC 20 = 127,
// channel 10", "Program 5, channel 3"; "off" when the message is not active.
QString describeMidiMessage(const midiStatusMessage& message);
