/*
 * Builds the plain sentences shown around an update and its restore. Lists of parts go through
 * listedParts(), and versions are written as "v" followed by the number. Functions that return an
 * empty string mean that nothing should be shown.
 */
#include "updatetexts.h"

#include "kestal.h"
#include "transferwatch.h"

namespace {

// For example 12 gives "v12".
QString version(quint32 number)
{
    return QStringLiteral("v%1").arg(number);
}

// The configuration alone is "it"; pads and setlists are "them".
QString pronounFor(const QStringList& parts)
{
    // Only a list holding exactly the configuration gets "it". {"pads"} and {"pads",
    // "configuration"} both get "them".
    return parts == QStringList {ConfigurationPart} ? QStringLiteral("it") : QStringLiteral("them");
}

} // namespace

QString UpdateTexts::restoreQuestion(const QStringList& parts)
{
    // No parts gives an empty string, so there is no question to ask.
    if (parts.isEmpty())
        return {};
    return QStringLiteral("The update reset the Kestal's %1. Restore %2 from the backup made before the update?")
        .arg(listedParts(parts), pronounFor(parts));
}

QString UpdateTexts::notRestoredText(const QStringList& parts)
{
    return QStringLiteral("The Kestal's %1 stay as the update left them; the backup made before the update "
                          "holds them.")
        .arg(listedParts(parts));
}

QString UpdateTexts::restoredText(const QString& backupPath)
{
    return QStringLiteral("Restored the Kestal's data from %1").arg(backupPath);
}

QString UpdateTexts::matchesText()
{
    return QStringLiteral("The Kestal matches the backup");
}

QString UpdateTexts::restoreFailedText(const QStringList& missing, const QString& reason)
{
    // With no part named, the sentence speaks of the check rather than of parts that were not
    // restored.
    if (missing.isEmpty())
        return QStringLiteral("The restore from the backup could not be checked: %1.").arg(reason);
    return QStringLiteral("The Kestal's %1 were not restored from the backup: %2.").arg(listedParts(missing), reason);
}

QString UpdateTexts::cannotHoldText()
{
    return QStringLiteral("The new firmware keeps some of the Kestal's data otherwise than the backup holds them, "
                          "even after the restore:");
}

QString UpdateTexts::wholeChipEraseText(quint32 deviceVersion, quint32 packageVersion, bool withBackup)
{
    // Kestal::erasesWholeChip() alone decides whether there is any warning at all.
    if (!Kestal::erasesWholeChip(deviceVersion, packageVersion))
        return {};
    // A device version of 0 is read as unknown. When a warning applies, (0, 12) begins "…version
    // is unknown, so the update to v12 erases…", while (10, 12) begins "The update from v10 to v12
    // erases…".
    const QString lead = deviceVersion == 0
        ? QStringLiteral("The Kestal's firmware version is unknown, so the update to %1 erases the whole Kestal")
              .arg(version(packageVersion))
        : QStringLiteral("The update from %1 to %2 erases the whole Kestal")
              .arg(version(deviceVersion), version(packageVersion));
    const QString after = withBackup
        ? QStringLiteral("A backup is saved first, and the Kestal is restored from it after the update.")
        : QStringLiteral("The Kestal is in update mode, so no backup of it can be saved first.");
    return lead + QStringLiteral(": its pads, setlists, configuration and serial number. ") + after;
}

QString UpdateTexts::olderFirmwareQuestion(quint32 deviceVersion, quint32 fileVersion)
{
    // (12, 10) asks the question. (10, 10), (10, 12), (0, 10) and (12, 0) give an empty string.
    if (deviceVersion == 0 || fileVersion == 0 || fileVersion >= deviceVersion)
        return {};
    return QStringLiteral("The file holds firmware %1, older than the %2 the Kestal runs. Install the older "
                          "version?")
        .arg(version(fileVersion), version(deviceVersion));
}
