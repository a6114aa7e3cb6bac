#pragma once

#include <QStringList>

// Fixed display names; the position in a table is its index.
extern const QStringList Modes_toString;        // by setlist type
extern const QStringList DisplayModes_toString; // by ConfigParams::displayMode
extern const QStringList RunMode_toString;      // by ConfigParams::mode
extern const QStringList Colors_toString;       // by COLORS

// The colour's name; "Unknown colour (12)" for a value outside the colours.
QString colorName(int color);
