#pragma once

#include "configparams.h"
#include "datadifference.h"
#include "pad.h"
#include "setlist.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class Kestal;
class KestalData;
class TransferWatch;

// Sees a firmware update through to a unit that holds what it held before.
//
// Armed with the copy of the unit saved just before the update, it waits for
// the flash to succeed and for the unit to be read whole once it is back on
// MIDI, then compares pads, setlists and configuration with that copy. When
// they differ it says which (restoreNeeded); restore() writes those parts
// back, follows their read-back and compares the whole unit once more. A
// restore cut short names the parts still missing and may be tried again; one
// whose parts were written and read back but still differ (the new firmware
// keeps them otherwise) lists the differences and ends there. A unit that
// differs from the copy is never reported as restored.
class UpdateRestore : public QObject {
    Q_OBJECT

public:
    enum class Phase {
        Idle,          // not armed, or done
        AwaitingFlash, // armed; the update runs
        AwaitingUnit,  // flashed; waiting for the unit's whole copy
        Asking,        // the unit differs from the copy: restore() or dismiss()
        Restoring,     // waiting for the unit's whole copy, then writing the parts back
        Verifying,     // written and read back; waiting for the whole copy to compare
        Failed,        // cut short: restore() tries again
    };
    Q_ENUM(Phase)

    explicit UpdateRestore(Kestal* session, QObject* parent = nullptr);

    // Takes the unit's copy as saved before the update, and the file it was
    // saved in, and waits for the update's end. Call it before the update starts.
    void arm(const KestalData& before, const QString& backupPath);
    // "Not now": nothing more happens until the next arm().
    void dismiss();
    // Writes back the parts that differ from the copy, once the unit has been
    // read whole. From the question or after a failure only.
    void restore();

    Phase phase() const { return m_phase; }
    QString backupPath() const { return m_backupPath; }
    // The parts that differ from the copy, or are not known to match it after a failure.
    QStringList missingParts() const { return m_missing; }
    // Every difference the last comparison found.
    QStringList differences() const;

signals:
    // The updated unit holds what it held before: nothing to restore.
    void unitMatches();
    // The updated unit differs from the copy in these parts ("pads",
    // "setlists", "configuration", in that order).
    void restoreNeeded(const QStringList& parts);
    // "Writing 42%", then "Reading back…".
    void progressChanged(const QString& text);
    // The whole unit matches the copy again.
    void restored();
    // The restore did not end: these parts may still differ from the copy.
    void restoreFailed(const QStringList& missing, const QString& reason);
    // The parts were written and read back, yet the unit still differs from
    // the copy (at most TransferWatch::ListedDifferences lines, then "and N more").
    void unitCannotHold(const QStringList& differences);

private:
    struct Copy {
        QList<pad> pads;
        QList<setlist> setlists;
        ConfigParams config;
    };

    void onFlashEnded(bool success);
    void checkUnit();
    bool unitReadWhole() const;
    bool unitOnMidi() const;
    QStringList compareWithCopy();
    void writeBack();
    void onWriteFinished();
    void fail(QStringList missing, const QString& reason);
    void setPhase(Phase phase);

    Kestal* m_session = nullptr;
    TransferWatch* m_watch = nullptr;
    Phase m_phase = Phase::Idle;
    Copy m_copy;
    QString m_backupPath;
    QStringList m_missing;
    QStringList m_written; // the parts the running or last restore wrote
    QList<DataDifference> m_found;
};
