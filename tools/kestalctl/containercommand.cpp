/*
 * Implements the container commands verify, merge and split on top of FileManager's reading and
 * writing of firmware containers. readContainer is the check all three share: it unmerges a
 * container into a package and its manifest, takes the failure reason from the last
 * default-category log line, and rejects a container that holds no bytes. verify prints a summary
 * of the container. merge builds the container in a temporary folder beside the output, checks it
 * with readContainer and only then writes it over the target. split checks the container, then
 * writes the manifest and the joined segment data as a pair.
 */
#include "containercommand.h"

#include "commandarguments.h"
#include "console.h"
#include "exitcode.h"
#include "filemanager.h"
#include "firmwarepackage.h"
#include "wholefilewriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

const QString ManifestFileName = QStringLiteral("manifest.json");
const QString BinaryFileName = QStringLiteral("binary.bin");
const QString MultiSegmentType = QStringLiteral("BIN_MULTI");

// 0x followed by eight upper-case hex digits.
QString hex32(quint32 value)
{
    // 255 becomes "ff", is padded to "000000ff" and upper-cased to give "0x000000FF".
    return QStringLiteral("0x") + QString::number(value, 16).rightJustified(8, QLatin1Char('0')).toUpper();
}

QString segmentLine(int index, const FirmwareSegment& segment, bool multiSegment)
{
    // Multi-segment containers get a SHA-256 digest for each segment; any other type gets a
    // CRC-32.
    const QString digest = multiSegment
        ? QStringLiteral("sha256 %1")
              .arg(QString::fromLatin1(QCryptographicHash::hash(segment.data, QCryptographicHash::Sha256).toHex()))
        : QStringLiteral("crc32 %1").arg(hex32(calculateCRC32(segment.data)));
    // A segment without a name shows no quotes at all.
    const QString name = segment.name.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(segment.name);
    return QStringLiteral("  segment %1%2: address %3, %4 bytes, %5")
        .arg(QString::number(index + 1), name, hex32(segment.address), QString::number(segment.data.size()), digest);
}

// The libraries explain a failed file operation in the last line they logged.
QString loggedReason()
{
    const QString line = Console::lastDefaultLine();
    // The callers clear the remembered line before each library call, so an empty line means the
    // library logged nothing since then.
    return line.isEmpty() ? QStringLiteral("unknown reason") : line;
}

bool cannotWrite(const QString& path, const QString& reason)
{
    Console::printError(
        QStringLiteral("Cannot write %1: %2. Check the folder's permissions and free space.").arg(path, reason));
    return false;
}

bool writeWhole(const QString& path, const QByteArray& bytes)
{
    QString reason;
    // cannotWrite runs only when the write failed, and its false keeps the result false.
    return WholeFileWriter::write(path, bytes, reason) || cannotWrite(path, reason);
}

// Half a pair would be merged into a container that no longer matches.
bool writePair(const QString& firstPath, const QByteArray& first, const QString& secondPath, const QByteArray& second)
{
    QString failedPath;
    QString reason;
    // failedPath names whichever of the two files could not be written.
    return WholeFileWriter::writePair(firstPath, first, secondPath, second, failedPath, reason)
        || cannotWrite(failedPath, reason);
}

QByteArray segmentBytes(const FirmwarePackage& package)
{
    QByteArray bytes;
    for (const FirmwareSegment& segment : package.segments)
        bytes += segment.data;
    return bytes;
}

// Puts the finished, checked file in the target's place in one step, so that a
// failure leaves an earlier file as it was.
bool moveIntoPlace(const QString& finished, const QString& target)
{
    QFile draft(finished);
    if (!draft.open(QIODevice::ReadOnly)) {
        Console::printError(
            QStringLiteral("Cannot read back the container just built (%1): %2.").arg(finished, draft.errorString()));
        return false;
    }
    // The bytes go to the target through the writer; the draft stays in the temporary folder and
    // is removed with it.
    return writeWhole(target, draft.readAll());
}

int invalidContainer(const QString& path, const QString& reason)
{
    Console::printError(QStringLiteral("%1 is not a valid firmware container: %2").arg(path, reason));
    Console::printNote(QStringLiteral("Check the path, or get the container again: this one is damaged, "
                                      "incomplete or not a Kestal firmware container."));
    return ExitFailure;
}

} // namespace

bool ContainerCommand::readContainer(const QString& path, FirmwarePackage& package, QString& manifestText,
                                     QString& reason)
{
    // Cleared first, so that a failure reason comes from this read and not from an earlier
    // operation.
    Console::forgetDefaultLines();
    QJsonDocument manifest;
    FileManager files;
    if (!files.unmergeFiles(path, manifest, package)) {
        reason = loggedReason();
        return false;
    }
    // The update refuses an image without a byte; so does every check here.
    if (package.totalSize() == 0) {
        reason = QStringLiteral("it holds no firmware");
        return false;
    }
    // This indented JSON is what split writes as manifest.json.
    manifestText = QString::fromUtf8(manifest.toJson(QJsonDocument::Indented));
    return true;
}

QString ContainerCommand::summary(const QString& path, const FirmwarePackage& package)
{
    // An exact match on the type string decides the digest used on every segment line.
    const bool multiSegment = package.type == MultiSegmentType;
    QStringList lines = {
        QStringLiteral("%1: valid firmware container").arg(path),
        QStringLiteral("  version %1").arg(package.version),
        QStringLiteral("  type %1").arg(package.type.isEmpty() ? QStringLiteral("(none)") : package.type),
        QStringLiteral("  %1 segment(s), %2 bytes").arg(package.segments.size()).arg(package.totalSize()),
    };
    for (int index = 0; index < package.segments.size(); ++index)
        lines.append(segmentLine(index, package.segments.at(index), multiSegment));
    return lines.join(QLatin1Char('\n'));
}

int ContainerCommand::verify(const CommandArguments& arguments)
{
    const QString path = arguments.operand(0);
    FirmwarePackage package;
    QString manifestText;
    QString reason;
    if (!readContainer(path, package, manifestText, reason))
        return invalidContainer(path, reason);
    Console::printResult(summary(path, package));
    return ExitSuccess;
}

int ContainerCommand::merge(const CommandArguments& arguments)
{
    const QString binaryPath = arguments.operand(0);
    const QString manifestPath = arguments.operand(1);
    const QString outputPath = arguments.operand(2);
    // Checked before anything is built, so an existing output without --force stops the command
    // before any work is done.
    if (arguments.refuseToReplace({outputPath}))
        return ExitFailure;

    // Built and checked aside, so that a manifest that does not describe the
    // binary leaves no container behind and an earlier file untouched.
    QTemporaryDir workFolder(QFileInfo(outputPath).absolutePath() + QStringLiteral("/.kestalctl-XXXXXX"));
    // The folder is made in the output's folder; it fails when that folder is missing or cannot be
    // written.
    if (!workFolder.isValid()) {
        Console::printError(QStringLiteral("Cannot write in the folder of %1. Check that it exists and that you "
                                           "may write there.")
                                .arg(outputPath));
        return ExitFailure;
    }
    // The draft keeps the output's file name inside the temporary folder.
    const QString draft = workFolder.filePath(QFileInfo(outputPath).fileName());
    Console::forgetDefaultLines();
    FileManager files;
    // A failed build leaves only the temporary folder, which is removed when workFolder goes out
    // of scope.
    if (!files.mergeFiles(binaryPath, manifestPath, draft)) {
        Console::printError(QStringLiteral("Cannot build %1: %2").arg(outputPath, loggedReason()));
        return ExitFailure;
    }
    FirmwarePackage package;
    QString manifestText;
    QString reason;
    // A manifest that does not match the binary is caught here, after mergeFiles succeeded, and
    // the target is never touched.
    if (!readContainer(draft, package, manifestText, reason)) {
        Console::printError(QStringLiteral("%1 was not written: the manifest %2 does not describe the binary %3: %4")
                                .arg(outputPath, manifestPath, binaryPath, reason));
        return ExitFailure;
    }
    if (!moveIntoPlace(draft, outputPath))
        return ExitFailure;
    Console::printResult(summary(outputPath, package));
    return ExitSuccess;
}

int ContainerCommand::split(const CommandArguments& arguments)
{
    const QString path = arguments.operand(0);
    const QDir folder(arguments.operand(1));
    FirmwarePackage package;
    QString manifestText;
    QString reason;
    // The container is checked before anything touches DIR, so a bad container creates no folder.
    if (!readContainer(path, package, manifestText, reason))
        return invalidContainer(path, reason);

    const QString manifestPath = folder.filePath(ManifestFileName);
    const QString binaryPath = folder.filePath(BinaryFileName);
    // One existing file is enough to refuse, and neither file is written then.
    if (arguments.refuseToReplace({manifestPath, binaryPath}))
        return ExitFailure;
    // mkpath(".") creates DIR together with any missing parents, and succeeds when DIR already
    // exists.
    if (!folder.mkpath(QStringLiteral("."))) {
        Console::printError(
            QStringLiteral("Cannot create the folder %1. Check its parent's permissions.").arg(folder.path()));
        return ExitFailure;
    }
    // The binary is the segments back to back; the manifest is the indented JSON from
    // readContainer.
    if (!writePair(manifestPath, manifestText.toUtf8(), binaryPath, segmentBytes(package)))
        return ExitFailure;
    Console::printResult(summary(path, package));
    Console::printResult(QStringLiteral("Wrote %1 and %2").arg(manifestPath, binaryPath));
    return ExitSuccess;
}
