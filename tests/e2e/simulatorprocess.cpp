/*
 * Runs kestal-sim as a child process, sends it commands as lines on its standard input and reads
 * its answers from standard output one line at a time. start waits for a line beginning "ready".
 * command writes a line and can wait for an answer prefix. waitForLine stores every line it
 * consumes in lastLineRead, which lastLine and state return. writeSmallUnitSeed builds a small
 * unit and saves it as a data file for the simulator's --seed option.
 */
#include "simulatorprocess.h"

#include "kestaldata.h"
#include "testdata.h"
#include "unitbackup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcessEnvironment>

// The unit is one three-track setlist, the default pads with pad 0 renamed and the configuration
// from makeConfig, and the result is whatever writeDataFile returns.
bool writeSmallUnitSeed(const QString& path)
{
    KestalData unit;
    unit.setlists = {makeSetlist(0, 3, QStringLiteral("Opening"))};
    unit.pads = unit.defaultPads;
    unit.pads[0].name = QStringLiteral("Intro");
    unit.config = makeConfig();
    return UnitBackup::writeDataFile(path, unit);
}

SimulatorProcess::SimulatorProcess()
{
    process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/kestal-sim"));
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // The system environment is copied here, so setEnvironmentVariable adds to it, and it only
    // reaches the child if set before start.
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
}

SimulatorProcess::~SimulatorProcess()
{
    // The destructor first sends "quit" and allows three seconds, then kills the process and waits
    // one more second.
    if (process.state() == QProcess::NotRunning)
        return;
    process.write("quit\n");
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(1000);
    }
}

void SimulatorProcess::setEnvironmentVariable(const QString& name, const QString& value)
{
    QProcessEnvironment environment = process.processEnvironment();
    environment.insert(name, value);
    process.setProcessEnvironment(environment);
}

bool SimulatorProcess::start(const QStringList& arguments)
{
    process.setArguments(arguments);
    process.start();
    // This returns false when the process does not start, or when it exits or stays silent before
    // printing a line starting "ready".
    return process.waitForStarted(LineTimeoutMs) && waitForLine(QStringLiteral("ready"));
}

bool SimulatorProcess::command(const QString& line, const QString& answer)
{
    process.write((line + QLatin1Char('\n')).toUtf8());
    process.waitForBytesWritten(1000);
    // With an empty answer, nothing is read back and the call counts as a success.
    return answer.isEmpty() || waitForLine(answer);
}

bool SimulatorProcess::waitForLine(const QString& start, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        while (process.canReadLine()) {
            // Lines before the match are consumed and lost, and after a failure lastLineRead holds
            // the last line seen, such as an error the simulator printed before it exited.
            lastLineRead = QString::fromUtf8(process.readLine()).trimmed();
            if (lastLineRead.startsWith(start))
                return true;
        }
        // Buffered lines are drained before this exit check, so a line printed just before the
        // process ended is still matched.
        if (process.state() == QProcess::NotRunning)
            return false;
        // Keeps the caller's event loop turning: the session under test lives on it.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        process.waitForReadyRead(50);
    }
    return false;
}

QString SimulatorProcess::state()
{
    // The prefix includes a space, and on a time-out this returns an empty string rather than a
    // stale line.
    return command(QStringLiteral("state"), QStringLiteral("state ")) ? lastLineRead : QString();
}
