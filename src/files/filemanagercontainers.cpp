// FileManager's firmware-container operations.
#include "filemanager.h"
#include "firmwarepackage.h"
#include "wholefilewriter.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QtEndian>

#include <cmath>
#include <limits>
#include <zlib.h>

namespace {

constexpr qint64 crcChunkSize = 4096;
constexpr int lengthFieldSize = 4;

quint32 crcUpdate(quint32 crc, const char* bytes, qint64 size)
{
    return static_cast<quint32>(crc32_z(crc, reinterpret_cast<const Bytef*>(bytes), static_cast<z_size_t>(size)));
}

// The manifest's "crc" truncated toward zero; its low 32 bits, also for
// values above 2^31 or outside any integer range.
quint32 lowBitsOfNumber(double value)
{
    if (!std::isfinite(value))
        return 0;
    double remainder = std::fmod(std::trunc(value), 4294967296.0);
    if (remainder < 0)
        remainder += 4294967296.0;
    return static_cast<quint32>(remainder);
}

// A non-empty text address: C-style base detection, must fit in 32 bits.
bool parseAddressText(const QString& text, quint32& address)
{
    // Qt reads a "0b" prefix as binary; C reads it as a zero followed by garbage.
    QStringView digits = QStringView(text).trimmed();
    if (digits.startsWith(QLatin1Char('+')))
        digits = digits.mid(1);
    if (digits.startsWith(QLatin1String("0b"), Qt::CaseInsensitive))
        return false;
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 0);
    if (!ok || value > 0xFFFFFFFFull)
        return false;
    address = static_cast<quint32>(value);
    return true;
}

// A numeric address: a whole number from 0 to 2^32 - 1.
bool parseAddressNumber(double value, quint32& address)
{
    if (!std::isfinite(value) || value != std::trunc(value) || value < 0 || value > 4294967295.0)
        return false;
    address = static_cast<quint32>(value);
    return true;
}

// A segment written at an address nobody meant would overwrite the chip at 0,
// so an address that is missing or unreadable refuses the container.
bool parseAddress(const QJsonValue& value, quint32& address)
{
    if (value.isString())
        return parseAddressText(value.toString(), address);
    return value.isDouble() && parseAddressNumber(value.toDouble(), address);
}

// The address as the manifest wrote it.
QString addressForLog(const QJsonValue& value)
{
    if (value.isUndefined())
        return QStringLiteral("(missing)");
    const QByteArray wrapped = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// Splits the container into manifest text and blob, never reading or
// allocating past the end of the file. False when the length field does not fit.
bool readContainer(QFile& file, QByteArray& manifestText, QByteArray& blob)
{
    const QByteArray lengthField = file.read(lengthFieldSize);
    if (lengthField.size() < lengthFieldSize)
        return false;
    const qint32 manifestLength = qFromBigEndian<qint32>(lengthField.constData());
    const qint64 bytesAfterField = file.size() - lengthFieldSize;
    if (manifestLength < 0 || manifestLength > bytesAfterField)
        return false;
    manifestText = file.read(manifestLength);
    blob = file.readAll();
    return manifestText.size() == manifestLength;
}

// The whole file; false after a read error, which would otherwise leave a
// truncated image that looks complete.
bool readWholeFile(QFile& file, QByteArray& bytes)
{
    bytes = file.readAll();
    if (file.error() == QFileDevice::NoError)
        return true;
    qDebug() << "Failed to read" << file.fileName() << file.errorString();
    return false;
}

bool readSegment(const QJsonObject& entry, int index, const QByteArray& blob, qint64& offset, FirmwareSegment& segment)
{
    const QJsonValue addressValue = entry.value(QStringLiteral("address"));
    if (!parseAddress(addressValue, segment.address)) {
        qDebug().noquote() << "Invalid segment address:" << addressForLog(addressValue);
        return false;
    }

    const qint32 size = entry.value(QStringLiteral("size")).toInt();
    segment.name = entry.value(QStringLiteral("name")).toString();
    segment.sha256 = QByteArray::fromHex(entry.value(QStringLiteral("sha256")).toString().toLatin1());

    if (size < 0) {
        qDebug() << "Segment" << index << "has a negative size:" << size;
        return false;
    }
    if (offset + size > blob.size()) {
        qDebug() << "Segment" << index << "exceeds blob size";
        return false;
    }
    segment.data = blob.mid(offset, size);
    if (QCryptographicHash::hash(segment.data, QCryptographicHash::Sha256) != segment.sha256) {
        qDebug() << "SHA256 mismatch for segment" << segment.name;
        return false;
    }
    offset += size;
    return true;
}

bool readMultiSegmentImage(const QJsonObject& manifest, const QByteArray& blob, FirmwarePackage& package)
{
    const QJsonArray entries = manifest.value(QStringLiteral("segments")).toArray();
    qint64 offset = 0;
    for (int index = 0; index < entries.size(); ++index) {
        FirmwareSegment segment;
        if (!readSegment(entries.at(index).toObject(), index, blob, offset, segment))
            return false;
        package.segments.append(segment);
    }
    package.valid = true;
    return true;
}

bool readSingleImage(const QJsonObject& manifest, const QByteArray& blob, FirmwarePackage& package)
{
    const quint32 expected = lowBitsOfNumber(manifest.value(QStringLiteral("crc")).toDouble());
    const quint32 computed = calculateCRC32(blob);
    if (expected != computed) {
        qDebug() << "CRC32 mismatch: expected" << expected << "got" << computed;
        return false;
    }
    FirmwareSegment segment;
    segment.address = FlashBaseAddress;
    segment.data = blob;
    package.segments.append(segment);
    package.valid = true;
    return true;
}

} // namespace

bool FileManager::mergeFiles(const QString& binaryPath, const QString& manifestPath, const QString& outputPath)
{
    QFile binaryFile(binaryPath);
    if (!binaryFile.open(QIODevice::ReadOnly)) {
        qDebug() << "Failed to open binary file for reading:" << binaryPath;
        return false;
    }
    QFile manifestFile(manifestPath);
    if (!manifestFile.open(QIODevice::ReadOnly)) {
        qDebug() << "Failed to open JSON file for reading:" << manifestPath;
        return false;
    }
    // Both inputs are read before the output is opened, so that an output
    // path naming one of the inputs cannot destroy it.
    QByteArray manifestText;
    QByteArray binary;
    if (!readWholeFile(manifestFile, manifestText) || !readWholeFile(binaryFile, binary))
        return false;
    if (manifestText.size() > std::numeric_limits<qint32>::max()) {
        qDebug() << "Manifest too large for a container:" << manifestPath;
        return false;
    }

    // The previous output survives untouched unless the whole container is written.
    char lengthField[lengthFieldSize];
    qToBigEndian<qint32>(static_cast<qint32>(manifestText.size()), lengthField);
    const QByteArray container = QByteArray(lengthField, lengthFieldSize) + manifestText + binary;
    QString reason;
    if (!WholeFileWriter::write(outputPath, container, reason)) {
        qDebug() << "Failed to write output file:" << outputPath << reason;
        return false;
    }
    return true;
}

bool FileManager::unmergeFiles(const QString& containerPath, QJsonDocument& manifest, FirmwarePackage& package,
                               bool /*unused*/)
{
    QFile file(containerPath);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "Failed to open merged file for reading:" << containerPath;
        return false;
    }
    QByteArray manifestText;
    QByteArray blob;
    const bool lengthFits = readContainer(file, manifestText, blob);
    file.close();

    manifest = lengthFits ? QJsonDocument::fromJson(manifestText) : QJsonDocument();
    if (manifest.isNull() || !manifest.isObject()) {
        qDebug() << "Failed to parse manifest JSON in" << containerPath;
        return false;
    }

    const QJsonObject root = manifest.object();
    package.version = root.value(QStringLiteral("version")).toInt();
    package.type = root.value(QStringLiteral("type")).toString();
    if (package.type == QLatin1String("BIN_MULTI"))
        return readMultiSegmentImage(root, blob, package);
    return readSingleImage(root, blob, package);
}

bool FileManager::unmergeFiles(const QString& containerPath, QJsonDocument& manifest, QByteArray& firstSegment,
                               bool unused)
{
    FirmwarePackage package;
    if (!unmergeFiles(containerPath, manifest, package, unused))
        return false;
    firstSegment = package.segments.isEmpty() ? QByteArray() : package.segments.first().data;
    return true;
}

quint32 calculateCRC32(const QByteArray& data)
{
    return crcUpdate(0, data.constData(), data.size());
}

quint32 calculateCRC32(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Cannot open file:" << filePath;
        return 0;
    }
    quint32 crc = 0;
    QByteArray chunk;
    while (!(chunk = file.read(crcChunkSize)).isEmpty())
        crc = crcUpdate(crc, chunk.constData(), chunk.size());
    // The CRC of part of the file would pass for the file's own.
    if (file.error() != QFileDevice::NoError) {
        qWarning() << "Cannot read file:" << filePath << file.errorString();
        return 0;
    }
    return crc;
}
