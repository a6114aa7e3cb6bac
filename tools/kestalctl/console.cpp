/*
 * Serialises all of kestalctl's terminal output under one mutex and routes it: results go to
 * standard output, while errors, notes, progress and library log lines go to standard error. The
 * print functions and the Qt message handler share three pieces of state: the verbose choice,
 * whether a progress line is still open on the terminal, and the last default-category log
 * message. Commands clear that message with forgetDefaultLines before a library call and read it
 * back with lastDefaultLine when the call fails.
 */
#include "console.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#define KESTALCTL_ISATTY(stream) _isatty(_fileno(stream))
#else
#include <unistd.h>
#define KESTALCTL_ISATTY(stream) isatty(fileno(stream))
#endif

namespace {

QMutex consoleMutex;
bool verboseOutput = false;
bool progressLineOpen = false;
QString rememberedDefaultLine;

bool stderrIsTerminal()
{
    // Asked once; every later call reuses the first answer.
    static const bool terminal = KESTALCTL_ISATTY(stderr) != 0;
    return terminal;
}

// A progress line on a terminal has no line end yet: anything else printed
// after it starts on a line of its own.
void closeProgressLine()
{
    // Ends the open progress line with a newline, so that the next text starts on a line of its
    // own.
    if (!progressLineOpen)
        return;
    std::fputc('\n', stderr);
    progressLineOpen = false;
}

void writeLine(FILE* stream, const QString& text)
{
    closeProgressLine();
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fputc('\n', stream);
    // Each line is flushed, so lines on standard output and standard error come out in the order
    // they were printed.
    std::fflush(stream);
}

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "error";
    case QtFatalMsg:
        return "fatal";
    }
    return "";
}

void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    QMutexLocker lock(&consoleMutex);
    // A message without a category counts as the default category.
    const bool defaultCategory = !context.category || std::strcmp(context.category, "default") == 0;
    // Remembered before the filter below, so a warning that is never printed can still give a
    // command its failure reason.
    if (defaultCategory)
        rememberedDefaultLine = message;
    // A command explains its own failures; the libraries' warnings are for
    // whoever asks for them.
    const bool chatter = type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg;
    // Critical and fatal messages are always printed; the others only with --verbose.
    if (chatter && !verboseOutput)
        return;
    const QString category = context.category ? QString::fromUtf8(context.category) : QStringLiteral("default");
    // Verbose gives "[warning][default] text"; otherwise only critical and fatal lines get here,
    // as "kestalctl: error: text" or "kestalctl: fatal: text".
    const QString prefix = verboseOutput ? QStringLiteral("[%1][%2] ").arg(QLatin1String(levelName(type)), category)
                                         : QStringLiteral("kestalctl: %1: ").arg(QLatin1String(levelName(type)));
    writeLine(stderr, prefix + message);
}

} // namespace

void Console::installMessageHandler(bool verbose)
{
    {
        QMutexLocker lock(&consoleMutex);
        verboseOutput = verbose;
    }
    qInstallMessageHandler(messageHandler);
}

void Console::printResult(const QString& text)
{
    QMutexLocker lock(&consoleMutex);
    writeLine(stdout, text);
}

void Console::printError(const QString& text)
{
    QMutexLocker lock(&consoleMutex);
    writeLine(stderr, QStringLiteral("kestalctl: ") + text);
}

void Console::printNote(const QString& text)
{
    QMutexLocker lock(&consoleMutex);
    writeLine(stderr, text);
}

void Console::printProgress(const QString& text)
{
    QMutexLocker lock(&consoleMutex);
    // Shared by every call and guarded by the mutex; it is not reset when another kind of line is
    // printed, so repeating the last progress text prints nothing.
    static QString shownProgress;
    if (text == shownProgress)
        return;
    shownProgress = text;
    // Off a terminal each new progress text gets a line of its own, since carriage returns are of
    // no use there.
    if (!stderrIsTerminal()) {
        writeLine(stderr, text);
        return;
    }
    // Carriage return, the text, then clear what a longer earlier line left.
    const QByteArray bytes = "\r" + text.toLocal8Bit() + "\x1b[K";
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
    // The line is left open, so the next writeLine ends it first.
    progressLineOpen = true;
}

QString Console::lastDefaultLine()
{
    QMutexLocker lock(&consoleMutex);
    return rememberedDefaultLine;
}

void Console::forgetDefaultLines()
{
    QMutexLocker lock(&consoleMutex);
    rememberedDefaultLine.clear();
}
