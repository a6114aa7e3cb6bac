#pragma once

#include "midiportbackend.h"

#include <QStringList>

#include <memory>

// MidiPortBackend on RtMidi. The default API is tried first; when it cannot
// start (no ALSA sequencer, for example), JACK is used instead. Every RtMidi
// call is guarded, errors come back as results. SysEx input is let through,
// timing and active sensing are ignored.
class RtMidiPortBackend : public MidiPortBackend {
public:
    RtMidiPortBackend();
    RtMidiPortBackend(const QString& inputClientName, const QString& outputClientName);
    ~RtMidiPortBackend() override;

    RtMidiPortBackend(const RtMidiPortBackend&) = delete;
    RtMidiPortBackend& operator=(const RtMidiPortBackend&) = delete;

    // False when neither API could create both MIDI objects.
    bool isUsable() const;
    // Whether the MIDI system answers now (a JACK server runs, for JACK).
    bool reachesMidiSystem() const;
    QString apiName() const override;
    // The MIDI APIs this RtMidi was built with ("alsa", "jack").
    static QStringList compiledApiNames();
    // Whether a JACK server answers; never starts one.
    static bool jackServerRunning();

    bool portCount(Direction direction, int& count, QString& error) override;
    bool portName(Direction direction, int index, QString& name, QString& error) override;
    bool openPort(Direction direction, int index, QString& error) override;
    void closePort(Direction direction) override;
    bool send(const QByteArray& bytes, QString& error) override;
    void setMessageHandler(MessageHandler handler) override;
    bool sharedBetweenPrograms() const override { return true; }

    // Ports that other programs connect to, used by the simulated device.
    bool openVirtualPort(Direction direction, const QString& name, QString& error);

private:
    struct Data;
    std::unique_ptr<Data> d;
};
