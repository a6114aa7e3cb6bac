// The command queue of the device session: one command on the wire at a time,
// answers awaited with a time-out, reads asked again and writes restarted
// when an answer is lost, and the keep-alive ping.
#include "kestal.h"

#include "kestaldata.h"
#include "logcategories.h"
#include "midimanager.h"

#include <QTimer>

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
