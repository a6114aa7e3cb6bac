#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class MidiManager;

// Why no Kestal is found. gather() collects what the program can see of the
// MIDI system, the ports and the USB bus; diagnose() turns those facts into
// plain causes, each with what to do about it, most likely first. The window's
// home page and "kestalctl doctor" show the same texts.
class KestalDoctor {
public:
    enum class Platform { Linux, Windows, Other };

    struct Facts {
        Platform platform = Platform::Other;
        // The MIDI system.
        bool alsaSequencerPresent = false; // /dev/snd/seq
        bool alsaSequencerUsable = false;  // ...and this user may open it
        bool jackServerRunning = false;
        QStringList compiledApis; // RtMidi's, "alsa", "jack"
        QString apiInUse;         // empty when no API could start
        QString portListError;    // why the ports could not be listed
        QStringList inputPorts;
        QStringList outputPorts;
        // The unit on MIDI.
        bool unitConnected = false;
        bool unitSilent = false; // connected but did not answer
        QStringList bannedPorts; // Kestal ports that failed to open
        QString openError;       // the MIDI system's words for that failure
        // The unit on USB in firmware update (DFU) mode, vendor 0483, product DF11.
        bool usbVisible = false;          // this system lets the program look
        bool dfuDevicePresent = false;    // on USB, or seen by the update system
        bool dfuDeviceAccessible = false; // Linux: this user may open it; Windows: a driver is bound
        bool dfuRuleInstalled = false;    // Linux: the udev rule that gives the device to the user
    };

    struct Finding {
        QString cause;
        QString fix;
    };

    // The facts as this computer shows them now. The manager gives the ports
    // of its last poll and its failures to open them; dfuSeenBySession adds
    // what the update system knows of a unit in DFU mode. On Linux it opens a
    // JACK client for a moment to see whether a server runs.
    static Facts gather(const MidiManager& manager, bool dfuSeenBySession = false);
    static QList<Finding> diagnose(const Facts& facts);

    // The facts, then the causes with their fixes: what "kestalctl doctor"
    // prints and the window's "Details" box shows. The unit line (see
    // unitNamingLine) names a connected unit.
    static QStringList report(const Facts& facts, const QList<Finding>& findings, const QString& unitLine = QString());
    // The report's two parts: what was seen, and the causes with their fixes.
    static QStringList factLines(const Facts& facts, const QString& unitLine = QString());
    static QStringList findingLines(const QList<Finding>& findings);
    // The home page's short line under the status while no unit is connected.
    static QString causeLine(const QList<Finding>& findings);
    // The home page's line for a connected unit: "Master unit, serial number
    // 250001, firmware 553." Values not read yet are left out; empty for a
    // state other than MASTER or SPARE.
    static QString unitNamingLine(int state, quint32 serialNumber, quint32 firmwareVersion);

    static constexpr char RuleFileName[] = "70-folvar-kestal-dfu.rules";

private:
    static void gatherMidiSystem(Facts& facts);
    static void gatherUsb(Facts& facts);
    static void diagnoseMidiSystem(const Facts& facts, QList<Finding>& findings);
    static void diagnosePorts(const Facts& facts, QList<Finding>& findings);
    static void diagnoseUsb(const Facts& facts, QList<Finding>& findings);
    static bool midiSystemMissing(const Facts& facts);
};
