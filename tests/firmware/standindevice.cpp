#include "standindevice.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

StandInDevice::StandInDevice()
{
    // Exported as a process-wide variable, so every thread and child process sees the same folder.
    qputenv("FOLVAR_DFU_SIM_DIR", folder.path().toLocal8Bit());
}

void StandInDevice::reset()
{
    QDir dir(folder.path());
    // Subfolders such as "flash" are removed too, so no earlier flash result survives a reset.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFileInfo entry(dir.filePath(name));
        if (entry.isDir())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

void StandInDevice::attach(const QString& usbIndexes)
{
    // The file holds the device's USB index lines; its mere existence is what isAttached reports.
    writeFile(QStringLiteral("device"), usbIndexes.toLatin1());
}

void StandInDevice::detach()
{
    QFile::remove(path(QStringLiteral("device")));
}

bool StandInDevice::isAttached() const
{
    return QFile::exists(path(QStringLiteral("device")));
}

void StandInDevice::setFaults(const QString& keyValueLines)
{
    writeFile(QStringLiteral("faults"), keyValueLines.toLatin1());
}

QStringList StandInDevice::calls() const
{
    QFile file(path(QStringLiteral("calls.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // One call per line; SkipEmptyParts drops the empty piece after the final newline. A missing
    // log gives an empty list.
    return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The temporary files handed to downloadFile, in call order.
QStringList StandInDevice::downloadedFiles() const
{
    QStringList files;
    for (const QString& call : calls()) {
        if (call.startsWith(QLatin1String("download ")))
            files.append(call.section(QLatin1Char(' '), 2));
    }
    return files;
}

QByteArray StandInDevice::flashed(quint32 address) const
{
    // The address becomes eight zero-padded lowercase hex digits: 4096 gives "flash/00001000.bin".
    // A missing file gives an empty array.
    QFile file(path(QStringLiteral("flash/%1.bin").arg(address, 8, 16, QLatin1Char('0'))));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool StandInDevice::executed() const
{
    return QFile::exists(path(QStringLiteral("executed")));
}

// Written whole and renamed into place: the library reads these files from
// the flash thread at any moment.
void StandInDevice::writeFile(const QString& name, const QByteArray& bytes)
{
    QSaveFile file(path(name));
    // Any failure aborts the run, since later checks would read a missing or stale file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        qFatal("cannot write %s", qPrintable(path(name)));
}
