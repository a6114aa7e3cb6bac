#pragma once

#include "commandentry.h"

#include <QList>
#include <QStringList>

// Reads kestalctl's command line, finds the command in the dispatch table,
// checks its operands and flags and runs it. The global options --help and
// --verbose may stand anywhere before "--".
class CommandLine {
public:
    explicit CommandLine(QList<CommandEntry> table);

    // The arguments without the program name; returns the exit code.
    int run(QStringList arguments) const;

    QString helpText() const;

private:
    const CommandEntry* findEntry(const QStringList& arguments) const;
    int unknownCommand(const QStringList& arguments) const;
    int runEntry(const CommandEntry& entry, const QStringList& rest) const;

    QList<CommandEntry> entries;
};
