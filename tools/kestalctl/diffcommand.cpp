/*
 * Runs the diff command. Each operand is read into a Copy from the connected unit ("unit"), a
 * numbered automatic backup ("backup:N") or a data file path, and holds only the sections that
 * source provided. compare checks configuration, pads and setlists section by section and skips
 * any section that only one side holds. The differences are printed as text or as indented JSON.
 * The exit code tells whether the copies are equal (0) or different (1), or whether an error
 * occurred (2).
 */
#include "diffcommand.h"

#include "backupcommand.h"
#include "commandarguments.h"
#include "console.h"
#include "devicelink.h"
#include "differencewording.h"
#include "filemanager.h"
#include "kestal.h"
#include "kestalcomparison.h"
#include "kestaldata.h"
#include "unitbackup.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Exit codes of run; an unknown format returns whatever usageError gives instead.
inline constexpr int DiffEqual = 0;
inline constexpr int DiffDifferent = 1;
inline constexpr int DiffError = 2;

const QString UnitName = QStringLiteral("unit");
const QString BackupPrefix = QStringLiteral("backup:");
const QString FormatOption = QStringLiteral("format");
const QString JsonFormat = QStringLiteral("json");
const QString TextFormat = QStringLiteral("text");

using Section = DataDifference::Section;
// The order in which the summary counts the sections.
const Section Sections[] = {Section::Configuration, Section::Pads, Section::Setlists};

// Every section appears even at zero: counts of 2, 0 and 1 give three "name count" parts joined by
// ", ".
QString counted(const QList<DataDifference>& found)
{
    QStringList parts;
    for (Section section : Sections) {
        const auto count =
            std::count_if(found.begin(), found.end(), [section](const auto& d) { return d.section == section; });
        parts.append(QStringLiteral("%1 %2").arg(DataDifference::sectionName(section)).arg(count));
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

int DiffCommand::run(const CommandArguments& arguments)
{
    // An empty format means text.
    const QString format = arguments.value(FormatOption);
    if (!format.isEmpty() && format != JsonFormat && format != TextFormat)
        return arguments.usageError(QStringLiteral("Unknown format \"%1\": use text or json.").arg(format));
    Copy a;
    Copy b;
    if (!readCopy(arguments.operand(0), a))
        return DiffError;
    // "unit unit" reads the unit once and compares that read with itself; two equal file paths are
    // still read twice.
    if (arguments.operand(1) == arguments.operand(0) && arguments.operand(0) == UnitName)
        b = a; // one unit, read once
    else if (!readCopy(arguments.operand(1), b))
        return DiffError;
    const QList<DataDifference> found = compare(a, b);
    if (format == JsonFormat)
        printJson(arguments, a, b, found);
    else
        printText(a, b, found);
    return found.isEmpty() ? DiffEqual : DiffDifferent;
}

bool DiffCommand::readCopy(const QString& given, Copy& copy)
{
    // An operand that is neither "unit" nor starts with "backup:" is a file path. A malformed
    // backup operand gives an empty path, and backupPath has already printed why.
    if (given == UnitName)
        return readUnit(copy);
    if (!given.startsWith(BackupPrefix))
        return readFile(given, copy);
    const QString path = backupPath(given);
    return !path.isEmpty() && readFile(path, copy);
}

bool DiffCommand::readUnit(Copy& copy)
{
    DeviceLink link;
    // Stops at the first step that fails; connectUnit and readConfiguration print their own
    // messages. The session ends with the local link once the data is copied.
    if (!link.connectUnit() || !link.readConfiguration() || !BackupCommand::readPadsAndSetlists(link))
        return false;
    const KestalData& data = *link.session().kestalData;
    copy.origin = QStringLiteral("the Kestal (%1)").arg(link.unitDescription());
    copy.config = data.config;
    copy.pads = data.pads;
    copy.setlists = data.setlists;
    return true;
}

// "backup:1" is the newest backup, "backup:2" the one before it.
QString DiffCommand::backupPath(const QString& given)
{
    bool isNumber = false;
    // "backup:abc" and "backup:0" fail the number check; "backup:3" with two backups fails the
    // count check; "backup:2" with five backups returns the entry at index 1.
    const int newest = given.mid(BackupPrefix.size()).toInt(&isNumber);
    const QString folder = UnitBackup::defaultFolder();
    const QList<UnitBackup::Entry> backups = UnitBackup::list(folder);
    if (!isNumber || newest < 1) {
        Console::printError(QStringLiteral("\"%1\": give the backup as backup:N, where 1 is the newest.").arg(given));
        return QString();
    }
    if (newest > backups.size()) {
        Console::printError(QStringLiteral("\"%1\": there are %2 backups in %3.")
                                .arg(given, QString::number(backups.size()), QDir::toNativeSeparators(folder)));
        return QString();
    }
    return backups.at(newest - 1).path;
}

bool DiffCommand::readFile(const QString& path, Copy& copy)
{
    QFile file(path);
    // Opened only to report an unreadable file with its reason; the importers below work from the
    // path.
    if (!file.open(QIODevice::ReadOnly)) {
        Console::printError(QStringLiteral("Cannot read %1: %2.").arg(path, file.errorString()));
        return false;
    }
    file.close();
    FileManager files;
    copy.origin = path;
    ConfigParams config;
    QList<pad> pads;
    QList<setlist> setlists;
    // Each section is kept only if its importer succeeds. An empty pad list counts as no pads,
    // while an empty setlist list still counts as held.
    if (files.importConfigInJSON(path, config))
        copy.config = config;
    if (files.importPadsInJSON(path, pads) && !pads.isEmpty())
        copy.pads = pads;
    if (files.importSetlistInJSON(path, setlists))
        copy.setlists = setlists;
    // A file that none of the three importers accepted is an error.
    if (!copy.config && !copy.pads && !copy.setlists) {
        Console::printError(QStringLiteral("%1: File does not contain setlists, pads or config").arg(path));
        return false;
    }
    return true;
}

// A section only one copy holds is left out, with a note.
QList<DataDifference> DiffCommand::compare(const Copy& a, const Copy& b)
{
    // Returns true to skip. When both lack the section it skips silently; when one lacks it, it
    // skips with a note naming the side that has it; when both hold it, it compares. The
    // dereferences below rely on this.
    const auto skipped = [&a, &b](const char* section, bool inA, bool inB) {
        if (inA == inB)
            return !inA;
        Console::printNote(QStringLiteral("The %1 are not compared: only %2 holds them.")
                               .arg(QLatin1String(section), inA ? a.origin : b.origin));
        return true;
    };
    QList<DataDifference> found;
    if (!skipped("configuration values", a.config.has_value(), b.config.has_value()))
        found.append(KestalComparison::compareConfiguration(*a.config, *b.config));
    if (!skipped("pads", a.pads.has_value(), b.pads.has_value()))
        found.append(KestalComparison::comparePads(*a.pads, *b.pads));
    if (!skipped("setlists", a.setlists.has_value(), b.setlists.has_value()))
        found.append(KestalComparison::compareSetlists(*a.setlists, *b.setlists));
    return found;
}

void DiffCommand::printText(const Copy& a, const Copy& b, const QList<DataDifference>& found)
{
    Console::printNote(QStringLiteral("A: %1\nB: %2").arg(a.origin, b.origin));
    if (found.isEmpty()) {
        Console::printResult(QStringLiteral("A and B hold the same data."));
        return;
    }
    QStringList lines = DifferenceWording::twoCopies().lines(found, static_cast<int>(found.size()));
    // Closes the text with the total and the per-section counts.
    lines.append(QStringLiteral("%1 difference(s): %2.").arg(found.size()).arg(counted(found)));
    Console::printResult(lines.join(QLatin1Char('\n')));
}

void DiffCommand::printJson(const CommandArguments& arguments, const Copy& a, const Copy& b,
                            const QList<DataDifference>& found)
{
    QJsonArray differences;
    for (const DataDifference& difference : found) {
        // Each difference carries its raw fields and its worded text, as the text output would
        // show it.
        differences.append(QJsonObject {
            {QStringLiteral("section"), DataDifference::sectionName(difference.section)},
            {QStringLiteral("kind"), DataDifference::kindName(difference.kind)},
            {QStringLiteral("location"), difference.location},
            {QStringLiteral("field"), difference.field},
            {QStringLiteral("a"), difference.left},
            {QStringLiteral("b"), difference.right},
            {QStringLiteral("text"), DifferenceWording::twoCopies().describe(difference)},
        });
    }
    // "given" is the operand as typed, "origin" is where the copy was read from.
    const QJsonObject result {
        {QStringLiteral("a"),
         QJsonObject {{QStringLiteral("given"), arguments.operand(0)}, {QStringLiteral("origin"), a.origin}}},
        {QStringLiteral("b"),
         QJsonObject {{QStringLiteral("given"), arguments.operand(1)}, {QStringLiteral("origin"), b.origin}}},
        {QStringLiteral("equal"), found.isEmpty()},
        {QStringLiteral("differences"), differences},
    };
    // trimmed drops the trailing newline that toJson leaves.
    Console::printResult(QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Indented)).trimmed());
}
