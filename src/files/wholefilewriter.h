#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

class QSaveFile;

// Every file the program writes goes through here: it is written beside its
// target and moved into place only once every byte has been taken. A short
// write (a full disk, a size limit) or an error cancels the file, so that an
// earlier file of that name stays as it was, and reports the system's reason.
class WholeFileWriter {
public:
    // Writes every byte, going on after a partial write; false, with the
    // device's reason, when the device stops taking them.
    static bool writeAll(QIODevice& device, const QByteArray& bytes, QString& reason);
    // Opens the save file and writes every byte to it, nothing committed yet;
    // on failure the file is cancelled. `mode` adds to write-only (Text, say).
    static bool writeAside(QSaveFile& file, const QByteArray& bytes, QString& reason,
                           QIODevice::OpenMode mode = QIODevice::NotOpen);
    // Moves a file written aside into place.
    static bool commit(QSaveFile& file, QString& reason);
    // Both steps for one file.
    static bool write(const QString& path, const QByteArray& bytes, QString& reason,
                      QIODevice::OpenMode mode = QIODevice::NotOpen);
    // Two files that belong together: both are written aside before either is
    // moved into place, so that a failure leaves the earlier pair, or none, as
    // it was. `failedPath` names the file that could not be written.
    static bool writePair(const QString& firstPath, const QByteArray& first, const QString& secondPath,
                          const QByteArray& second, QString& failedPath, QString& reason);
};
