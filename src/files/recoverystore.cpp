/*
 * Implements the crash-recovery store. acquire() takes a lock file in the folder, and until it
 * succeeds every read, write and removal returns early. Edits set m_unsaved and m_changed, and
 * copyChanged() starts a single-shot timer whose tick writes the copy through
 * UnitBackup::writeDataFile(). A failed write restarts the timer. copySaved() and finish() clear
 * both flags and delete the file, and finish() also drops the lock.
 */
#include "recoverystore.h"

#include "datafolder.h"
#include "kestaldata.h"
#include "logcategories.h"
#include "unitbackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTimer>

namespace {

const QString RecoveryFileName = QStringLiteral("working-copy.kcf");
const QString LockFileName = QStringLiteral("working-copy.lock");

} // namespace

QString RecoveryStore::defaultFolder()
{
    return programDataFolder() + QStringLiteral("/recovery");
}

RecoveryStore::RecoveryStore(QString folder, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_timer(new QTimer(this))
{
    // Single-shot, so a burst of edits gives one write per interval: startTimer() leaves a running
    // timer alone, and onTimer() rearms it only after a failed write.
    m_timer->setSingleShot(true);
    m_timer->setInterval(AutosaveIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &RecoveryStore::onTimer);
}

RecoveryStore::~RecoveryStore() = default;

QString RecoveryStore::filePath() const
{
    return QDir(m_folder).filePath(RecoveryFileName);
}

bool RecoveryStore::acquire()
{
    // A second call after success changes nothing.
    if (m_owner)
        return true;
    m_lockError.clear();
    if (!QDir().mkpath(m_folder)) {
        m_lockError = QStringLiteral("the folder %1 cannot be created").arg(QDir::toNativeSeparators(m_folder));
        qCWarning(catWindow).noquote() << "No crash recovery:" << m_lockError;
        return false;
    }
    m_lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(LockFileName));
    // A window runs for hours: its lock must never count as stale by its age
    // alone. A lock whose program is gone is still taken over, by its process id.
    m_lock->setStaleLockTime(0);
    // A wait of 0 returns at once instead of blocking until another program lets go.
    if (m_lock->tryLock(0)) {
        m_owner = true;
        return true;
    }
    // LockFailedError means a live process holds the lock; any other error means the lock file
    // itself could not be made.
    if (m_lock->error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString application;
        m_lock->getLockInfo(&pid, &host, &application);
        m_lockError =
            QStringLiteral("another Folvar Configurator window (process %1) keeps its own recovery file").arg(pid);
    } else {
        m_lockError = QStringLiteral("the lock %1 cannot be made")
                          .arg(QDir::toNativeSeparators(QDir(m_folder).filePath(LockFileName)));
    }
    qCInfo(catWindow).noquote() << "No crash recovery for this window:" << m_lockError;
    m_lock.reset();
    return false;
}

std::optional<RecoveryStore::Leftover> RecoveryStore::leftover() const
{
    // An unreadable or empty file counts as no leftover but stays on disk.
    if (!m_owner || !QFileInfo::exists(filePath()))
        return std::nullopt;
    DataFileSections sections;
    if (!DataFileSections::read(filePath(), sections) || sections.isEmpty()) {
        qCWarning(catWindow).noquote() << "The recovery file" << filePath() << "holds nothing that can be read";
        return std::nullopt;
    }
    return Leftover {QFileInfo(filePath()).lastModified(), sections.summary()};
}

bool RecoveryStore::restore(DataFileSections& sections)
{
    if (!m_owner || !DataFileSections::read(filePath(), sections) || sections.isEmpty())
        return false;
    qCInfo(catWindow).noquote() << "Computer copy restored from" << filePath() << ":" << sections.summary();
    // The file already matches the restored copy, so no write is due until the next edit, yet
    // m_unsaved keeps the file until copySaved().
    m_unsaved = true;
    m_changed = false;
    return true;
}

void RecoveryStore::discard()
{
    if (m_owner)
        removeFile();
}

void RecoveryStore::setSource(const KestalData* copy)
{
    m_source = copy;
}

void RecoveryStore::setInterval(int milliseconds)
{
    m_timer->setInterval(milliseconds);
}

void RecoveryStore::copyChanged()
{
    m_unsaved = true;
    m_changed = true;
    startTimer();
}

void RecoveryStore::copySaved()
{
    m_unsaved = false;
    m_changed = false;
    m_timer->stop();
    if (m_owner)
        removeFile();
}

bool RecoveryStore::flush()
{
    m_timer->stop();
    // With no pending change it reports true without touching the disk.
    return !m_changed || write();
}

void RecoveryStore::finish()
{
    copySaved();
    // m_lock is null when acquire() failed or was never called.
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
    m_owner = false;
}

void RecoveryStore::startTimer()
{
    // A non-owner never starts the timer, so its edits are never written.
    if (m_owner && !m_timer->isActive())
        m_timer->start();
}

void RecoveryStore::onTimer()
{
    // A tick with no pending change does nothing; a failure rearms the timer, so the write is
    // tried again one interval later.
    if (m_changed && !write())
        startTimer();
}

bool RecoveryStore::write()
{
    // These early returns change no flag and signal nothing.
    if (!m_owner || !m_source || !m_unsaved)
        return false;
    QString reason;
    if (!QDir().mkpath(m_folder)) {
        reason = QStringLiteral("the folder %1 cannot be created").arg(QDir::toNativeSeparators(m_folder));
    } else if (!UnitBackup::writeDataFile(filePath(), *m_source, &reason)) {
        reason = QStringLiteral("the recovery file %1 cannot be written: %2")
                     .arg(QDir::toNativeSeparators(filePath()), reason);
    }
    if (!reason.isEmpty()) {
        // A run of failed retries gives one warning and one signal; the next success clears
        // m_failureSaid.
        if (!m_failureSaid) {
            qCWarning(catWindow).noquote() << "Autosave failed:" << reason;
            emit writeFailed(reason);
        }
        m_failureSaid = true;
        return false;
    }
    m_changed = false;
    m_failureSaid = false;
    emit written();
    return true;
}

void RecoveryStore::removeFile()
{
    // A missing file is no failure; only a file that exists and cannot be removed is logged.
    if (QFileInfo::exists(filePath()) && !QFile::remove(filePath()))
        qCWarning(catWindow).noquote() << "Cannot remove the recovery file" << filePath();
}
