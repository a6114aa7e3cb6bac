/*
 * Publishes the simulated unit as two RtMidi virtual ports named after unitName. Frames the device
 * emits go out through the output port, and MIDI arriving on the input is handed back to the
 * device on its own thread. plug keeps a backend only once both ports are open, and unplug
 * destroys it, removing the ports.
 */
#include "simulatorports.h"

#include "logcategories.h"
#include "rtmidiportbackend.h"
#include "simulatedkestal.h"

#include <QMetaObject>
#include <QPointer>

namespace {
const QString InputClientName = QStringLiteral("Simulator In");
const QString OutputClientName = QStringLiteral("Simulator Out");
} // namespace

SimulatorPorts::SimulatorPorts(SimulatedKestal* device, const QString& unitName, QObject* parent)
    : QObject(parent)
    , device(device)
    , unitName(unitName)
{
    connect(device, &SimulatedKestal::frameSent, this, &SimulatorPorts::sendFrame);
}

SimulatorPorts::~SimulatorPorts() = default;

bool SimulatorPorts::plug(QString& error)
{
    // Plugging twice returns true and leaves error untouched.
    if (ports)
        return true;
    auto candidate = std::make_unique<RtMidiPortBackend>(InputClientName, OutputClientName);
    // Frames arrive on the MIDI thread; the device works on this one.
    QPointer<SimulatedKestal> receiver(device);
    // A guarded pointer is captured, so a device destroyed before the queued call runs is skipped.
    candidate->setMessageHandler([receiver](const QByteArray& frame) {
        QMetaObject::invokeMethod(
            receiver,
            [receiver, frame] {
                if (receiver)
                    receiver->receive(frame);
            },
            Qt::QueuedConnection);
    });
    // On any failure the candidate is destroyed on return and ports stays empty, so isPlugged
    // stays false.
    if (!candidate->isUsable()) {
        error = QStringLiteral("No MIDI API available");
        return false;
    }
    if (!candidate->openVirtualPort(MidiPortBackend::Direction::Input, inputName(), error)
        || !candidate->openVirtualPort(MidiPortBackend::Direction::Output, outputName(), error))
        return false;
    ports = std::move(candidate);
    return true;
}

void SimulatorPorts::unplug()
{
    ports.reset();
}

void SimulatorPorts::sendFrame(const QByteArray& frame)
{
    // Frames emitted while unplugged are dropped silently.
    if (!ports)
        return;
    QString error;
    if (!ports->send(frame, error))
        qCWarning(catMidi).noquote() << "Simulated unit could not answer:" << error;
}
