/*
 * Checks that each of the program's file writers either puts every byte in place or fails with a
 * reason, and that the old files in the folder are never replaced by a partial result.
 * FillingDevice tests the low-level write loop in memory, taking bytes in small parts and then
 * refusing. For the real writers, seedFolder places old files, runWriter runs one writer chosen by
 * a data row, and entries lists the folder before and after. Any leftover temporary file or
 * changed content fails the test. The writes are made to fail either by a per-process file size
 * limit or, where mounting is allowed, by a tiny tmpfs filled to the brim.
 */
#include "filemanager.h"
#include "kestaldata.h"
#include "testfiles.h"
#include "unitbackup.h"
#include "wholefilewriter.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>

namespace {

// A device that takes at most `room` bytes, then refuses with the system's reason.
class FillingDevice : public QBuffer {
public:
    // The buffer is opened here so tests can write at once; `room` caps the total it holds and
    // `chunk` caps each single write, forcing the writer to loop.
    explicit FillingDevice(qint64 room, qint64 chunk)
        : room(room)
        , chunk(chunk)
    {
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 writeData(const char* data, qint64 length) override
    {
        // Space left is measured against what the buffer already holds: with room 40, chunk 100
        // and 100 bytes, the first call takes 40, the next finds 0 left and fails.
        const qint64 left = room - size();
        if (left <= 0) {
            // The error text is what writeAll must hand back as its reason, and
            // takesEveryByteOrSaysWhy compares it word for word.
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        // With room 100 and chunk 7, each call stores at most 7 bytes, so 100 bytes need fifteen
        // calls, the last storing 2.
        return QBuffer::writeData(data, std::min({length, left, chunk}));
    }

private:
    qint64 room;
    qint64 chunk;
};

// Selects which writer runWriter drives; each value is one data row of the folder tests.
enum class Writer { DataFile, Backup, Pdf, Container, SplitPair };

// Content of the seeded "target" and "second"; the tests read it back to prove neither was
// replaced.
const QByteArray OldBytes = QByteArrayLiteral("the earlier file");

// Three setlists of 40 tracks each give every writer a sizeable output to write.
void fillSetlists(KestalData& data)
{
    for (int index = 0; index < 3; ++index) {
        setlist list {0, QStringLiteral("Set %1").arg(index), {}};
        for (int position = 0; position < 40; ++position) {
            track entry;
            entry.name = QStringLiteral("Song %1").arg(position);
            entry.bpm = QStringLiteral("120");
            list.tracks.append(entry);
        }
        data.setlists.append(list);
    }
}

// Runs one of the program's writers over the old file(s) in `folder`.
bool runWriter(Writer writer, const QString& folder, QString& reason)
{
    const QDir dir(folder);
    KestalData data;
    fillSetlists(data);
    FileManager files;
    // Each writer aims at "target", except the backup, which names its own file in the folder.
    // Only the data file, backup and split-pair writers fill `reason`, which is why the reason
    // checks below cover just those three.
    switch (writer) {
    case Writer::DataFile:
        return files.writeDataFile(dir.filePath(QStringLiteral("target")), files.formatSetlistToJSON(data.setlists),
                                   QJsonObject(), QJsonObject(), &reason);
    case Writer::Backup: {
        UnitBackup backup(folder);
        const bool written = backup.write(data, UnitBackup::Occasion::BeforeUpdate);
        reason = backup.error();
        return written;
    }
    case Writer::Pdf:
        return files.exportSetlistToPDF(dir.filePath(QStringLiteral("target")), data.setlists.first(), true, true,
                                        true);
    case Writer::Container: {
        const QString binary = dir.filePath(QStringLiteral("input.bin"));
        const QString manifest = dir.filePath(QStringLiteral("input.json"));
        return files.mergeFiles(binary, manifest, dir.filePath(QStringLiteral("target")));
    }
    // Both halves are 6000 bytes, so the limit refuses either; "second" must stay old too, not
    // only the first half's target.
    case Writer::SplitPair: {
        QString failedPath;
        return WholeFileWriter::writePair(dir.filePath(QStringLiteral("target")), QByteArray(6000, 'm'),
                                          dir.filePath(QStringLiteral("second")), QByteArray(6000, 'b'), failedPath,
                                          reason);
    }
    }
    // Reached only for a value outside the enum.
    return false;
}

// The old files every writer must leave alone, and the container's inputs.
bool seedFolder(const QString& folder)
{
    // The binary and manifest are the container writer's inputs; the 8000-byte binary alone
    // exceeds the 1000-byte limit used later.
    const QDir dir(folder);
    return writeFile(dir.filePath(QStringLiteral("target")), OldBytes)
        && writeFile(dir.filePath(QStringLiteral("second")), OldBytes)
        && writeFile(dir.filePath(QStringLiteral("input.bin")), QByteArray(8000, 'x'))
        && writeFile(dir.filePath(QStringLiteral("input.json")), QByteArrayLiteral(R"({"type":"BIN"})"));
}

QStringList entries(const QString& folder)
{
    // Hidden files are included so a dot-named temporary file left behind would change the
    // listing.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Writes beyond `bytes` into any file fail as they would on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG ("File too large") instead
        // of killing the test process.
        std::signal(SIGXFSZ, SIG_IGN);
        // The current limits are saved so the destructor can restore them; only the soft limit is
        // lowered.
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Restored when the object leaves scope, so the limit lasts only as long as the test keeps it.
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &previous); }

private:
    rlimit previous {};
};

} // namespace

// Needed for QTest::addColumn<Writer> and QFETCH to carry the enum in data rows.
Q_DECLARE_METATYPE(Writer)

class TestWholeFileWriter : public QObject {
    Q_OBJECT

private slots:
    void takesEveryByteOrSaysWhy_data();
    void takesEveryByteOrSaysWhy();
    void writers_data();
    // Both folder tests run over the same five writers.
    void shortWriteKeepsTheOldFile_data() { writers_data(); }
    void shortWriteKeepsTheOldFile();
    void fullFileSystemKeepsTheOldFile_data() { writers_data(); }
    void fullFileSystemKeepsTheOldFile();
};

void TestWholeFileWriter::takesEveryByteOrSaysWhy_data()
{
    QTest::addColumn<qint64>("room");
    QTest::addColumn<qint64>("chunk");
    QTest::addColumn<bool>("written");
    QTest::newRow("room for all") << qint64(100) << qint64(100) << true;
    QTest::newRow("taken in small parts") << qint64(100) << qint64(7) << true;
    // 40 of the 100 bytes fit, then the device refuses, so the write as a whole must fail.
    QTest::newRow("part taken, then full") << qint64(40) << qint64(100) << false;
    // Room 0 refuses the very first call.
    QTest::newRow("full from the start") << qint64(0) << qint64(100) << false;
}

void TestWholeFileWriter::takesEveryByteOrSaysWhy()
{
    QFETCH(qint64, room);
    QFETCH(qint64, chunk);
    QFETCH(bool, written);
    FillingDevice device(room, chunk);
    const QByteArray bytes(100, 'k');
    QString reason;
    // writeAll must keep calling after partial writes; on success the device holds exactly the 100
    // bytes, on failure the reason is the device's error string.
    QCOMPARE(WholeFileWriter::writeAll(device, bytes, reason), written);
    if (written)
        QCOMPARE(device.data(), bytes);
    else
        QCOMPARE(reason, QStringLiteral("No space left on device"));
}

void TestWholeFileWriter::writers_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::newRow("data file") << Writer::DataFile;
    QTest::newRow("backup") << Writer::Backup;
    QTest::newRow("setlist PDF") << Writer::Pdf;
    QTest::newRow("merged container") << Writer::Container;
    QTest::newRow("split halves") << Writer::SplitPair;
}

// The file system takes the first bytes and refuses the rest: nothing half
// written may take the old file's place.
void TestWholeFileWriter::shortWriteKeepsTheOldFile()
{
    QFETCH(Writer, writer);
    QTemporaryDir folder;
    QVERIFY(seedFolder(folder.path()));
    const QStringList before = entries(folder.path());
    QString reason;
    bool written = true;
    {
        const FileSizeLimit limit(1000);
        // The limit is scoped so it is lifted before the checks read files and QTest writes its
        // report.
        written = runWriter(writer, folder.path(), reason);
    }
    QVERIFY(!written);
    // Same listing as before: no new file, no leftover temporary, nothing removed.
    QCOMPARE(entries(folder.path()), before);
    QCOMPARE(readFile(QDir(folder.path()).filePath(QStringLiteral("target"))), OldBytes);
    QCOMPARE(readFile(QDir(folder.path()).filePath(QStringLiteral("second"))), OldBytes);
    // The limit makes writes fail with EFBIG, whose system text is "File too large".
    if (writer == Writer::DataFile || writer == Writer::Backup || writer == Writer::SplitPair)
        QVERIFY2(reason.contains(QStringLiteral("File too large")), qPrintable(reason));
}

// A real full file system, where one can be mounted (root, with the right).
void TestWholeFileWriter::fullFileSystemKeepsTheOldFile()
{
    QFETCH(Writer, writer);
    QTemporaryDir folder;
    // Mounting needs privileges; without them the test is skipped, not failed. size=64k keeps the
    // file system small enough to fill quickly.
    if (mount("tmpfs", qPrintable(folder.path()), "tmpfs", 0, "size=64k") != 0)
        QSKIP("No small file system can be mounted here");
    // The guard is declared after `folder`, so it runs first and detaches the mount before the
    // temporary folder is removed; MNT_DETACH unmounts even if files are still open.
    const auto unmount = qScopeGuard([&folder] { umount2(qPrintable(folder.path()), MNT_DETACH); });
    QVERIFY(seedFolder(folder.path()));
    QFile filler(QDir(folder.path()).filePath(QStringLiteral("filler")));
    // Unbuffered so every write reaches the file system and the loop sees the first refusal at
    // once.
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    // Writes 1 KiB at a time until the file system takes nothing more.
    while (filler.write(QByteArray(1024, 'f')) > 0) { }
    filler.close();
    // Taken after filling so the filler file is part of the expected listing.
    const QStringList before = entries(folder.path());
    QString reason;
    QVERIFY(!runWriter(writer, folder.path(), reason));
    QCOMPARE(entries(folder.path()), before);
    QCOMPARE(readFile(QDir(folder.path()).filePath(QStringLiteral("target"))), OldBytes);
    // On a truly full file system the reason is the ENOSPC text rather than the file-size one.
    if (writer == Writer::DataFile || writer == Writer::Backup || writer == Writer::SplitPair)
        QVERIFY2(reason.contains(QStringLiteral("No space left on device")), qPrintable(reason));
}

// QTEST_MAIN chooses the application object from the Qt modules the test links.
QTEST_MAIN(TestWholeFileWriter)
#include "tst_wholefilewriter.moc"
