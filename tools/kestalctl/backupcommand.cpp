#include "backupcommand.h"

#include "commandarguments.h"
#include "console.h"
#include "devicelink.h"
#include "exitcode.h"
#include "filemanager.h"
#include "kestal.h"
#include "kestaldata.h"

namespace {

int trackCount(const QList<setlist>& setlists)
{
    int total = 0;
    for (const setlist& list : setlists)
        total += static_cast<int>(list.tracks.size());
    return total;
}

bool writeBackup(const QString& path, const KestalData& data)
{
    FileManager files;
    // As the window's export: no setlists, an empty section.
    const QJsonObject setlistSection = data.setlists.isEmpty() ? QJsonObject() : files.formatSetlistToJSON(data.setlists);
    Console::forgetDefaultLines();
    if (!files.writeDataFile(path, setlistSection, files.formatPadsToJSON(data.pads),
                             files.formatConfigToJSON(data.config))) {
        // The file manager's warning names the file and the reason.
        Console::printError(QStringLiteral("%1. Choose another folder or free some space, then run the backup "
                                           "again.")
                                .arg(Console::lastDefaultLine()));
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
    if (!link.waitUntilIdle())
        return false;
    kestal.retrieveSetlists();
    return link.waitUntilIdle(link.setlistReadProgress(QStringLiteral("Reading setlist")));
}

int BackupCommand::run(const CommandArguments& arguments)
{
    const QString path = arguments.operand(0);
    if (arguments.refuseToReplace({path}))
        return ExitFailure;
    DeviceLink link;
    if (!link.connectUnit() || !link.readConfiguration() || !readPadsAndSetlists(link))
        return ExitFailure;

    const KestalData& data = *link.session().kestalData;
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
                                  QString::number(data.setlists.size()),
                                  QString::number(trackCount(data.setlists))));
    return ExitSuccess;
}
