#include "commandentry.h"

#include <algorithm>

QString CommandEntry::usage() const
{
    QStringList parts = words;
    if (!operandsText.isEmpty())
        parts.append(operandsText);
    for (const QString& option : valueOptions)
        parts.append(QStringLiteral("[--%1]").arg(option));
    for (const QString& flag : flags)
        parts.append(QStringLiteral("[--%1]").arg(flag));
    return parts.join(QLatin1Char(' '));
}

QString CommandEntry::optionName(const QString& valueOption)
{
    return valueOption.section(QLatin1Char(' '), 0, 0);
}

bool CommandEntry::takesValue(const QString& name) const
{
    return std::any_of(valueOptions.cbegin(), valueOptions.cend(),
                       [&name](const QString& option) { return optionName(option) == name; });
}
