/*
 * Builds a command's usage text from its table entry and tells which of its flags take a value.
 */
#include "commandentry.h"

#include <algorithm>

QString CommandEntry::usage() const
{
    QStringList parts = words;
    if (!operandsText.isEmpty())
        parts.append(operandsText);
    for (const QString& flag : flags) {
        // For "format=text|json" the value part is "text|json", giving "[--format text|json]"; a
        // plain "force" has no "=" and gives "[--force]".
        const QString value = flag.section(QLatin1Char('='), 1);
        parts.append(value.isEmpty() ? QStringLiteral("[--%1]").arg(flag)
                                     : QStringLiteral("[--%1 %2]").arg(flag.section(QLatin1Char('='), 0, 0), value));
    }
    return parts.join(QLatin1Char(' '));
}

bool CommandEntry::takesValue(const QString& option) const
{
    // Only a flag written with "=" matches, so "format" matches "format=text|json" but never a
    // plain "format" flag.
    return std::any_of(flags.begin(), flags.end(),
                       [&option](const QString& flag) { return flag.startsWith(option + QLatin1Char('=')); });
}
