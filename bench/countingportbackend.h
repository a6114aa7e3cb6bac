#pragma once

#include "midiportbackend.h"

#include <atomic>
#include <memory>

// Ports that pass everything to other ports and count the frames sent: one
// sent frame is one round trip of the conversation.
class CountingPortBackend : public MidiPortBackend {
public:
    explicit CountingPortBackend(std::unique_ptr<MidiPortBackend> ports);

    int sentFrames() const { return sent.load(); }

    bool portCount(Direction direction, int& count, QString& error) override;
    bool portName(Direction direction, int index, QString& name, QString& error) override;
    bool openPort(Direction direction, int index, QString& error) override;
    void closePort(Direction direction) override;
    bool send(const QByteArray& bytes, QString& error) override;
    void setMessageHandler(MessageHandler handler) override;

private:
    std::unique_ptr<MidiPortBackend> ports;
    std::atomic<int> sent {0};
};
