/*
 * Holds one command's parsed operands, flags and option values with its usage line, and gives
 * every command two shared refusals: one against replacing existing files and one that prints a
 * usage error.
 */
#include "commandarguments.h"

#include "console.h"
#include "exitcode.h"

#include <QFileInfo>

CommandArguments::CommandArguments(QStringList operands, QSet<QString> flags, QString usage,
                                   QHash<QString, QString> values)
    : operandList(std::move(operands))
    , flagSet(std::move(flags))
    , valueMap(std::move(values))
    , usageLine(std::move(usage))
{
}

bool CommandArguments::refuseToReplace(const QStringList& paths) const
{
    // With --force no path is even looked at, so existing files are replaced without a word.
    if (hasFlag(QStringLiteral("force")))
        return false;
    for (const QString& path : paths) {
        // Stops at the first path that exists, so only that one is named in the message.
        if (QFileInfo::exists(path)) {
            Console::printError(QStringLiteral("%1 already exists. Use --force to replace it.").arg(path));
            return true;
        }
    }
    return false;
}

int CommandArguments::usageError(const QString& problem) const
{
    Console::printError(problem);
    Console::printNote(QStringLiteral("Usage: kestalctl %1").arg(usageLine));
    Console::printNote(QStringLiteral("Run \"kestalctl --help\" for every command."));
    return ExitUsage;
}
