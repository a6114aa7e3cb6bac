/*
 * Runs the song-library subcommands. They import CSV or TSV rows through CsvReader and SongImport,
 * list or export songs, summarise setlists, and send one setlist to a data file or to the unit.
 * Every command resolves the database path from --library or the default and opens it through
 * openLibrary, which demands a writable library only for changes. send checks --slot, converts the
 * named setlist and checks it against the unit's limits in prepareSetlist, then hands it to
 * sendToFile or sendToUnit. The unit path writes the whole setlist list through RestoreCommand and
 * fails on any read-back difference.
 */
#include "librarycommand.h"

#include "backupcommand.h"
#include "commandarguments.h"
#include "console.h"
#include "datadifference.h"
#include "devicelink.h"
#include "exitcode.h"
#include "filemanager.h"
#include "kestal.h"
#include "kestaldata.h"
#include "nametables.h"
#include "restorecommand.h"
#include "setlistlimits.h"
#include "songexport.h"
#include "songfields.h"
#include "songimport.h"
#include "songlibrary.h"
#include "wholefilewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString LibraryOption = QStringLiteral("library");
const QString Utf8ByteOrderMark = QStringLiteral("\uFEFF");

QString libraryPath(const CommandArguments& arguments)
{
    // When the option has no value, the program's default library path is used.
    return arguments.hasValue(LibraryOption) ? arguments.value(LibraryOption) : SongLibrary::defaultPath();
}

// "\"Roads\" by Portishead", or the name alone.
QString songLine(const LibrarySong& song)
{
    // The name is always quoted; with an empty artist the quoted name stands alone.
    const QString name = QStringLiteral("\"%1\"").arg(song.name);
    return song.artist.isEmpty() ? name : QStringLiteral("%1 by %2").arg(name, song.artist);
}

QJsonObject songJson(const LibrarySong& song)
{
    // The length goes out both as formatted text and as raw seconds, so a reader of the JSON can
    // use either.
    return {
        {QStringLiteral("id"), song.id},
        {QStringLiteral("name"), song.name},
        {QStringLiteral("artist"), song.artist},
        {QStringLiteral("bpm"), song.bpm},
        {QStringLiteral("key"), song.key},
        {QStringLiteral("length"), formatSongLength(song.lengthSeconds)},
        {QStringLiteral("lengthSeconds"), song.lengthSeconds},
        {QStringLiteral("tags"), song.tags},
        {QStringLiteral("notes"), song.notes},
    };
}

// CSV on the terminal without the byte-order mark that spreadsheets want in a file.
QString csvText(const QList<LibrarySong>& songs)
{
    // toCsv gives bytes that are decoded as UTF-8. A leading byte-order mark is one character and
    // is removed. trimmed drops the final newline before printing.
    QString text = QString::fromUtf8(SongExport::toCsv(songs));
    if (text.startsWith(Utf8ByteOrderMark))
        text.remove(0, 1);
    return text.trimmed();
}

QString typeName(int type)
{
    // A type with no name in Modes_toString prints as "?".
    return Modes_toString.value(type, QStringLiteral("?"));
}

} // namespace

bool LibraryCommand::openLibrary(const CommandArguments& arguments, SongLibrary& library, bool forChange)
{
    const QString path = libraryPath(arguments);
    // A read-only command reports a missing file with an import hint before open is tried. For a
    // change, the path goes to open even when no file exists yet.
    if (!forChange && !QFileInfo::exists(path)) {
        Console::printError(QStringLiteral("No library at %1. Import songs first with \"kestalctl library import "
                                           "FILE\".")
                                .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    if (!library.open(path)) {
        Console::printError(library.message());
        return false;
    }
    // A change needs a writable library; a read-only one fails here with the library's own
    // message.
    if (forChange && !library.isWritable()) {
        Console::printError(library.message());
        return false;
    }
    // For reading, a read-only library is still used, and its message is shown only as a note.
    if (!library.isWritable())
        Console::printNote(library.message());
    return true;
}

int LibraryCommand::importSongs(const CommandArguments& arguments)
{
    const QString path = arguments.operand(0);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Console::printError(QStringLiteral("Cannot read %1: %2.").arg(path, file.errorString()));
        return ExitFailure;
    }
    // The whole file is read into memory and parsed in one go. Rows the parser rejects are
    // reported below as path:line but do not stop the import.
    const SongImport import(CsvReader::read(file.readAll()));
    SongImport::Result result = import.result();
    for (const RejectedRow& row : result.rejected)
        Console::printError(QStringLiteral("%1:%2: not imported: %3.").arg(path).arg(row.line).arg(row.reason));

    const bool dryRun = arguments.hasFlag(QStringLiteral("dry-run"));
    SongLibrary library;
    // A dry run against a missing library file leaves the library unopened instead of failing. A
    // real import opens for change, so a missing file is not refused by openLibrary.
    const bool libraryThere = dryRun ? QFileInfo::exists(libraryPath(arguments)) : true;
    if (libraryThere && !openLibrary(arguments, library, !dryRun))
        return ExitFailure;

    const bool keepDuplicates = arguments.hasFlag(QStringLiteral("keep-duplicates"));
    const QList<SongLibrary::Duplicate> duplicates = library.duplicatesIn(result.songs);
    // Walking the duplicates backwards removes higher indices first. Given duplicates in ascending
    // index order, the indices not yet visited stay valid. For example, with duplicates at 2 and
    // 5, row 5 goes first; going forwards, removing 2 would shift row 5 to 4.
    for (auto duplicate = duplicates.crbegin(); duplicate != duplicates.crend(); ++duplicate) {
        // A non-zero existingId means the match is already stored in the library; zero means the
        // match is an earlier row of the same file.
        const QString where = duplicate->existingId != 0 ? QStringLiteral("is already in the library")
                                                         : QStringLiteral("stands earlier in the file");
        Console::printNote(QStringLiteral("%1:%2: %3 %4%5.")
                               .arg(path)
                               .arg(result.lines.at(duplicate->index))
                               .arg(songLine(result.songs.at(duplicate->index)), where,
                                    keepDuplicates ? QStringLiteral("; imported again") : QStringLiteral("; skipped")));
        if (!keepDuplicates) {
            // songs and lines are parallel lists, so both must lose the same index to keep line
            // numbers aligned with their songs.
            result.songs.removeAt(duplicate->index);
            result.lines.removeAt(duplicate->index);
        }
    }
    // The skipped text appears only when duplicates were found and actually dropped.
    const QString skipped = keepDuplicates || duplicates.isEmpty()
        ? QString()
        : QStringLiteral(", %1 duplicate(s) skipped (--keep-duplicates imports them)").arg(duplicates.size());
    const QString summary = QStringLiteral("%1 song(s), %2 row(s) not readable%3")
                                .arg(result.songs.size())
                                .arg(result.rejected.size())
                                .arg(skipped);
    // A dry run prints the songs that would be imported as CSV and succeeds even when that list is
    // empty.
    if (dryRun) {
        if (!result.songs.isEmpty())
            Console::printResult(csvText(result.songs));
        Console::printNote(QStringLiteral("Dry run: %1; nothing was imported.").arg(summary));
        return ExitSuccess;
    }
    // Nothing left after rejections and skipped duplicates is a failure, for example a file whose
    // every row is already in the library.
    if (result.songs.isEmpty()) {
        Console::printError(QStringLiteral("Nothing to import from %1: %2.").arg(path, summary));
        return ExitFailure;
    }
    if (!library.addSongs(result.songs)) {
        Console::printError(QStringLiteral("The import into %1 failed (%2); the library is as it was.")
                                .arg(QDir::toNativeSeparators(library.path()), library.lastError()));
        return ExitFailure;
    }
    Console::printResult(
        QStringLiteral("Imported into %1: %2.").arg(QDir::toNativeSeparators(library.path()), summary));
    return ExitSuccess;
}

int LibraryCommand::list(const CommandArguments& arguments)
{
    // The output format defaults to CSV; any value other than csv or json is a usage error.
    const QString format = arguments.hasValue(QStringLiteral("format")) ? arguments.value(QStringLiteral("format"))
                                                                        : QStringLiteral("csv");
    if (format != QLatin1String("csv") && format != QLatin1String("json"))
        return arguments.usageError(QStringLiteral("Unknown format \"%1\": use csv or json.").arg(format));
    SongLibrary library;
    if (!openLibrary(arguments, library, false))
        return ExitFailure;
    QList<LibrarySong> songs;
    // Each id returned by search is looked up and dereferenced, so the output keeps search's
    // order.
    for (const qint64 id : library.search(arguments.value(QStringLiteral("search"))))
        songs.append(*library.song(id));
    if (format == QLatin1String("csv")) {
        Console::printResult(csvText(songs));
        return ExitSuccess;
    }
    QJsonArray array;
    for (const LibrarySong& song : songs)
        array.append(songJson(song));
    // The JSON array is indented and trimmed so that no trailing newline is printed.
    Console::printResult(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)).trimmed());
    return ExitSuccess;
}

int LibraryCommand::exportSongs(const CommandArguments& arguments)
{
    const QString path = arguments.operand(0);
    // When refuseToReplace returns true, the command stops before the library is even opened.
    if (arguments.refuseToReplace({path}))
        return ExitFailure;
    SongLibrary library;
    if (!openLibrary(arguments, library, false))
        return ExitFailure;
    QList<LibrarySong> songs = library.songs();
    QString what = QStringLiteral("%1 song(s)").arg(songs.size());
    // With --setlist, only that setlist's songs are exported, as songsOf returns them, and the
    // summary names the setlist.
    if (arguments.hasValue(QStringLiteral("setlist"))) {
        const LibrarySetlist* list = library.setlistNamed(arguments.value(QStringLiteral("setlist")));
        if (!list) {
            Console::printError(QStringLiteral("No setlist \"%1\" in the library; \"kestalctl library setlists\" "
                                               "lists them.")
                                    .arg(arguments.value(QStringLiteral("setlist"))));
            return ExitFailure;
        }
        songs = library.songsOf(*list);
        what = QStringLiteral("setlist \"%1\" (%2 song(s))").arg(list->name).arg(songs.size());
    }
    QString reason;
    // On failure WholeFileWriter fills reason, which is printed with the path.
    if (!WholeFileWriter::write(path, SongExport::toCsv(songs), reason)) {
        Console::printError(QStringLiteral("Cannot write %1: %2.").arg(path, reason));
        return ExitFailure;
    }
    Console::printResult(QStringLiteral("Exported %1 to %2.").arg(what, path));
    return ExitSuccess;
}

int LibraryCommand::setlists(const CommandArguments& arguments)
{
    SongLibrary library;
    if (!openLibrary(arguments, library, false))
        return ExitFailure;
    QStringList lines;
    for (const LibrarySetlist& list : library.setlists()) {
        // Lengths are summed only for ids that still resolve to a song, while the count column
        // counts every id. For example, three ids with one missing show "3 song(s)" with the time
        // of two.
        int seconds = 0;
        for (const qint64 id : list.songIds) {
            if (const LibrarySong* song = library.song(id))
                seconds += song->lengthSeconds;
        }
        lines.append(QStringLiteral("%1\t%2\t%3 song(s)\t%4")
                         .arg(list.name, typeName(list.type))
                         .arg(list.songIds.size())
                         .arg(formatSongLength(seconds)));
    }
    // A library with no setlists prints a note and still succeeds.
    if (lines.isEmpty())
        Console::printNote(QStringLiteral("The library holds no setlist."));
    else
        Console::printResult(lines.join(QLatin1Char('\n')));
    return ExitSuccess;
}

bool LibraryCommand::prepareSetlist(const CommandArguments& arguments, const SongLibrary& library, ::setlist& result)
{
    const QString name = arguments.operand(0);
    const LibrarySetlist* list = library.setlistNamed(name);
    if (!list) {
        Console::printError(
            QStringLiteral("No setlist \"%1\" in the library; \"kestalctl library setlists\" lists them.").arg(name));
        return false;
    }
    // The library setlist is converted to the unit's form first, and the limits are measured on
    // that converted form.
    result = SetlistLimits::unitSetlist(*list, library);
    const SetlistOverage overage = SetlistLimits::measure(result);
    if (overage.withinLimits())
        return true;
    // Without --cut an over-limit setlist stops the command before anything is sent, and the
    // overage text tells what is over.
    if (!arguments.hasFlag(QStringLiteral("cut"))) {
        Console::printError(QStringLiteral("Setlist \"%1\" is over the Kestal's limits: %2 Nothing was sent; run "
                                           "again with --cut to send it cut to fit.")
                                .arg(list->name, overage.describe()));
        return false;
    }
    Console::printNote(QStringLiteral("Setlist \"%1\" is cut to fit: %2").arg(list->name, overage.describe()));
    // With --cut the cut list replaces the converted one and is what gets sent.
    result = SetlistLimits::cut(result);
    return true;
}

int LibraryCommand::sendToFile(const QString& path, int slot, const ::setlist& list)
{
    // An existing file is read so that its pads and config can be written back unchanged alongside
    // the new setlists.
    FileManager files;
    QJsonObject root;
    QList<::setlist> present;
    if (QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            Console::printError(QStringLiteral("Cannot read %1: %2.").arg(path, file.errorString()));
            return ExitFailure;
        }
        // JSON that fails to parse gives an empty object, which is refused here, as is a file
        // holding only "{}".
        root = QJsonDocument::fromJson(file.readAll()).object();
        if (root.isEmpty()) {
            Console::printError(QStringLiteral("%1 is not a data file; nothing was written.").arg(path));
            return ExitFailure;
        }
        files.importSetlistInJSON(path, present);
    }
    // Only the first MaxSetlists setlists are kept, so any beyond that limit are dropped when the
    // file is rewritten.
    present = present.mid(0, MaxSetlists);
    // A slot may replace entries 1 to size or append at size+1. For example, with 3 setlists slot
    // 4 appends and slot 5 is refused. The hint offers 1 to min(4, MaxSetlists).
    if (slot > present.size() + 1) {
        Console::printError(
            QStringLiteral("%1 holds %2 setlist(s): slot %3 would leave a gap. Use a slot from 1 to %4.")
                .arg(path)
                .arg(present.size())
                .arg(slot)
                .arg(std::min<qsizetype>(present.size() + 1, MaxSetlists)));
        return ExitFailure;
    }
    const bool replaces = slot <= present.size();
    if (replaces)
        present[slot - 1] = list;
    else
        present.append(list);
    // Clearing the remembered default lines means lastDefaultLine after a failed write holds this
    // write's message rather than an older one.
    Console::forgetDefaultLines();
    // For a new file, root is empty, so empty pads and config objects are passed.
    if (!files.writeDataFile(path, files.formatSetlistToJSON(present), root.value(QStringLiteral("pads")).toObject(),
                             root.value(QStringLiteral("config")).toObject())) {
        Console::printError(Console::lastDefaultLine());
        return ExitFailure;
    }
    Console::printResult(QStringLiteral("Setlist \"%1\" written to slot %2 of %3%4.")
                             .arg(list.name)
                             .arg(slot)
                             .arg(path, replaces ? QStringLiteral(" in place of the one there") : QString()));
    return ExitSuccess;
}

int LibraryCommand::sendToUnit(const CommandArguments& arguments, int slot, const ::setlist& list)
{
    DeviceLink link;
    if (!link.connectUnit() || !link.readConfiguration())
        return ExitFailure;
    // The backup is taken by default. Either branch must leave the unit's setlists in kestalData,
    // because the list built below starts from them.
    const bool backup = !arguments.hasFlag(QStringLiteral("no-backup"));
    if (backup && !BackupCommand::saveBeforeChange(link, UnitBackup::Occasion::BeforeTransfer))
        return ExitFailure;
    if (!backup && !BackupCommand::readPadsAndSetlists(link))
        return ExitFailure;
    // The unit's current setlists, capped at MaxSetlists, are the base into which the new one is
    // placed.
    QList<::setlist> present = link.session().kestalData->setlists.mid(0, MaxSetlists);
    // The same slot rule as for a file: replace 1 to size, append at size+1, refuse anything
    // further.
    if (slot > present.size() + 1) {
        Console::printError(QStringLiteral("The Kestal holds %1 setlist(s): slot %2 would leave a gap. Use a slot "
                                           "from 1 to %3.")
                                .arg(present.size())
                                .arg(slot)
                                .arg(std::min<qsizetype>(present.size() + 1, MaxSetlists)));
        return ExitFailure;
    }
    if (slot <= present.size())
        present[slot - 1] = list;
    else
        present.append(list);
    // The whole list is written and read back, not just the one slot. Any difference reported
    // makes the command fail.
    QList<DataDifference> found;
    if (!RestoreCommand::restoreSetlists(link, present, found))
        return ExitFailure;
    if (RestoreCommand::reportDifferences(QStringLiteral("the library"), found))
        return ExitFailure;
    Console::printResult(QStringLiteral("Setlist \"%1\" written to slot %2 of the Kestal (%3); the read-back matches.")
                             .arg(list.name)
                             .arg(slot)
                             .arg(link.unitDescription()));
    return ExitSuccess;
}

int LibraryCommand::send(const CommandArguments& arguments)
{
    bool ok = false;
    // toInt runs before the presence check, but its result is only used once --slot is known to be
    // there.
    const int slot = arguments.value(QStringLiteral("slot")).toInt(&ok);
    if (!arguments.hasValue(QStringLiteral("slot")))
        return arguments.usageError(QStringLiteral("Missing --slot N: the slot, 1 to %1.").arg(MaxSetlists));
    // For example "0", "abc" or MaxSetlists+1 are refused as usage errors before the library is
    // opened.
    if (!ok || slot < 1 || slot > MaxSetlists)
        return arguments.usageError(QStringLiteral("Slot \"%1\" is not a number from 1 to %2.")
                                        .arg(arguments.value(QStringLiteral("slot")))
                                        .arg(MaxSetlists));
    SongLibrary library;
    ::setlist list;
    // The library must open before prepareSetlist runs, and the short-circuit keeps that order.
    if (!openLibrary(arguments, library, false) || !prepareSetlist(arguments, library, list))
        return ExitFailure;
    // --to PATH sends into a data file; without it the connected unit is the target.
    if (arguments.hasValue(QStringLiteral("to")))
        return sendToFile(arguments.value(QStringLiteral("to")), slot, list);
    return sendToUnit(arguments, slot, list);
}
