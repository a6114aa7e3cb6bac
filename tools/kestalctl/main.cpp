/*
 * Creates the Qt console application and sets its names, then passes the arguments after the
 * program name to the command-table dispatcher, whose return value is the process exit code.
 */
#include "commandline.h"
#include "commandtable.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kestalctl"));
    QCoreApplication::setOrganizationName(QStringLiteral("Folvar Controllers"));
    const CommandLine commandLine(commandTable());
    return commandLine.run(QCoreApplication::arguments().mid(1));
}
