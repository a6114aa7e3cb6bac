/*
 * Holds the fixed name tables, where the position of a name is the enum or parameter value it
 * names. colorName is the only lookup here that checks its index.
 */
#include "nametables.h"

const QStringList Modes_toString = {
    QStringLiteral("Ableton"), QStringLiteral("Protools"), QStringLiteral("Logic"),
    QStringLiteral("Reaper"),  QStringLiteral("Midi"),     QStringLiteral("Bank"),
};

const QStringList DisplayModes_toString = {
    QStringLiteral("Advanced"), QStringLiteral("Standard"), QStringLiteral("Pad names"),
    QStringLiteral("Simple"),   QStringLiteral("Time"),
};

// Two entries per application, in the same order as the modes; the position is the value of
// ConfigParams::mode.
const QStringList RunMode_toString = {
    QStringLiteral("Ableton - All Tracks"), QStringLiteral("Ableton - Setlists"),
    QStringLiteral("Protools - Transport"), QStringLiteral("Protools - Marker"),
    QStringLiteral("Logic - Transport"),    QStringLiteral("Logic - Marker"),
    QStringLiteral("Reaper - All Tracks"),  QStringLiteral("Reaper - Setlists"),
    QStringLiteral("Midi - Transport"),     QStringLiteral("Midi - Marker"),
};

const QStringList Colors_toString = {
    QStringLiteral("BLUE"),    QStringLiteral("RED"),  QStringLiteral("GREEN"),  QStringLiteral("YELLOW"),
    QStringLiteral("MAGENTA"), QStringLiteral("CYAN"), QStringLiteral("ORANGE"), QStringLiteral("WHITE"),
    QStringLiteral("BLACK"),   QStringLiteral("GREY"),
};

QString colorName(int color)
{
    // There are ten colours, so 10 or -1 gives "Unknown colour (10)" or "Unknown colour (-1)"
    // instead of an out-of-range at().
    if (color >= 0 && color < Colors_toString.size())
        return Colors_toString.at(color);
    return QStringLiteral("Unknown colour (%1)").arg(color);
}
