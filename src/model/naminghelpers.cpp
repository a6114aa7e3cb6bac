/*
 * Small formatting helpers used for display: setlist names, logo resource paths, parenthesised
 * text and minute-second times.
 */
#include "naminghelpers.h"

#include <QRegularExpression>
#include <QStringList>

QString formatSetlistName(const QString& name, int type, int number)
{
    // The type has no effect. An empty name with number 3 gives "SL3", and a non-empty name is
    // returned as it is.
    Q_UNUSED(type)
    if (!name.isEmpty())
        return name;
    return QStringLiteral("SL") + QString::number(number);
}

QString modeLogo(int mode)
{
    static const QStringList logos = {
        QStringLiteral("ableton_logo.png"), QStringLiteral("protools_logo.png"), QStringLiteral("logic_logo.png"),
        QStringLiteral("reaper_logo.png"),  QStringLiteral("midi_logo.png"),
    };
    const QString folder = QStringLiteral(":/icons/");
    // There are only five logos, so any other value, 5 included, gets the folder path alone.
    if (mode < 0 || mode >= logos.size())
        return folder;
    return folder + logos.at(mode);
}

QString extractTextInParentheses(const QString& text)
{
    // The pattern needs at least one character inside, so "()" is skipped and a later "(x)" still
    // matches. The cached static regex is compiled only once.
    static const QRegularExpression inParentheses(QStringLiteral("\\(([^)]+)\\)"));
    const QRegularExpressionMatch match = inParentheses.match(text);
    return match.hasMatch() ? match.captured(1) : text;
}

QString minutesAndSeconds(int seconds)
{
    constexpr int SecondsPerMinute = 60;
    // Minutes are not capped at 59: 6000 gives "100:00" and 65 gives "01:05".
    return QStringLiteral("%1:%2")
        .arg(seconds / SecondsPerMinute, 2, 10, QLatin1Char('0'))
        .arg(seconds % SecondsPerMinute, 2, 10, QLatin1Char('0'));
}
