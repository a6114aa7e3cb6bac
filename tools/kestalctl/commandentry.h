#pragma once

#include <QString>
#include <QStringList>

class CommandArguments;

// One line of kestalctl's dispatch table: the words that name the command, what
// it accepts, and the function that does the work and returns the exit code.
struct CommandEntry {
    QStringList words;    // {"container", "verify"}
    QString operandsText; // "FILE.kbf", for the help and usage lines
    int minOperands = 0;
    int maxOperands = 0;
    // Accepted flags, without "--"; one with "=" takes a value, named after
    // the "=": "format=text|json" takes "--format json".
    QStringList flags;
    QString summary; // one line of help
    int (*run)(const CommandArguments& arguments) = nullptr;

    QString usage() const;
    bool takesValue(const QString& option) const;
};
