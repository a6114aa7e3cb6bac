#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class Kestal;
class MidiPortBackend;

inline constexpr int UnitSearchMs = 5000;
inline constexpr int IdleCheckMs = 10;
inline constexpr char NoUnitMessage[] = "No Kestal found on the MIDI ports. Plug it in (USB) and try again.";
inline constexpr char UnitBusyMessage[] = "A Kestal is on the MIDI ports but its ports could not be opened. Close "
                                          "the Folvar Configurator or any other program using it, and try again.";
// A unit left in DFU mode by an update cut short is on USB but not on MIDI.
inline constexpr char UnitInDfuModeMessage[] = "The Kestal is in firmware update (DFU) mode. Finish the update "
                                               "with \"kestalctl flash FILE.kbf\", or unplug the Kestal and "
                                               "plug it in again.";
inline constexpr char NoMidiSystemMessage[] = "No MIDI system is available (neither ALSA nor JACK could be "
                                              "reached). Start one, or check that this user may use it, and "
                                              "try again.";

// A device session driven to completion from the command line: it waits for a
// unit on the MIDI ports, then for the session to finish what was queued,
// and turns what can go wrong on the way into a message that says what to do.
class DeviceLink : public QObject {
    Q_OBJECT

public:
    explicit DeviceLink(QObject* parent = nullptr);

    // Opens the MIDI system and waits for a unit; false, with the message
    // printed, when none shows up in time.
    bool connectUnit();
    // The same on the given ports instead of the system's.
    bool connectUnit(std::unique_ptr<MidiPortBackend> ports);
    // Waits for a unit on the ports as connectUnit does, and prints nothing;
    // session() then tells what was found.
    bool searchUnit(std::unique_ptr<MidiPortBackend> ports);
    // Runs until the session has sent every queued command and received every
    // answer. The progress function is called on every check meanwhile. False,
    // with the message printed, when the unit stops answering or goes away.
    bool waitUntilIdle(const std::function<void()>& progress = {});
    // Shows "<label> n/N..." while the session reads setlists.
    std::function<void()> setlistReadProgress(const QString& label) const;
    // Reads the configuration, versions, serial number and date code.
    bool readConfiguration();

    Kestal& session() { return *kestal; }
    // "master" or "spare", as the units are told apart by their port names.
    static QString unitKind(bool master);
    // "serial 250001, date code 2509, firmware 553, hardware 3"
    QString unitDescription() const;

private:
    enum class WaitResult { Done, TimedOut, Lost, Stalled };

    WaitResult runUntilIdle(const std::function<void()>& progress);
    void noteMessageReceived(const QByteArray& message);

    Kestal* kestal = nullptr;
    QElapsedTimer sinceLastMessage;
};
