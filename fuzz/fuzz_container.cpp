// Firmware containers: arbitrary bytes read as a ".kbf" file, in both forms of
// the reader.
#include "filemanager.h"
#include "fuzzenvironment.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    startQuietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = inputBytes(data, size);
    const QString path = writeScratchFile(bytes);
    FileManager files;

    QJsonDocument manifest;
    FirmwarePackage package;
    const bool read = files.unmergeFiles(path, manifest, package);
    FUZZ_CHECK(read == package.valid);
    // Every segment is a piece of the file: nothing is made up or read twice.
    if (read)
        FUZZ_CHECK(package.totalSize() <= bytes.size());

    QJsonDocument sameManifest;
    QByteArray firstSegment;
    FUZZ_CHECK(files.unmergeFiles(path, sameManifest, firstSegment) == read);
    if (read)
        FUZZ_CHECK(firstSegment == (package.segments.isEmpty() ? QByteArray() : package.segments.first().data));
    return 0;
}
