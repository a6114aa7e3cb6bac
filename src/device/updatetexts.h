#pragma once

#include <QString>
#include <QStringList>

// What the window and kestalctl say around a firmware update that may take the
// unit's data: before it starts, and once the updated unit has been compared
// with the backup made before it. Plain text; parts are named as
// UpdateRestore names them.
class UpdateTexts {
public:
    // The answers to the restore question, and the one after a failed restore.
    static QString restoreButton() { return QStringLiteral("Restore"); }
    static QString notNowButton() { return QStringLiteral("Not now"); }
    static QString tryAgainButton() { return QStringLiteral("Try again"); }

    // "The update reset the Kestal's pads, setlists and configuration. Restore
    // them from the backup made before the update?"; empty for no part.
    static QString restoreQuestion(const QStringList& parts);
    // After "Not now": which parts stay as the update left them.
    static QString notRestoredText(const QStringList& parts);
    // "Restored the Kestal's data from FILE"
    static QString restoredText(const QString& backupPath);
    // "The Kestal matches the backup"
    static QString matchesText();
    // Which parts a restore that did not end left missing, and why.
    static QString restoreFailedText(const QStringList& missing, const QString& reason);
    // Put before the differences a restore that was written and read back still shows.
    static QString cannotHoldText();

    // For the confirmation before an update: what an update that erases the
    // whole chip does to the unit; empty when the update keeps the unit's data.
    // withBackup: the unit is on MIDI, so its copy is saved before the update.
    static QString wholeChipEraseText(quint32 deviceVersion, quint32 packageVersion, bool withBackup);
    // The question before installing a firmware older than the unit's, naming
    // both versions; empty when the file is not older or a version is unknown (0).
    static QString olderFirmwareQuestion(quint32 deviceVersion, quint32 fileVersion);
};
