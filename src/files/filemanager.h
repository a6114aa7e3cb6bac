#pragma once

#include "configparams.h"
#include "firmwarepackage.h"
#include "pad.h"
#include "setlist.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

// The program's files: the ".kcf" data file, the setlist PDF and the ".kbf"
// firmware container. Stateless; any instance serves.
class FileManager : public QObject {
    Q_OBJECT

public:
    explicit FileManager(QObject* parent = nullptr);

    // Data file sections.
    QJsonObject formatSetlistToJSON(QList<setlist> setlists);
    bool importSetlistInJSON(QString path, QList<setlist>& setlists);
    QJsonObject formatPadsToJSON(QList<pad> pads);
    bool importPadsInJSON(QString path, QList<pad>& pads);
    QJsonObject formatConfigToJSON(const ConfigParams& config);
    // A value the unit cannot take refuses the whole section; refusal then
    // names it.
    bool importConfigInJSON(QString path, ConfigParams& config, QString* refusal = nullptr);
    // The combined file: every section present, an empty object for one not chosen.
    // False, with a warning and the system's reason, when not every byte could
    // be written; an earlier file of that name is then left as it was.
    bool writeDataFile(const QString& path, const QJsonObject& setlistSection, const QJsonObject& padSection,
                       const QJsonObject& configSection, QString* reason = nullptr);

    // Setlist PDF.
    // False, with a warning, when the file cannot be written; an earlier file
    // of that name is then left as it was, and `reason` says what failed: the
    // file that cannot be opened, or the PDF writer's own failure.
    bool exportSetlistToPDF(QString path, setlist list, bool showBpm, bool showKey, bool showLength,
                            QString* reason = nullptr);

    // Firmware containers.
    bool mergeFiles(const QString& binaryPath, const QString& manifestPath, const QString& outputPath);
    bool unmergeFiles(const QString& containerPath, QJsonDocument& manifest, FirmwarePackage& package,
                      bool unused = false);
    bool unmergeFiles(const QString& containerPath, QJsonDocument& manifest, QByteArray& firstSegment,
                      bool unused = false);
};

// The firmware version a container's manifest names; 0 when it names none.
int manifestVersion(const QJsonDocument& manifest);

// The reflected CRC-32 of ISO-HDLC (zlib's crc32).
quint32 calculateCRC32(const QByteArray& data);
// The same over a file's contents; 0 with a warning when it cannot be read.
quint32 calculateCRC32(const QString& filePath);
