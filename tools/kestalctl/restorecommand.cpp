#include "restorecommand.h"

#include "commandarguments.h"
#include "console.h"
#include "devicelink.h"
#include "exitcode.h"
#include "filemanager.h"
#include "kestal.h"
#include "kestaldata.h"
#include "readbackcheck.h"

#include <QFile>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

const QString SetlistsFlag = QStringLiteral("setlists");
const QString PadsFlag = QStringLiteral("pads");
const QString ConfigFlag = QStringLiteral("config");

// Shows how far a write has gone by the share of its commands already sent,
// then, once all are out, what the read-back function reports.
std::function<void()> writeThenReadProgress(const Kestal& kestal, const QString& label,
                                            const std::function<void()>& readBackProgress)
{
    const qsizetype total = std::max<qsizetype>(kestal.queuedCommands().size(), 1);
    auto allSent = std::make_shared<bool>(false);
    return [&kestal, label, readBackProgress, total, allSent] {
        const qsizetype sent = total - kestal.queuedCommands().size();
        if (sent >= total)
            *allSent = true;
        if (!*allSent)
            Console::printProgress(QStringLiteral("Writing %1... %2%").arg(label).arg(sent * 10 / total * 10));
        else if (readBackProgress)
            readBackProgress();
        else
            Console::printProgress(QStringLiteral("Reading back %1...").arg(label));
    };
}

} // namespace

bool RestoreCommand::readSections(const QString& path, Sections& sections)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Console::printError(QStringLiteral("Cannot read %1: %2.").arg(path, file.errorString()));
        return false;
    }
    file.close();
    FileManager files;
    sections.hasSetlists = files.importSetlistInJSON(path, sections.setlists) && !sections.setlists.isEmpty();
    sections.hasPads = files.importPadsInJSON(path, sections.pads) && sections.pads.size() == PadCount;
    sections.hasConfig = files.importConfigInJSON(path, sections.config);
    return true;
}

// With no option every section the file holds is restored; a section asked
// for by name must be there.
bool RestoreCommand::chooseSections(const CommandArguments& arguments, Sections& sections)
{
    const bool anyNamed = arguments.hasFlag(SetlistsFlag) || arguments.hasFlag(PadsFlag)
        || arguments.hasFlag(ConfigFlag);
    const QString path = arguments.operand(0);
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
        {ConfigFlag, sections.hasConfig, QStringLiteral("%1 holds no complete configuration.").arg(path)},
    };
    for (const Choice& choice : choices) {
        if (anyNamed && !arguments.hasFlag(choice.flag)) {
            choice.present = false;
        } else if (!choice.present && anyNamed) {
            Console::printError(choice.missing + QStringLiteral(" Nothing was written to the unit."));
            return false;
        }
    }
    if (!sections.hasSetlists && !sections.hasPads && !sections.hasConfig) {
        Console::printError(QStringLiteral("%1: File does not contain setlists, pads or config").arg(path));
        return false;
    }
    for (const Choice& choice : choices) {
        if (!anyNamed && !choice.present)
            Console::printNote(QStringLiteral("Skipping %1: %2").arg(choice.flag, choice.missing));
    }
    return true;
}

// What the unit keeps: the first ten setlists, each cut to its type's track limit.
QList<setlist> RestoreCommand::setlistsToSend(const QList<setlist>& setlists)
{
    if (setlists.size() > MaxSetlists) {
        Console::printNote(QStringLiteral("Note: the file holds %1 setlists; a unit keeps %2, so the first %2 "
                                          "are written.")
                               .arg(setlists.size())
                               .arg(MaxSetlists));
    }
    QList<setlist> kept;
    for (const setlist& list : setlists.mid(0, MaxSetlists)) {
        kept.append(Kestal::cleanSetlist(list));
        if (kept.last().tracks.size() < list.tracks.size()) {
            Console::printNote(QStringLiteral("Note: setlist \"%1\" holds %2 entries; a unit keeps %3 in it.")
                                   .arg(list.name, QString::number(list.tracks.size()),
                                        QString::number(kept.last().tracks.size())));
        }
    }
    return kept;
}

bool RestoreCommand::restoreSetlists(DeviceLink& link, const QList<setlist>& setlists, ReadBackCheck& check)
{
    Kestal& kestal = link.session();
    const QList<setlist> sent = setlistsToSend(setlists);
    kestal.transferSetlist(sent);
    const auto readBack = link.setlistReadProgress(QStringLiteral("Reading back setlist"));
    if (!link.waitUntilIdle(writeThenReadProgress(kestal, QStringLiteral("setlists"), readBack)))
        return false;
    check.compareSetlists(sent, kestal.kestalData->setlists);
    return true;
}

bool RestoreCommand::restorePads(DeviceLink& link, const QList<pad>& pads, ReadBackCheck& check)
{
    Kestal& kestal = link.session();
    kestal.transferPads(pads);
    if (!link.waitUntilIdle(writeThenReadProgress(kestal, QStringLiteral("pads"), {})))
        return false;
    check.comparePads(pads, kestal.kestalData->pads);
    return true;
}

bool RestoreCommand::restoreConfiguration(DeviceLink& link, const ConfigParams& config, ReadBackCheck& check)
{
    Kestal& kestal = link.session();
    kestal.transferConfiguration(config);
    if (!link.waitUntilIdle(writeThenReadProgress(kestal, QStringLiteral("configuration"), {})))
        return false;
    check.compareConfiguration(config, kestal.kestalData->config);
    return true;
}

bool RestoreCommand::reportDifferences(const QString& path, const ReadBackCheck& check)
{
    if (check.differences().isEmpty())
        return false;
    for (const QString& difference : check.differences())
        Console::printError(difference);
    Console::printError(QStringLiteral("The unit does not hold exactly what %1 holds: %2 difference(s), listed "
                                       "above. Accented letters and symbols do not travel to the unit: change "
                                       "those texts in the window. For other differences, run the restore again.")
                            .arg(path, QString::number(check.differences().size())));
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
    ReadBackCheck check;
    QStringList restored;
    if (sections.hasSetlists) {
        if (!restoreSetlists(link, sections.setlists, check))
            return ExitFailure;
        restored.append(QStringLiteral("%1 setlists").arg(std::min<qsizetype>(sections.setlists.size(), MaxSetlists)));
    }
    if (sections.hasPads) {
        if (!restorePads(link, sections.pads, check))
            return ExitFailure;
        restored.append(QStringLiteral("%1 pads").arg(sections.pads.size()));
    }
    if (sections.hasConfig) {
        if (!restoreConfiguration(link, sections.config, check))
            return ExitFailure;
        restored.append(QStringLiteral("configuration"));
    }

    if (reportDifferences(path, check))
        return ExitFailure;
    Console::printResult(QStringLiteral("Restored %1 to the Kestal (%2): %3; the read-back matches.")
                             .arg(path, link.unitDescription(), restored.join(QStringLiteral(", "))));
    return ExitSuccess;
}
