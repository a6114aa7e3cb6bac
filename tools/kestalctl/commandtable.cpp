/*
 * Builds kestalctl's dispatch table. Each brace group fills one CommandEntry's fields in order:
 * the command's words, its operand text, its minimum and maximum operand counts, its accepted
 * flags, its one-line summary and the function to run. CommandLine matches arguments against the
 * words in this order, and the help lists the entries in the same order. The shared force,
 * no-backup and library strings keep those spellings identical in every command that accepts them.
 */
#include "commandtable.h"

#include "backupcommand.h"
#include "containercommand.h"
#include "diffcommand.h"
#include "doctorcommand.h"
#include "flashcommand.h"
#include "identitycommand.h"
#include "librarycommand.h"
#include "portscommand.h"
#include "restorecommand.h"

// Returns a new list on each call. No entry's words are a prefix of another's, so the order
// decides only how the help lists the commands, not which entry matches.
QList<CommandEntry> commandTable()
{
    // An output command given --force skips refuseToReplace's check, so existing files are
    // replaced.
    const QString force = QStringLiteral("force");
    // Restore and flash first save the unit's copy in the backups folder.
    const QString noBackup = QStringLiteral("no-backup");
    // Every library command may work on another database than the program's own.
    const QString library = QStringLiteral("library=PATH");
    // runEntry enforces the two counts. Entries with 0 and 0 report any operand as too many,
    // identity takes one or two operands, and "container merge" needs exactly three. The container
    // and library entries have two words each, so "container" alone gets its group's commands
    // listed. The commands with "format", "search", "setlist", "slot" and "to" take those as
    // values, for example "--slot 3" or "--slot=3".
    return {
        {{QStringLiteral("ports")},
         QString(),
         0,
         0,
         {},
         QStringLiteral("list the MIDI ports and the pair taken as a Kestal"),
         &PortsCommand::run},
        {{QStringLiteral("doctor")},
         QString(),
         0,
         0,
         {},
         QStringLiteral("look for a Kestal; when none is found, say why and what to do"),
         &DoctorCommand::run},
        {{QStringLiteral("backup")},
         QStringLiteral("FILE.kcf"),
         1,
         1,
         {force},
         QStringLiteral("read configuration, pads and setlists from the unit into a data file"),
         &BackupCommand::run},
        {{QStringLiteral("restore")},
         QStringLiteral("FILE.kcf"),
         1,
         1,
         {QStringLiteral("setlists"), QStringLiteral("pads"), QStringLiteral("config"), noBackup},
         QStringLiteral("back up the unit, write a data file's sections (all when none is named) to it and "
                        "check the read-back"),
         &RestoreCommand::run},
        {{QStringLiteral("diff")},
         QStringLiteral("A B"),
         2,
         2,
         {QStringLiteral("format=text|json")},
         QStringLiteral("compare two copies, each \"unit\", a data file or backup:N (1 is the newest backup); "
                        "exit code 0 equal, 1 different, 2 error"),
         &DiffCommand::run},
        {{QStringLiteral("identity")},
         QStringLiteral("SERIAL [DATECODE]"),
         1,
         2,
         {},
         QStringLiteral("write the unit's serial number and date code (default: now, as Unix time)"),
         &IdentityCommand::run},
        {{QStringLiteral("flash")},
         QStringLiteral("FILE.kbf"),
         1,
         1,
         {noBackup, QStringLiteral("no-restore")},
         QStringLiteral("back up the unit, update its firmware from a container, wait for it to come back and "
                        "restore from the backup what the update reset"),
         &FlashCommand::run},
        {{QStringLiteral("container"), QStringLiteral("verify")},
         QStringLiteral("FILE.kbf"),
         1,
         1,
         {},
         QStringLiteral("check a firmware container and summarise it"),
         &ContainerCommand::verify},
        {{QStringLiteral("container"), QStringLiteral("merge")},
         QStringLiteral("BINARY MANIFEST OUT.kbf"),
         3,
         3,
         {force},
         QStringLiteral("build a container from a binary and its manifest, then check it"),
         &ContainerCommand::merge},
        {{QStringLiteral("container"), QStringLiteral("split")},
         QStringLiteral("FILE.kbf DIR"),
         2,
         2,
         {force},
         QStringLiteral("check a container and write DIR/manifest.json and DIR/binary.bin"),
         &ContainerCommand::split},
        {{QStringLiteral("library"), QStringLiteral("import")},
         QStringLiteral("FILE"),
         1,
         1,
         {QStringLiteral("dry-run"), QStringLiteral("keep-duplicates"), library},
         QStringLiteral("import songs from a CSV or TSV file; rows that cannot be read are listed"),
         &LibraryCommand::importSongs},
        {{QStringLiteral("library"), QStringLiteral("list")},
         QString(),
         0,
         0,
         {QStringLiteral("search=TEXT"), QStringLiteral("format=csv|json"), library},
         QStringLiteral("list the library's songs (csv or json), those matching a search text when given"),
         &LibraryCommand::list},
        {{QStringLiteral("library"), QStringLiteral("export")},
         QStringLiteral("FILE"),
         1,
         1,
         {QStringLiteral("setlist=NAME"), force, library},
         QStringLiteral("write the library's songs, or one setlist's, to a CSV file"),
         &LibraryCommand::exportSongs},
        {{QStringLiteral("library"), QStringLiteral("setlists")},
         QString(),
         0,
         0,
         {library},
         QStringLiteral("list the library's setlists with their type, songs and length"),
         &LibraryCommand::setlists},
        {{QStringLiteral("library"), QStringLiteral("send")},
         QStringLiteral("SETLIST"),
         1,
         1,
         {QStringLiteral("slot=N"), QStringLiteral("to=FILE.kcf"), QStringLiteral("cut"), noBackup, library},
         QStringLiteral("write a library setlist into slot N (1-10) of a data file (--to) or of the unit; "
                        "one over the unit's limits is sent only with --cut"),
         &LibraryCommand::send},
    };
}
