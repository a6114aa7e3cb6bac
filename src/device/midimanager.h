#pragma once

#include "midiportbackend.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class QTimer;
class UnitLock;

inline constexpr int MidiPollIntervalMs = 1000;

// Finds the device among the MIDI ports by name, keeps one input and one output
// port open to it, notices unplugging and re-plugging, sends messages and hands
// every received message on. A port pair that fails to open stays banned until
// the port list changes.
class MidiManager : public QObject {
    Q_OBJECT

public:
    enum ConnexionStatus {
        PORTS_OPEN = 0,
        PORTS_OPEN_SOME_BANNED = 1,
        PORTS_CLOSED = 2,
        PORTS_CLOSED_SOME_BANNED = 3,
    };
    Q_ENUM(ConnexionStatus)

    // Uses the system's MIDI ports through RtMidi.
    MidiManager(QList<QString> acceptedNames, QObject* parent = nullptr);
    MidiManager(QList<QString> acceptedNames, std::unique_ptr<MidiPortBackend> backend, QObject* parent = nullptr);
    ~MidiManager() override;

    void sendMidiMessage(QByteArray message);

    int status() const { return connexionStatus; }
    bool isConnected() const { return connected; }
    int inputPortIndex() const { return inPortIndex; }
    int outputPortIndex() const { return outPortIndex; }
    QString deviceName() const { return connectedDeviceName; }
    // Why the unit on the ports is not opened although it is there: another
    // program holds its lock. Empty otherwise. The search goes on meanwhile.
    QString unitInUseMessage() const { return m_inUseBy; }
    struct PortPair {
        int input = -1;
        int output = -1;
        QString acceptedName;
        bool found() const { return input != -1 && output != -1; }
    };
    // The pair a search would take among these names: the first accepted name,
    // in list order, that an input name and an output name both contain (any
    // letter case), with the lowest such port of each direction. Both ports
    // answer to the same name, so the pair still matches it at the next poll.
    static PortPair matchingPortPair(const QStringList& inputNames, const QStringList& outputNames,
                                     const QList<QString>& acceptedNames);
    // The current name of a port, asked of the MIDI system; false when it cannot tell.
    bool inputPortName(int index, QString& name, QString& error) const;
    bool outputPortName(int index, QString& name, QString& error) const;

    // What the last poll saw, for telling why no unit is found.
    QStringList inputPortNames() const { return inPorts; }
    QStringList outputPortNames() const { return outPorts; }
    // The names of the ports that failed to open, banned until the port list changes.
    QStringList bannedPortNames() const;
    // The MIDI system's words for the last failed opening; empty once the bans are lifted.
    QString openError() const { return m_openError; }
    // Why the ports could not be listed at the last poll; empty when they could.
    QString portListError() const;
    // The MIDI API the ports come through ("alsa", "jack"); empty when none started.
    QString apiName() const { return backend->apiName(); }

    // For tests; the default is MidiPollIntervalMs.
    void setPollInterval(int milliseconds);

signals:
    // One complete message as received; may be emitted on the MIDI input thread.
    void midiMessageReceived(QByteArray data);
    void midiConnectionStatusChanged();
    // The unit is on the ports but another program is talking to it; emitted
    // once per holder. The unit is opened once that program lets it go.
    void unitInUse(QString message);

private slots:
    void portListChange();

private:
    using Direction = MidiPortBackend::Direction;

    void getPortList();
    QStringList enumeratePorts(Direction direction);
    void reportPortError(Direction direction, const QString& error);
    void checkKestalName();
    void connectToDevice();
    void disconnectFromDevice();
    bool checkConnectedPortsStillPresent() const;
    bool followMovedPorts();
    void setupMidiCallbacks();
    bool anyPortBanned() const;
    bool takeUnitLock();

    QList<QString> acceptedNames;
    QString connectedDeviceName;
    int inPortIndex = -1;
    int outPortIndex = -1;
    std::unique_ptr<MidiPortBackend> backend;
    QSet<int> bannedInPorts;
    QSet<int> bannedOutPorts;
    QStringList inPorts;
    QStringList outPorts;
    QStringList previousInPorts;
    QStringList previousOutPorts;
    bool connected = false;
    // The names of the ports opened, by which they are found again when
    // another device's coming or going shifts the indices.
    QString m_openedInName;
    QString m_openedOutName;
    QString m_reportedInError;
    QString m_reportedOutError;
    QString m_openError;
    std::unique_ptr<QTimer> pollTimer;
    int connexionStatus = PORTS_CLOSED;
    std::unique_ptr<UnitLock> unitLock; // only on ports other programs share
    QString m_inUseBy;
};
