/*
 * Turns standard input into commands for the simulated unit and its system MIDI ports, answering
 * each on standard output. A socket notifier wakes readInput, which gathers bytes until each
 * newline and hands every complete, trimmed line to execute. execute dispatches on the first word
 * to the device or to SimulatorPorts. Signals from the device also drive the ports: leaving MIDI
 * unplugs them, and returning plugs them again and reports the firmware.
 */
#include "simulatorconsole.h"

#include "simulatedkestal.h"
#include "simulatorports.h"

#include <QSocketNotifier>
#include <QStringList>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool inputIsPipe()
{
    struct stat status { };
    // True only for a FIFO or socket; a terminal, a regular file or /dev/null gives false.
    return ::fstat(STDIN_FILENO, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
}

} // namespace

SimulatorConsole::SimulatorConsole(SimulatedKestal* device, SimulatorPorts* ports, QObject* parent)
    : QObject(parent)
    , device(device)
    , ports(ports)
    , notifier(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this))
{
    connect(notifier, &QSocketNotifier::activated, this, &SimulatorConsole::readInput);
    connect(device, &SimulatedKestal::midiPresenceChanged, this, &SimulatorConsole::followMidiPresence);
    connect(device, &SimulatedKestal::wipedByMassErase, this, [this] { print(QStringLiteral("wiped by mass erase")); });
}

void SimulatorConsole::followMidiPresence(bool onMidi)
{
    // Ports are removed before the line is printed, so a reader seeing "dfu mode" finds them
    // already gone.
    if (!onMidi) {
        ports->unplug();
        print(QStringLiteral("dfu mode"));
        return;
    }
    QString error;
    // A failed replug is reported as an error line; the unit stays unplugged.
    if (ports->plug(error))
        print(QStringLiteral("back on midi, firmware %1").arg(device->firmwareVersion));
    else
        print(QStringLiteral("error: ") + error);
}

void SimulatorConsole::print(const QString& line)
{
    // Flushing each line lets a program reading through a pipe see the answer at once instead of
    // when the buffer fills.
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

void SimulatorConsole::readInput()
{
    char buffer[512];
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // Zero is end of input and negative is a read error. The notifier is disabled because a closed
    // descriptor keeps reporting readable.
    if (count <= 0) {
        notifier->setEnabled(false);
        // A closed pipe means the program driving the unit is gone; with no
        // input at all (started in the background, say) the unit keeps running.
        if (inputIsPipe())
            emit quitRequested();
        return;
    }
    // A chunk may end mid-line: "press 3\nsta" runs "press 3" and keeps "sta" until its newline
    // arrives.
    pending.append(buffer, static_cast<int>(count));
    qsizetype end = pending.indexOf('\n');
    while (end >= 0) {
        execute(QString::fromUtf8(pending.left(end)).trimmed());
        pending.remove(0, end + 1);
        end = pending.indexOf('\n');
    }
}

void SimulatorConsole::execute(const QString& line)
{
    // Only spaces separate words; tabs inside a line stay part of a word.
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    const QString command = words.first();
    bool numberOk = false;
    // A missing or non-numeric argument leaves numberOk false, so "press x" or "delay" falls
    // through to the unknown-command reply.
    const int number = words.size() > 1 ? words.at(1).toInt(&numberOk) : 0;

    if (command == QLatin1String("unplug")) {
        ports->unplug();
        print(QStringLiteral("unplugged"));
    } else if (command == QLatin1String("plug") && device->isInDfuMode()) {
        device->leaveDfuMode(); // replugged: the unit restarts with the firmware it holds
    } else if (command == QLatin1String("plug")) {
        QString error;
        // A unit plugged in again has data the program has not read.
        device->raiseDataAvailable(7);
        print(ports->plug(error) ? QStringLiteral("plugged") : QStringLiteral("error: ") + error);
    } else if (command == QLatin1String("press") && numberOk) {
        device->pressPad(number);
    } else if (command == QLatin1String("midi-in")) {
        device->receiveMidiIn();
    } else if (command == QLatin1String("fail-echo")) {
        device->failNextEcho();
    } else if (command == QLatin1String("silent")) {
        device->setSilent(true);
    } else if (command == QLatin1String("talk")) {
        device->setSilent(false);
    } else if (command == QLatin1String("malformed")) {
        device->sendMalformedNextAnswer();
    } else if (command == QLatin1String("delay") && numberOk) {
        device->setAnswerDelay(number);
    } else if (command == QLatin1String("identity") && words.size() == 3) {
        // As a flash that wiped the unit's identity area, or a unit from the factory.
        device->serialNumber = words.at(1).toUInt();
        device->dateCode = words.at(2).toUInt();
        print(QStringLiteral("identity %1 %2").arg(device->serialNumber).arg(device->dateCode));
    } else if (command == QLatin1String("state")) {
        print(QStringLiteral("state %1 %2").arg(ports->isPlugged() ? "plugged" : "unplugged", device->summary()));
    } else if (command == QLatin1String("quit")) {
        emit quitRequested();
    } else {
        // Echoes the whole trimmed line, including known commands whose arguments did not pass
        // their checks.
        print(QStringLiteral("unknown command: ") + line);
    }
}
