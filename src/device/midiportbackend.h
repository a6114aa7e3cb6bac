#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The narrow view of a MIDI system that MidiManager needs: port names, one
// input and one output port open at a time, sending bytes and a handler for
// received messages. Failures come back as false plus a text; nothing throws.
class MidiPortBackend {
public:
    enum class Direction { Input, Output };
    // Called with one complete message, possibly on the MIDI library's own thread.
    using MessageHandler = std::function<void(const QByteArray&)>;

    virtual ~MidiPortBackend() = default;

    virtual bool portCount(Direction direction, int& count, QString& error) = 0;
    virtual bool portName(Direction direction, int index, QString& name, QString& error) = 0;
    virtual bool openPort(Direction direction, int index, QString& error) = 0;
    virtual void closePort(Direction direction) = 0;
    virtual bool send(const QByteArray& bytes, QString& error) = 0;
    // Set before the input port opens: the handler is not guarded against a
    // message arriving on the MIDI thread while it is replaced.
    virtual void setMessageHandler(MessageHandler handler) = 0;
    // The MIDI API behind the ports, for the user ("alsa", "jack"); empty when
    // none started or the ports are not the system's.
    virtual QString apiName() const { return QString(); }
    // Ports other programs can open too: a program then locks the unit while
    // it talks to it. Ports made inside one program need no lock.
    virtual bool sharedBetweenPrograms() const { return false; }
};
