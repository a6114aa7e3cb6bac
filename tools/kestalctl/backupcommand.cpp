/*
 * Reads the unit's configuration, pads and setlists through a DeviceLink and writes them to the
 * data file named by the first operand. readPadsAndSetlists requests pads, waits for the link to
 * go idle, then requests setlists and waits again. saveBeforeChange reuses that read and stores
 * the session's data as a UnitBackup for the given occasion. The writing steps print their own
 * error before returning false.
 */
#include "backupcommand.h"

#include "commandarguments.h"
#include "console.h"
#include "devicelink.h"
#include "exitcode.h"
#include "kestal.h"
#include "kestaldata.h"
#include "unitbackup.h"

namespace {

// Feeds the track total in the result line: setlists with 3 and 5 tracks give 8.
int trackCount(const QList<setlist>& setlists)
{
    int total = 0;
    for (const setlist& list : setlists)
        total += static_cast<int>(list.tracks.size());
    return total;
}

bool writeBackup(const QString& path, const KestalData& data)
{
    QString reason;
    if (!UnitBackup::writeDataFile(path, data, &reason)) {
        Console::printError(QStringLiteral("Cannot write %1: %2. Choose another folder or free some space, then run "
                                           "the backup again.")
                                .arg(path, reason));
        return false;
    }
    return true;
}

} // namespace

bool BackupCommand::readPadsAndSetlists(DeviceLink& link)
{
    Kestal& kestal = link.session();
    Console::printProgress(QStringLiteral("Reading pads..."));
    kestal.retrievePads();
    // Setlists are requested only after the pad read has finished; a failed wait returns before
    // they are asked for.
    if (!link.waitUntilIdle())
        return false;
    kestal.retrieveSetlists();
    return link.waitUntilIdle(link.setlistReadProgress(QStringLiteral("Reading setlist")));
}

QString BackupCommand::noBackupText(const QString& reason)
{
    return QStringLiteral("Cannot save a backup of the unit first: %1, or run again with --no-backup to go on "
                          "without one.")
        .arg(reason);
}

bool BackupCommand::saveBeforeChange(DeviceLink& link, UnitBackup::Occasion occasion)
{
    if (!readPadsAndSetlists(link))
        return false;
    UnitBackup backup;
    // The backup is taken from the session data just filled by the read above, so it reflects the
    // unit at this moment.
    if (!backup.write(*link.session().kestalData, occasion)) {
        Console::printError(noBackupText(backup.error() + QStringLiteral(". Free the folder")));
        return false;
    }
    Console::printNote(QStringLiteral("Backup of the unit saved to %1.").arg(backup.path()));
    return true;
}

int BackupCommand::run(const CommandArguments& arguments)
{
    const QString path = arguments.operand(0);
    // An existing file at the path ends the run before any connection is made.
    if (arguments.refuseToReplace({path}))
        return ExitFailure;
    DeviceLink link;
    // Steps run in order and stop at the first one that fails, giving ExitFailure.
    if (!link.connectUnit() || !link.readConfiguration() || !readPadsAndSetlists(link))
        return ExitFailure;

    const KestalData& data = *link.session().kestalData;
    // A pad count other than PadCount only prints a note; the backup is still written.
    if (data.pads.size() != PadCount) {
        Console::printNote(QStringLiteral("Note: the unit reported %1 pads; the window imports pads only as a "
                                          "full set of %2.")
                               .arg(data.pads.size())
                               .arg(PadCount));
    }
    if (!writeBackup(path, data))
        return ExitFailure;
    Console::printResult(QStringLiteral("Backed up the Kestal (%1) to %2: configuration, %3 pads, %4 setlists "
                                        "with %5 tracks.")
                             .arg(link.unitDescription(), path, QString::number(data.pads.size()),
                                  QString::number(data.setlists.size()), QString::number(trackCount(data.setlists))));
    return ExitSuccess;
}
