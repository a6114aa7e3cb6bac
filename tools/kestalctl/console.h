#pragma once

#include <QString>

// Everything kestalctl writes to the terminal. Standard output carries only a
// command's result (summaries, port lists); messages and progress go to
// standard error. The libraries' log lines are kept out of the way: debug, info
// and warning lines are dropped unless verbose, and the last line of the "default"
// category is remembered, because the file operations explain their failures
// there.
class Console {
public:
    static void installMessageHandler(bool verbose);

    static void printResult(const QString& text);
    static void printError(const QString& text);
    static void printNote(const QString& text);
    // One line that replaces the previous progress line on a terminal; the
    // same text twice in a row is shown once.
    static void printProgress(const QString& text);

    static QString lastDefaultLine();
    static void forgetDefaultLines();
};
