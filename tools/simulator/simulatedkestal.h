#pragma once

#include "configparams.h"
#include "pad.h"
#include "setlist.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QTimer;

// Milliseconds the unit takes to restart in DFU mode after the request, and
// between two looks into the programmer's state folder while in DFU mode.
inline constexpr int SimulatedDfuRestartMs = 50;
inline constexpr int SimulatedDfuPollMs = 100;

// The device side of the conversation, for development and tests: it takes the
// frames the program sends and answers them as a Kestal does.
//
// Buttons are kept in the device's numbering: groups of nine records of which
// the middle four (2 to 5) are pads. 80 pads fill 20 groups, so the unit holds
// 180 button records; the others are plain default records.
//
// Saves raise a data-available bit of the ping answer (bit 0 configuration,
// bit 1 pads, bit 2 setlists); asking for a kind's count (or for the
// parameters) clears its bit. A unit starts with every bit raised, as a unit
// whose data the program has not read yet.
//
// The update-mode request restarts the unit in DFU mode: it leaves MIDI and,
// when a programmer state folder is set (by default the one the stand-in
// programmer library reads, FOLVAR_DFU_SIM_DIR), appears there as a DFU
// device. Once the folder says the flashed firmware was started, the unit
// takes the version marked in the newest flashed image ("FOLVARFW:<version>")
// and comes back on MIDI. When the programmer's call log shows a mass erase
// since the unit entered DFU mode, the unit comes back in factory state,
// identity included, as the whole chip was erased.
class SimulatedKestal : public QObject {
    Q_OBJECT

public:
    explicit SimulatedKestal(QObject* parent = nullptr);

    // Takes one received frame; its answers come out through frameSent.
    void receive(const QByteArray& frame);

    // Unsolicited test-mode events: a pad press (kind 2) and MIDI input (kind 3).
    void pressPad(int index);
    void receiveMidiIn();

    // Faults on request.
    void failNextEcho();            // the answers to the next command are swallowed
    void setSilent(bool silent);    // answer nothing at all
    void sendMalformedNextAnswer(); // the next answer is cut to a frame the program drops
    void setAnswerDelay(int milliseconds);
    // The answers to the command that follows the next `commandsBefore` ones leave this late.
    void holdBackAnswers(int commandsBefore, int milliseconds);
    // Setlist and button counts answered with this number, whatever the unit holds.
    void announceCount(std::optional<int> count) { announcedCount = count; }

    // The update road.
    void setDfuStateFolder(const QString& folder) { dfuStateFolder = folder; }
    void enterDfuMode();
    // Back on MIDI with the firmware it holds (also a replug while in DFU mode).
    void leaveDfuMode();
    bool isInDfuMode() const { return inDfuMode; }
    // The version marked in an image, if any.
    static std::optional<int> firmwareVersionMarkedIn(const QByteArray& image);
    // As from the factory: no setlists, plain pads, the default configuration,
    // no serial number or date code.
    void resetToFactory();

    // Seeding and inspection.
    void setPads(const QList<pad>& pads);
    // A full unit: 10 setlists of 120 entries, 80 pads, a configuration.
    void seedDemo();
    QList<pad> pads() const;
    int buttonRecordCount() const { return static_cast<int>(buttons.size()); }
    void raiseDataAvailable(int bits) { dataAvailable |= bits; }
    // As after another program read the unit: nothing flagged as changed.
    void clearDataAvailable() { dataAvailable = 0; }
    int dataAvailableBits() const { return dataAvailable; }
    bool inTestMode() const { return testMode; }
    // One line: versions, serial, configuration, counts and flags.
    QString summary() const;

    ConfigParams config;
    int apiVersion = 1;
    int firmwareVersion = 553;
    int hardwareVersion = 3;
    quint32 serialNumber = 0;
    quint32 dateCode = 0;
    QList<setlist> setlists;

signals:
    // A complete frame from the device, F0 to F7.
    void frameSent(QByteArray frame);
    // The unit's MIDI ports go away (DFU mode) or come back.
    void midiPresenceChanged(bool onMidi);
    // A mass erase during the update took the unit's data and identity;
    // emitted before the flashed unit comes back on MIDI.
    void wipedByMassErase();

private:
    void answer(int command, const QByteArray& payload = QByteArray());
    QByteArray countField(qsizetype held) const;
    void emitFrame(const QByteArray& frame);
    void sendSetlist(int index);
    void handle(int command, const QString& payload);
    void checkFlashExecuted();
    std::optional<int> newestFlashedVersion() const;
    QString callLogPath() const;
    qint64 callLogSize() const;
    bool massErasedSinceDfuEntry() const;

    QList<pad> buttons;
    QList<setlist> pendingSetlists;
    QList<pad> pendingButtons;
    bool editingButtons = false;
    int dataAvailable = 7;
    bool testMode = false;
    bool swallowNextAnswers = false;
    bool swallowingAnswers = false;
    bool silent = false;
    bool malformNextAnswer = false;
    int answerDelayMs = 0;
    int commandsBeforeHoldBack = -1;
    int holdBackMs = 0;
    bool holdingBack = false;
    std::optional<int> announcedCount;
    QString dfuStateFolder;
    bool inDfuMode = false;
    qint64 callLogAtDfuEntry = 0; // the size of the programmer's call log when DFU mode began
    QTimer* dfuPollTimer = nullptr;
};
