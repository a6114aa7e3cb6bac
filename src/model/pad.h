#pragma once

#include "colors.h"
#include "midistatusmessage.h"

#include <QString>
#include <array>

// One button of the device.
struct pad {
    QString name;
    qint32 short_fct = 0; // function ids of the mode's function table
    qint32 double_fct = 0;
    qint32 long_fct = 0;
    // Custom MIDI messages: 0 short, 1 double, 2 long; 3 is carried but never edited.
    std::array<midiStatusMessage, 4> midiInNote {};
    midiStatusMessage midiInTrig;
    qint32 color = BLUE;
};

inline bool operator==(const pad& a, const pad& b)
{
    return a.name == b.name && a.short_fct == b.short_fct && a.double_fct == b.double_fct && a.long_fct == b.long_fct
        && a.midiInNote == b.midiInNote && a.midiInTrig == b.midiInTrig && a.color == b.color;
}
inline bool operator!=(const pad& a, const pad& b)
{
    return !(a == b);
}

inline constexpr int PadCount = 80;
inline constexpr int PadsPerBank = 4;

// A pad as the program creates it: no function, default MIDI messages.
pad makeDefaultPad(const QString& name, COLORS color);

// The device numbers its buttons in groups of nine of which the middle four are
// pads: pad i (counted from 0) is button 2 + i + 5 * (i / 4).
inline constexpr int buttonIndexOfPad(int padPosition)
{
    return 2 + padPosition + 5 * (padPosition / PadsPerBank);
}

// Whether a button record at this position of the device's list is a pad.
inline constexpr bool isPadButton(int buttonPosition)
{
    const int inGroup = buttonPosition % 9;
    return inGroup >= 2 && inGroup <= 5;
}
