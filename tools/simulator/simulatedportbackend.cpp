/*
 * Connects a SimulatedKestal to the MidiPortBackend interface inside the process. send records
 * each frame and passes it to the device, and frames the device emits reach the installed handler
 * only while the input port is open. Each direction keeps its own names, failing indices, open
 * flag and open count, which a test sets and reads back. When the device leaves MIDI the names are
 * stashed and cleared, and they come back when it returns.
 */
#include "simulatedportbackend.h"

#include "simulatedkestal.h"

SimulatedPortBackend::SimulatedPortBackend(SimulatedKestal* device, QObject* parent)
    : QObject(parent)
    , device(device)
{
    // Frames emitted while the input is closed or no handler is set are dropped, not queued.
    connect(device, &SimulatedKestal::frameSent, this, [this](const QByteArray& frame) {
        if (input.open && handler)
            handler(frame);
    });
    // Going into DFU saves the current names before unplug empties them, so names a test set are
    // back after the round trip.
    connect(device, &SimulatedKestal::midiPresenceChanged, this, [this](bool onMidi) {
        if (onMidi) {
            setPortNames(inputNamesBeforeDfu, outputNamesBeforeDfu);
            return;
        }
        inputNamesBeforeDfu = input.names;
        outputNamesBeforeDfu = output.names;
        unplug();
    });
}

void SimulatedPortBackend::setPortNames(const QStringList& inputNames, const QStringList& outputNames)
{
    input.names = inputNames;
    output.names = outputNames;
}

void SimulatedPortBackend::setFailingPorts(Direction direction, const QSet<int>& indices)
{
    port(direction).failing = indices;
}

bool SimulatedPortBackend::isOpen(Direction direction) const
{
    return port(direction).open;
}

int SimulatedPortBackend::openCount(Direction direction) const
{
    return port(direction).opened;
}

bool SimulatedPortBackend::portCount(Direction direction, int& count, QString& error)
{
    // The count is filled even when enumeration fails, so callers must check the return value
    // before trusting it.
    count = static_cast<int>(port(direction).names.size());
    error = enumerationError;
    return enumerationError.isEmpty();
}

bool SimulatedPortBackend::portName(Direction direction, int index, QString& name, QString& error)
{
    const QStringList& names = port(direction).names;
    // With three names, index 3 fails as "No port 3" and leaves name untouched.
    if (index < 0 || index >= names.size()) {
        error = QStringLiteral("No port %1").arg(index);
        return false;
    }
    name = names.at(index);
    return true;
}

bool SimulatedPortBackend::openPort(Direction direction, int index, QString& error)
{
    Port& chosen = port(direction);
    // Failing indices are checked first, and out-of-range indices get the same message. A
    // successful open while already open still raises the count.
    if (chosen.failing.contains(index) || index < 0 || index >= chosen.names.size()) {
        error = QStringLiteral("Port %1 is held by another program").arg(index);
        return false;
    }
    chosen.open = true;
    chosen.opened += 1;
    return true;
}

void SimulatedPortBackend::closePort(Direction direction)
{
    // The open count is kept, so a test can see how often a port was reopened.
    port(direction).open = false;
}

bool SimulatedPortBackend::send(const QByteArray& bytes, QString& error)
{
    if (!output.open) {
        error = QStringLiteral("Output port not open");
        return false;
    }
    // The frame is recorded before the device check, so sentFrames still grows after the device is
    // destroyed.
    sent.append(bytes);
    if (device)
        device->receive(bytes);
    return true;
}

void SimulatedPortBackend::setMessageHandler(MessageHandler messageHandler)
{
    handler = std::move(messageHandler);
}
