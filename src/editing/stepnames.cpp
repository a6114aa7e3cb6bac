/*
 * Names undo steps after the cell, pad row or configuration field that changed, with a general
 * name for any index outside the known list.
 */
#include "stepnames.h"

#include "setlist.h"

#include <QStringList>

QString StepNames::setlistCell(int setlistType, int column)
{
    // Any setlist type that isTrackList() rejects gets "Rename marker", whatever the column.
    if (!isTrackList(setlistType))
        return QStringLiteral("Rename marker");
    static const QStringList names = {QStringLiteral("Edit track"), QStringLiteral("Rename track"),
                                      QStringLiteral("Change BPM"), QStringLiteral("Change key"),
                                      QStringLiteral("Change length")};
    // A column outside the list, such as 7 or -1, falls back to the first name, "Edit track".
    return names.value(column, names.first());
}

QString StepNames::padCell(int row)
{
    static const QStringList names = {QStringLiteral("Rename pad"),
                                      QStringLiteral("Change short press"),
                                      QStringLiteral("Change double press"),
                                      QStringLiteral("Change long press"),
                                      QStringLiteral("Change MIDI In trigger"),
                                      QStringLiteral("Change pad colour")};
    // Rows past the six known ones, or below zero, get "Edit pad".
    return names.value(row, QStringLiteral("Edit pad"));
}

QString StepNames::configuration(const ConfigParams& before, const ConfigParams& after)
{
    // The first differing field in this order names the step: brightness and theme both changed
    // gives "Change brightness", and none of these fields gives "Change configuration".
    if (before.brightness != after.brightness)
        return QStringLiteral("Change brightness");
    if (before.theme != after.theme)
        return QStringLiteral("Change theme");
    if (before.displayMode != after.displayMode)
        return QStringLiteral("Change alt display");
    if (before.mode != after.mode)
        return QStringLiteral("Change mode");
    if (before.midiIn != after.midiIn)
        return QStringLiteral("Change MIDI In");
    return QStringLiteral("Change configuration");
}

QString StepNames::entries(int setlistType, int count)
{
    const QString noun = isTrackList(setlistType) ? QStringLiteral("track") : QStringLiteral("marker");
    // For example 1 gives "1 track", 3 gives "3 tracks" and 0 on a marker list gives "0 markers".
    return count == 1 ? QStringLiteral("1 %1").arg(noun) : QStringLiteral("%1 %2s").arg(count).arg(noun);
}
