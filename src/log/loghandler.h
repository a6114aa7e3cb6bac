#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// Writes every message of every thread to one log file per run.
void customMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

// The current log file's name; empty before the first message.
QString logFilePath();

// The first two lines of every run: the first message opens the log file,
// the second names it.
void logStartup();

// The last line of a run; the file is then closed and later messages are not written.
void logShutdown();

// A source file's path relative to the repository, whether the build named it
// absolute or relative to a build folder inside the repository; a path
// outside the repository as it is.
QString repositoryPath(const char* file);

// One log line: "[time][level][category]: text (file:line)", the file relative to the repository.
QString formatLogLine(QtMsgType type, const QMessageLogContext& context, const QString& message, const QTime& time);
