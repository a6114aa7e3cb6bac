// Reading the unit: the read requests of the device session and the answers
// that fill its copy of the configuration, setlists and pads.
#include "kestal.h"

#include "kestaldata.h"
#include "logcategories.h"
#include "midimanager.h"

#include <QTimer>

#include <algorithm>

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
