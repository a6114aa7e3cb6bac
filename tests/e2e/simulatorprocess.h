#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// kestal-sim (beside the test executable) as a child process, driven through
// its standard input; its answers are read line by line.
// A small unit's data file for kestal-sim's --seed: one setlist of three
// tracks, 80 pads and a configuration, each away from what a wiped unit holds.
bool writeSmallUnitSeed(const QString& path);

class SimulatorProcess {
public:
    static constexpr int LineTimeoutMs = 10000;

    SimulatorProcess();
    ~SimulatorProcess();

    // An extra environment variable for the unit (a programmer state folder, say).
    void setEnvironmentVariable(const QString& name, const QString& value);
    // Starts the unit and waits for "ready".
    bool start(const QStringList& arguments);
    // Sends one command line; with an answer, waits for a line starting with it.
    bool command(const QString& line, const QString& answer = QString());
    // Waits for a line starting with the text; lines before it are skipped.
    bool waitForLine(const QString& start, int timeoutMs = LineTimeoutMs);
    QString lastLine() const { return lastLineRead; }
    // The summary line printed by "state".
    QString state();

private:
    QProcess process;
    QString lastLineRead;
};
