/*
 * Implements the device session the window drives. A virtual session stores the data given to it
 * and emits the matching change signal. A device session builds a MidiManager over a port backend,
 * a single-shot answer timer, a repeating ping timer, the DFU detector and a timer that calls
 * processQueue every QueueIntervalMs. The manager's connection changes set the port type, or clear
 * the copied data and the conversation on loss, and end in recomputeState, where the DFU
 * conditions outrank the port type. Each write queues its commands and marks them as one named
 * write for progress and drop reports. It then queues a read of the same data and sets that kind's
 * read-back flag, so the data object ends up holding what the unit stored.
 */
#include "kestal.h"

#include "dfudetecter.h"
#include "kestaldata.h"
#include "logcategories.h"
#include "midimanager.h"
#include "rtmidiportbackend.h"

#include <QMetaEnum>
#include <QTimer>

namespace {

// Uses Qt's meta-enum to get the enumerator's name, so DISCONNECTED prints as "DISCONNECTED"; a
// value outside the enum has no key and gives an empty string.
QString stateText(Kestal::KESTAL_STATE state)
{
    return QString::fromLatin1(QMetaEnum::fromType<Kestal::KESTAL_STATE>().valueToKey(state));
}

} // namespace

// A virtual session starts with the default pads and gets no ports, timers or detector; any other
// session opens the system's MIDI ports through RtMidi.
Kestal::Kestal(bool isVirtual, int apiVersion, QObject* parent)
    : QObject(parent)
    , kestalData(new KestalData(this))
    , apiVersion(apiVersion)
    , isVirtual(isVirtual)
{
    if (isVirtual)
        kestalData->pads = kestalData->defaultPads;
    else
        startDeviceSession(std::make_unique<RtMidiPortBackend>());
}

// Always a device session: isVirtual and apiVersion keep their defaults of false and 0.
Kestal::Kestal(std::unique_ptr<MidiPortBackend> backend, QObject* parent)
    : QObject(parent)
    , kestalData(new KestalData(this))
{
    startDeviceSession(std::move(backend));
}

// The timers and the detector are stopped here, before the QObject children are deleted; on a
// virtual session all three are null, hence the checks.
Kestal::~Kestal()
{
    if (expectedMessageTimer)
        expectedMessageTimer->stop();
    if (pingTimer)
        pingTimer->stop();
    if (dfuDetecter)
        dfuDetecter->stop();
}

void Kestal::startDeviceSession(std::unique_ptr<MidiPortBackend> backend)
{
    midiManagerObject = new MidiManager(acceptedDeviceNames(), std::move(backend), this);
    // Always through the event loop, even from ports on this thread: the
    // answer is processed, and the next command sent, outside the send.
    connect(midiManagerObject, &MidiManager::midiMessageReceived, this, &Kestal::onMidiMessageReceived,
            Qt::QueuedConnection);
    connect(midiManagerObject, &MidiManager::midiConnectionStatusChanged, this, &Kestal::onMidiConnectionStatusChanged);

    // Single-shot, so one missing answer gives one timeout.
    expectedMessageTimer = new QTimer(this);
    expectedMessageTimer->setSingleShot(true);
    connect(expectedMessageTimer, &QTimer::timeout, this, &Kestal::onExpectedMessageTimeout);
    // Repeats, but is only started in onConnected and stopped in onDisconnected.
    pingTimer = new QTimer(this);
    connect(pingTimer, &QTimer::timeout, this, &Kestal::onPingTimeout);
    startDfuDetector();

    // Kept by no member: as a child of this object, it runs for the whole life of the session.
    auto* queueTimer = new QTimer(this);
    connect(queueTimer, &QTimer::timeout, this, &Kestal::processQueue);
    queueTimer->start(QueueIntervalMs);
}

QList<QString> Kestal::acceptedDeviceNames()
{
    return {QStringLiteral("Kestal Spare"), QStringLiteral("Kestal Master"), QStringLiteral("Kestal")};
}

// Example: the input "Kestal Master MIDI 1" with the output "KESTAL MASTER" gives MASTER. When
// only one name holds the word, or neither does, the result is SPARE, and two empty names also
// give SPARE.
Kestal::KESTAL_STATE Kestal::portTypeOf(const QString& inputName, const QString& outputName)
{
    const QString masterWord = QStringLiteral("MASTER");
    const bool master =
        inputName.contains(masterWord, Qt::CaseInsensitive) && outputName.contains(masterWord, Qt::CaseInsensitive);
    return master ? MASTER : SPARE;
}

// Example: 55 gives "EVENT_SET_PARAMETERS (0x37)", and an unknown code such as 10 gives "10
// (0xa)".
QString Kestal::commandText(int command)
{
    const char* name = QMetaEnum::fromType<EVENT_LIST_V1>().valueToKey(command);
    const QString member = name ? QString::fromLatin1(name) : QString::number(command);
    return QStringLiteral("%1 (0x%2)").arg(member, QString::number(command, 16));
}

void Kestal::onMidiConnectionStatusChanged()
{
    if (isVirtual)
        return;
    qCDebug(catKestal) << "MIDI connexion status changed...";
    // Any status at or past PORTS_CLOSED counts as a disconnection; every lower status counts as a
    // connection.
    if (midiManagerObject->status() >= MidiManager::PORTS_CLOSED) {
        onDisconnected();
    } else {
        onConnected();
        // While an update waits for the unit in DFU mode, a unit that comes back on MIDI within
        // the limit is asked into DFU mode again instead of being read. The early return skips
        // recomputeState.
        if (updateRequested && updateWaitWithinLimit()) {
            requestDfuModeAgain();
            return;
        }
        // A unit just plugged in is read at once, not after two idle seconds.
        queuePing();
    }
    // Forced, so the window hears of the event even when the derived state stays the same.
    recomputeState(true);
}

void Kestal::onDisconnected()
{
    qCDebug(catKestal) << "Disconnect event...";
    portType = DISCONNECTED;
    portName.clear();
    kestalData->clearData();
    configRead = false;
    padsRead = false;
    setlistsRead = false;
    firmwareVersionReceived = false;
    // Only a unit leaving for the update's own DFU request is known to be the
    // one that shows up in DFU mode; any other may come back as another unit.
    if (!dfuRequested)
        deviceFirmwareVersion = -1;
    // No pings while no unit is there; onConnected starts the timer again.
    pingTimer->stop();
    // Whatever was queued for this unit must not reach the next one plugged in,
    // and a time-out of the lost conversation must not cut the next one short.
    const QStringList writes = dropConversation();
    // The change signals go out after the data is cleared, so the views show the empty copy; the
    // dropped writes are reported last.
    emit configurationChange();
    emit setlistListChange();
    emit padListChange();
    reportDroppedWrites(writes);
}

void Kestal::onConnected()
{
    QString inName;
    QString outName;
    QString error;
    // If either name lookup fails, both names are cleared. portName is then empty and portTypeOf
    // falls back to SPARE.
    if (!midiManagerObject->inputPortName(midiManagerObject->inputPortIndex(), inName, error)
        || !midiManagerObject->outputPortName(midiManagerObject->outputPortIndex(), outName, error)) {
        qCWarning(catKestal) << "RtMidi getPortName() failed — port list changed under us";
        inName.clear();
        outName.clear();
    }
    portName = inName;
    qCInfo(catKestal).noquote() << "Midi In port name: " + inName << "connected";
    qCInfo(catKestal).noquote() << "Midi Out port name: " + outName << "connected";
    portType = portTypeOf(inName, outName);
    pingTimer->start(pingIntervalMs);
}

void Kestal::recomputeState(bool force)
{
    // Order of precedence: flashing in DFU, then DFU present, then the update's wait for DFU, then
    // MASTER or SPARE; anything else is DISCONNECTED.
    KESTAL_STATE next = DISCONNECTED;
    const DfuView dfu = dfuDetectorState();
    if (dfu == DfuView::Flashing)
        next = DFU_FLASHING;
    else if (dfu == DfuView::Present)
        next = DFU;
    else if (updateWaitRunning())
        next = DFU_WAIT;
    else if (portType == MASTER || portType == SPARE)
        next = portType;

    const KESTAL_STATE previous = state;
    state = next;
    // A change always emits; an unchanged state emits only when forced.
    if (next != previous) {
        qCInfo(catKestal).noquote() << QStringLiteral("Kestal Port type: %1 (%2)").arg(stateText(next)).arg(next);
        emit connectionStatusChange();
    } else if (force) {
        emit connectionStatusChange();
    }
}

void Kestal::transferConfiguration(ConfigParams config)
{
    if (isVirtual) {
        kestalData->config = config;
        emit configurationChange();
        return;
    }
    // A configuration read still running is cancelled before the write is queued, and a fresh read
    // is queued after it.
    cancelConfigurationRead();
    // The queue index of the write's first command, taken before anything is queued, so markWrite
    // covers exactly the commands added here.
    const qsizetype first = commandQueue.size();
    constructAndSendCommand(EVENT_SET_PARAMETERS, encodeConfigRecord(config));
    markWrite(first, QStringLiteral("configuration"));
    retrieveConfiguration();
    configReadBack = true;
}

void Kestal::transferPads(QList<pad> pads)
{
    if (isVirtual) {
        kestalData->pads = pads;
        emit padListChange();
        return;
    }
    cancelPadRead();
    const qsizetype first = commandQueue.size();
    // Each pad is sent under buttonIndexOfPad(position) rather than its list position; the save
    // command after the last pad ends the write.
    for (int position = 0; position < pads.size(); ++position)
        constructAndSendCommand(EVENT_SET_BUTTON, encodeButtonRecord(pads.at(position), buttonIndexOfPad(position)));
    constructAndSendCommand(EVENT_SET_BUTTON_SAVE);
    markWrite(first, QStringLiteral("pads"));
    retrievePads();
    padReadBack = true;
}

// Example: if trackLimit gives 20 for the setlist's type, a setlist of 25 tracks keeps its first
// 20, and a shorter one comes back unchanged.
setlist Kestal::cleanSetlist(setlist s)
{
    const int limit = trackLimit(s.type);
    if (s.tracks.size() > limit)
        s.tracks.resize(limit);
    return s;
}

// mid(0, MaxSetlists) keeps at most the first MaxSetlists entries; a shorter list is kept whole.
QList<setlist> Kestal::setlistsAsStored(const QList<setlist>& setlists)
{
    QList<setlist> kept;
    for (const setlist& entry : setlists.mid(0, MaxSetlists))
        kept.append(cleanSetlist(entry));
    return kept;
}

void Kestal::transferSetlist(QList<setlist> setlists)
{
    // Both paths store cleaned setlists, but only the device path applies the MaxSetlists count.
    for (setlist& entry : setlists)
        entry = cleanSetlist(entry);
    if (isVirtual) {
        kestalData->setlists = setlists;
        emit setlistListChange();
        return;
    }
    if (setlists.size() > MaxSetlists)
        qCWarning(catKestal) << "Limiting number of setlist transferred to Kestal";
    cancelSetlistRead();
    const qsizetype first = commandQueue.size();
    // The erase-all comes first, so the unit's list is replaced rather than added to.
    constructAndSendCommand(EVENT_SET_SETLIST_ERASE_ALL);
    const QList<setlist> stored = setlistsAsStored(setlists);
    for (int position = 0; position < stored.size(); ++position) {
        const setlist& entry = stored.at(position);
        constructAndSendCommand(EVENT_SET_SETLIST_NAME, encodeSetlistRecord(entry));
        for (const track& song : entry.tracks)
            constructAndSendCommand(EVENT_SET_SETLIST_TRACK, encodeTrackRecord(song));
        // Each setlist ends with an end-of-tracks command that carries the setlist's position.
        constructAndSendCommand(EVENT_SET_SETLIST_EOT, addToBuffer(QString(), position).toLatin1());
    }
    constructAndSendCommand(EVENT_SET_SETLIST_SAVE);
    markWrite(first, QStringLiteral("setlists"));
    retrieveSetlists();
    setlistReadBack = true;
}

// The copy is updated at once, without waiting for the unit's confirmation, and no read-back is
// queued.
void Kestal::setSerialNumber(unsigned int serialNumber)
{
    kestalData->serialNumber = serialNumber;
    const qsizetype first = commandQueue.size();
    constructAndSendCommand(EVENT_SET_SERIAL_NUMBER, serialNumber);
    markWrite(first, QStringLiteral("serial number"));
}

void Kestal::setDateCode(unsigned int dateCode)
{
    kestalData->dateCode = dateCode;
    const qsizetype first = commandQueue.size();
    constructAndSendCommand(EVENT_SET_DATE_CODE, dateCode);
    markWrite(first, QStringLiteral("date code"));
}

void Kestal::startTestMode()
{
    // Not marked as a write, so it counts toward no write progress and is not reported when
    // dropped.
    constructAndSendCommand(EVENT_TEST_MODE);
}
