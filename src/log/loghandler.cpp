#include "loghandler.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdlib>

namespace {

// Constructed before the entry point runs; named and opened by the first message.
QFile logFile;
// Serialises opening and writing, so that lines of different threads never mix.
QMutex logMutex;
// Set once the run's last line is written: the file is not opened again.
bool logClosed = false;

QString levelText(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("DEBG");
    case QtInfoMsg:
        return QStringLiteral("INFO");
    case QtWarningMsg:
        return QStringLiteral("WARN");
    case QtCriticalMsg:
        return QStringLiteral("CRIT");
    case QtFatalMsg:
        return QStringLiteral("FATL");
    }
    return QString();
}

bool ensureFolder(const QString& folder)
{
    return QDir().mkpath(folder);
}

// The folder for this run's log; empty when neither candidate can be created.
QString logFolder()
{
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!appData.isEmpty()) {
        const QString folder = appData + QStringLiteral("/logs");
        if (ensureFolder(folder))
            return folder;
    }
    const QString fallback = QDir::tempPath() + QStringLiteral("/FolvarConfigurator/logs");
    return ensureFolder(fallback) ? fallback : QString();
}

bool openLogFile()
{
    const QString folder = logFolder();
    if (folder.isEmpty())
        return false;
    const QString name = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    logFile.setFileName(folder + QLatin1Char('/') + name + QStringLiteral(".txt"));
    return logFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
}

} // namespace

QString repositoryPath(const char* file)
{
    QString path = QString::fromUtf8(file);
    const QString root = QStringLiteral(FOLVAR_SOURCE_DIR "/");
    if (path.startsWith(root))
        return path.mid(root.size());
    // A compiler cache hands the compiler paths relative to the build folder.
    while (path.startsWith(QLatin1String("../")))
        path.remove(0, 3);
    return path;
}

QString formatLogLine(QtMsgType type, const QMessageLogContext& context, const QString& message, const QTime& time)
{
    return QStringLiteral("[%1][%2][%3]: %4 (%5:%6)")
        .arg(time.toString(QStringLiteral("hh:mm:ss")), levelText(type), QString::fromUtf8(context.category),
             QString::fromUtf8(message.toLocal8Bit()), repositoryPath(context.file), QString::number(context.line));
}

void customMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        QMutexLocker lock(&logMutex);
        if (!logClosed && (logFile.isOpen() || openLogFile())) {
            QTextStream stream(&logFile);
            stream << formatLogLine(type, context, message, QTime::currentTime()) << '\n';
            stream.flush();
        }
    }
    if (type == QtFatalMsg)
        std::abort();
}

void logStartup()
{
    qInfo().noquote() << "Folvar Configurator starting";
    qInfo().noquote() << "Log file:" << logFilePath();
}

void logShutdown()
{
    qInfo().noquote() << "Folvar Configurator stopping";
    QMutexLocker lock(&logMutex);
    logFile.close();
    logClosed = true;
}

QString logFilePath()
{
    QMutexLocker lock(&logMutex);
    return logFile.fileName();
}
