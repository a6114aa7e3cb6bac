// Firmware containers: byte layout, manifest rules, digests and the CRC-32.
#include "filemanager.h"
#include "firmwarepackage.h"
#include "testdata.h"
#include "testfiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// Opens, then fails on the first read.
const QString unreadablePath = QStringLiteral("/proc/self/mem");

// Writes a signed 32-bit length big-endian, for example 5 as 00 00 00 05, as the container's first
// four bytes.
QByteArray lengthField(qint32 length)
{
    QByteArray field(4, '\0');
    qToBigEndian<qint32>(length, field.data());
    return field;
}

// The container layout is length, then manifest bytes, then blob. Tests build expected merged
// files and unmerge inputs with it.
QByteArray container(const QByteArray& manifestText, const QByteArray& blob)
{
    return lengthField(static_cast<qint32>(manifestText.size())) + manifestText + blob;
}

// Compact output keeps the length field equal to the exact manifest byte count.
QByteArray manifestText(const QJsonObject& manifest)
{
    return QJsonDocument(manifest).toJson(QJsonDocument::Compact);
}

QString sha256Hex(const QByteArray& bytes)
{
    // toHex gives lower-case digits. The digest rows test upper case separately.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The address is a QJsonValue so rows can pass text, numbers or other types. The digest is taken
// from the given bytes, which callers keep equal to that segment's slice of the blob.
QJsonObject segmentEntry(const QJsonValue& address, int size, const QByteArray& bytes, const QString& name)
{
    return QJsonObject {{"address", address}, {"size", size}, {"name", name}, {"sha256", sha256Hex(bytes)}};
}

QJsonObject multiManifest(const QJsonArray& segments)
{
    // The type "BIN_MULTI" selects the multi-segment reading, with version 601.
    return QJsonObject {{"version", 601}, {"type", "BIN_MULTI"}, {"segments", segments}};
}

} // namespace

class TestFirmwareContainer : public QObject {
    Q_OBJECT

private slots:
    void init();

    void mergeThenUnmergeKeepsManifestAndBinary();
    void mergeRefusesMissingInputs_data();
    void mergeRefusesMissingInputs();
    void mergeRefusesUnreadableInput_data();
    void mergeRefusesUnreadableInput();
    void mergeIntoOneOfItsInputsKeepsTheInput();

    void lengthFieldPlacesManifestAndBlob();
    void badLengthFieldIsAnUnparsableManifest_data();
    void badLengthFieldIsAnUnparsableManifest();

    void multiSegmentOnlyForExactTypeName();
    void segmentsLieBackToBack();
    void segmentAddress_data();
    void segmentAddress();
    void invalidSegmentAddressIsRejected_data();
    void invalidSegmentAddressIsRejected();
    void segmentBeyondBlobIsRejected();
    void negativeSegmentSizeIsRejected();
    void segmentDigest_data();
    void segmentDigest();
    void manifestVersion_data();
    void manifestVersion();

    void singleImageCrc_data();
    void singleImageCrc();
    void byteArrayFormGivesFirstSegment();

    void crcCheckValues_data();
    void crcCheckValues();
    void crcOfFileMatchesCrcOfContents();
    void crcOfUnreadableFileIsZero_data();
    void crcOfUnreadableFileIsZero();

private:
    QString writeFile(const QString& name, const QByteArray& bytes);
    bool unmerge(const QByteArray& bytes, FirmwarePackage& package);

    // Created once for the object. init only checks it, so fixed names such as fixture.kbf are
    // overwritten from case to case.
    QTemporaryDir folder;
    FileManager files;
};

void TestFirmwareContainer::init()
{
    QVERIFY(folder.isValid());
}

QString TestFirmwareContainer::writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = folder.filePath(name);
    if (!::writeFile(path, bytes))
        qFatal("cannot write test fixture %s", qPrintable(path));
    return path;
}

// Every call writes the same fixture.kbf, replacing the previous bytes. The parsed manifest is
// thrown away.
bool TestFirmwareContainer::unmerge(const QByteArray& bytes, FirmwarePackage& package)
{
    QJsonDocument manifest;
    return files.unmergeFiles(writeFile(QStringLiteral("fixture.kbf"), bytes), manifest, package);
}

void TestFirmwareContainer::mergeThenUnmergeKeepsManifestAndBinary()
{
    const QByteArray binary = patternBytes(5000, 3);
    // The CRC is stored as a double because JSON numbers are doubles and a CRC can exceed the int
    // range.
    const QJsonObject manifest {{"version", 553}, {"type", "official"}, {"crc", double(calculateCRC32(binary))}};
    const QByteArray text = QJsonDocument(manifest).toJson(QJsonDocument::Indented);
    const QString output = folder.filePath(QStringLiteral("out.kbf"));

    QVERIFY(files.mergeFiles(writeFile("binary.bin", binary), writeFile("manifest.json", text), output));

    QFile merged(output);
    QVERIFY(merged.open(QIODevice::ReadOnly));
    QCOMPARE(merged.readAll(), container(text, binary)); // manifest bytes kept exactly as the file held them

    QJsonDocument readManifest;
    FirmwarePackage package;
    QVERIFY(files.unmergeFiles(output, readManifest, package));
    // The indented text reads back to the same object.
    QCOMPARE(readManifest.object(), manifest);
    QVERIFY(package.valid);
    QCOMPARE(package.version, 553);
    QCOMPARE(package.type, QStringLiteral("official"));
    QCOMPARE(package.segments.size(), 1);
    // The single-image form yields one segment at 0x08000000 holding the whole blob.
    QCOMPARE(package.segments.first().address, 0x08000000u);
    QCOMPARE(package.segments.first().data, binary);
    QVERIFY(package.hasBootloaderAt(FlashBaseAddress));
}

void TestFirmwareContainer::mergeRefusesMissingInputs_data()
{
    QTest::addColumn<bool>("binaryExists");
    QTest::addColumn<bool>("manifestExists");
    QTest::addColumn<bool>("outputWritable");
    QTest::addColumn<QString>("expectedLog");

    // Each missing piece logs its own prefix. The escaped pattern is anchored only at the start,
    // so the path that follows may be anything.
    QTest::newRow("no binary") << false << true << true << "Failed to open binary file for reading:";
    QTest::newRow("no manifest") << true << false << true << "Failed to open JSON file for reading:";
    QTest::newRow("no output folder") << true << true << false << "Failed to write output file:";
}

void TestFirmwareContainer::mergeRefusesMissingInputs()
{
    QFETCH(bool, binaryExists);
    QFETCH(bool, manifestExists);
    QFETCH(bool, outputWritable);
    QFETCH(QString, expectedLog);

    const QString binary = binaryExists ? writeFile("b.bin", "abc") : folder.filePath("missing.bin");
    const QString manifest = manifestExists ? writeFile("m.json", "{}") : folder.filePath("missing.json");
    const QString output = outputWritable ? folder.filePath("o.kbf") : folder.filePath("no/such/folder/o.kbf");

    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^" + QRegularExpression::escape(expectedLog)));
    QVERIFY(!files.mergeFiles(binary, manifest, output));
}

void TestFirmwareContainer::mergeRefusesUnreadableInput_data()
{
    QTest::addColumn<bool>("binaryReadable");
    QTest::newRow("binary") << false;
    QTest::newRow("manifest") << true;
}

void TestFirmwareContainer::mergeRefusesUnreadableInput()
{
    QFETCH(bool, binaryReadable);
    // Without procfs there is no file that opens but fails to read, so the case is skipped.
    if (!QFile::exists(unreadablePath))
        QSKIP("needs /proc/self/mem");
    const QString binary = binaryReadable ? writeFile("b.bin", "abc") : unreadablePath;
    const QString manifest = binaryReadable ? unreadablePath : writeFile("m.json", "{}");
    const QString output = folder.filePath("unread.kbf");

    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Failed to read \"/proc/self/mem\""));
    QVERIFY(!files.mergeFiles(binary, manifest, output));
    // A failed input read must not leave an output file behind.
    QVERIFY(!QFile::exists(output));
}

void TestFirmwareContainer::mergeIntoOneOfItsInputsKeepsTheInput()
{
    const QByteArray binary = patternBytes(100, 1);
    const QString binaryPath = writeFile("same.bin", binary);
    const QByteArray text = "{\"type\":\"x\"}";

    // Output and binary are the same path. Getting back the container of the original binary shows
    // the inputs are fully read before the output is written.
    QVERIFY(files.mergeFiles(binaryPath, writeFile("m.json", text), binaryPath));
    QFile merged(binaryPath);
    QVERIFY(merged.open(QIODevice::ReadOnly));
    QCOMPARE(merged.readAll(), container(text, binary));
}

void TestFirmwareContainer::lengthFieldPlacesManifestAndBlob()
{
    // 00 00 00 05: a five-byte manifest at offset 4 and the blob from offset 9,
    // which the CRC check reports on.
    const QByteArray blob = "ABCDEFGH";
    // "{}   " is five bytes: an object with trailing spaces and no crc member, so the expected CRC
    // is 0.
    const QByteArray bytes = QByteArray::fromHex("00000005") + QByteArray("{}   ") + blob;
    QTest::ignoreMessage(QtDebugMsg,
                         qPrintable(QStringLiteral("CRC32 mismatch: expected 0 got %1").arg(calculateCRC32(blob))));
    FirmwarePackage package;
    QVERIFY(!unmerge(bytes, package));
    // A manifest without version or type leaves 0 and an empty string.
    QCOMPARE(package.version, 0);
    QCOMPARE(package.type, QString());

    // The same blob with its real CRC in the manifest is accepted, so the earlier refusal came
    // only from the CRC.
    const QByteArray manifest = QByteArray("{\"crc\":") + QByteArray::number(calculateCRC32(blob)) + "}";
    QVERIFY(unmerge(container(manifest, blob), package));
    QCOMPARE(package.segments.first().data, blob);
}

void TestFirmwareContainer::badLengthFieldIsAnUnparsableManifest_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray manifest = "{\"crc\":0}";
    QTest::newRow("empty file") << QByteArray();
    // Two bytes are too few for the length field.
    QTest::newRow("two bytes only") << QByteArray::fromHex("0000");
    QTest::newRow("negative length") << lengthField(-1) + manifest;
    QTest::newRow("most negative length") << lengthField(std::numeric_limits<qint32>::min()) + manifest;
    // The stated length runs one byte past the end of the data.
    QTest::newRow("one byte too long") << lengthField(manifest.size() + 1) + manifest;
    QTest::newRow("huge length") << lengthField(std::numeric_limits<qint32>::max()) + manifest;
    // A zero length gives empty manifest text, which does not parse.
    QTest::newRow("zero length") << lengthField(0) + manifest;
    QTest::newRow("manifest is an array") << container("[1,2]", "");
    QTest::newRow("manifest is not json") << container("{crc:0}", "");
}

void TestFirmwareContainer::badLengthFieldIsAnUnparsableManifest()
{
    QFETCH(QByteArray, bytes);
    FirmwarePackage package;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Failed to parse manifest JSON in"));
    QVERIFY(!unmerge(bytes, package));
    // Framing errors leave the package invalid and without segments.
    QVERIFY(!package.valid);
    QVERIFY(package.segments.isEmpty());
}

void TestFirmwareContainer::multiSegmentOnlyForExactTypeName()
{
    const QByteArray blob = patternBytes(16, 9);
    QJsonObject manifest = multiManifest({segmentEntry("0x08004000", 16, blob, "app")});
    // The type match is case-sensitive. "bin_multi" falls to the single-image form, which checks
    // the crc, so one is added.
    manifest["type"] = "bin_multi";
    manifest["crc"] = double(calculateCRC32(blob));

    FirmwarePackage package;
    QVERIFY(unmerge(container(manifestText(manifest), blob), package));
    QCOMPARE(package.type, QStringLiteral("bin_multi"));
    QCOMPARE(package.segments.size(), 1);
    QCOMPARE(package.segments.first().address, FlashBaseAddress); // single-image form, not 0x08004000
}

void TestFirmwareContainer::segmentsLieBackToBack()
{
    const QByteArray boot = patternBytes(16, 1);
    const QByteArray app = patternBytes(32, 2);
    const QByteArray trailing = "ignored trailing bytes";
    // 134234112 is 0x08004000. Segments are cut from the blob in manifest order: boot takes bytes
    // 0–15 and app takes 16–47.
    const QJsonArray segments {segmentEntry("0x08000000", 16, boot, "boot"), segmentEntry(134234112, 32, app, "app")};

    FirmwarePackage package;
    // Bytes past the last segment are ignored.
    QVERIFY(unmerge(container(manifestText(multiManifest(segments)), boot + app + trailing), package));
    QVERIFY(package.valid);
    QCOMPARE(package.version, 601);
    QCOMPARE(package.segments.size(), 2);
    QCOMPARE(package.segments.at(0).data, boot);
    QCOMPARE(package.segments.at(0).name, QStringLiteral("boot"));
    QCOMPARE(package.segments.at(1).data, app);
    QCOMPARE(package.segments.at(1).address, 134234112u);
    // totalSize sums the segment sizes: 16 + 32 = 48.
    QCOMPARE(package.totalSize(), qint64(48));
}

void TestFirmwareContainer::segmentAddress_data()
{
    QTest::addColumn<QJsonValue>("address");
    QTest::addColumn<quint32>("expected");

    // Text is read with C-style prefixes: 0x or 0X for hex, a leading 0 for octal ("010" is 8),
    // otherwise decimal.
    QTest::newRow("hex text") << QJsonValue("0x08000000") << 0x08000000u;
    QTest::newRow("upper-case hex text") << QJsonValue("0X0800C000") << 0x0800C000u;
    QTest::newRow("decimal text") << QJsonValue("134217728") << 0x08000000u;
    QTest::newRow("octal text") << QJsonValue("010") << 8u;
    QTest::newRow("largest text") << QJsonValue("0xFFFFFFFF") << 0xFFFFFFFFu;
    QTest::newRow("number") << QJsonValue(134217728) << 0x08000000u;
    QTest::newRow("number zero") << QJsonValue(0) << 0u;
    // Numbers must be whole and within 0 to 2^32 − 1, so 4294967295 is the largest accepted.
    QTest::newRow("largest number") << QJsonValue(4294967295.0) << 0xFFFFFFFFu;
}

void TestFirmwareContainer::segmentAddress()
{
    QFETCH(QJsonValue, address);
    QFETCH(quint32, expected);

    const QByteArray blob = patternBytes(8, 5);
    const QJsonObject entry = segmentEntry(address, 8, blob, "only");
    FirmwarePackage package;
    QVERIFY(unmerge(container(manifestText(multiManifest({entry})), blob), package));
    QCOMPARE(package.segments.first().address, expected);
}

void TestFirmwareContainer::invalidSegmentAddressIsRejected_data()
{
    QTest::addColumn<QJsonValue>("address"); // undefined: no "address" key
    QTest::addColumn<QString>("logged");
    // 0x1FFFFFFFF needs 33 bits.
    QTest::newRow("beyond 32 bits") << QJsonValue("0x1FFFFFFFF") << "\"0x1FFFFFFFF\"";
    QTest::newRow("not a number") << QJsonValue("xyz") << "\"xyz\"";
    QTest::newRow("trailing garbage") << QJsonValue("0x0800zz") << "\"0x0800zz\"";
    QTest::newRow("binary prefix is not C") << QJsonValue("0b101") << "\"0b101\"";
    QTest::newRow("binary prefix, upper case") << QJsonValue("0B11") << "\"0B11\"";
    QTest::newRow("empty text") << QJsonValue("") << "\"\"";
    // The log shows text values in quotes, numbers as written, and a missing key as "(missing)".
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "(missing)";
    QTest::newRow("fractional number") << QJsonValue(1.5) << "1.5";
    QTest::newRow("negative number") << QJsonValue(-4) << "-4";
    QTest::newRow("number of 2^32") << QJsonValue(4294967296.0) << "4294967296";
    QTest::newRow("boolean") << QJsonValue(true) << "true";
}

void TestFirmwareContainer::invalidSegmentAddressIsRejected()
{
    QFETCH(QJsonValue, address);
    QFETCH(QString, logged);
    const QByteArray blob = patternBytes(8, 5);
    QJsonObject entry = segmentEntry(address, 8, blob, "x");
    if (address.isUndefined())
        entry.remove("address");
    FirmwarePackage package;
    QTest::ignoreMessage(QtDebugMsg, qPrintable("Invalid segment address: " + logged));
    QVERIFY(!unmerge(container(manifestText(multiManifest({entry})), blob), package));
    QVERIFY(!package.valid);
    QVERIFY(package.segments.isEmpty());
}

void TestFirmwareContainer::segmentBeyondBlobIsRejected()
{
    const QByteArray blob = patternBytes(40, 4);
    // The second segment needs bytes 16 to 48, but the blob has 40. The logged index is
    // zero-based.
    const QJsonArray segments {segmentEntry(0, 16, blob.left(16), "first"),
                               segmentEntry(16, 32, blob.mid(16), "second")};

    FirmwarePackage package;
    QTest::ignoreMessage(QtDebugMsg, "Segment 1 exceeds blob size");
    QVERIFY(!unmerge(container(manifestText(multiManifest(segments)), blob), package));
    QVERIFY(!package.valid);
    QCOMPARE(package.segments.size(), 1); // the good first segment; callers discard the package
}

void TestFirmwareContainer::negativeSegmentSizeIsRejected()
{
    const QByteArray blob = patternBytes(40, 4);
    // -8 would step the offset back into the first segment's bytes.
    const QJsonArray segments {segmentEntry(0, 16, blob.left(16), "first"), segmentEntry(16, -8, QByteArray(), "bad")};

    FirmwarePackage package;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Segment 1 has a negative size"));
    QVERIFY(!unmerge(container(manifestText(multiManifest(segments)), blob), package));
    QVERIFY(!package.valid);
}

void TestFirmwareContainer::segmentDigest_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("digest"); // "" = no key
    QTest::addColumn<bool>("accepted");

    const QByteArray bytes = patternBytes(24, 6);
    const QString good = sha256Hex(bytes);
    QString flipped = good;
    // Switches the last hex digit between '0' and '1' or from anything else to '0', so exactly one
    // nibble changes.
    flipped[63] = flipped[63] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');

    // The digest is compared case-insensitively, must be full length, and is required even for an
    // empty segment.
    QTest::newRow("matching") << 24 << good << true;
    QTest::newRow("matching, upper case") << 24 << good.toUpper() << true;
    QTest::newRow("one nibble off") << 24 << flipped << false;
    QTest::newRow("truncated digest") << 24 << good.left(62) << false;
    QTest::newRow("no digest") << 24 << QString() << false;
    QTest::newRow("empty segment, digest of nothing") << 0 << sha256Hex(QByteArray()) << true;
    QTest::newRow("empty segment, no digest") << 0 << QString() << false;
}

void TestFirmwareContainer::segmentDigest()
{
    QFETCH(int, size);
    QFETCH(QString, digest);
    QFETCH(bool, accepted);

    const QByteArray blob = patternBytes(24, 6);
    // Built by hand so a row can leave the sha256 key out. Size-0 rows take no bytes from the
    // 24-byte blob.
    QJsonObject entry {{"address", "0x08000000"}, {"size", size}, {"name", "app"}};
    if (!digest.isEmpty())
        entry["sha256"] = digest;
    if (!accepted)
        QTest::ignoreMessage(QtDebugMsg, "SHA256 mismatch for segment \"app\"");

    FirmwarePackage package;
    QCOMPARE(unmerge(container(manifestText(multiManifest({entry})), blob), package), accepted);
    QCOMPARE(package.valid, accepted);
}

void TestFirmwareContainer::manifestVersion_data()
{
    QTest::addColumn<QJsonValue>("version");
    QTest::addColumn<qint32>("expected");
    QTest::newRow("whole number") << QJsonValue(553) << 553;
    // QJsonValue() is null. The test uses null to mean the version key is absent.
    QTest::newRow("absent") << QJsonValue() << 0;
    QTest::newRow("fraction") << QJsonValue(5.5) << 0;
    // Only a whole number within int range is taken. Anything else gives version 0.
    QTest::newRow("beyond int range") << QJsonValue(3e9) << 0;
    QTest::newRow("text") << QJsonValue("553") << 0;
}

void TestFirmwareContainer::manifestVersion()
{
    QFETCH(QJsonValue, version);
    QFETCH(qint32, expected);
    QJsonObject manifest = multiManifest({});
    manifest.remove("version");
    if (!version.isNull())
        manifest["version"] = version;

    FirmwarePackage package;
    // An empty segment list is valid, and the blob is then ignored.
    QVERIFY(unmerge(container(manifestText(manifest), "tail"), package));
    QVERIFY(package.valid);
    QVERIFY(package.segments.isEmpty());
    QCOMPARE(package.version, expected);
}

void TestFirmwareContainer::singleImageCrc_data()
{
    QTest::addColumn<QByteArray>("blob");
    QTest::addColumn<double>("crc");
    QTest::addColumn<bool>("accepted");

    // CRC-32 of "123456789" is 0xCBF43926, above 2^31.
    QTest::newRow("crc above 2^31") << QByteArray("123456789") << 3421780262.0 << true;
    // The fractional part of the stored CRC is dropped before comparing.
    QTest::newRow("crc above 2^31, fraction truncated") << QByteArray("123456789") << 3421780262.75 << true;
    // 0x352441C2, the CRC-32 of "abc", is 891568578.
    QTest::newRow("crc below 2^31") << QByteArray("abc") << 891568578.0 << true;
    QTest::newRow("crc off by one") << QByteArray("abc") << 891568579.0 << false;
    // −873187034 + 2^32 = 3421780262, so the signed 32-bit form of the same CRC is accepted.
    QTest::newRow("crc as its negative 32-bit form") << QByteArray("123456789") << -873187034.0 << true;
    QTest::newRow("empty blob") << QByteArray() << 0.0 << true;
}

void TestFirmwareContainer::singleImageCrc()
{
    QFETCH(QByteArray, blob);
    QFETCH(double, crc);
    QFETCH(bool, accepted);

    // The abc off-by-one row is the only rejected row, so its message can be fixed text.
    if (!accepted)
        QTest::ignoreMessage(QtDebugMsg, "CRC32 mismatch: expected 891568579 got 891568578");
    FirmwarePackage package;
    QCOMPARE(unmerge(container(manifestText(QJsonObject {{"crc", crc}}), blob), package), accepted);
    QCOMPARE(package.valid, accepted);
    if (accepted)
        QCOMPARE(package.segments.first().data, blob);
}

void TestFirmwareContainer::byteArrayFormGivesFirstSegment()
{
    const QByteArray boot = patternBytes(16, 1);
    const QByteArray app = patternBytes(8, 2);
    const QJsonArray segments {segmentEntry(0, 16, boot, "boot"), segmentEntry(16, 8, app, "app")};
    const QString path = writeFile("multi.kbf", container(manifestText(multiManifest(segments)), boot + app));

    QJsonDocument manifest;
    QByteArray firstSegment = "untouched";
    // The byte-array overload hands back only the first segment's data.
    QVERIFY(files.unmergeFiles(path, manifest, firstSegment));
    QCOMPARE(firstSegment, boot);

    firstSegment = "untouched";
    const QString empty = writeFile("empty.kbf", container(manifestText(multiManifest({})), ""));
    QVERIFY(files.unmergeFiles(empty, manifest, firstSegment));
    // With no segments, the output is cleared.
    QCOMPARE(firstSegment, QByteArray());

    firstSegment = "untouched";
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Failed to open merged file for reading:"));
    QVERIFY(!files.unmergeFiles(folder.filePath("missing.kbf"), manifest, firstSegment));
    // When the file cannot be opened, the output argument is left as it was.
    QCOMPARE(firstSegment, QByteArray("untouched"));
}

void TestFirmwareContainer::crcCheckValues_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint32>("expected");
    // These are the standard CRC-32 check values. An empty input gives 0.
    QTest::newRow("check string") << QByteArray("123456789") << 0xCBF43926u;
    QTest::newRow("abc") << QByteArray("abc") << 0x352441C2u;
    QTest::newRow("empty") << QByteArray() << 0u;
    QTest::newRow("one zero byte") << QByteArray(1, '\0') << 0xD202EF8Du;
}

void TestFirmwareContainer::crcCheckValues()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint32, expected);
    QCOMPARE(calculateCRC32(bytes), expected);
    // The file overload must give the same value as the in-memory one.
    QCOMPARE(calculateCRC32(writeFile("crc.bin", bytes)), expected);
}

void TestFirmwareContainer::crcOfFileMatchesCrcOfContents()
{
    // Several 4096-byte chunks and a partial one.
    const QByteArray bytes = patternBytes(3 * 4096 + 123, 11);
    QCOMPARE(calculateCRC32(writeFile("big.bin", bytes)), calculateCRC32(bytes));
}

void TestFirmwareContainer::crcOfUnreadableFileIsZero_data()
{
    QTest::addColumn<QString>("path"); // "" = a missing file
    QTest::addColumn<QString>("warning");
    QTest::newRow("missing") << QString() << "^Cannot open file:";
    QTest::newRow("read error") << unreadablePath << "^Cannot read file:";
}

void TestFirmwareContainer::crcOfUnreadableFileIsZero()
{
    QFETCH(QString, path);
    QFETCH(QString, warning);
    if (path.isEmpty())
        path = folder.filePath("missing.bin");
    else if (!QFile::exists(path))
        QSKIP("needs /proc/self/mem");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    // An unreadable file also gives 0, the same as the CRC of empty input. Only the warning tells
    // the two cases apart.
    QCOMPARE(calculateCRC32(path), 0u);
}

// Runs without a GUI. The .moc include is needed for the Q_OBJECT class declared in this file.
QTEST_GUILESS_MAIN(TestFirmwareContainer)
#include "tst_firmwarecontainer.moc"
