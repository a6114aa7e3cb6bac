/*
 * Gives a difference its readable place, its equality and the words for its section and kind.
 * where() joins location and field with one space, so location "setlist 3 track 17" and field
 * "name" give "setlist 3 track 17 name", while an empty field leaves the location alone.
 */
#include "datadifference.h"

QString DataDifference::where() const
{
    return field.isEmpty() ? location : location + QLatin1Char(' ') + field;
}

bool DataDifference::operator==(const DataDifference& other) const
{
    // Every member takes part, so two differences at one place with other values or record indexes
    // are distinct.
    return section == other.section && kind == other.kind && location == other.location && field == other.field
        && left == other.left && right == other.right && leftItem == other.leftItem && rightItem == other.rightItem
        && leftTrack == other.leftTrack && rightTrack == other.rightTrack;
}

QString DataDifference::sectionName(Section section)
{
    switch (section) {
    case Section::Configuration:
        return QStringLiteral("configuration");
    case Section::Pads:
        return QStringLiteral("pads");
    case Section::Setlists:
        break;
    }
    return QStringLiteral("setlists");
}

QString DataDifference::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Changed:
        return QStringLiteral("changed");
    case Kind::Added:
        return QStringLiteral("added");
    case Kind::Removed:
        return QStringLiteral("removed");
    case Kind::Moved:
        break;
    }
    return QStringLiteral("moved");
}
