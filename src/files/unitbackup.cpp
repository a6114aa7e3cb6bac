/*
 * Writes timestamped backups of a unit's data as data files, and lists and prunes them. write()
 * creates the folder and names the file from the time, serial number and occasion. freePath() then
 * makes the name unique with a copy number, writeDataFile() writes it, and removeOldest() deletes
 * everything past the newest BackupsKept. list() and removeOldest() both rely on newestFirst(),
 * which sorts by the time in the name.
 */
#include "unitbackup.h"

#include "datafolder.h"
#include "filemanager.h"
#include "logcategories.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <tuple>

namespace {

const QString BackupPattern = QStringLiteral("*-before-*.kcf");
const QString TimeFormat = QStringLiteral("yyyyMMdd_HHmmss");

// Names begin with the time, so the name order is the age order.
// How old a backup is: the second its name tells, then, for backups of one
// second, the file's own time and the copy number freePath() gave it.
std::tuple<QString, QDateTime, int> age(const QFileInfo& file)
{
    // A name with a copy number splits on '-' into five parts, the fifth being the copy. Without
    // one there are four parts and the copy counts as 1, below the 2 that freePath() starts from.
    const QStringList parts = file.completeBaseName().split(QLatin1Char('-'));
    return {parts.value(0), file.lastModified(), parts.size() > 4 ? parts.value(4).toInt() : 1};
}

QFileInfoList newestFirst(const QString& folder)
{
    QFileInfoList backups = QDir(folder).entryInfoList({BackupPattern}, QDir::Files);
    // Tuples compare field by field, and the yyyyMMdd_HHmmss text sorts like the time, so ordering
    // by > puts the latest second first, then the newer file time, then the higher copy.
    std::sort(backups.begin(), backups.end(),
              [](const QFileInfo& one, const QFileInfo& other) { return age(one) > age(other); });
    return backups;
}

} // namespace

QString UnitBackup::defaultFolder()
{
    return programDataFolder() + QStringLiteral("/backups");
}

QString UnitBackup::fileName(const QDateTime& when, quint32 serialNumber, Occasion occasion)
{
    const QString what = occasion == Occasion::BeforeTransfer ? QStringLiteral("transfer") : QStringLiteral("update");
    return QStringLiteral("%1-%2-before-%3.kcf").arg(when.toString(TimeFormat), QString::number(serialNumber), what);
}

bool UnitBackup::writeDataFile(const QString& path, const KestalData& data, QString* reason)
{
    FileManager files;
    const QJsonObject setlistSection =
        data.setlists.isEmpty() ? QJsonObject() : files.formatSetlistToJSON(data.setlists);
    return files.writeDataFile(path, setlistSection, files.formatPadsToJSON(data.pads),
                               files.formatConfigToJSON(data.config), reason);
}

QList<UnitBackup::Entry> UnitBackup::list(const QString& folder)
{
    QList<Entry> entries;
    for (const QFileInfo& file : newestFirst(folder)) {
        // "<time>-<serial>-before-<transfer|update>[-<copy>].kcf"
        const QStringList parts = file.completeBaseName().split(QLatin1Char('-'));
        Entry entry;
        entry.path = file.absoluteFilePath();
        // A first part not in TimeFormat gives an invalid QDateTime instead of skipping the file;
        // an unparsable serial reads as 0.
        entry.when = QDateTime::fromString(parts.value(0), TimeFormat);
        entry.serialNumber = parts.value(1).toUInt();
        // Anything other than "update" in the fourth part is read as a transfer backup.
        entry.occasion = parts.value(3) == QLatin1String("update") ? Occasion::BeforeUpdate : Occasion::BeforeTransfer;
        entries.append(entry);
    }
    return entries;
}

UnitBackup::UnitBackup(QString folder)
    : m_folder(std::move(folder))
{
}

bool UnitBackup::write(const KestalData& data, Occasion occasion, const QDateTime& when)
{
    // Cleared first so that after a failure path() is empty and error() holds only this call's
    // reason.
    m_path.clear();
    m_error.clear();
    if (!QDir().mkpath(m_folder)) {
        m_error = QStringLiteral("the folder %1 cannot be created").arg(QDir::toNativeSeparators(m_folder));
        qCWarning(catWindow).noquote() << "Backup not written:" << m_error;
        return false;
    }
    const QString path = freePath(fileName(when, data.serialNumber, occasion));
    QString reason;
    if (!writeDataFile(path, data, &reason)) {
        m_error = QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(path), reason);
        qCWarning(catWindow).noquote() << "Backup not written:" << m_error;
        return false;
    }
    m_path = path;
    qCInfo(catWindow).noquote() << "Backup of the unit written to" << path;
    // Pruning runs only after a successful write; a failed write removes nothing.
    removeOldest();
    return true;
}

// Two backups within one second get a number rather than one replacing the other.
QString UnitBackup::freePath(const QString& name) const
{
    const QDir folder(m_folder);
    QString path = folder.filePath(name);
    const QString stem = QFileInfo(name).completeBaseName();
    // If "T-7-before-update.kcf" exists, the next names tried are "T-7-before-update-2.kcf", then
    // "-3", and so on until one is free.
    for (int copy = 2; QFileInfo::exists(path); ++copy)
        path = folder.filePath(QStringLiteral("%1-%2.kcf").arg(stem).arg(copy));
    return path;
}

void UnitBackup::removeOldest() const
{
    const QFileInfoList backups = newestFirst(m_folder);
    // Indexes from BackupsKept on are the oldest: with 22 backups and 20 kept, indexes 20 and 21
    // go. A failed removal is logged and the loop goes on.
    for (qsizetype index = BackupsKept; index < backups.size(); ++index) {
        if (!QFile::remove(backups.at(index).absoluteFilePath()))
            qCWarning(catWindow).noquote() << "Cannot remove the old backup" << backups.at(index).absoluteFilePath();
    }
}
