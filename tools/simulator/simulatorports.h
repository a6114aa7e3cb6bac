#pragma once

#include <QObject>
#include <QString>

#include <memory>

class RtMidiPortBackend;
class SimulatedKestal;

// The simulated unit's presence on the system's MIDI ports: two virtual ports
// that the configurator finds by name. Unplugging removes them.
class SimulatorPorts : public QObject {
    Q_OBJECT

public:
    SimulatorPorts(SimulatedKestal* device, const QString& unitName, QObject* parent = nullptr);
    ~SimulatorPorts() override;

    bool plug(QString& error);
    void unplug();
    bool isPlugged() const { return static_cast<bool>(ports); }
    QString inputName() const { return unitName + QStringLiteral(" In"); }
    QString outputName() const { return unitName + QStringLiteral(" Out"); }

private:
    void sendFrame(const QByteArray& frame);

    SimulatedKestal* device;
    QString unitName;
    std::unique_ptr<RtMidiPortBackend> ports;
};
