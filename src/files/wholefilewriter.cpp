#include "wholefilewriter.h"

#include <QIODevice>
#include <QSaveFile>

bool WholeFileWriter::writeAll(QIODevice& device, const QByteArray& bytes, QString& reason)
{
    qsizetype written = 0;
    // A write the file system takes only part of returns the part without an
    // error; the next attempt for the rest is the one that fails and says why.
    while (written < bytes.size()) {
        const qint64 taken = device.write(bytes.constData() + written, bytes.size() - written);
        if (taken <= 0) {
            const QString deviceReason = device.errorString();
            reason = taken < 0 && !deviceReason.isEmpty()
                ? deviceReason
                : QStringLiteral("only %1 of %2 bytes could be written").arg(written).arg(bytes.size());
            return false;
        }
        written += static_cast<qsizetype>(taken);
    }
    return true;
}

bool WholeFileWriter::writeAside(QSaveFile& file, const QByteArray& bytes, QString& reason, QIODevice::OpenMode mode)
{
    // Unbuffered, so that a refusal shows at the write that met it rather
    // than at a flush hidden in the commit.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered | mode)) {
        reason = file.errorString();
        return false;
    }
    if (writeAll(file, bytes, reason))
        return true;
    file.cancelWriting();
    return false;
}

bool WholeFileWriter::commit(QSaveFile& file, QString& reason)
{
    if (file.commit())
        return true;
    reason = file.errorString();
    return false;
}

bool WholeFileWriter::write(const QString& path, const QByteArray& bytes, QString& reason, QIODevice::OpenMode mode)
{
    QSaveFile file(path);
    return writeAside(file, bytes, reason, mode) && commit(file, reason);
}

bool WholeFileWriter::writePair(const QString& firstPath, const QByteArray& first, const QString& secondPath,
                                const QByteArray& second, QString& failedPath, QString& reason)
{
    QSaveFile firstFile(firstPath);
    QSaveFile secondFile(secondPath);
    failedPath = firstPath;
    if (!writeAside(firstFile, first, reason))
        return false;
    failedPath = secondPath;
    if (!writeAside(secondFile, second, reason))
        return false;
    failedPath = firstPath;
    if (!commit(firstFile, reason))
        return false;
    failedPath = secondPath;
    return commit(secondFile, reason);
}
