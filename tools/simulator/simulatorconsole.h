#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;
class SimulatedKestal;
class SimulatorPorts;

// Reads one command per line on standard input and drives the simulated unit:
// unplug, plug, press N, midi-in, fail-echo, silent, talk, malformed, delay MS,
// state, quit. A closed input pipe quits as well.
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

    SimulatedKestal* device;
    SimulatorPorts* ports;
    QSocketNotifier* notifier;
    QByteArray pending;
};
