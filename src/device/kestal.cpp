#include "kestal.h"

#include "dfudetecter.h"
#include "kestaldata.h"
#include "logcategories.h"
#include "midimanager.h"
#include "rtmidiportbackend.h"

#include <QMetaEnum>
#include <QTimer>

#include <algorithm>

namespace {

QString stateText(Kestal::KESTAL_STATE state)
{
    return QString::fromLatin1(QMetaEnum::fromType<Kestal::KESTAL_STATE>().valueToKey(state));
}

} // namespace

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

Kestal::Kestal(std::unique_ptr<MidiPortBackend> backend, QObject* parent)
    : QObject(parent)
    , kestalData(new KestalData(this))
{
    startDeviceSession(std::move(backend));
}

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

    expectedMessageTimer = new QTimer(this);
    expectedMessageTimer->setSingleShot(true);
    connect(expectedMessageTimer, &QTimer::timeout, this, &Kestal::onExpectedMessageTimeout);
    pingTimer = new QTimer(this);
    connect(pingTimer, &QTimer::timeout, this, &Kestal::onPingTimeout);
    startDfuDetector();

    auto* queueTimer = new QTimer(this);
    connect(queueTimer, &QTimer::timeout, this, &Kestal::processQueue);
    queueTimer->start(QueueIntervalMs);
}

QList<QString> Kestal::acceptedDeviceNames()
{
    return {QStringLiteral("Kestal Spare"), QStringLiteral("Kestal Master"), QStringLiteral("Kestal")};
}

Kestal::KESTAL_STATE Kestal::portTypeOf(const QString& inputName, const QString& outputName)
{
    const QString masterWord = QStringLiteral("MASTER");
    const bool master =
        inputName.contains(masterWord, Qt::CaseInsensitive) && outputName.contains(masterWord, Qt::CaseInsensitive);
    return master ? MASTER : SPARE;
}

QString Kestal::commandText(int command)
{
    const char* name = QMetaEnum::fromType<EVENT_LIST_V1>().valueToKey(command);
    const QString member = name ? QString::fromLatin1(name) : QString::number(command);
    return QStringLiteral("%1 (0x%2)").arg(member, QString::number(command, 16));
}

void Kestal::onMidiMessageReceived(QByteArray message)
{
    // Handed over from the MIDI thread, a frame can arrive after the session
    // saw its unit go: it belongs to a conversation that is over.
    if (portType == DISCONNECTED)
        return;
    incomingMessages.append(message);
    // The unit sets the pace: the next command leaves as soon as this answer
    // is processed, not at the next tick of the queue timer.
    processQueue();
}

void Kestal::processQueue()
{
    while (!incomingMessages.isEmpty())
        processIncomingMessages();
    if (!commandQueue.isEmpty() && !waitingForAnswer)
        sendNextCommand();
}

quint64 Kestal::enqueue(QByteArray message)
{
    const quint64 id = nextCommandId++;
    QueuedCommand command;
    command.message = std::move(message);
    command.id = id;
    commandQueue.append(command);
    return id;
}

QList<QByteArray> Kestal::queuedCommands() const
{
    QList<QByteArray> messages;
    messages.reserve(commandQueue.size());
    for (const QueuedCommand& command : commandQueue)
        messages.append(command.message);
    return messages;
}

void Kestal::markWrite(qsizetype first, const QString& what)
{
    for (qsizetype index = first; index < commandQueue.size(); ++index)
        commandQueue[index].write = what;
    writeTotal += static_cast<int>(commandQueue.size() - first);
    if (commandQueue.size() <= first)
        return;
    commandQueue.last().endsWrite = what;
    writesUnderWay.insert(what, WriteUnderWay {commandQueue.mid(first), false});
}

void Kestal::countWriteEcho()
{
    writeEchoed += 1;
    emit writeProgress(writeEchoed, writeTotal);
    if (writeEchoed < writeTotal)
        return;
    writeEchoed = 0;
    writeTotal = 0;
}

void Kestal::dropQueued(const QList<int>& commands)
{
    commandQueue.removeIf([&commands](const QueuedCommand& queued) {
        return !queued.message.isEmpty() && commands.contains(static_cast<quint8>(queued.message.at(0)));
    });
}

// Ends the conversation: nothing queued, received or awaited goes on, and no
// read runs. Returns what the writes cut short were writing.
QStringList Kestal::dropConversation()
{
    QStringList writes;
    if (waitingForAnswer && !outstanding.endsWrite.isEmpty())
        writes.append(outstanding.endsWrite);
    for (const QueuedCommand& queued : std::as_const(commandQueue)) {
        if (!queued.endsWrite.isEmpty())
            writes.append(queued.endsWrite);
    }
    waitingForAnswer = false;
    commandQueue.clear();
    writesUnderWay.clear();
    incomingMessages.clear();
    writeEchoed = 0;
    writeTotal = 0;
    expectedMessageTimer->stop();
    abandonReads();
    return writes;
}

void Kestal::reportDroppedWrites(const QStringList& writes)
{
    for (const QString& what : writes) {
        qCWarning(catKestal).noquote() << "Write of the" << what << "dropped before the unit confirmed it";
        emit writeDropped(what);
    }
}

void Kestal::sendNextCommand()
{
    if (!midiManagerObject || commandQueue.isEmpty() || waitingForAnswer)
        return;
    outstanding = commandQueue.takeFirst();
    QByteArray message = outstanding.message;
    if (message.isEmpty())
        return;
    expectedCommand = static_cast<quint8>(message.at(0));
    message.prepend(static_cast<char>(SysexStart));
    waitingForAnswer = true;
    midiManagerObject->sendMidiMessage(message);
    // The send looks at the ports first; if it found the unit gone, the
    // disconnection has already ended the conversation.
    if (!waitingForAnswer)
        return;
    if (!expectedMessageTimer->isActive())
        expectedMessageTimer->start(answerTimeoutMs);
    // The ping waits for two idle seconds; it never starts without a unit.
    if (pingTimer->isActive())
        pingTimer->start(pingIntervalMs);
    qCInfo(catKestal).noquote() << QStringLiteral("Command %1 sent").arg(commandText(expectedCommand));
}

void Kestal::onExpectedMessageTimeout()
{
    if (isVirtual || retryOutstanding(QStringLiteral("no answer in time")))
        return;
    abandonConversation();
}

void Kestal::abandonConversation()
{
    qCWarning(catKestal) << "Timeout occurred, clearing command queue";
    // The dropped requests will never answer: the next ping answer asks again.
    const QStringList writes = dropConversation();
    emit answerTimeout();
    reportDroppedWrites(writes);
}

// What a read request reads; empty for the ping.
QString Kestal::readKind(int command)
{
    switch (command) {
    case EVENT_GET_SETLIST_NUMBER:
    case EVENT_GET_SETLISTS:
        return QStringLiteral("setlists");
    case EVENT_GET_BUTTON_NUMBER:
    case EVENT_GET_BUTTON:
        return QStringLiteral("pads");
    case EVENT_REFLASHER_PING_KESTAL_READY:
        return QString();
    default:
        return QStringLiteral("configuration");
    }
}

// A read request is made again with the same number, so that the read takes
// its answer as before; what a setlist had gathered is dropped first.
bool Kestal::retryOutstanding(const QString& why)
{
    if (!waitingForAnswer || outstanding.message.isEmpty())
        return false;
    if (!outstanding.write.isEmpty())
        return restartWrite(outstanding.write, why);
    const int command = static_cast<quint8>(outstanding.message.at(0));
    if (outstanding.attempt >= ReadRetries) {
        qCWarning(catKestal).noquote() << QStringLiteral("No usable answer to %1 after %2 tries (%3)")
                                              .arg(commandText(command))
                                              .arg(ReadRetries + 1)
                                              .arg(why);
        return false;
    }
    waitingForAnswer = false;
    expectedMessageTimer->stop();
    if (command == EVENT_GET_SETLISTS) {
        setlistReceiving = false;
        setlistAnswers.clear();
    }
    QueuedCommand again = outstanding;
    again.attempt += 1;
    commandQueue.prepend(again);
    qCWarning(catKestal).noquote()
        << QStringLiteral("No usable answer to %1 (%2): asking again").arg(commandText(command), why);
    const QString what = readKind(command);
    if (!what.isEmpty())
        emit retrying(what);
    return true;
}

// A record written twice would duplicate a track: a write that lost an answer
// starts again from its first command (the erase, for setlists), once.
bool Kestal::restartWrite(const QString& what, const QString& why)
{
    const auto found = writesUnderWay.find(what);
    if (found == writesUnderWay.end() || found->restarted) {
        qCWarning(catKestal).noquote() << QStringLiteral("Write of the %1 failed again (%2)").arg(what, why);
        return false;
    }
    found->restarted = true;
    waitingForAnswer = false;
    expectedMessageTimer->stop();
    const qsizetype before = commandQueue.size();
    commandQueue.removeIf([&what](const QueuedCommand& queued) { return queued.write == what; });
    const qsizetype unsent = before - commandQueue.size() + 1;
    commandQueue = found->commands + commandQueue;
    writeTotal += static_cast<int>(found->commands.size() - unsent);
    qCWarning(catKestal).noquote()
        << QStringLiteral("Write of the %1 interrupted (%2): writing it again").arg(what, why);
    emit writeProgress(writeEchoed, writeTotal);
    emit retrying(what);
    return true;
}

void Kestal::onPingTimeout()
{
    if (isVirtual)
        return;
    queuePing();
}

void Kestal::queuePing()
{
    constructAndSendCommand(EVENT_REFLASHER_PING_KESTAL_READY, firmwareVersionReceived ? 0 : 1);
    pingTimer->start(pingIntervalMs);
}

void Kestal::onMidiConnectionStatusChanged()
{
    if (isVirtual)
        return;
    qCDebug(catKestal) << "MIDI connexion status changed...";
    if (midiManagerObject->status() >= MidiManager::PORTS_CLOSED) {
        onDisconnected();
    } else {
        onConnected();
        if (updateRequested && updateWaitWithinLimit()) {
            requestDfuModeAgain();
            return;
        }
        // A unit just plugged in is read at once, not after two idle seconds.
        queuePing();
    }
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
    pingTimer->stop();
    // Whatever was queued for this unit must not reach the next one plugged in,
    // and a time-out of the lost conversation must not cut the next one short.
    const QStringList writes = dropConversation();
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
    if (next != previous) {
        qCInfo(catKestal).noquote() << QStringLiteral("Kestal Port type: %1 (%2)").arg(stateText(next)).arg(next);
        emit connectionStatusChange();
    } else if (force) {
        emit connectionStatusChange();
    }
}

bool Kestal::deferIfRunning(bool pending, bool& again)
{
    if (pending)
        again = true;
    return pending;
}

Kestal::ReadFlags Kestal::readFlags(DataKind kind)
{
    switch (kind) {
    case DataKind::Configuration:
        return {
            configRetrievalPending,         configReadAgain, configRead, configReadBack, &Kestal::retrieveConfiguration,
            QStringLiteral("configuration")};
    case DataKind::Pads:
        return {padRetrievalPending, padReadAgain,          padsRead,
                padReadBack,         &Kestal::retrievePads, QStringLiteral("pads")};
    default:
        return {setlistRetrievalPending, setlistReadAgain,          setlistsRead,
                setlistReadBack,         &Kestal::retrieveSetlists, QStringLiteral("setlists")};
    }
}

void Kestal::startRead(DataKind kind)
{
    const ReadFlags flags = readFlags(kind);
    flags.pending = true;
    flags.complete = false;
}

void Kestal::endRead(DataKind kind)
{
    const ReadFlags flags = readFlags(kind);
    flags.pending = false;
    flags.complete = true;
    if (flags.readBack) {
        flags.readBack = false;
        emit readBackComplete(flags.what);
    }
    if (!flags.again)
        return;
    flags.again = false;
    (this->*flags.restart)();
}

void Kestal::retrieveConfiguration()
{
    if (deferIfRunning(configRetrievalPending, configReadAgain))
        return;
    qCDebug(catKestal) << "Config retrieval function called";
    configFirstRequest = constructAndSendCommand(EVENT_GET_FW_VERSION);
    constructAndSendCommand(EVENT_GET_SERIAL_NUMBER);
    constructAndSendCommand(EVENT_GET_DATE_CODE);
    constructAndSendCommand(EVENT_GET_HW_VERSION);
    configLastRequest = constructAndSendCommand(EVENT_GET_PARAMETERS);
    startRead(DataKind::Configuration);
}

void Kestal::retrieveSetlists()
{
    if (deferIfRunning(setlistRetrievalPending, setlistReadAgain))
        return;
    qCDebug(catKestal) << "Setlist retrieval function called";
    setlistRequest = constructAndSendCommand(EVENT_GET_SETLIST_NUMBER);
    startRead(DataKind::Setlists);
}

void Kestal::retrievePads()
{
    if (deferIfRunning(padRetrievalPending, padReadAgain))
        return;
    qCDebug(catKestal) << "Pad retrieval function called";
    padRequest = constructAndSendCommand(EVENT_GET_BUTTON_NUMBER);
    startRead(DataKind::Pads);
}

// A write replaces what a running read of its kind would show: the read
// stops, and the write's own read-back follows it.
void Kestal::cancelConfigurationRead()
{
    dropQueued({EVENT_GET_FW_VERSION, EVENT_GET_SERIAL_NUMBER, EVENT_GET_DATE_CODE, EVENT_GET_HW_VERSION,
                EVENT_GET_PARAMETERS});
    configFirstRequest = 0;
    configLastRequest = 0;
    configRetrievalPending = false;
    configReadAgain = false;
    configReadBack = false;
    pingAfterConfigurationRead = false;
}

void Kestal::cancelPadRead()
{
    dropQueued({EVENT_GET_BUTTON_NUMBER, EVENT_GET_BUTTON});
    padRequest = 0;
    padRetrievalPending = false;
    padReadAgain = false;
    padReadBack = false;
}

void Kestal::cancelSetlistRead()
{
    dropQueued({EVENT_GET_SETLIST_NUMBER, EVENT_GET_SETLISTS});
    setlistRequest = 0;
    setlistReceiving = false;
    setlistRetrievalPending = false;
    setlistReadAgain = false;
    setlistReadBack = false;
}

void Kestal::abandonReads()
{
    cancelConfigurationRead();
    cancelPadRead();
    cancelSetlistRead();
}

void Kestal::processIncomingMessages()
{
    const QByteArray message = incomingMessages.takeFirst();
    // Notes and controllers from the pads are no answers; a system-exclusive
    // frame that cannot be read is one that went wrong on the way.
    const bool systemExclusive = !message.isEmpty() && static_cast<quint8>(message.at(0)) == SysexStart;
    const std::optional<ReceivedFrame> frame = parseReceivedFrame(message);
    if (systemExclusive && (!frame || static_cast<quint8>(message.back()) != SysexEnd)) {
        qCWarning(catKestal).noquote() << "Unreadable frame received:" << message.toHex(' ');
        if (waitingForAnswer && !retryOutstanding(QStringLiteral("an unreadable answer")))
            abandonConversation();
        return;
    }
    if (!frame)
        return;
    if (isStaleSetlistEnd(*frame)) {
        if (!retryOutstanding(QStringLiteral("the end of another setlist")))
            abandonConversation();
        return;
    }
    const quint64 answered = matchAnswer(frame->command, frame->payload);
    if (answered != 0 && !outstanding.write.isEmpty())
        countWriteEcho();
    if (answered != 0 && !outstanding.endsWrite.isEmpty())
        writesUnderWay.remove(outstanding.endsWrite);
    processAnswer(frame->command, frame->payload, answered);
}

// The end record names its setlist: one that names another than the one asked
// for closes an earlier answer (late after a time-out, or repeated), and what
// was gathered since the echo is not the setlist asked for.
bool Kestal::isStaleSetlistEnd(const ReceivedFrame& frame) const
{
    if (!waitingForAnswer || expectedCommand != EVENT_GET_SETLIST_EOT || frame.command != EVENT_GET_SETLIST_EOT)
        return false;
    const int ended = getNumberFromBuffer(frame.payload, 0);
    const int asked = getNumberFromBuffer(QString::fromLatin1(outstanding.message.mid(1)), 0);
    if (ended == asked)
        return false;
    qCWarning(catKestal).noquote()
        << QStringLiteral("End record of setlist %1 received while setlist %2 was asked for").arg(ended).arg(asked);
    return true;
}

// The number of the request this frame answers; 0 when it answers none (a
// late, repeated or unrequested frame, or a test-mode event after the echo
// that started test mode).
quint64 Kestal::matchAnswer(quint8 command, const QString& payload)
{
    if (!waitingForAnswer || command != expectedCommand)
        return 0;
    // A button record names its index: one that answers an earlier request
    // (late after a time-out, or repeated) does not take this one's place.
    if (command == EVENT_GET_BUTTON
        && getNumberFromBuffer(payload, 0) != getNumberFromBuffer(QString::fromLatin1(outstanding.message.mid(1)), 0))
        return 0;
    qCInfo(catKestal).noquote() << QStringLiteral("Expected command received: %1").arg(commandText(command));
    if (command == EVENT_GET_SETLISTS) {
        // The setlist itself follows its echo: the request is answered at its end record.
        expectedCommand = EVENT_GET_SETLIST_EOT;
        expectedMessageTimer->start(answerTimeoutMs);
        return outstanding.id;
    }
    waitingForAnswer = false;
    expectedMessageTimer->stop();
    return outstanding.id;
}

// Whether a frame is the answer its read waits for; one that is not is dropped.
bool Kestal::answersRead(quint8 command, quint64 answered, bool belongs)
{
    if (answered != 0 && belongs)
        return true;
    qCDebug(catKestal).noquote()
        << QStringLiteral("Dropped %1: no running read waits for it").arg(commandText(command));
    return false;
}

void Kestal::processAnswer(quint8 command, const QString& payload, quint64 answered)
{
    switch (command) {
    case EVENT_REFLASHER_PING_KESTAL_READY:
        if (answersRead(command, answered, true))
            onPingAnswer(payload);
        break;
    case EVENT_GET_SETLISTS:
        if (answersRead(command, answered, answered == setlistRequest)) {
            setlistReceiving = true;
            setlistAnswers.clear();
        }
        break;
    case EVENT_GET_SETLIST_NAME:
    case EVENT_GET_SETLIST_TRACK:
        onSetlistRecord(command, payload);
        break;
    case EVENT_GET_SETLIST_EOT:
        if (answersRead(command, answered, setlistReceiving && answered == setlistRequest))
            onSetlistEnd();
        break;
    case EVENT_GET_SETLIST_NUMBER:
        if (answersRead(command, answered, answered == setlistRequest))
            onSetlistCount(payload);
        break;
    case EVENT_GET_PARAMETERS:
    case EVENT_GET_SERIAL_NUMBER:
    case EVENT_GET_FW_VERSION:
    case EVENT_GET_HW_VERSION:
    case EVENT_GET_DATE_CODE:
        onConfigurationAnswer(command, payload, answered);
        break;
    case EVENT_SET_PARAMETERS:
    case EVENT_SET_SERIAL_NUMBER:
    case EVENT_SET_DATE_CODE:
        if (answered != 0)
            emit configurationChange();
        break;
    case EVENT_GET_BUTTON_NUMBER:
        if (answersRead(command, answered, answered == padRequest))
            onButtonCount(payload);
        break;
    case EVENT_GET_BUTTON:
        if (answersRead(command, answered, answered == padRequest))
            onButtonRecord(payload);
        break;
    case EVENT_TEST_MODE:
        onTestModeEvent(payload);
        break;
    default:
        break;
    }
}

void Kestal::onConfigurationAnswer(quint8 command, const QString& payload, quint64 answered)
{
    if (!answersRead(command, answered, answered >= configFirstRequest && answered <= configLastRequest))
        return;
    const quint32 number = static_cast<quint32>(getNumberFromBuffer(payload, 0));
    switch (command) {
    case EVENT_GET_PARAMETERS: {
        const ConfigParams config = decodeConfigRecord(payload);
        kestalData->config = config;
        qCInfo(catKestal).noquote() << QStringLiteral(
                                           "Display mode: %1. Theme: %2. Brightness: %3. Mode %4. MidiIn: %5")
                                           .arg(config.displayMode)
                                           .arg(config.theme)
                                           .arg(config.brightness)
                                           .arg(config.mode)
                                           .arg(config.midiIn ? 1 : 0);
        break;
    }
    case EVENT_GET_SERIAL_NUMBER:
        kestalData->serialNumber = number;
        qCInfo(catKestal).noquote() << QStringLiteral("Serial number received: %1").arg(number);
        break;
    case EVENT_GET_FW_VERSION:
        deviceFirmwareVersion = getNumberFromBuffer(payload, 0);
        kestalData->fwVersion = number;
        qCInfo(catKestal).noquote() << QStringLiteral("Firmware version received: %1").arg(deviceFirmwareVersion);
        firmwareVersionReceived = true;
        break;
    case EVENT_GET_HW_VERSION:
        kestalData->hwVersion = number;
        qCInfo(catKestal).noquote() << QStringLiteral("Hardware version received: %1").arg(number);
        break;
    default:
        kestalData->dateCode = number;
        qCInfo(catKestal).noquote() << QStringLiteral("Date Code version received: %1").arg(number);
        break;
    }
    emit configurationChange();
    if (answered != configLastRequest)
        return;
    configFirstRequest = 0;
    configLastRequest = 0;
    endRead(DataKind::Configuration);
    if (pingAfterConfigurationRead) {
        pingAfterConfigurationRead = false;
        queuePing();
    }
}

void Kestal::onPingAnswer(const QString& payload)
{
    apiVersion = getNumberFromBuffer(payload, 0);
    dataAvailable = getNumberFromBuffer(payload, 1);
    if (!firmwareVersionReceived) {
        retrieveConfiguration();
        // Nothing else of this unit has been read yet: the ping that reads
        // its pads and setlists follows the configuration without the idle wait.
        pingAfterConfigurationRead = true;
        qCInfo(catKestal).noquote() << QStringLiteral("Kestal API version: %1").arg(apiVersion);
        return;
    }
    // A kind never read whole since the unit connected is read as well: the
    // unit flags only what changed since anyone read it, and the window shows,
    // and backs up, the whole copy.
    if (dataAvailable & ConfigurationAvailable)
        retrieveConfiguration();
    if ((dataAvailable & PadsAvailable) || (!padsRead && !padRetrievalPending))
        retrievePads();
    if ((dataAvailable & SetlistsAvailable) || (!setlistsRead && !setlistRetrievalPending))
        retrieveSetlists();
    if (dataAvailable != 0) {
        qCInfo(catKestal).noquote()
            << QStringLiteral("Data available: %1. Kestal API version: %2").arg(dataAvailable).arg(apiVersion);
    }
}

// A count as the unit announced it, kept within what a unit can hold: a
// garbled one would otherwise drive requests for days.
int Kestal::boundedCount(const QString& payload, int limit, const QString& what)
{
    const int announced = getNumberFromBuffer(payload, 0);
    const int bounded = std::clamp(announced, 0, limit);
    if (bounded != announced) {
        qCWarning(catKestal).noquote()
            << QStringLiteral("The Kestal announced %1 %2; reading %3").arg(announced).arg(what).arg(bounded);
    }
    return bounded;
}

void Kestal::onSetlistCount(const QString& payload)
{
    setlistCount = boundedCount(payload, MaxSetlists, QStringLiteral("setlists"));
    kestalData->setlists.clear();
    setlistIndex = 0;
    if (setlistCount > 0) {
        setlistRequest = constructAndSendCommand(EVENT_GET_SETLISTS, 0);
        return;
    }
    // A unit without setlists (after an empty transfer, say) must not go on
    // showing the ones it held before.
    setlistRequest = 0;
    emit setlistListChange();
    endRead(DataKind::Setlists);
}

void Kestal::onSetlistRecord(quint8 command, const QString& payload)
{
    if (!setlistReceiving) {
        qCDebug(catKestal).noquote()
            << QStringLiteral("Dropped %1: no setlist is being received").arg(commandText(command));
        return;
    }
    if (command == EVENT_GET_SETLIST_NAME)
        setlistAnswers = QStringList {QString::number(setlistIndex), payload};
    else
        setlistAnswers.append(payload);
}

void Kestal::onSetlistEnd()
{
    setlistReceiving = false;
    setlistIndex += 1;
    fillSetlistList(setlistAnswers);
    setlistAnswers.clear();
    if (setlistIndex < setlistCount) {
        setlistRequest = constructAndSendCommand(EVENT_GET_SETLISTS, setlistIndex);
        return;
    }
    setlistRequest = 0;
    emit setlistListChange();
    endRead(DataKind::Setlists);
}

void Kestal::onButtonCount(const QString& payload)
{
    padCount = boundedCount(payload, MaxButtonRecords, QStringLiteral("button records"));
    kestalData->pads.clear();
    padIndex = 0;
    padAnswers.clear();
    if (padCount > 0) {
        padRequest = constructAndSendCommand(EVENT_GET_BUTTON, 0);
        return;
    }
    finishPadRead();
}

void Kestal::onButtonRecord(const QString& payload)
{
    padAnswers.append(payload);
    padIndex += 1;
    if (padIndex < padCount) {
        padRequest = constructAndSendCommand(EVENT_GET_BUTTON, padIndex);
        return;
    }
    fillPadList(padAnswers);
    finishPadRead();
}

void Kestal::finishPadRead()
{
    padRequest = 0;
    emit padListChange();
    endRead(DataKind::Pads);
}

void Kestal::onTestModeEvent(const QString& payload)
{
    const int kind = getNumberFromBuffer(payload, 0);
    const int index = getNumberFromBuffer(payload, 1);
    if (kind == 2 && index >= 0 && index < TestInputCount)
        kestalData->testCounters[static_cast<size_t>(index)] += 1;
    else if (kind == 3)
        kestalData->testMidiIn = 1;
    emit testParamChange();
}

void Kestal::fillSetlistList(QList<QString> answers)
{
    if (answers.size() < 2)
        return;
    setlist received = decodeSetlistRecord(answers.at(1));
    qCInfo(catKestal).noquote() << QStringLiteral("Setlist name:%1 | type:%2 ").arg(received.name).arg(received.type);
    for (int position = 2; position < answers.size(); ++position) {
        const track entry = decodeTrackRecord(answers.at(position));
        received.tracks.append(entry);
        qCInfo(catKestal).noquote() << "  New track added" << entry.name << entry.key << entry.length << entry.bpm
                                    << entry.note;
    }
    kestalData->setlists.append(received);
}

void Kestal::fillPadList(QList<QString> answers)
{
    QList<pad> pads;
    for (int position = 0; position < answers.size(); ++position) {
        if (isPadButton(position))
            pads.append(decodeButtonRecord(answers.at(position)));
    }
    kestalData->pads = pads;
    qCInfo(catKestal).noquote() << QStringLiteral("New pad list: %1 pads").arg(pads.size());
}

void Kestal::transferConfiguration(ConfigParams config)
{
    if (isVirtual) {
        kestalData->config = config;
        emit configurationChange();
        return;
    }
    cancelConfigurationRead();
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
    for (int position = 0; position < pads.size(); ++position)
        constructAndSendCommand(EVENT_SET_BUTTON, encodeButtonRecord(pads.at(position), buttonIndexOfPad(position)));
    constructAndSendCommand(EVENT_SET_BUTTON_SAVE);
    markWrite(first, QStringLiteral("pads"));
    retrievePads();
    padReadBack = true;
}

setlist Kestal::cleanSetlist(setlist s)
{
    const int limit = trackLimit(s.type);
    if (s.tracks.size() > limit)
        s.tracks.resize(limit);
    return s;
}

QList<setlist> Kestal::setlistsAsStored(const QList<setlist>& setlists)
{
    QList<setlist> kept;
    for (const setlist& entry : setlists.mid(0, MaxSetlists))
        kept.append(cleanSetlist(entry));
    return kept;
}

void Kestal::transferSetlist(QList<setlist> setlists)
{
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
    constructAndSendCommand(EVENT_SET_SETLIST_ERASE_ALL);
    const QList<setlist> stored = setlistsAsStored(setlists);
    for (int position = 0; position < stored.size(); ++position) {
        const setlist& entry = stored.at(position);
        constructAndSendCommand(EVENT_SET_SETLIST_NAME, encodeSetlistRecord(entry));
        for (const track& song : entry.tracks)
            constructAndSendCommand(EVENT_SET_SETLIST_TRACK, encodeTrackRecord(song));
        constructAndSendCommand(EVENT_SET_SETLIST_EOT, addToBuffer(QString(), position).toLatin1());
    }
    constructAndSendCommand(EVENT_SET_SETLIST_SAVE);
    markWrite(first, QStringLiteral("setlists"));
    retrieveSetlists();
    setlistReadBack = true;
}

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
    constructAndSendCommand(EVENT_TEST_MODE);
}
