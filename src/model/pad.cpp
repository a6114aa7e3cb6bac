/*
 * Builds a new pad with the given name and colour. All four custom messages and the trigger start
 * as the default message, and the three functions stay 0.
 */
#include "pad.h"

pad makeDefaultPad(const QString& name, COLORS color)
{
    pad result;
    result.name = name;
    result.color = color;
    result.midiInNote.fill(defaultMidiStatusMessage());
    result.midiInTrig = defaultMidiStatusMessage();
    return result;
}
