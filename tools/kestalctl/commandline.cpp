/*
 * Turns kestalctl's argument list into one command call. run strips the global help and verbose
 * options, installs the console's message handler and finds the first table entry whose words
 * begin the remaining arguments. It then either prints that entry's usage or hands the arguments
 * after the entry's words to runEntry. runEntry sorts them into operands, flags and option values,
 * checks the operand count against the entry's limits and calls the entry's function with a
 * CommandArguments. Each usage problem prints a message and returns ExitUsage.
 */
#include "commandline.h"

#include "commandarguments.h"
#include "console.h"
#include "exitcode.h"

#include <QHash>
#include <QSet>

#include <iterator>

namespace {

const QString HelpFlag = QStringLiteral("--help");
const QString ShortHelpFlag = QStringLiteral("-h");
const QString VerboseFlag = QStringLiteral("--verbose");
const QString ShortVerboseFlag = QStringLiteral("-v");
const QString EndOfOptions = QStringLiteral("--");

bool isOption(const QString& argument)
{
    // A lone "-" is not an option, so it stays an operand.
    return argument.startsWith(QLatin1Char('-')) && argument.size() > 1;
}

// Takes the global options out of the arguments, up to "--".
void takeGlobalOptions(QStringList& arguments, bool& help, bool& verbose)
{
    // The index advances only when nothing was removed, because removeAt shifts the next argument
    // into the current position.
    for (int index = 0; index < arguments.size();) {
        const QString& argument = arguments.at(index);
        // "--" itself and everything after it are left for runEntry, so in "kestalctl diff -- -h
        // x" the "-h" stays an operand.
        if (argument == EndOfOptions)
            return;
        if (argument == HelpFlag || argument == ShortHelpFlag) {
            help = true;
        } else if (argument == VerboseFlag || argument == ShortVerboseFlag) {
            verbose = true;
        } else {
            ++index;
            continue;
        }
        arguments.removeAt(index);
    }
}

bool startsWithWords(const QStringList& arguments, const QStringList& words)
{
    if (arguments.size() < words.size())
        return false;
    for (int index = 0; index < words.size(); ++index) {
        if (arguments.at(index) != words.at(index))
            return false;
    }
    return true;
}

int usageProblem(const QString& problem)
{
    Console::printError(problem);
    Console::printNote(QStringLiteral("Run \"kestalctl --help\" for every command."));
    return ExitUsage;
}

} // namespace

CommandLine::CommandLine(QList<CommandEntry> table)
    : entries(std::move(table))
{
}

int CommandLine::run(QStringList arguments) const
{
    bool help = false;
    bool verbose = false;
    // Global options come out before the lookup, so "kestalctl -v backup f.kcf" and "kestalctl
    // backup f.kcf -v" both find the backup entry with rest {"f.kcf"}.
    takeGlobalOptions(arguments, help, verbose);
    // Installed before any command runs, so the libraries' log lines already follow the verbose
    // choice.
    Console::installMessageHandler(verbose);

    if (arguments.isEmpty()) {
        if (help) {
            Console::printResult(helpText());
            return ExitSuccess;
        }
        return usageProblem(QStringLiteral("No command given."));
    }
    // Help after an unknown command still ends in unknownCommand, not in the full help.
    const CommandEntry* entry = findEntry(arguments);
    if (!entry)
        return unknownCommand(arguments);
    if (help) {
        Console::printResult(QStringLiteral("Usage: kestalctl %1\n%2").arg(entry->usage(), entry->summary));
        return ExitSuccess;
    }
    // The entry's words are dropped: for "container verify x.kbf" runEntry gets {"x.kbf"}.
    return runEntry(*entry, arguments.mid(entry->words.size()));
}

const CommandEntry* CommandLine::findEntry(const QStringList& arguments) const
{
    for (const CommandEntry& entry : entries) {
        // The first match in table order wins; a group word given alone, such as "container",
        // matches no two-word entry and goes to unknownCommand.
        if (startsWithWords(arguments, entry.words))
            return &entry;
    }
    return nullptr;
}

// A known group with an unknown second word gets the group's commands listed.
int CommandLine::unknownCommand(const QStringList& arguments) const
{
    QStringList groupCommands;
    for (const CommandEntry& entry : entries) {
        // Only entries of two or more words form groups, and their second words are listed in
        // table order.
        if (entry.words.size() > 1 && entry.words.first() == arguments.first())
            groupCommands.append(entry.words.at(1));
    }
    if (groupCommands.isEmpty())
        return usageProblem(QStringLiteral("Unknown command \"%1\".").arg(arguments.first()));
    // value(1) is empty when only the group word was given, so "kestalctl container" gives
    // "\"container\" needs one of: verify, merge, split."
    const QString given = arguments.value(1);
    const QString problem = given.isEmpty()
        ? QStringLiteral("\"%1\" needs one of: %2.").arg(arguments.first(), groupCommands.join(QStringLiteral(", ")))
        : QStringLiteral("Unknown %1 command \"%2\"; use one of: %3.")
              .arg(arguments.first(), given, groupCommands.join(QStringLiteral(", ")));
    return usageProblem(problem);
}

int CommandLine::runEntry(const CommandEntry& entry, const QStringList& rest) const
{
    QStringList operands;
    QSet<QString> flags;
    QHash<QString, QString> values;
    bool optionsEnded = false;
    // Carries only the usage line, so that usageError can print it before the real arguments
    // exist.
    const CommandArguments usageOnly({}, {}, entry.usage());
    for (auto next = rest.cbegin(); next != rest.cend(); ++next) {
        const QString& argument = *next;
        // "--name=value" gives an option its value in the same argument.
        const QString option = argument.mid(2).section(QLatin1Char('='), 0, 0);
        const bool joined = argument.contains(QLatin1Char('='));
        // After the first "--" every argument, including a second "--", is an operand.
        if (!optionsEnded && argument == EndOfOptions) {
            optionsEnded = true;
        } else if (!optionsEnded && argument.startsWith(EndOfOptions) && entry.takesValue(option)) {
            // "--format=json" stores "json"; "--format=" stores an empty value, which hasValue
            // still reports as given.
            if (joined) {
                values.insert(option, argument.section(QLatin1Char('='), 1));
                continue;
            }
            // An argument after the option that looks like an option counts as the next option, so
            // "--search -x" is refused instead of searching for "-x".
            if (std::next(next) == rest.cend() || isOption(*std::next(next)))
                return usageOnly.usageError(QStringLiteral("Option \"--%1\" needs a value.").arg(option));
            // Moves the iterator onto the value, so that the loop's ++next moves on to the
            // argument after it.
            values.insert(option, *++next);
        } else if (!optionsEnded && isOption(argument)) {
            // Refused here: single-dash options such as "-x", a plain flag written with "=", and
            // any flag that is not in the entry's list.
            if (!argument.startsWith(EndOfOptions) || joined || !entry.flags.contains(option))
                return usageOnly.usageError(QStringLiteral("Unknown option \"%1\".").arg(argument));
            flags.insert(option);
        } else {
            operands.append(argument);
        }
    }
    // Counts are checked only after every argument is read, so an unknown option is reported
    // before a missing operand.
    if (operands.size() < entry.minOperands)
        return usageOnly.usageError(QStringLiteral("Missing argument: expected %1.").arg(entry.operandsText));
    // A repeated flag counts once, since flags is a set; a repeated value option keeps its last
    // value, since insert replaces it.
    if (operands.size() > entry.maxOperands)
        return usageOnly.usageError(QStringLiteral("Too many arguments: \"%1\".").arg(operands.last()));
    return entry.run(CommandArguments(operands, flags, entry.usage(), values));
}

QString CommandLine::helpText() const
{
    QStringList lines = {
        QStringLiteral("Usage: kestalctl [--verbose] COMMAND [ARGUMENTS]"),
        QString(),
        QStringLiteral("The command-line companion of the Folvar Configurator: back up and restore"),
        QStringLiteral("a unit, check and build firmware containers, number units on the bench, and keep"),
        QStringLiteral("the song library whose setlists go into the unit's slots."),
        QString(),
        QStringLiteral("Commands:"),
    };
    // Each usage on a line of its own and what it does under it, so that the
    // longest usage does not push every summary past a terminal's width.
    for (const CommandEntry& entry : entries)
        lines += {QStringLiteral("  ") + entry.usage(), QStringLiteral("      ") + entry.summary};
    lines += {
        QString(),
        QStringLiteral("Options:"),
        QStringLiteral("  -h, --help     this help; after a command, that command's usage"),
        QStringLiteral("  -v, --verbose  the libraries' log lines on standard error"),
        QString(),
        QStringLiteral("Results go to standard output; messages and progress to standard error."),
        QStringLiteral("Exit codes: 0 success, 1 failure, 2 usage error."),
    };
    return lines.join(QLatin1Char('\n'));
}
