#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

// One run of the kestalctl binary that lies beside the test executable, as a
// user would start it: arguments in, exit code, standard output and standard
// error out.
struct KestalctlRun {
    int exitCode = -1;
    QString out;
    QString err;

    static KestalctlRun start(const QStringList& arguments, const QString& workingFolder = QString(),
                              int timeoutMs = 120000, const QProcessEnvironment& environment = testEnvironment())
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/kestalctl"));
        process.setArguments(arguments);
        if (!workingFolder.isEmpty())
            process.setWorkingDirectory(workingFolder);
        process.start();
        KestalctlRun run;
        if (!process.waitForStarted() || !process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished();
            run.err = QStringLiteral("kestalctl did not finish");
            return run;
        }
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        run.err = QString::fromLocal8Bit(process.readAllStandardError());
        return run;
    }

    // The system's, with the data folder (where restore and flash keep their
    // backups) in the temporary folder rather than the user's.
    static QProcessEnvironment testEnvironment()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
        return environment;
    }
    static QString dataHome()
    {
        return QDir::temp().filePath(QStringLiteral("kestalctl-tests-%1").arg(QCoreApplication::applicationPid()));
    }
    // Where kestalctl saves its backups under testEnvironment().
    static QString backupFolder()
    {
        return dataHome() + QStringLiteral("/Folvar Controllers/Folvar Configurator/backups");
    }

    // For failure messages.
    QString describe() const
    {
        return QStringLiteral("exit %1\n--- stdout:\n%2--- stderr:\n%3").arg(exitCode).arg(out, err);
    }
};
