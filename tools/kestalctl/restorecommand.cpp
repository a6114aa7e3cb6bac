/*
 * Restores setlists, pads and configuration from a data file into the connected unit, and offers
 * write helpers that the library's send reuses. run reads the file's sections, narrows them with
 * chooseSections, connects and reads, and backs up unless --no-backup. It then writes each chosen
 * section in the order setlists, pads, configuration. Each write waits for the unit's echo and
 * read-back, after which what was sent is compared with kestalData. Differences from all sections
 * collect in one list, and any difference makes run fail after it is printed.
 */
#include "restorecommand.h"

#include "backupcommand.h"
#include "commandarguments.h"
#include "console.h"
#include "devicelink.h"
#include "differencewording.h"
#include "exitcode.h"
#include "kestal.h"
#include "kestalcomparison.h"
#include "kestaldata.h"
#include "unitbackup.h"

#include <algorithm>
#include <functional>

namespace {

const QString SetlistsFlag = QStringLiteral("setlists");
const QString PadsFlag = QStringLiteral("pads");
const QString ConfigFlag = QStringLiteral("config");
const QString NoBackupFlag = QStringLiteral("no-backup");

QString writingText(const QString& label, int echoed, int total)
{
    // The percentage comes from writeProgressPercent using the echoed and total command counts.
    return QStringLiteral("Writing %1... %2%").arg(label).arg(writeProgressPercent(echoed, total));
}

QString missingConfiguration(const QString& path, const QString& refusal)
{
    // With no refusal text, the file simply lacks a complete configuration; otherwise the refusal
    // explains why the unit cannot take it.
    if (refusal.isEmpty())
        return QStringLiteral("%1 holds no complete configuration.").arg(path);
    return QStringLiteral("%1 holds a configuration the unit cannot take: %2.").arg(path, refusal);
}

} // namespace

bool RestoreCommand::readSections(const QString& path, Sections& sections)
{
    QString error;
    if (!DataFileSections::read(path, sections, &error)) {
        Console::printError(QStringLiteral("Cannot read %1: %2.").arg(path, error));
        return false;
    }
    return true;
}

// With no option every section the file holds is restored; a section asked
// for by name must be there.
bool RestoreCommand::chooseSections(const CommandArguments& arguments, Sections& sections)
{
    const bool anyNamed =
        arguments.hasFlag(SetlistsFlag) || arguments.hasFlag(PadsFlag) || arguments.hasFlag(ConfigFlag);
    const QString path = arguments.operand(0);
    // present is a reference into sections, so clearing it deselects that section for run itself.
    struct Choice {
        QString flag;
        bool& present;
        QString missing;
    };
    const Choice choices[] = {
        {SetlistsFlag, sections.hasSetlists, QStringLiteral("%1 holds no setlist.").arg(path)},
        {PadsFlag, sections.hasPads,
         QStringLiteral("%1 holds no complete set of %2 pads (found %3).")
             .arg(path, QString::number(PadCount), QString::number(sections.pads.size()))},
        {ConfigFlag, sections.hasConfig, missingConfiguration(path, sections.configRefusal)},
    };
    for (const Choice& choice : choices) {
        // Once any section is named, unnamed sections are dropped even when present. A named
        // section that is absent fails before anything is written.
        if (anyNamed && !arguments.hasFlag(choice.flag)) {
            choice.present = false;
        } else if (!choice.present && anyNamed) {
            Console::printError(choice.missing + QStringLiteral(" Nothing was written to the unit."));
            return false;
        }
    }
    // This is only reachable with no option, since naming a section either fails above or leaves
    // it present.
    if (!sections.hasSetlists && !sections.hasPads && !sections.hasConfig) {
        Console::printError(QStringLiteral("%1: File does not contain setlists, pads or config. It is damaged, "
                                           "or not a Kestal data file.")
                                .arg(path));
        return false;
    }
    for (const Choice& choice : choices) {
        // Skip notes appear only when no section was named; named mode has already failed or
        // dropped sections on purpose.
        if (!anyNamed && !choice.present)
            Console::printNote(QStringLiteral("Skipping %1: %2").arg(choice.flag, choice.missing));
    }
    return true;
}

// What the unit keeps: the first ten setlists, each cut to its type's track limit.
QList<setlist> RestoreCommand::setlistsToSend(const QList<setlist>& setlists)
{
    // This only prints a note; the actual trimming to the limit is done by setlistsAsStored.
    if (setlists.size() > MaxSetlists) {
        Console::printNote(QStringLiteral("Note: the file holds %1 setlists; a unit keeps %2, so the first %2 "
                                          "are written.")
                               .arg(setlists.size())
                               .arg(MaxSetlists));
    }
    const QList<setlist> kept = Kestal::setlistsAsStored(setlists);
    // Each kept setlist is compared with the original at the same index, for example a note for a
    // list of 12 entries stored as 10.
    for (qsizetype index = 0; index < kept.size(); ++index) {
        const setlist& list = setlists.at(index);
        if (kept.at(index).tracks.size() < list.tracks.size()) {
            Console::printNote(QStringLiteral("Note: setlist \"%1\" holds %2 entries; a unit keeps %3 in it.")
                                   .arg(list.name, QString::number(list.tracks.size()),
                                        QString::number(kept.at(index).tracks.size())));
        }
    }
    return kept;
}

// Shows the share of the write's commands the unit confirmed, as the window
// does, then what the read-back function reports until the session is idle.
bool RestoreCommand::waitForWriteAndReadBack(DeviceLink& link, const QString& label,
                                             const std::function<void()>& readBackProgress)
{
    Kestal& kestal = link.session();
    // The read-back progress stays silent until the last write command has been echoed, that is,
    // until echoed reaches total.
    bool written = false;
    Console::printProgress(writingText(label, 0, 1));
    // The lambda captures written and label by reference. It is disconnected before returning so
    // that a later signal cannot reach these locals after they are gone.
    const QMetaObject::Connection progress =
        QObject::connect(&kestal, &Kestal::writeProgress, &kestal, [&written, &label](int echoed, int total) {
            written = echoed >= total;
            Console::printProgress(writingText(label, echoed, total));
        });
    // The callback is passed to waitUntilIdle and prints read-back progress only once the write is
    // complete.
    const bool idle = link.waitUntilIdle([&written, &label, &readBackProgress] {
        if (!written)
            return;
        if (readBackProgress)
            readBackProgress();
        else
            Console::printProgress(QStringLiteral("Reading back %1...").arg(label));
    });
    QObject::disconnect(progress);
    return idle;
}

bool RestoreCommand::restoreSetlists(DeviceLink& link, const QList<setlist>& setlists, QList<DataDifference>& found)
{
    Kestal& kestal = link.session();
    // The comparison uses the trimmed list that was sent, so trimming to the unit's limits is not
    // reported as a difference.
    const QList<setlist> sent = setlistsToSend(setlists);
    kestal.transferSetlist(sent);
    const auto readBack = link.setlistReadProgress(QStringLiteral("Reading back setlist"));
    if (!waitForWriteAndReadBack(link, QStringLiteral("setlists"), readBack))
        return false;
    found.append(KestalComparison::compareSetlists(sent, kestal.kestalData->setlists));
    return true;
}

bool RestoreCommand::restorePads(DeviceLink& link, const QList<pad>& pads, QList<DataDifference>& found)
{
    Kestal& kestal = link.session();
    kestal.transferPads(pads);
    // An empty function makes the generic "Reading back pads..." text appear instead of a custom
    // read-back progress.
    if (!waitForWriteAndReadBack(link, QStringLiteral("pads"), {}))
        return false;
    found.append(KestalComparison::comparePads(pads, kestal.kestalData->pads));
    return true;
}

bool RestoreCommand::restoreConfiguration(DeviceLink& link, const ConfigParams& config, QList<DataDifference>& found)
{
    Kestal& kestal = link.session();
    kestal.transferConfiguration(config);
    if (!waitForWriteAndReadBack(link, QStringLiteral("configuration"), {}))
        return false;
    found.append(KestalComparison::compareConfiguration(config, kestal.kestalData->config));
    return true;
}

bool RestoreCommand::reportDifferences(const QString& path, const QList<DataDifference>& found)
{
    // The return value means failure: true when differences were found and printed, false when
    // there are none.
    if (found.isEmpty())
        return false;
    for (const DataDifference& difference : found)
        Console::printError(DifferenceWording::readBack().describe(difference));
    Console::printError(QStringLiteral("The unit does not hold exactly what %1 holds: %2 difference(s), listed "
                                       "above. Accented letters and symbols do not travel to the unit: change "
                                       "those texts in the window. For other differences, run the restore again.")
                            .arg(path, QString::number(found.size())));
    return true;
}

int RestoreCommand::run(const CommandArguments& arguments)
{
    const QString path = arguments.operand(0);
    Sections sections;
    if (!readSections(path, sections) || !chooseSections(arguments, sections))
        return ExitFailure;

    DeviceLink link;
    // The first read also lets any read the session started on its own finish,
    // so that the read-backs below follow the writes.
    if (!link.connectUnit() || !link.readConfiguration())
        return ExitFailure;
    // --no-backup skips the backup; a backup failure stops the command before anything is written.
    if (!arguments.hasFlag(NoBackupFlag)
        && !BackupCommand::saveBeforeChange(link, UnitBackup::Occasion::BeforeTransfer))
        return ExitFailure;
    QList<DataDifference> found;
    QStringList restored;
    // The sections are written in a fixed order. A failed wait returns at once, so sections
    // written earlier stay on the unit.
    if (sections.hasSetlists) {
        if (!restoreSetlists(link, sections.setlists, found))
            return ExitFailure;
        // The count reported is capped at MaxSetlists to match what setlistsToSend actually wrote.
        restored.append(QStringLiteral("%1 setlists").arg(std::min<qsizetype>(sections.setlists.size(), MaxSetlists)));
    }
    if (sections.hasPads) {
        if (!restorePads(link, sections.pads, found))
            return ExitFailure;
        restored.append(QStringLiteral("%1 pads").arg(sections.pads.size()));
    }
    if (sections.hasConfig) {
        if (!restoreConfiguration(link, sections.config, found))
            return ExitFailure;
        restored.append(QStringLiteral("configuration"));
    }

    if (reportDifferences(path, found))
        return ExitFailure;
    Console::printResult(QStringLiteral("Restored %1 to the Kestal (%2): %3; the read-back matches.")
                             .arg(path, link.unitDescription(), restored.join(QStringLiteral(", "))));
    return ExitSuccess;
}
