#pragma once

#include "kestaldata.h"

#include <QDateTime>
#include <QList>
#include <QString>

// How many backups the folder keeps; the oldest beyond these are removed.
inline constexpr int BackupsKept = 20;

// A copy of a unit's data saved as a data file before something overwrites it
// (a transfer, a firmware update), in the program's backups folder.
class UnitBackup {
public:
    enum class Occasion { BeforeTransfer, BeforeUpdate };
    // One backup in the folder, as its name tells it.
    struct Entry {
        QString path;
        QDateTime when;
        quint32 serialNumber = 0;
        Occasion occasion = Occasion::BeforeTransfer;
    };

    // "<data folder>/backups", beside the log folder.
    static QString defaultFolder();
    // "<yyyyMMdd_HHmmss>-<serial>-before-transfer.kcf" or "...-before-update.kcf".
    static QString fileName(const QDateTime& when, quint32 serialNumber, Occasion occasion);
    // The unit's configuration, pads and setlists as one data file, written
    // through a temporary file. No setlists leave an empty section, as the export does.
    // False, with the system's reason when asked for, when not every byte was written.
    static bool writeDataFile(const QString& path, const KestalData& data, QString* reason = nullptr);

    // The backups in a folder, newest first.
    static QList<Entry> list(const QString& folder = defaultFolder());

    explicit UnitBackup(QString folder = defaultFolder());

    // Writes the backup and removes the oldest beyond BackupsKept. False, with
    // the reason in error(), when the file could not be written.
    bool write(const KestalData& data, Occasion occasion, const QDateTime& when = QDateTime::currentDateTime());
    QString path() const { return m_path; }
    QString error() const { return m_error; }
    QString folder() const { return m_folder; }

private:
    QString freePath(const QString& name) const;
    void removeOldest() const;

    QString m_folder;
    QString m_path;
    QString m_error;
};
