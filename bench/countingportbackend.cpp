/*
 * Wraps another port backend and forwards each of its six calls to it unchanged. Each send call is
 * counted before it is forwarded, whether or not the send then succeeds. The count is atomic, so
 * sentFrames can read it while sends go on.
 */
#include "countingportbackend.h"

CountingPortBackend::CountingPortBackend(std::unique_ptr<MidiPortBackend> ports)
    : ports(std::move(ports))
{
}

bool CountingPortBackend::portCount(Direction direction, int& count, QString& error)
{
    return ports->portCount(direction, count, error);
}

bool CountingPortBackend::portName(Direction direction, int index, QString& name, QString& error)
{
    return ports->portName(direction, index, name, error);
}

bool CountingPortBackend::openPort(Direction direction, int index, QString& error)
{
    return ports->openPort(direction, index, error);
}

void CountingPortBackend::closePort(Direction direction)
{
    ports->closePort(direction);
}

bool CountingPortBackend::send(const QByteArray& bytes, QString& error)
{
    sent += 1;
    return ports->send(bytes, error);
}

void CountingPortBackend::setMessageHandler(MessageHandler handler)
{
    ports->setMessageHandler(std::move(handler));
}
