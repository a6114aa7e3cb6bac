#pragma once

#include "midiportbackend.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

class SimulatedKestal;

// In-process MIDI ports wired to a SimulatedKestal: what the program sends on the
// open output reaches the device, and the device's frames arrive on the open
// input. Port names, failing opens and unplugging are set by the test; while
// the device is in DFU mode its ports are gone.
class SimulatedPortBackend : public QObject, public MidiPortBackend {
    Q_OBJECT

public:
    explicit SimulatedPortBackend(SimulatedKestal* device, QObject* parent = nullptr);

    void setPortNames(const QStringList& inputNames, const QStringList& outputNames);
    void unplug() { setPortNames({}, {}); }
    // Listing the ports fails with this error while it is not empty.
    void setEnumerationError(const QString& error) { enumerationError = error; }
    // Opening a port at one of these indices fails.
    void setFailingPorts(Direction direction, const QSet<int>& indices);
    // Ports other programs could use too, as a system's MIDI ports: the manager then locks the unit.
    void setShared(bool isShared) { shared = isShared; }
    bool isOpen(Direction direction) const;
    int openCount(Direction direction) const;
    // Every frame sent to the device, in order.
    const QList<QByteArray>& sentFrames() const { return sent; }
    void clearSentFrames() { sent.clear(); }

    bool portCount(Direction direction, int& count, QString& error) override;
    bool portName(Direction direction, int index, QString& name, QString& error) override;
    bool openPort(Direction direction, int index, QString& error) override;
    void closePort(Direction direction) override;
    bool send(const QByteArray& bytes, QString& error) override;
    void setMessageHandler(MessageHandler handler) override;
    bool sharedBetweenPrograms() const override { return shared; }
    QString apiName() const override { return QStringLiteral("simulated"); }

private:
    struct Port {
        QStringList names;
        QSet<int> failing;
        bool open = false;
        int opened = 0;
    };
    Port& port(Direction direction) { return direction == Direction::Input ? input : output; }
    const Port& port(Direction direction) const { return direction == Direction::Input ? input : output; }

    QPointer<SimulatedKestal> device;
    MessageHandler handler;
    Port input;
    Port output;
    QList<QByteArray> sent;
    QString enumerationError;
    bool shared = false;
    QStringList inputNamesBeforeDfu;
    QStringList outputNamesBeforeDfu;
};
