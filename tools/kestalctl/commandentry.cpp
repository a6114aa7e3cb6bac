#include "commandentry.h"

QString CommandEntry::usage() const
{
    QStringList parts = words;
    if (!operandsText.isEmpty())
        parts.append(operandsText);
    for (const QString& flag : flags)
        parts.append(QStringLiteral("[--%1]").arg(flag));
    return parts.join(QLatin1Char(' '));
}
