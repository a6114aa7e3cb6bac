/*
 * Starts the program and runs its window. On Linux, when missingDisplayMessage reports a problem,
 * the message goes to stderr and the program exits with 1 before any QApplication exists. It then
 * sets the application's identity and icon, routes Qt messages through the custom handler and logs
 * platform facts. The termination watcher is created before the window, so SIGTERM or SIGINT ends
 * the event loop like a normal close. The window sits in an inner scope so that it is destroyed
 * before logShutdown runs, and exec's result becomes the exit code.
 */
#include "displaycheck.h"
#include "fontloader.h"
#include "loghandler.h"
#include "mainwindow.h"
#include "terminationwatcher.h"

#include <QApplication>
#include <QIcon>
#include <QSysInfo>

#include <cstdio>

int qMain(int argc, char** argv)
{
#ifdef Q_OS_LINUX
    const QString noDisplay = missingDisplayMessage(QProcessEnvironment::systemEnvironment());
    if (!noDisplay.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(noDisplay));
        return 1;
    }
#endif
    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/appicon.png")));
    QCoreApplication::setOrganizationName(QStringLiteral("Folvar Controllers"));
    QCoreApplication::setApplicationName(QStringLiteral("Folvar Configurator"));
    QGuiApplication::setDesktopFileName(QStringLiteral(FOLVAR_APP_ID));
    // Installed before logStartup, so the startup lines already go through the handler.
    qInstallMessageHandler(customMessageHandler);

    logStartup();
#ifndef Q_OS_WIN
    qInfo().noquote() << "Running on" << QSysInfo::prettyProductName();
#endif
    qInfo().noquote() << "Platform:" << QApplication::platformName();
    registerApplicationFont();

    TerminationWatcher termination;
    int result = 0;
    {
        // Destroyed before the log closes: it saves its settings and stops the sessions.
        MainWindow window;
        window.show();
        window.startRecovery();
        result = application.exec();
    }
    logShutdown();
    return result;
}

int main(int argc, char** argv)
{
    return qMain(argc, argv);
}
