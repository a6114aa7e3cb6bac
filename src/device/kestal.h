#pragma once

#include "firmwarepackage.h"
#include "midiportbackend.h"
#include "sysexcodec.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// The share of a write's commands confirmed, in whole percent: the figure the
// window and kestalctl show.
inline int writeProgressPercent(int echoed, int total)
{
    return total <= 0 ? 0 : static_cast<int>(static_cast<qint64>(echoed) * 100 / total);
}

class DFUdetecter;
class KestalData;
class MidiManager;
class QTimer;

inline constexpr int AnswerTimeoutMs = 4000;
// How many more times a read request without a usable answer is asked before
// the read fails. A write is restarted once, from its start.
inline constexpr int ReadRetries = 2;
inline constexpr int PingIntervalMs = 2000;
inline constexpr int QueueIntervalMs = 5;
// How long an update waits for the unit to reappear in DFU mode, and how often it looks.
inline constexpr int DfuWaitLimitMs = 10000;
inline constexpr int DfuWaitPollMs = 500;
// The most button records a read asks for: a unit keeps 180.
inline constexpr int MaxButtonRecords = 255;
// Firmware 6.0.0 changed the flash layout: an update across it erases the whole chip.
inline constexpr quint32 FlashLayoutChangeVersion = 600;

// The program's model of one device: the command queue and the conversation,
// the reads and writes of the device's data, and the state the window shows.
// A virtual session only holds the computer-side copy and never sends.
class Kestal : public QObject {
    Q_OBJECT

public:
    // Device command codes.
    enum EVENT_LIST_V1 {
        EVENT_REFLASHER_PING_KESTAL_READY = 43,
        EVENT_SET_SETLIST_ERASE_ALL = 44,
        EVENT_SET_SETLIST_ERASE = 45,
        EVENT_SET_SETLIST_NAME = 46,
        EVENT_SET_SETLIST_TRACK = 47,
        EVENT_SET_SETLIST_EOT = 48,
        EVENT_SET_SETLIST_SAVE = 49,
        EVENT_GET_SETLISTS = 50,
        EVENT_GET_SETLIST_NAME = 51,
        EVENT_GET_SETLIST_TRACK = 52,
        EVENT_GET_SETLIST_EOT = 53,
        EVENT_GET_SETLIST_NUMBER = 54,
        EVENT_SET_PARAMETERS = 55,
        EVENT_GET_PARAMETERS = 56,
        EVENT_GET_SERIAL_NUMBER = 57,
        EVENT_SET_SERIAL_NUMBER = 58,
        EVENT_GET_FW_VERSION = 59,
        EVENT_GET_HW_VERSION = 60,
        EVENT_GET_DATE_CODE = 61,
        EVENT_SET_DATE_CODE = 62,
        EVENT_SET_BUTTON = 63,
        EVENT_SET_BUTTON_SAVE = 64,
        EVENT_GET_BUTTON_NUMBER = 65,
        EVENT_GET_BUTTON = 66,
        EVENT_TEST_MODE = 67,
    };
    Q_ENUM(EVENT_LIST_V1)

    // What the window shows. A fixed underlying type, so that any number
    // stored here is a value the window can report as unknown.
    enum KESTAL_STATE : int {
        MASTER = 0,
        SPARE = 1,
        DFU = 2,
        DFU_FLASHING = 3,
        DISCONNECTED = 4,
        DFU_WAIT = 5,
    };
    Q_ENUM(KESTAL_STATE)

    // Bits of the ping answer's data-available mask.
    enum DataAvailable { ConfigurationAvailable = 1, PadsAvailable = 2, SetlistsAvailable = 4 };

    Kestal(bool isVirtual, int apiVersion, QObject* parent = nullptr);
    // A device session on the given ports instead of the system's MIDI ports.
    Kestal(std::unique_ptr<MidiPortBackend> backend, QObject* parent = nullptr);
    ~Kestal() override;

    // Appends the command with its arguments to the queue; nothing is sent at
    // once. Returns the number by which the session tells its answer.
    template <typename... Args>
    quint64 constructAndSendCommand(int command, const Args&... args)
    {
        return enqueue(buildInternalMessage(command, args...));
    }

    QList<QByteArray> queuedCommands() const;
    // Nothing queued and no answer awaited. A setlist request is awaited up to
    // the end record of its setlist, which the device sends after the echo.
    bool isIdle() const { return commandQueue.isEmpty() && incomingMessages.isEmpty() && !waitingForAnswer; }
    // The number of setlists the device announced for the running or last read.
    int announcedSetlistCount() const { return setlistCount; }
    // Configuration, pads and setlists have each been read to their end since
    // the unit connected, and no read or write-back of them runs: the data
    // object holds the unit's whole copy.
    bool copyComplete() const { return configRead && padsRead && setlistsRead; }

    // The names under which the device's ports are accepted, in priority order.
    static QList<QString> acceptedDeviceNames();
    // MASTER when both port names say so, otherwise SPARE.
    static KESTAL_STATE portTypeOf(const QString& inputName, const QString& outputName);
    MidiManager* midiManager() const { return midiManagerObject; }

    void sendNextCommand();
    void recomputeState(bool force);

    // Reading (every read only queues commands).
    void retrieveConfiguration();
    void retrieveSetlists();
    void retrievePads();

    // Writing.
    void transferConfiguration(ConfigParams config);
    void transferPads(QList<pad> pads);
    void transferSetlist(QList<setlist> setlists);
    static setlist cleanSetlist(setlist s);
    // What a unit keeps of a setlist list: the first MaxSetlists, each cleaned.
    static QList<setlist> setlistsAsStored(const QList<setlist>& setlists);
    void setSerialNumber(unsigned int serialNumber);
    void setDateCode(unsigned int dateCode);
    void startTestMode();

    // Firmware update.
    void setDFUPackage(const FirmwarePackage& package);
    // A raw image, flashed at the start of the flash.
    void setDFUBinary(QByteArray binary);
    // Asks the unit over MIDI to restart in DFU mode; outside the queue, no answer.
    void setDeviceInDFUMode();
    void updateKestal(bool force);
    void updateKestalStep(bool force);
    void abortUpdate(const QString& reason);
    DFUdetecter* dfuDetector() const { return dfuDetecter; }
    const FirmwarePackage& dfuPackage() const { return firmwarePackage; }
    // The version rule: an unknown version on the unit (0), or an update
    // across 6.0.0 in either direction, erases the whole chip first.
    static bool erasesWholeChip(quint32 onDevice, quint32 packaged);
    // The version the unit runs: the one it last reported, else the one in its
    // data, else the one it reported before this session asked it into DFU
    // mode, kept until a flash succeeds so that a failed application-only
    // update can be retried with the same package.
    quint32 versionOnDevice() const;
    // Whether a failed flash of the loaded package leaves a unit that only a
    // full image (with the bootloader) can update once this session is gone.
    bool failedFlashNeedsFullImage() const;

    // For tests; the defaults are AnswerTimeoutMs and PingIntervalMs.
    void setAnswerTimeout(int milliseconds) { answerTimeoutMs = milliseconds; }
    void setPingInterval(int milliseconds) { pingIntervalMs = milliseconds; }
    // For tests; the default is DfuWaitLimitMs.
    void setDfuWaitLimit(int milliseconds) { dfuWaitLimitMs = milliseconds; }

    // Read by the window and the update.
    KESTAL_STATE state = DISCONNECTED;
    KestalData* kestalData = nullptr;
    int apiVersion = 0;
    qint32 deviceFirmwareVersion = -1;
    QString portName;

signals:
    void connectionStatusChange();
    void configurationChange();
    void setlistListChange();
    void padListChange();
    void testParamChange();
    // The device gave no usable answer in time, even when asked again;
    // everything queued was dropped.
    void answerTimeout();
    // A request got no usable answer (none in time, an unreadable one, or the
    // end of another setlist) and is made again; for a write, the whole write
    // restarts. `what` as for writeDropped.
    void retrying(QString what);
    // A write was dropped before the unit confirmed its last command, by a
    // disconnection or an answer time-out: the unit may hold part of it.
    // `what` names the data: "setlists", "pads", "configuration",
    // "serial number" or "date code".
    void writeDropped(QString what);
    // How far the writes queued so far have got: `echoed` of their `total`
    // commands confirmed. Emitted at every confirmation; the count starts
    // again once all are confirmed or the conversation is dropped.
    void writeProgress(int echoed, int total);
    // The read that follows a write has ended: the data object now holds what
    // the unit stored. `what` as for writeDropped.
    void readBackComplete(QString what);
    void dfuFlashingChange(bool success);
    void dfuFlashProgress(int written, int total);
    void dfuFlashPhase(QString phase);
    void updateFailed(QString reason);
    void dfuUnavailable(QString reason);
    void dfuDriverMissing();

public slots:
    void onMidiMessageReceived(QByteArray message);
    void onDfuStatusChanged();
    void onDfuWaitPoll();
    void processQueue();

private slots:
    // Only a device session has the ports and timers these work on; on a
    // virtual session they do nothing.
    void onMidiConnectionStatusChanged();
    void onExpectedMessageTimeout();
    void onPingTimeout();

private:
    // What the DFU detector reports, as far as the session state cares.
    enum class DfuView { NoDevice, Present, Flashing };
    enum class DataKind { Configuration, Pads, Setlists };
    struct QueuedCommand {
        QByteArray message;
        quint64 id = 0;
        QString endsWrite; // set on the last command of a write: what it writes
        QString write;     // set on every command of a write: what it writes
        int attempt = 0;   // 0 on the first try of a read request
    };
    // The commands of a write not yet confirmed whole, kept for its one restart.
    struct WriteUnderWay {
        QList<QueuedCommand> commands;
        bool restarted = false;
    };
    // The state of one kind's reads.
    struct ReadFlags {
        bool& pending;
        bool& again;
        bool& complete;
        bool& readBack;
        void (Kestal::*restart)();
        QString what;
    };

    quint64 enqueue(QByteArray message);
    // Marks the commands queued from `first` on as one write of `what`.
    void markWrite(qsizetype first, const QString& what);
    void countWriteEcho();
    ReadFlags readFlags(DataKind kind);
    // A read of the kind starts: what the data object holds of it is being replaced.
    void startRead(DataKind kind);
    void dropQueued(const QList<int>& commands);
    QStringList dropConversation();
    void reportDroppedWrites(const QStringList& writes);
    // Asks again for what the command sent last should have answered; false
    // when its tries are used up.
    bool retryOutstanding(const QString& why);
    bool restartWrite(const QString& what, const QString& why);
    // Ends the conversation after a request that no try could get answered.
    void abandonConversation();
    bool isStaleSetlistEnd(const ReceivedFrame& frame) const;
    static QString readKind(int command);
    quint64 matchAnswer(quint8 command, const QString& payload);
    bool answersRead(quint8 command, quint64 answered, bool belongs);
    bool deferIfRunning(bool pending, bool& again);
    void endRead(DataKind kind);
    void cancelConfigurationRead();
    void cancelPadRead();
    void cancelSetlistRead();
    void abandonReads();
    void onConfigurationAnswer(quint8 command, const QString& payload, quint64 answered);

    void startDeviceSession(std::unique_ptr<MidiPortBackend> backend);
    // Queues a ping and restarts the idle period.
    void queuePing();
    void startDfuDetector();
    void processIncomingMessages();
    void processAnswer(quint8 command, const QString& payload, quint64 answered);
    void onPingAnswer(const QString& payload);
    void onSetlistCount(const QString& payload);
    void onSetlistRecord(quint8 command, const QString& payload);
    void onSetlistEnd();
    void onButtonCount(const QString& payload);
    void onButtonRecord(const QString& payload);
    void finishPadRead();
    void onTestModeEvent(const QString& payload);
    void onConnected();
    void onDisconnected();
    void fillSetlistList(QList<QString> answers);
    void fillPadList(QList<QString> answers);
    DfuView dfuDetectorState() const;
    bool updateWaitRunning() const { return updateRequested && dfuWaitClock.isValid(); }
    bool updateWaitWithinLimit() const;
    void requestDfuModeAgain();
    bool needsMassErase() const;
    bool refuseUnfitPackage();
    void launchFlash();
    void waitForDfuDevice();
    void stopDfuWait();
    void endUpdate();
    void finishFlash(bool success);
    static QString commandText(int command);
    static int boundedCount(const QString& payload, int limit, const QString& what);

    MidiManager* midiManagerObject = nullptr;
    bool waitingForAnswer = false;
    QList<QueuedCommand> commandQueue;
    QHash<QString, WriteUnderWay> writesUnderWay;
    QueuedCommand outstanding; // the command sent last
    quint64 nextCommandId = 1;
    QList<QByteArray> incomingMessages;
    QTimer* expectedMessageTimer = nullptr;
    QTimer* pingTimer = nullptr;
    DFUdetecter* dfuDetecter = nullptr;
    QTimer* dfuWaitTimer = nullptr;
    QElapsedTimer dfuWaitClock;
    KESTAL_STATE portType = DISCONNECTED;
    bool dfuRequested = false; // the update-mode request went out and no flash started since
    bool inUpdateStep = false;
    bool forceRequest = false;       // the force argument of the update under way
    quint32 versionBeforeUpdate = 0; // reported before the update-mode request; 0 when unknown
    bool updateRequested = false;
    FirmwarePackage firmwarePackage;
    quint8 expectedCommand = 0;
    int dataAvailable = 0;
    bool firmwareVersionReceived = false;
    bool configRetrievalPending = false;
    bool padRetrievalPending = false;
    bool setlistRetrievalPending = false;
    bool configRead = false;
    bool padsRead = false;
    bool setlistsRead = false;
    bool configReadBack = false;
    bool padReadBack = false;
    bool setlistReadBack = false;
    int writeTotal = 0;
    int writeEchoed = 0;
    bool isVirtual = false;
    int answerTimeoutMs = AnswerTimeoutMs;
    int pingIntervalMs = PingIntervalMs;
    int dfuWaitLimitMs = DfuWaitLimitMs;

    // Reading state between the messages of a multi-message read. Each read
    // knows the request it waits for (0: none) and takes only its answer; a
    // read asked for while one of its kind runs is made after it.
    quint64 configFirstRequest = 0;
    quint64 configLastRequest = 0;
    quint64 setlistRequest = 0;
    quint64 padRequest = 0;
    bool setlistReceiving = false; // between the echo of a setlist request and the setlist's end
    bool configReadAgain = false;
    bool pingAfterConfigurationRead = false; // the first read of a connection runs
    bool setlistReadAgain = false;
    bool padReadAgain = false;
    int setlistCount = 0;
    int setlistIndex = 0;
    QStringList setlistAnswers;
    int padCount = 0;
    int padIndex = 0;
    QStringList padAnswers;
};
