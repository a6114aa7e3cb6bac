#pragma once

#include "datafilesections.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class KestalData;
class QLockFile;
class QTimer;

inline constexpr int AutosaveIntervalMs = 5000;

// Keeps the computer copy safe from a crash, a power cut or a killed session.
// While the copy holds changes kept nowhere else, it is written to
// "working-copy.kcf" in the recovery folder, as an ordinary data file through
// a temporary one, at most once per interval and only when it changed since
// the last write. Saving the copy whole (export, transfer) and a clean exit
// remove the file; whatever else ends the program leaves it for the next start.
//
// One program at a time owns the file, through a lock beside it that lives as
// long as the store. A second window finds the lock taken: it neither offers
// the file nor writes it, so that it can neither restore nor overwrite the
// first window's work, and its own changes have no recovery file. A lock left
// by a program that is gone is taken over.
class RecoveryStore : public QObject {
    Q_OBJECT

public:
    // "<data folder>/recovery".
    static QString defaultFolder();

    explicit RecoveryStore(QString folder = defaultFolder(), QObject* parent = nullptr);
    // Releases the lock; the file stays (only finish() removes it).
    ~RecoveryStore() override;

    // Takes the lock. False when another running program holds it, or when it
    // cannot be made; lockError() then says why.
    bool acquire();
    bool isOwner() const { return m_owner; }
    QString lockError() const { return m_lockError; }
    QString filePath() const;

    // What an earlier run left behind, for the question at start; nothing for
    // a store that does not own the file, or when the file holds nothing.
    struct Leftover {
        QDateTime savedAt; // the last autosave
        QString summary;   // "3 setlists, 80 pads, configuration"
    };
    std::optional<Leftover> leftover() const;
    // Reads the file as the new computer copy. On success the copy counts as
    // holding unsaved changes, so the file stays until it is saved whole.
    bool restore(DataFileSections& sections);
    // The user turned the leftover down.
    void discard();

    // The computer copy, read at each write; it must outlive the store.
    void setSource(const KestalData* copy);
    // For tests; the default is AutosaveIntervalMs.
    void setInterval(int milliseconds);

    // The copy was edited.
    void copyChanged();
    // The copy was saved whole: the file goes.
    void copySaved();
    // Writes at once when a change waits for the timer (before a quit that
    // asked nobody, a logout say). True when nothing waits or the write worked.
    bool flush();
    // The program ends as the user asked: the file goes and the lock is released.
    void finish();

signals:
    void written();
    // Said once for a run of failures; the next change or tick tries again.
    void writeFailed(QString reason);

private:
    void onTimer();
    bool write();
    void removeFile();
    void startTimer();

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QTimer* m_timer = nullptr;
    const KestalData* m_source = nullptr;
    QString m_lockError;
    bool m_owner = false;
    bool m_unsaved = false; // the copy holds changes kept nowhere else
    bool m_changed = false; // ...and changed since the file was last written
    bool m_failureSaid = false;
};
