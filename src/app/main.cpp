#include "fontloader.h"
#include "loghandler.h"
#include "mainwindow.h"

#include <QApplication>
#include <QIcon>
#include <QSysInfo>

int qMain(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/appicon.png")));
    QCoreApplication::setOrganizationName(QStringLiteral("Folvar Controllers"));
    QCoreApplication::setApplicationName(QStringLiteral("Folvar Configurator"));
    QGuiApplication::setDesktopFileName(QStringLiteral(FOLVAR_APP_ID));
    qInstallMessageHandler(customMessageHandler);

    logStartup();
#ifndef Q_OS_WIN
    qInfo().noquote() << "Running on" << QSysInfo::prettyProductName();
#endif
    registerApplicationFont();

    MainWindow window;
    window.show();
    return application.exec();
}

int main(int argc, char** argv)
{
    return qMain(argc, argv);
}
