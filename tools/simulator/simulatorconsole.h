#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;
class SimulatedKestal;
class SimulatorPorts;

// Reads one command per line on standard input and drives the simulated unit:
// unplug, plug, press N, midi-in, fail-echo, silent, talk, malformed, delay MS,
// state, quit. A closed input pipe quits as well. It also follows the unit
// into DFU mode and back: the ports go and come back, with a line each time.
class SimulatorConsole : public QObject {
    Q_OBJECT

public:
    SimulatorConsole(SimulatedKestal* device, SimulatorPorts* ports, QObject* parent = nullptr);

    void print(const QString& line);

signals:
    void quitRequested();

private:
    void readInput();
    void execute(const QString& line);
    void followMidiPresence(bool onMidi);

    SimulatedKestal* device;
    SimulatorPorts* ports;
    QSocketNotifier* notifier;
    QByteArray pending;
};
