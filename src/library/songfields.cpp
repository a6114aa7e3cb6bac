/*
 * Reads and checks song fields in one way for every caller that takes a typed or imported value.
 */
#include "songfields.h"

#include "sysexcodec.h"
#include "track.h"

#include <cmath>

int parseSongBpm(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return -1;
    // Decimals round to the nearest whole number. "120.6" gives 121, while "0.4" rounds to 0 and
    // is refused with -1, as are "1000" and text that is not a number.
    const long rounded = std::lround(value);
    return rounded >= 1 && rounded <= MaxSongBpm ? static_cast<int>(rounded) : -1;
}

QString songNameProblem(const QString& name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("the name is empty");
    // The name is measured as it is sent, so a name whose 7-bit form is blank is refused even when
    // the typed name is not.
    const QString sent = sevenBitForm(name);
    if (sent.trimmed().isEmpty())
        return QStringLiteral("the name has no character the Kestal can show");
    if (sent.size() > MaxTrackNameLength) {
        return QStringLiteral("the name has %1 characters as sent to the Kestal, %2 more than the %3 it keeps")
            .arg(sent.size())
            .arg(sent.size() - MaxTrackNameLength)
            .arg(MaxTrackNameLength);
    }
    return QString();
}
