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
    QStringList flags; // accepted flags, without "--"
    QString summary;   // one line of help
    int (*run)(const CommandArguments& arguments) = nullptr;
    QStringList valueOptions; // options with a value and its placeholder: "slot N" for "--slot N"

    QString usage() const;
    bool takesValue(const QString& name) const;
    static QString optionName(const QString& valueOption);
};
