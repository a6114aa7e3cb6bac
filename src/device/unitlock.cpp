#include "unitlock.h"

#include <QDir>
#include <QLockFile>
#include <QRegularExpression>

UnitLock::UnitLock() = default;

UnitLock::~UnitLock() = default;

QString UnitLock::lockPath(const QString& portName)
{
    // The session's runtime folder where there is one; asking Qt for it would
    // warn on every command line run without one.
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::tempPath();
    QString name = portName;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    return QDir(folder).filePath(QStringLiteral("folvar-kestal-%1.lock").arg(name));
}

bool UnitLock::acquire(const QString& portName)
{
    const QString path = lockPath(portName);
    if (lock && lock->fileName() == path)
        return true;
    release();
    auto candidate = std::make_unique<QLockFile>(path);
    // Held for as long as the program talks to the unit: never stale by age,
    // only once its program has ended.
    candidate->setStaleLockTime(0);
    if (candidate->tryLock(0)) {
        lock = std::move(candidate);
        holder.clear();
        return true;
    }
    qint64 pid = 0;
    QString host;
    QString application;
    if (candidate->getLockInfo(&pid, &host, &application)) {
        holder = QStringLiteral("Another program (PID %1, %2) is using the Kestal").arg(pid).arg(application);
    } else {
        holder = QStringLiteral("Another program is using the Kestal (its lock %1 cannot be read)")
                     .arg(QDir::toNativeSeparators(path));
    }
    return false;
}

void UnitLock::release()
{
    if (!lock)
        return;
    lock->unlock();
    lock.reset();
}
