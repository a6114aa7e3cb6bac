/*
 * Detects DFU devices and flashes firmware packages. A one-second timer lists DFU devices and
 * emits deviceAdded or deviceRemoved for each index that appeared or disappeared since the last
 * poll, and it skips polls while busy. doFlash() writes every segment to a temporary file,
 * connects to the first listed device with retries, and can mass-erase. It then downloads each
 * segment at its address while m_progress counts bytes, and starts the firmware at
 * FlashBaseAddress. However the flash ends, the staged files are removed, the library's list is
 * freed and flashComplete reports the result.
 */
#include "cpworker.h"

#include "cubeprogrammercontroller.h"
#include "cubeprogrammerloader.h"
#include "logcategories.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>

#include <cstring>
#include <string>

namespace {

constexpr int pollIntervalMs = 1000;
constexpr int connectAttempts = 3;
constexpr unsigned long connectPauseMs = 500;
constexpr int usbIndexLength = 10;

QString usbIndexOf(const dfuDeviceInfo& device)
{
    const char* text = device.usbIndex;
    // The index may fill all usbIndexLength bytes with no terminator, so the search is bounded and
    // a missing terminator takes the full length.
    const void* terminator = std::memchr(text, '\0', usbIndexLength);
    const int length = terminator ? static_cast<int>(static_cast<const char*>(terminator) - text) : usbIndexLength;
    return QString::fromLatin1(text, length);
}

QString failureText(const char* format, int code)
{
    return QString::fromLatin1(format).arg(code);
}

// Where temporary firmware files may go, best first. An unusable system
// temporary folder reads as an empty path, which must not become "/".
QStringList temporaryFolders()
{
    QStringList folders;
    // The system temporary folder comes first; a cache folder equal to it is not tried twice.
    for (const QString& folder : {QDir::tempPath(), QStandardPaths::writableLocation(QStandardPaths::CacheLocation)}) {
        if (!folder.isEmpty() && !folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

} // namespace

CpWorker::CpWorker(QObject* parent)
    : QObject(parent)
    , pollTimer(new QTimer(this))
{
    pollTimer->setInterval(pollIntervalMs);
    connect(pollTimer, &QTimer::timeout, this, &CpWorker::onPollTimer);
}

void CpWorker::startPolling()
{
    pollTimer->start();
}

void CpWorker::stopPolling()
{
    pollTimer->stop();
}

void CpWorker::forgetDevices()
{
    // Clearing makes the next poll report every listed device as appeared again.
    if (knownDevices.isEmpty())
        return;
    qCInfo(catCubeProg) << "Forgetting known DFU devices — detection re-armed";
    knownDevices.clear();
}

// The USB indexes of the listed DFU devices, in list order. The caller frees
// the library's list with deleteInterfaceList.
QStringList CpWorker::listDevices()
{
    dfuDeviceInfo* devices = nullptr;
    const int count =
        CubeProgrammerApi::getDfuDeviceList(&devices, CubeProgrammerApi::DfuProductId, CubeProgrammerApi::DfuVendorId);
    QStringList indexes;
    // A null list gives no indexes whatever count says.
    for (int i = 0; devices && i < count; ++i)
        indexes.append(usbIndexOf(devices[i]));
    return indexes;
}

void CpWorker::onPollTimer()
{
    // Skipped ticks emit nothing and leave knownDevices as it was.
    if (busy)
        return;
    const QStringList current = listDevices();
    for (const QString& index : current) {
        if (knownDevices.contains(index))
            continue;
        qCInfo(catCubeProg).noquote() << "DFU device appeared:" << index;
        knownDevices.append(index);
        emit deviceAdded();
    }
    // Each known index missing from the current list is reported once, since knownDevices is then
    // replaced by the current list.
    for (const QString& index : std::as_const(knownDevices)) {
        if (current.contains(index))
            continue;
        qCInfo(catCubeProg).noquote() << "DFU device disappeared:" << index;
        emit deviceRemoved();
    }
    knownDevices = current;
    // Frees the list listDevices() obtained, after its indexes were copied into QStrings.
    CubeProgrammerApi::deleteInterfaceList();
}

void CpWorker::doFlash(const FirmwarePackage& package, bool massErase)
{
    // While busy is set, onPollTimer() returns early.
    busy = true;
    CubeProgrammerController::clearLinkErrors();
    // Every file is written before the unit is touched: a folder that takes
    // no file must not cost the unit its firmware after an erase.
    QStringList stagedFiles;
    QString error = stageSegments(package, stagedFiles);
    if (error.isEmpty())
        error = runFlashSequence(package, stagedFiles, massErase);
    // Runs whether staging or the flash failed, so no staged file outlives doFlash().
    removeStagedFiles();
    CubeProgrammerApi::deleteInterfaceList();
    const bool success = error.isEmpty();
    if (success)
        emit executeSucceeded();
    busy = false;
    emit flashComplete(success, error);
}

// One temporary file per segment, in segment order; on failure the files
// written so far stay listed for removal.
QString CpWorker::stageSegments(const FirmwarePackage& package, QStringList& stagedFiles)
{
    for (const FirmwareSegment& segment : package.segments) {
        QString reason;
        const QString path = writeFirmwareToTempFile(segment.data, &reason);
        if (path.isEmpty())
            return QStringLiteral("Failed to write temporary firmware file: %1").arg(reason);
        stagedFiles.append(path);
        // stagedFiles keeps segment order for the download, while staged, under stagedGuard, is
        // the list removeStagedFiles() deletes.
        QMutexLocker lock(&stagedGuard);
        staged.append(path);
    }
    return QString();
}

void CpWorker::removeStagedFiles()
{
    QStringList stagedFiles;
    {
        QMutexLocker lock(&stagedGuard);
        // Swapping under the lock empties staged, and the removals then run without holding the
        // mutex.
        stagedFiles.swap(staged);
    }
    for (const QString& path : std::as_const(stagedFiles)) {
        if (!QFile::remove(path))
            qCWarning(catCubeProg).noquote() << "Could not delete temporary firmware file" << path;
    }
}

// The whole flash from staged files; an empty result means the new firmware runs.
QString CpWorker::runFlashSequence(const FirmwarePackage& package, const QStringList& stagedFiles, bool massErase)
{
    const QStringList devices = listDevices();
    if (devices.isEmpty())
        return QStringLiteral("No DFU device found");

    // With several devices present, only the first listed one is flashed.
    int result = connectWithRetries(devices.first());
    if (result != 0)
        return failureText("Failed to connect to DFU device (error %1)", result);

    if (massErase) {
        emit flashPhase(QStringLiteral("Erasing flash"));
        result = CubeProgrammerApi::massErase(nullptr);
        if (result != 0) {
            // Every failure after the connect disconnects before returning.
            CubeProgrammerApi::disconnect();
            return failureText("Mass erase failed (error %1)", result);
        }
    }

    // Progress counts bytes over all segments: downloadSegment() opens each one with
    // beginSegment(), and endSegment() closes it once its download returns 0.
    m_progress.begin(package.totalSize());
    emit flashPhase(QStringLiteral("Writing"));
    for (int index = 0; index < package.segments.size(); ++index) {
        // stageSegments() appended the files in segment order, so the index picks this segment's
        // file.
        result = downloadSegment(package.segments.at(index), stagedFiles.at(index));
        if (result != 0) {
            CubeProgrammerApi::disconnect();
            return failureText("Firmware download failed (error %1)", result);
        }
        m_progress.endSegment();
    }

    // Execution always starts at FlashBaseAddress, whatever addresses the segments used.
    result = CubeProgrammerApi::execute(FlashBaseAddress);
    if (result != 0) {
        CubeProgrammerApi::disconnect();
        return failureText("Execute failed (error %1)", result);
    }
    return QString();
}

int CpWorker::connectWithRetries(const QString& usbIndex)
{
    // The Latin-1 bytes stay alive across every attempt, since the library is handed a pointer
    // into them.
    QByteArray index = usbIndex.toLatin1();
    int result = -1;
    for (int attempt = 1; attempt <= connectAttempts; ++attempt) {
        result = CubeProgrammerApi::connectDfuBootloader(index.data());
        if (result == 0)
            return 0;
        qCWarning(catCubeProg) << "connectDfuBootloader attempt" << attempt << "failed, result:" << result;
        // Three attempts with 500 ms between them wait one second at most, and the last failure's
        // code is returned.
        if (attempt < connectAttempts)
            QThread::msleep(connectPauseMs);
    }
    return result;
}

int CpWorker::downloadSegment(const FirmwareSegment& segment, const QString& stagedFile)
{
    m_progress.beginSegment(segment.data.size());
    const std::wstring widePath = QDir::toNativeSeparators(stagedFile).toStdWString();
    // The wide path lives in a local so the pointer stays valid for the whole call.
    return CubeProgrammerApi::downloadFile(widePath.c_str(), segment.address, 0, 0, L"");
}

QString CpWorker::writeFirmwareToTempFile(const QByteArray& bytes, QString* whyNot)
{
    const QStringList folders = temporaryFolders();
    // The first folder that takes the whole file wins; a failure falls through to the next.
    for (const QString& folder : folders) {
        const QString path = writeFirmwareToFolder(folder, bytes);
        if (!path.isEmpty())
            return path;
    }
    const QString reason = QStringLiteral("no folder for temporary files can be written (tried %1)")
                               .arg(folders.join(QStringLiteral(", ")));
    qCWarning(catCubeProg).noquote() << "Cannot write a temporary firmware file:" << reason;
    if (whyNot)
        *whyNot = reason;
    return QString();
}

QString CpWorker::writeFirmwareToFolder(const QString& folder, const QByteArray& bytes)
{
    if (!QDir().mkpath(folder))
        return QString();
    QTemporaryFile file(folder + QStringLiteral("/folvar_fw_XXXXXX.bin"));
    // The file must outlive this object for the download; removeStagedFiles() deletes it later.
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    // A short write would flash a truncated image.
    const bool complete = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!complete) {
        qCWarning(catCubeProg).noquote() << "Could not write temporary firmware file" << file.fileName();
        // A partial file is deleted before the next folder is tried.
        file.remove();
        return QString();
    }
    return file.fileName();
}
