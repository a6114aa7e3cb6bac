/*
 * Polls the MIDI ports through a backend on a timer, picks an input and output pair whose names
 * contain an accepted name, and keeps that pair open. portListChange drives it all: it re-lists
 * both directions, lifts every ban when either list changed, and then either checks the open ports
 * (same index, then same name elsewhere) or searches for a pair to open. A pair that fails to open
 * is banned by index, and where the backend's ports are shared between programs a unit lock must
 * be taken before opening. Each send first runs the same poll, so the connection is checked
 * against the current port list.
 */
#include "midimanager.h"

#include "logcategories.h"
#include "rtmidiportbackend.h"
#include "sysexcodec.h"
#include "unitlock.h"

#include <QTimer>

#include <algorithm>

MidiManager::MidiManager(QList<QString> acceptedNames, QObject* parent)
    : MidiManager(std::move(acceptedNames), std::make_unique<RtMidiPortBackend>(), parent)
{
}

MidiManager::MidiManager(QList<QString> acceptedNames, std::unique_ptr<MidiPortBackend> backend, QObject* parent)
    : QObject(parent)
    , acceptedNames(std::move(acceptedNames))
    , backend(std::move(backend))
    , pollTimer(std::make_unique<QTimer>())
{
    // unitLock exists only when the backend says its ports are shared; every later use checks it
    // for null.
    if (this->backend->sharedBetweenPrograms())
        unitLock = std::make_unique<UnitLock>();
    setupMidiCallbacks();
    // The first poll comes one interval after construction, so no port is searched before then.
    connect(pollTimer.get(), &QTimer::timeout, this, &MidiManager::portListChange);
    pollTimer->start(MidiPollIntervalMs);
}

MidiManager::~MidiManager()
{
    pollTimer->stop();
    // The backend goes first: its input thread must not call into a half-destroyed manager.
    backend.reset();
}

void MidiManager::setupMidiCallbacks()
{
    // The signal is emitted on whatever thread the backend calls the handler on, not necessarily
    // the manager's.
    backend->setMessageHandler([this](const QByteArray& message) { emit midiMessageReceived(message); });
}

void MidiManager::setPollInterval(int milliseconds)
{
    // Starting a running QTimer restarts it, so the next poll comes a full new interval later.
    pollTimer->start(milliseconds);
}

bool MidiManager::inputPortName(int index, QString& name, QString& error) const
{
    return backend->portName(Direction::Input, index, name, error);
}

bool MidiManager::outputPortName(int index, QString& name, QString& error) const
{
    return backend->portName(Direction::Output, index, name, error);
}

void MidiManager::portListChange()
{
    previousInPorts = inPorts;
    previousOutPorts = outPorts;
    getPortList();
    // Any change in either list, even one caused by an unrelated device, lifts all bans and the
    // stored open error, so a refused pair is tried again at this same poll.
    if (inPorts != previousInPorts || outPorts != previousOutPorts) {
        bannedInPorts.clear();
        bannedOutPorts.clear();
        m_openError.clear();
        qCInfo(catMidi) << "Midi port list changed";
    }
    // While connected no new search is made: the open ports are kept if found at their indices or
    // under their names, and dropped only when both checks fail.
    if (connected) {
        if (!checkConnectedPortsStillPresent() && !followMovedPorts())
            disconnectFromDevice();
        return;
    }
    // Disconnected: search again, which also retries every poll a pair refused only for the lock.
    checkKestalName();
}

void MidiManager::getPortList()
{
    inPorts = enumeratePorts(Direction::Input);
    outPorts = enumeratePorts(Direction::Output);
}

QStringList MidiManager::enumeratePorts(Direction direction)
{
    QStringList names;
    QString error;
    int count = 0;
    // If portCount fails, the list is empty and its error is reported. The error is cleared after
    // each good name, so only a failing lookup remains; e.g. count 3 with index 1 failing gives
    // one name and that failure.
    if (backend->portCount(direction, count, error)) {
        for (int index = 0; index < count; ++index) {
            QString name;
            if (!backend->portName(direction, index, name, error))
                break;
            names.append(name);
            error.clear();
        }
    }
    reportPortError(direction, error);
    return names;
}

// The poll repeats every second: an error is logged when it first appears,
// not again until the enumeration has worked or failed otherwise.
void MidiManager::reportPortError(Direction direction, const QString& error)
{
    // A reference to the member of this direction, so the assignment below records the new error,
    // empty included.
    QString& reported = direction == Direction::Input ? m_reportedInError : m_reportedOutError;
    if (!error.isEmpty() && error != reported)
        qCCritical(catMidi).noquote() << error;
    reported = error;
}

// The very ports that were opened, at the indices they were opened at: a port
// of another unit that moved into the place of a removed one does not count.
bool MidiManager::checkConnectedPortsStillPresent() const
{
    // The list may have shrunk below a stored index, e.g. inPortIndex 2 with two input ports left,
    // so bounds are checked before at().
    if (inPortIndex < 0 || outPortIndex < 0 || inPortIndex >= inPorts.size() || outPortIndex >= outPorts.size())
        return false;
    return inPorts.at(inPortIndex) == m_openedInName && outPorts.at(outPortIndex) == m_openedOutName;
}

// The open ports listed under their names at other indices, because a device
// listed before them came or went: the connection stays.
bool MidiManager::followMovedPorts()
{
    // indexOf gives the first port with that name, so of two ports named alike the lower index is
    // followed.
    const int movedIn = inPorts.indexOf(m_openedInName);
    const int movedOut = outPorts.indexOf(m_openedOutName);
    if (movedIn < 0 || movedOut < 0)
        return false;
    qCInfo(catMidi).noquote() << QStringLiteral("Ports of %1 moved from %2/%3 to %4/%5")
                                     .arg(connectedDeviceName)
                                     .arg(inPortIndex)
                                     .arg(outPortIndex)
                                     .arg(movedIn)
                                     .arg(movedOut);
    inPortIndex = movedIn;
    outPortIndex = movedOut;
    return true;
}

void MidiManager::checkKestalName()
{
    // When nothing matches, both indices are -1 and disconnectFromDevice finds nothing open to
    // close.
    const PortPair pair = matchingPortPair(inPorts, outPorts, acceptedNames);
    inPortIndex = pair.input;
    outPortIndex = pair.output;
    if (!pair.found()) {
        disconnectFromDevice();
        return;
    }
    connectedDeviceName = pair.acceptedName;
    qCDebug(catMidi).noquote() << "Input port found: " + inPorts.at(inPortIndex) + ". Output port found: "
            + outPorts.at(outPortIndex) + ". Corresponding device name from list: " + pair.acceptedName;
    qCDebug(catMidi).noquote() << "Attempt to connect to ports (in)" << inPorts.at(inPortIndex) << "and out"
                               << outPorts.at(outPortIndex);
    connectToDevice();
}

namespace {

int firstPortContaining(const QStringList& portNames, const QString& acceptedName)
{
    for (int index = 0; index < portNames.size(); ++index) {
        // A case-insensitive substring test, so the port name only needs to contain the accepted
        // name.
        if (portNames.at(index).contains(acceptedName, Qt::CaseInsensitive))
            return index;
    }
    return -1;
}

} // namespace

MidiManager::PortPair MidiManager::matchingPortPair(const QStringList& inputNames, const QStringList& outputNames,
                                                    const QList<QString>& acceptedNames)
{
    // A name matched on one side only is skipped; e.g. with names A then B, A only among inputs
    // and B on both sides, the pair for B is taken.
    for (const QString& acceptedName : acceptedNames) {
        const PortPair pair {firstPortContaining(inputNames, acceptedName),
                             firstPortContaining(outputNames, acceptedName), acceptedName};
        if (pair.found())
            return pair;
    }
    return PortPair();
}

bool MidiManager::anyPortBanned() const
{
    return !bannedInPorts.isEmpty() || !bannedOutPorts.isEmpty();
}

void MidiManager::connectToDevice()
{
    if (connected)
        return;
    // Bans are by index, so a banned index blocks any pair that uses it until the list changes.
    if (bannedInPorts.contains(inPortIndex) || bannedOutPorts.contains(outPortIndex)) {
        connexionStatus = PORTS_CLOSED_SOME_BANNED;
        qCWarning(catMidi) << "Port is banned. Skipping connection attempt.";
        return;
    }
    // A refused lock is not a ban: the attempt repeats at each poll.
    if (!takeUnitLock())
        return;
    QString error;
    if (!backend->openPort(Direction::Input, inPortIndex, error)) {
        qCCritical(catMidi).noquote() << error;
    } else if (!backend->openPort(Direction::Output, outPortIndex, error)) {
        qCCritical(catMidi).noquote() << error;
        // The input already opened is closed, so no half pair stays open.
        backend->closePort(Direction::Input);
    } else {
        // Bans can only belong to other indices here, since this pair's own were checked above.
        if (anyPortBanned()) {
            connexionStatus = PORTS_OPEN_SOME_BANNED;
            qCDebug(catMidi) << "Connexion status = connected with banned ports";
        } else {
            connexionStatus = PORTS_OPEN;
            qCInfo(catMidi) << "Connexion status = connected";
        }
        connected = true;
        // Kept so the later polls can recognise these very ports, even when their indices shift.
        m_openedInName = inPorts.at(inPortIndex);
        m_openedOutName = outPorts.at(outPortIndex);
        emit midiConnectionStatusChanged();
        return;
    }
    // Both indices are banned even when only the output failed, and the lock taken for this
    // attempt is given back.
    m_openError = error;
    bannedInPorts.insert(inPortIndex);
    bannedOutPorts.insert(outPortIndex);
    connexionStatus = PORTS_CLOSED_SOME_BANNED;
    if (unitLock)
        unitLock->release();
}

// Taken before the ports open, so that a second program never sends a command
// whose answer the first would take for its own.
bool MidiManager::takeUnitLock()
{
    // Without a lock object the ports are not shared and this succeeds at once; acquire is given
    // the input port's name.
    if (!unitLock || unitLock->acquire(inPorts.at(inPortIndex))) {
        m_inUseBy.clear();
        return true;
    }
    connexionStatus = PORTS_CLOSED;
    // The warning and unitInUse come only when the holder text changes, so the retries each poll
    // do not repeat them; a success clears it, so a later refusal is reported again.
    if (unitLock->heldBy() != m_inUseBy) {
        m_inUseBy = unitLock->heldBy();
        qCWarning(catMidi).noquote() << m_inUseBy;
        emit unitInUse(m_inUseBy);
    }
    return false;
}

QStringList MidiManager::bannedPortNames() const
{
    // Indices are sorted for a stable order and those outside the current list skipped; input
    // names come before output names.
    const auto namesOf = [](const QSet<int>& indices, const QStringList& ports) {
        QList<int> sorted(indices.cbegin(), indices.cend());
        std::sort(sorted.begin(), sorted.end());
        QStringList names;
        for (const int index : std::as_const(sorted)) {
            if (index >= 0 && index < ports.size())
                names.append(ports.at(index));
        }
        return names;
    };
    return namesOf(bannedInPorts, inPorts) + namesOf(bannedOutPorts, outPorts);
}

QString MidiManager::portListError() const
{
    // When both directions failed, the input error is the one shown.
    return m_reportedInError.isEmpty() ? m_reportedOutError : m_reportedInError;
}

void MidiManager::disconnectFromDevice()
{
    // The lock is released before the connected check, so this also runs on each failed search
    // while nothing is open.
    if (unitLock)
        unitLock->release();
    if (!connected)
        return;
    backend->closePort(Direction::Input);
    backend->closePort(Direction::Output);
    // The status still tells whether some bans remain after closing.
    connexionStatus = anyPortBanned() ? PORTS_CLOSED_SOME_BANNED : PORTS_CLOSED;
    qCInfo(catMidi).noquote() << "Disconnected from" << connectedDeviceName;
    // Reset so the next poll, now disconnected, searches afresh.
    inPortIndex = -1;
    outPortIndex = -1;
    connected = false;
    connectedDeviceName.clear();
    emit midiConnectionStatusChanged();
}

void MidiManager::sendMidiMessage(QByteArray message)
{
    // Polling first means a send after an unplug finds connected false and only logs; while
    // disconnected the poll may also open the unit, so a send can connect before sending.
    portListChange();
    if (!connected) {
        qCCritical(catMidi) << "Midi message not sent - no device connected";
        return;
    }
    if (message.isEmpty())
        return;
    const QByteArray frame = frameMidiMessage(message);
    // An empty frame from frameMidiMessage means nothing is sent and nothing logged.
    if (frame.isEmpty())
        return;
    QString error;
    if (!backend->send(frame, error)) {
        qCCritical(catMidi).noquote() << error;
        return;
    }
    qCInfo(catMidi).noquote() << "Midi message sent:" << frame.toHex(' ');
}
