/*
 * Converts between a length typed as colon-separated fields and a count of seconds, in both
 * directions. parseSongLength splits the text on colons and folds each field into a running total.
 * formatSongLength picks m:ss or h:mm:ss depending on whether the total reaches an hour.
 */
#include "songlength.h"

#include <QStringList>

namespace {

constexpr int SecondsPerMinute = 60;
constexpr int SecondsPerHour = 3600;

// A field of digits only; -1 otherwise or when it is out of range.
int digitsValue(const QString& text, int limit)
{
    // Anything longer than nine characters is refused before toInt, so the digits always fit an
    // int.
    if (text.isEmpty() || text.size() > 9)
        return -1;
    for (const QChar character : text) {
        // isDigit also accepts digits from other scripts; the 0x7F check keeps only ASCII 0 to 9.
        if (!character.isDigit() || character.unicode() > 0x7F)
            return -1;
    }
    const int value = text.toInt();
    return value < limit ? value : -1;
}

} // namespace

int parseSongLength(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    const QStringList parts = trimmed.split(QLatin1Char(':'));
    if (parts.size() > 3)
        return -1;
    // The first part may be any size; the ones after it count to 60.
    constexpr int AnyValue = 1000000;
    int seconds = 0;
    for (qsizetype index = 0; index < parts.size(); ++index) {
        const bool first = index == 0;
        const QString& part = parts.at(index);
        // Fields after the first need exactly two characters, so "3:5" is refused and "3:05" is
        // read.
        if (!first && part.size() != 2)
            return -1;
        const int value = digitsValue(part, first ? AnyValue : SecondsPerMinute);
        if (value < 0)
            return -1;
        // "1:02:03" gives 1, then 1*60+2=62, then 62*60+3=3723 seconds; a lone "95" stays 95
        // seconds.
        seconds = seconds * SecondsPerMinute + value;
    }
    return seconds;
}

QString formatSongLength(int seconds)
{
    if (seconds <= 0)
        return QString();
    const QString secondsText = QStringLiteral("%1").arg(seconds % SecondsPerMinute, 2, 10, QLatin1Char('0'));
    if (seconds < SecondsPerHour)
        return QStringLiteral("%1:%2").arg(seconds / SecondsPerMinute).arg(secondsText);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / SecondsPerHour)
        .arg((seconds % SecondsPerHour) / SecondsPerMinute, 2, 10, QLatin1Char('0'))
        .arg(secondsText);
}
