#include "commandarguments.h"

#include "console.h"
#include "exitcode.h"

CommandArguments::CommandArguments(QStringList operands, QSet<QString> flags, QString usage)
    : operandList(std::move(operands))
    , flagSet(std::move(flags))
    , usageLine(std::move(usage))
{
}

int CommandArguments::usageError(const QString& problem) const
{
    Console::printError(problem);
    Console::printNote(QStringLiteral("Usage: kestalctl %1").arg(usageLine));
    Console::printNote(QStringLiteral("Run \"kestalctl --help\" for every command."));
    return ExitUsage;
}
