#pragma once

#include "configparams.h"
#include "datadifference.h"
#include "pad.h"
#include "setlist.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class Kestal;

// The parts of a unit's data, named as the session's write and read-back signals name them.
inline const QString SetlistsPart = QStringLiteral("setlists");
inline const QString PadsPart = QStringLiteral("pads");
inline const QString ConfigurationPart = QStringLiteral("configuration");

// "setlists", "setlists and pads", "setlists, pads and configuration".
QString listedParts(const QStringList& parts);

// Follows one transfer to the Kestal from the first command to the end of its
// read-back: how far it has got, whether the unit now holds what was sent,
// and why it ended early when it did.
class TransferWatch : public QObject {
    Q_OBJECT

public:
    // What the transfer sends; a part left empty is not sent.
    struct Sent {
        std::optional<QList<setlist>> setlists;
        std::optional<QList<pad>> pads;
        std::optional<ConfigParams> config;
    };
    enum class Outcome { Matches, Differs, CutShort };

    // The most differences a report lists before "and N more".
    static constexpr int ListedDifferences = 20;

    explicit TransferWatch(Kestal* session, QObject* parent = nullptr);

    // Starts following a transfer whose commands the session has just queued.
    void start(const Sent& sent);
    // Queues the session's writes of the parts given, and follows them.
    void transfer(const Sent& parts);
    bool isRunning() const { return m_running; }
    // "Writing 42%", then "Reading back…".
    QString progressText() const { return m_progress; }

    // After finished(): the differences found (at most ListedDifferences
    // lines, then "and N more"), or why the transfer ended early.
    QStringList differences() const;
    QString cutShortText() const;
    // Why the transfer ended early, for example "the Kestal was disconnected".
    QString cutShortReason() const { return m_reason; }
    // The parts whose read-back ended and matched what was sent.
    QStringList matchedParts() const { return m_matched; }

signals:
    void progressChanged(const QString& text);
    void finished(TransferWatch::Outcome outcome);

private:
    void onWriteProgress(int echoed, int total);
    void onReadBackComplete(const QString& what);
    void onConnectionStatusChange();
    void cutShort(const QString& reason);
    void finish(Outcome outcome);
    void setProgress(const QString& text);

    Kestal* m_session = nullptr;
    bool m_running = false;
    Sent m_sent;
    QStringList m_awaited; // the parts whose read-back has not ended
    QStringList m_dropped; // the parts the unit may hold only part of
    QStringList m_matched; // the parts read back as sent
    QString m_reason;      // why the transfer ended early; empty while it runs
    QList<DataDifference> m_found;
    QString m_progress;
};
