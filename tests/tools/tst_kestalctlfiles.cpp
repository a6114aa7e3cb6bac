/*
 * Runs kestalctl as a separate process, with a temporary folder as its working directory, on
 * firmware containers and data files built here, and checks exit codes, printed text and what is
 * left on disk. A container is a four-byte big-endian manifest length, then the compact JSON
 * manifest, then the binary. container and multiSegmentManifest build good containers, and
 * initTestCase derives damaged copies from them. The tests cover verify, merge and split, the
 * refusal to overwrite without --force, the data file checks that restore makes, usage errors and
 * help. initTestCase must run first, because the other tests read its files and byte arrays.
 */
#include "filemanager.h"
#include "kestalctlrun.h"
#include "testfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

// kestalctl's work on files (firmware containers, the data file checks before a
// restore) and its command line, run as a user would. No device is needed.
class TestKestalctlFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void verify_data();
    void verify();
    void mergeThenSplitRebuildsTheContainer();
    void mergeKeepsNoContainerTheManifestDoesNotDescribe();
    void splitLeavesNoHalfPair_data();
    void splitLeavesNoHalfPair();
    void refusesToReplaceFilesWithoutForce_data();
    void refusesToReplaceFilesWithoutForce();
    void restoreRefusesFileBeforeTouchingTheUnit_data();
    void restoreRefusesFileBeforeTouchingTheUnit();
    void usageErrors_data();
    void usageErrors();
    void helpListsTheCommands();

private:
    // Joins a name, which may include subfolders, onto the temporary folder that is also the
    // tool's working directory.
    QString path(const QString& name) const { return folder.filePath(name); }
    static QByteArray container(const QJsonObject& manifest, const QByteArray& blob);
    void writeFile(const QString& name, const QByteArray& bytes) const;
    static QJsonObject multiSegmentManifest(const QByteArray& first, const QByteArray& second);

    QTemporaryDir folder;
    // Filled once in initTestCase and reused by the merge and split tests to rebuild matching
    // containers.
    QByteArray bootloader;
    QByteArray application;
};

QByteArray TestKestalctlFiles::container(const QJsonObject& manifest, const QByteArray& blob)
{
    // The manifest is compact JSON, and the header holds its exact byte count. For example, a
    // 60-byte manifest gives the header bytes 00 00 00 3C.
    const QByteArray manifestText = QJsonDocument(manifest).toJson(QJsonDocument::Compact);
    char length[4];
    qToBigEndian<qint32>(static_cast<qint32>(manifestText.size()), length);
    return QByteArray(length, 4) + manifestText + blob;
}

// Writes bytes under a name relative to the temporary folder and records a test failure if the
// write fails.
void TestKestalctlFiles::writeFile(const QString& name, const QByteArray& bytes) const
{
    QVERIFY(::writeFile(path(name), bytes));
}

QJsonObject TestKestalctlFiles::multiSegmentManifest(const QByteArray& first, const QByteArray& second)
{
    // Each segment carries its size and the hex SHA-256 of its bytes, which container verify
    // compares with the blob. Addresses are given as hex strings.
    const auto segment = [](const QString& name, const QString& address, const QByteArray& data) {
        return QJsonObject {
            {QStringLiteral("name"), name},
            {QStringLiteral("address"), address},
            {QStringLiteral("size"), data.size()},
            {QStringLiteral("sha256"),
             QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex())},
        };
    };
    // The blob paired with this manifest must be first followed by second, in that order, for the
    // sizes and hashes to line up.
    return QJsonObject {
        {QStringLiteral("version"), 553},
        {QStringLiteral("type"), QStringLiteral("BIN_MULTI")},
        {QStringLiteral("segments"),
         QJsonArray {segment(QStringLiteral("bootloader"), QStringLiteral("0x08000000"), first),
                     segment(QStringLiteral("application"), QStringLiteral("0x08010000"), second)}},
    };
}

void TestKestalctlFiles::initTestCase()
{
    QVERIFY(folder.isValid());
    // Patterned bytes (the index times 7, wrapped to a char). The sizes of 300 and 1000 give the
    // 1300-byte total that a verify row expects.
    for (int index = 0; index < 300; ++index)
        bootloader.append(static_cast<char>(index * 7));
    for (int index = 0; index < 1000; ++index)
        application.append(static_cast<char>(index * 13 + 1));

    const QByteArray multi = container(multiSegmentManifest(bootloader, application), bootloader + application);
    writeFile(QStringLiteral("multi.kbf"), multi);
    QByteArray flipped = multi;
    // Flips the lowest bit of the tenth byte from the end. That byte lies in the last 1000 bytes,
    // the application segment, so only that segment's SHA-256 stops matching.
    flipped[flipped.size() - 10] = static_cast<char>(flipped.at(flipped.size() - 10) ^ 0x01);
    writeFile(QStringLiteral("multi-corrupted.kbf"), flipped);
    // One byte short, so the blob no longer covers both segment sizes.
    writeFile(QStringLiteral("multi-truncated.kbf"), multi.left(multi.size() - 1));
    // Keeps the 4-byte length but only 16 bytes of manifest, so the JSON cannot be parsed.
    writeFile(QStringLiteral("cut-in-manifest.kbf"), multi.left(20));
    QJsonObject fractional = multiSegmentManifest(bootloader, application);
    QJsonArray segments = fractional.value(QStringLiteral("segments")).toArray();
    QJsonObject first = segments.at(0).toObject();
    // A JSON number with a fractional part replaces the hex string, and verify rejects it as an
    // address.
    first.insert(QStringLiteral("address"), 1.5);
    segments.replace(0, first);
    fractional.insert(QStringLiteral("segments"), segments);
    writeFile(QStringLiteral("fractional-address.kbf"), container(fractional, bootloader + application));

    // A single-image manifest has no segment list. The CRC-32 of the whole application is stored
    // as a JSON number, hence the cast to double.
    const QJsonObject singleManifest {
        {QStringLiteral("version"), 402},
        {QStringLiteral("type"), QStringLiteral("official")},
        {QStringLiteral("crc"), static_cast<double>(calculateCRC32(application))},
    };
    const QByteArray single = container(singleManifest, application);
    writeFile(QStringLiteral("single.kbf"), single);
    QByteArray singleFlipped = single;
    // Flips the top bit of the last byte so the CRC-32 no longer matches.
    singleFlipped[single.size() - 1] = static_cast<char>(single.at(single.size() - 1) ^ 0x80);
    writeFile(QStringLiteral("single-corrupted.kbf"), singleFlipped);
    // Drops 100 bytes. The rows below expect this to show as a CRC-32 mismatch as well.
    writeFile(QStringLiteral("single-truncated.kbf"), single.left(single.size() - 100));

    // A multi-segment header with an empty segment list, even though a blob follows it.
    const QJsonObject noSegment {{QStringLiteral("version"), 553},
                                 {QStringLiteral("type"), QStringLiteral("BIN_MULTI")},
                                 {QStringLiteral("segments"), QJsonArray()}};
    writeFile(QStringLiteral("no-segment.kbf"), container(noSegment, application));
    // No type key, a CRC of 0 and an empty blob.
    const QJsonObject emptySingle {{QStringLiteral("version"), 402}, {QStringLiteral("crc"), 0}};
    writeFile(QStringLiteral("empty-single.kbf"), container(emptySingle, QByteArray()));

    // The binary and its manifest as separate files, which serve as the inputs of merge and of the
    // refusal tests.
    writeFile(QStringLiteral("app.bin"), application);
    writeFile(QStringLiteral("app.json"), QJsonDocument(singleManifest).toJson());
}

void TestKestalctlFiles::verify_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("stdoutParts");
    QTest::addColumn<QString>("stderrPart");

    // Only the application's full hash is checked, while the bootloader line is matched up to
    // "sha256 ".
    const QString sha = QString::fromLatin1(QCryptographicHash::hash(application, QCryptographicHash::Sha256).toHex());
    QTest::newRow("good, two segments")
        << "multi.kbf" << 0
        << QStringList {"valid firmware container",
                        "version 553",
                        "type BIN_MULTI",
                        "2 segment(s), 1300 bytes",
                        "segment 1 \"bootloader\": address 0x08000000, 300 bytes, sha256 ",
                        "segment 2 \"application\": address 0x08010000, 1000 bytes, sha256 " + sha}
        << QString();
    QTest::newRow("good, single image")
        << "single.kbf" << 0
        << QStringList {"version 402", "type official",
                        QStringLiteral("segment 1: address 0x08000000, 1000 bytes, crc32 0x%1")
                            .arg(QString::number(calculateCRC32(application), 16).rightJustified(8, '0').toUpper())}
        << QString();
    QTest::newRow("corrupted segment") << "multi-corrupted.kbf" << 1 << QStringList()
                                       << "multi-corrupted.kbf is not a valid firmware container: SHA256 mismatch "
                                          "for segment \"application\"";
    QTest::newRow("truncated blob") << "multi-truncated.kbf" << 1 << QStringList()
                                    << "multi-truncated.kbf is not a valid firmware container: Segment 1 exceeds "
                                       "blob size";
    QTest::newRow("cut inside the manifest") << "cut-in-manifest.kbf" << 1 << QStringList()
                                             << "is not a valid firmware container: Failed to parse manifest JSON";
    QTest::newRow("corrupted single image")
        << "single-corrupted.kbf" << 1 << QStringList() << "is not a valid firmware container: CRC32 mismatch";
    QTest::newRow("truncated single image")
        << "single-truncated.kbf" << 1 << QStringList() << "is not a valid firmware container: CRC32 mismatch";
    QTest::newRow("missing file") << "absent.kbf" << 1 << QStringList()
                                  << "is not a valid firmware container: Failed to open merged file";
    QTest::newRow("fractional address") << "fractional-address.kbf" << 1 << QStringList()
                                        << "fractional-address.kbf is not a valid firmware container: Invalid "
                                           "segment address: 1.5";
    QTest::newRow("no segment") << "no-segment.kbf" << 1 << QStringList()
                                << "no-segment.kbf is not a valid firmware container: it holds no firmware";
    QTest::newRow("empty single image") << "empty-single.kbf" << 1 << QStringList()
                                        << "empty-single.kbf is not a valid firmware container: it holds no firmware";
}

void TestKestalctlFiles::verify()
{
    QFETCH(QString, file);
    QFETCH(int, exitCode);
    QFETCH(QStringList, stdoutParts);
    QFETCH(QString, stderrPart);

    // Bare file names in the rows resolve against the working directory given here.
    const KestalctlRun run =
        KestalctlRun::start({QStringLiteral("container"), QStringLiteral("verify"), file}, folder.path());
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.describe()));
    for (const QString& part : stdoutParts)
        QVERIFY2(run.out.contains(part), qPrintable(part + QStringLiteral(" not in\n") + run.describe()));
    // A failed check must print nothing on standard output. The null stderrPart of the good rows
    // is not checked.
    if (exitCode != 0) {
        QVERIFY2(run.out.isEmpty(), qPrintable(run.describe()));
        QVERIFY2(run.err.contains(stderrPart), qPrintable(run.describe()));
    }
}

void TestKestalctlFiles::mergeThenSplitRebuildsTheContainer()
{
    // The two segments back to back, in the order the manifest lists them.
    writeFile(QStringLiteral("parts.bin"), bootloader + application);
    writeFile(QStringLiteral("parts.json"), QJsonDocument(multiSegmentManifest(bootloader, application)).toJson());
    const KestalctlRun merged =
        KestalctlRun::start({"container", "merge", "parts.bin", "parts.json", "merged.kbf"}, folder.path());
    QVERIFY2(merged.exitCode == 0, qPrintable(merged.describe()));
    QVERIFY(merged.out.contains("merged.kbf: valid firmware container"));

    // split writes binary.bin and manifest.json into the named folder, and the next merge reads
    // them back.
    const KestalctlRun split = KestalctlRun::start({"container", "split", "merged.kbf", "halves/new"}, folder.path());
    QVERIFY2(split.exitCode == 0, qPrintable(split.describe()));
    const KestalctlRun remerged = KestalctlRun::start(
        {"container", "merge", "halves/new/binary.bin", "halves/new/manifest.json", "again.kbf"}, folder.path());
    QVERIFY2(remerged.exitCode == 0, qPrintable(remerged.describe()));

    FileManager files;
    QJsonDocument firstManifest;
    QJsonDocument secondManifest;
    FirmwarePackage first;
    FirmwarePackage second;
    // Both containers are read back with FileManager, so the comparison covers the parsed manifest
    // and each segment's address and data rather than raw bytes.
    QVERIFY(files.unmergeFiles(path("merged.kbf"), firstManifest, first));
    QVERIFY(files.unmergeFiles(path("again.kbf"), secondManifest, second));
    QCOMPARE(secondManifest, firstManifest);
    QCOMPARE(second.segments.size(), 2);
    for (int index = 0; index < 2; ++index) {
        QCOMPARE(second.segments.at(index).address, first.segments.at(index).address);
        QCOMPARE(second.segments.at(index).data, first.segments.at(index).data);
    }
}

void TestKestalctlFiles::mergeKeepsNoContainerTheManifestDoesNotDescribe()
{
    // An earlier file that the forced merge below must leave as it was.
    writeFile(QStringLiteral("kept.kbf"), QByteArrayLiteral("earlier container"));
    writeFile(QStringLiteral("other.bin"), bootloader);
    // other.bin holds the bootloader, while app.json describes the application by CRC-32, so the
    // pair never matches.
    const KestalctlRun fresh =
        KestalctlRun::start({"container", "merge", "other.bin", "app.json", "never.kbf"}, folder.path());
    QVERIFY2(fresh.exitCode == 1, qPrintable(fresh.describe()));
    QVERIFY(fresh.err.contains("never.kbf was not written: the manifest app.json does not describe the binary "
                               "other.bin: CRC32 mismatch"));
    QVERIFY(!QFile::exists(path("never.kbf")));

    // Even with --force, a merge that fails its check must not replace the existing container.
    const KestalctlRun forced =
        KestalctlRun::start({"container", "merge", "other.bin", "app.json", "kept.kbf", "--force"}, folder.path());
    QVERIFY2(forced.exitCode == 1, qPrintable(forced.describe()));
    QFile kept(path("kept.kbf"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArrayLiteral("earlier container"));
    // No entry matching .kestalctl-* may remain in the folder, hidden ones included, so the failed
    // merges leave no draft behind.
    QCOMPARE(QDir(folder.path()).entryList({".kestalctl-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
}

void TestKestalctlFiles::splitLeavesNoHalfPair_data()
{
    // The contents of a manifest placed in the target before the split, if any.
    QTest::addColumn<QByteArray>("earlierManifest"); // empty: none
    QTest::newRow("fresh folder") << QByteArray();
    QTest::newRow("earlier manifest replaced with --force") << QByteArrayLiteral("earlier manifest");
}

// A manifest without its binary would later be merged into a container that
// does not match it. The binary's place is taken by a folder, so it cannot be
// written; the manifest must then be as it was before.
void TestKestalctlFiles::splitLeavesNoHalfPair()
{
    QFETCH(QByteArray, earlierManifest);
    // Each row gets its own folder named from the data tag, for example "halfpair-fresh-folder",
    // so the rows do not see each other's files.
    const QString target = QStringLiteral("halfpair-%1").arg(QTest::currentDataTag()).replace(' ', '-');
    // Creates binary.bin as a directory, so the binary file cannot be written in its place.
    QVERIFY(QDir(folder.path()).mkpath(target + QStringLiteral("/binary.bin")));
    if (!earlierManifest.isEmpty())
        writeFile(target + QStringLiteral("/manifest.json"), earlierManifest);

    // --force allows the earlier manifest to be replaced, so any change to it could only come from
    // the split itself.
    const KestalctlRun split =
        KestalctlRun::start({"container", "split", "single.kbf", target, "--force"}, folder.path());
    QVERIFY2(split.exitCode == 1, qPrintable(split.describe()));
    QVERIFY(split.err.contains("Cannot write"));
    QFile manifest(path(target + QStringLiteral("/manifest.json")));
    if (earlierManifest.isEmpty()) {
        QVERIFY(!manifest.exists());
    } else {
        QVERIFY(manifest.open(QIODevice::ReadOnly));
        QCOMPARE(manifest.readAll(), earlierManifest);
    }
    // No draft is left behind either.
    const QStringList expectedFiles = earlierManifest.isEmpty() ? QStringList() : QStringList {"manifest.json"};
    // binary.bin is a directory and is not listed under QDir::Files. Adding QDir::Hidden also
    // catches a leftover hidden draft.
    QCOMPARE(QDir(path(target)).entryList(QDir::Files | QDir::Hidden), expectedFiles);
}

void TestKestalctlFiles::refusesToReplaceFilesWithoutForce_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("existing");

    // Each row uses its own target, so a file left by one row does not affect another.
    QTest::newRow("merge output") << QStringList {"container", "merge", "app.bin", "app.json", "taken.kbf"}
                                  << "taken.kbf";
    QTest::newRow("split manifest") << QStringList {"container", "split", "single.kbf", "taken-dir"}
                                    << "taken-dir/manifest.json";
    QTest::newRow("split binary") << QStringList {"container", "split", "single.kbf", "taken-bin"}
                                  << "taken-bin/binary.bin";
}

void TestKestalctlFiles::refusesToReplaceFilesWithoutForce()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, existing);

    // Creates the parent folder first, because the split rows name a file inside a folder.
    QVERIFY(QDir(folder.path()).mkpath(QFileInfo(path(existing)).path()));
    writeFile(existing, QByteArrayLiteral("keep me"));
    const KestalctlRun refused = KestalctlRun::start(arguments, folder.path());
    QVERIFY2(refused.exitCode == 1, qPrintable(refused.describe()));
    QVERIFY(refused.err.contains(existing + " already exists. Use --force to replace it."));
    QFile untouched(path(existing));
    QVERIFY(untouched.open(QIODevice::ReadOnly));
    QCOMPARE(untouched.readAll(), QByteArrayLiteral("keep me"));
    untouched.close();

    // The same command with --force must now succeed and replace the contents.
    const KestalctlRun forced = KestalctlRun::start(arguments + QStringList {"--force"}, folder.path());
    QVERIFY2(forced.exitCode == 0, qPrintable(forced.describe()));
    QVERIFY(untouched.open(QIODevice::ReadOnly));
    QVERIFY(untouched.readAll() != QByteArrayLiteral("keep me"));
}

void TestKestalctlFiles::restoreRefusesFileBeforeTouchingTheUnit_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");

    FileManager files;
    // A setlist with only its name set. The files below hold it with {} passed for the other
    // sections.
    setlist list;
    list.name = QStringLiteral("Only");
    QVERIFY(files.writeDataFile(path("setlists-only.kcf"), files.formatSetlistToJSON({list}), {}, {}));
    // A percent sign followed by a digit is the form QString::arg treats as a placeholder, so this
    // row checks that the name is printed as given.
    QVERIFY(files.writeDataFile(path("show%3.kcf"), files.formatSetlistToJSON({list}), {}, {}));
    // 79 default pads, one short of the 80 that the messages require.
    QVERIFY(files.writeDataFile(path("79-pads.kcf"), {}, files.formatPadsToJSON(QList<pad>(79)), {}));
    QJsonObject fourKeys = files.formatConfigToJSON(ConfigParams());
    // The default configuration with its theme key removed.
    fourKeys.remove(QStringLiteral("theme"));
    QVERIFY(files.writeDataFile(path("four-keys.kcf"), files.formatSetlistToJSON({list}), {}, fourKeys));
    QJsonObject negativeBrightness = files.formatConfigToJSON(ConfigParams());
    // Below the range of 0 to 100 that the expected message states.
    negativeBrightness.insert(QStringLiteral("brightness"), -5);
    QVERIFY(files.writeDataFile(path("dim.kcf"), files.formatSetlistToJSON({list}), {}, negativeBrightness));
    writeFile(QStringLiteral("array.kcf"), QByteArrayLiteral("[]"));
    writeFile(QStringLiteral("empty.kcf"), QByteArrayLiteral("{}"));
    // JSON cut off in the middle of a key, so it cannot be parsed.
    writeFile(QStringLiteral("cut.kcf"), QByteArrayLiteral(R"({"setlists": {"setlists": [{"name": "A", "ty)"));

    QTest::newRow("missing file") << "absent.kcf" << QStringList() << "Cannot read absent.kcf";
    QTest::newRow("not an object") << "array.kcf" << QStringList()
                                   << "array.kcf: File does not contain setlists, pads or config";
    QTest::newRow("cut short") << "cut.kcf" << QStringList()
                               << "cut.kcf: File does not contain setlists, pads "
                                  "or config. It is damaged, or not a Kestal data file.";
    QTest::newRow("no section") << "empty.kcf" << QStringList()
                                << "empty.kcf: File does not contain setlists, pads or config";
    QTest::newRow("pads asked, none there") << "setlists-only.kcf" << QStringList {"--pads"}
                                            << "setlists-only.kcf holds no complete set of 80 pads (found 0). "
                                               "Nothing was written to the unit.";
    QTest::newRow("percent sign in the file name")
        << "show%3.kcf" << QStringList {"--pads"} << "show%3.kcf holds no complete set of 80 pads (found 0).";
    QTest::newRow("79 pads") << "79-pads.kcf" << QStringList {"--pads"}
                             << "holds no complete set of 80 pads (found 79)";
    QTest::newRow("configuration with four values") << "four-keys.kcf" << QStringList {"--setlists", "--config"}
                                                    << "four-keys.kcf holds no complete configuration.";
    QTest::newRow("configuration out of range")
        << "dim.kcf" << QStringList {"--setlists", "--config"}
        << "dim.kcf holds a configuration the unit cannot take: \"brightness\" is -5, the unit takes a whole "
           "number from 0 to 100.";
}

// These end before any MIDI port is opened, so no unit and no MIDI system is needed.
void TestKestalctlFiles::restoreRefusesFileBeforeTouchingTheUnit()
{
    QFETCH(QString, file);
    QFETCH(QStringList, options);
    QFETCH(QString, message);

    // The options name the sections to restore, and each row asks for the section its file lacks
    // or holds wrongly.
    const KestalctlRun run = KestalctlRun::start(QStringList {"restore", file} + options, folder.path(), 5000);
    QVERIFY2(run.exitCode == 1, qPrintable(run.describe()));
    QVERIFY2(run.err.contains(message), qPrintable(run.describe()));
    // Neither a found-unit message nor a warning may appear, so the refusal must come before any
    // search for a unit.
    QVERIFY2(!run.err.contains("Kestal found"), qPrintable(run.describe()));
    QVERIFY2(!run.err.contains("warning:"), qPrintable(run.describe()));
}

void TestKestalctlFiles::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("no command") << QStringList() << "No command given.";
    QTest::newRow("unknown command") << QStringList {"frobnicate"} << "Unknown command \"frobnicate\".";
    QTest::newRow("group without command") << QStringList {"container"} << "needs one of: verify, merge, split.";
    QTest::newRow("unknown container command")
        << QStringList {"container", "check", "a.kbf"} << "Unknown container command \"check\"";
    QTest::newRow("missing operand") << QStringList {"container", "merge", "a.bin", "a.json"}
                                     << "Usage: kestalctl container merge BINARY MANIFEST OUT.kbf [--force]";
    QTest::newRow("extra operand") << QStringList {"container", "verify", "a.kbf", "b.kbf"}
                                   << "Too many arguments: \"b.kbf\".";
    QTest::newRow("unknown option") << QStringList {"backup", "a.kcf", "--all"} << "Unknown option \"--all\".";
    // --force is accepted by merge and split, but verify must reject it as an unknown option.
    QTest::newRow("option of another command")
        << QStringList {"container", "verify", "a.kbf", "--force"} << "Unknown option \"--force\".";
    // 4294967296 is one more than 4294967295, the top of the range given in the message.
    QTest::newRow("serial not a number") << QStringList {"identity", "12x"} << "SERIAL must be a whole number";
    QTest::newRow("serial above 32 bits")
        << QStringList {"identity", "4294967296"} << "SERIAL must be a whole number from 0 to 4294967295";
    // "--" ends option parsing, so "-1" reaches the SERIAL check as an operand and fails it.
    QTest::newRow("negative serial") << QStringList {"identity", "--", "-1"} << "SERIAL must be a whole number";
    // A date code written in hex must fail the whole-number check.
    QTest::newRow("date code in hex") << QStringList {"identity", "41", "0x10"} << "DATECODE must be a whole number";
}

// A usage error never reaches the device or the files: exit code 2 at once.
void TestKestalctlFiles::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    // Standard output must stay empty, so a usage error prints only to standard error.
    const KestalctlRun run = KestalctlRun::start(arguments, folder.path(), 5000);
    QVERIFY2(run.exitCode == 2, qPrintable(run.describe()));
    QVERIFY2(run.err.contains(message), qPrintable(run.describe()));
    QVERIFY(run.out.isEmpty());
}

void TestKestalctlFiles::helpListsTheCommands()
{
    // Top-level help exits with 0 and lists the usage line of each command named below.
    const KestalctlRun help = KestalctlRun::start({"--help"});
    QVERIFY2(help.exitCode == 0, qPrintable(help.describe()));
    for (const char* usage : {"ports", "backup FILE.kcf", "restore FILE.kcf [--setlists] [--pads] [--config]",
                              "container verify FILE.kbf", "identity SERIAL [DATECODE]"})
        QVERIFY2(help.out.contains(QLatin1String(usage)), usage);

    // --help after a command prints that command's usage, starting with its usage line.
    const KestalctlRun commandHelp = KestalctlRun::start({"container", "split", "--help"});
    QCOMPARE(commandHelp.exitCode, 0);
    QVERIFY(commandHelp.out.startsWith("Usage: kestalctl container split FILE.kbf DIR [--force]"));
}

QTEST_GUILESS_MAIN(TestKestalctlFiles)
#include "tst_kestalctlfiles.moc"
