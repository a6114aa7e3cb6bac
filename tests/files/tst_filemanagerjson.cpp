/*
 * Tests how FileManager exports and imports setlists, pads and configuration as JSON, and how it
 * writes the combined data file that holds all three. Most cases build JSON text or an exported
 * section and write it to a new file in one temporary folder. They read it back with an import
 * method and compare one-line renderings from the describe helpers, so a mismatch prints the field
 * that differs. The two file helpers share a counter that numbers the file names, so no case
 * overwrites another case's file. initTestCase must run first: it checks the folder and builds a
 * KestalData, which the default pads need.
 */
#include "filemanager.h"
#include "kestaldata.h"
#include "testdata.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Joins the five fields as note/channel/value/cc/active. The expected strings in the pad rows,
// including defaultNote, are written in this order.
QString messageText(const midiStatusMessage& message)
{
    return QStringLiteral("%1/%2/%3/%4/%5")
        .arg(message.note)
        .arg(message.channel)
        .arg(message.value)
        .arg(message.cc)
        .arg(message.active);
}

// Every field of a pad in one line, so that a difference shows where it is.
QString describe(const pad& shown)
{
    // Each custom note slot becomes one slash-separated group, and the groups are joined by spaces
    // after "notes".
    QStringList custom;
    for (const midiStatusMessage& message : shown.midiInNote)
        custom << messageText(message);
    // For example, a pad named A with functions 44, -44 and 197 and no other fields set renders as
    // "A|44,-44,197|trig 0/0/0/0/0|notes …|color 0".
    return QStringLiteral("%1|%2,%3,%4|trig %5|notes %6|color %7")
        .arg(shown.name)
        .arg(shown.short_fct)
        .arg(shown.double_fct)
        .arg(shown.long_fct)
        .arg(messageText(shown.midiInTrig), custom.join(QLatin1Char(' ')))
        .arg(shown.color);
}

// A single multi-argument arg() fills %1 to %4 with the four text fields in one pass. The numeric
// note then fills %5.
QString describe(const track& entry)
{
    return QStringLiteral("%1|%2|%3|%4|%5").arg(entry.name, entry.bpm, entry.key, entry.length).arg(entry.note);
}

// Each setlist gives a header line "name|type|N tracks" followed by one indented line per track. A
// whole list of setlists therefore compares as one flat QStringList.
QStringList describe(const QList<setlist>& setlists)
{
    QStringList lines;
    for (const setlist& list : setlists) {
        lines << QStringLiteral("%1|%2|%3 tracks").arg(list.name).arg(list.type).arg(list.tracks.size());
        for (const track& entry : list.tracks)
            lines << QStringLiteral("  ") + describe(entry);
    }
    return lines;
}

QString describe(const ConfigParams& config)
{
    // midiIn prints as on or off, so the rows can state the decoded boolean rather than the stored
    // number.
    return QStringLiteral("display %1 theme %2 brightness %3 mode %4 midiIn %5")
        .arg(config.displayMode)
        .arg(config.theme)
        .arg(config.brightness)
        .arg(config.mode)
        .arg(config.midiIn ? "on" : "off");
}

// This is how a custom note slot renders when the file does not name it: note 0, channel 1, value
// 0, cc 9, inactive. A slot that the file does name takes 0 for each member it leaves out (see the
// "older file" row).
const QString defaultNote = QStringLiteral("0/1/0/9/0");

} // namespace

// Each "_data" slot supplies rows to the slot of the same name without the suffix. QTest runs that
// slot once per row.
class TestFileManagerJson : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void setlistRoundTrip();
    void setlistImport_data();
    void setlistImport();
    void trackImport_data();
    void trackImport();
    void setlistImportAppends();

    void padRoundTrip();
    void padExportLayout();
    void padImport_data();
    void padImport();
    void padSectionReadToOnePastAUnit_data();
    void padSectionReadToOnePastAUnit();

    void configEncoding();
    void configRoundTrip_data();
    void configRoundTrip();
    void configImport_data();
    void configImport();

    void notAnObject_data();
    void notAnObject();
    void emptyObject();
    void missingFile();

    void dataFileLayout();
    void dataFileWriteFailure();
    void dataFileInLockedFolderIsLeftAlone();

private:
    QString writeFile(const QByteArray& content);
    QString writeDataFile(const QJsonObject& setlists, const QJsonObject& pads, const QJsonObject& config);

    // This folder exists for the lifetime of the test object, so every file written by any case
    // stays on disk until the run ends.
    QTemporaryDir m_folder;
    // One FileManager serves all cases. The tests rely on it keeping no state between calls that
    // would change later results.
    FileManager m_files;
    // This counter only grows. Both writeFile and writeDataFile use it, so every file name in the
    // run is unique.
    int m_fileCount = 0;
};

void TestFileManagerJson::initTestCase()
{
    QVERIFY(m_folder.isValid());
    KestalData catalogue; // fills the function tables the default pads use
}

QString TestFileManagerJson::writeFile(const QByteArray& content)
{
    // The leading :: picks the free helper from testfiles.h instead of this member of the same
    // name.
    const QString path = m_folder.filePath(QStringLiteral("file%1.kcf").arg(m_fileCount++));
    if (!::writeFile(path, content))
        qFatal("cannot write the test file %s", qPrintable(path));
    return path;
}

QString TestFileManagerJson::writeDataFile(const QJsonObject& setlists, const QJsonObject& pads,
                                           const QJsonObject& config)
{
    const QString path = m_folder.filePath(QStringLiteral("data%1.kcf").arg(m_fileCount++));
    // This goes through FileManager's own writer, so round-trip cases read back the real
    // combined-file layout.
    if (!m_files.writeDataFile(path, setlists, pads, config))
        qFatal("writeDataFile failed for %s", qPrintable(path));
    return path;
}

// ---- setlists ----

void TestFileManagerJson::setlistRoundTrip()
{
    setlist tracks;
    tracks.type = 3;
    tracks.name = QStringLiteral("Friday R&B");
    // The second title has a non-ASCII letter, to show the text survives the round trip by
    // characters.
    tracks.tracks << makeTrack("Intro", "120", "Am", "215", 0) << makeTrack("Ballade für dich", "72", "F#", "6039", 0);
    // Extra texts are not part of the exported JSON. The check after import expects this slot to
    // come back empty.
    tracks.tracks[0].extraTexts[0] = QStringLiteral("not stored");
    setlist markers;
    markers.type = 2;
    // Fifteen letters come back as twelve, because setlist names are cut to 12 characters.
    markers.name = QStringLiteral("ABCDEFGHIJKLMNO");
    // The 41-character name is cut to 40. The texts "1234", "ABCD" and "12345" come back as "123",
    // "ABC" and "1234": bpm and key keep 3 characters, length keeps 4.
    markers.tracks << makeTrack(QString(41, QLatin1Char('x')), "1234", "ABCD", "12345", 1)
                   << makeTrack("Chorus", "", "", "", 2);

    // The pads and config sections are written as empty objects. The setlist import ignores them.
    const QString path = writeDataFile(m_files.formatSetlistToJSON({tracks, markers}), {}, {});
    QList<setlist> imported;
    QVERIFY(m_files.importSetlistInJSON(path, imported));

    QCOMPARE(describe(imported),
             QStringList({
                 "Friday R&B|3|2 tracks",
                 "  Intro|120|Am|215|0",
                 "  Ballade für dich|72|F#|6039|0",
                 "ABCDEFGHIJKL|2|2 tracks",
                 "  " + QString(40, QLatin1Char('x')) + "|123|ABC|1234|1",
                 "  Chorus||||2",
             }));
    QVERIFY(imported.at(0).tracks.at(0).extraTexts.at(0).isEmpty());
}

void TestFileManagerJson::setlistImport_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("expected");
    // Only unnamed setlists use up the SL counter. The first becomes SL0, "Mine" keeps its name,
    // and the entry with no name key becomes SL1. An empty name counts as no name.
    QTest::newRow("unnamed setlists count on their own")
        << QByteArray(R"({"setlists":{"setlists":[{"setlistName":"","setlistType":1},)"
                      R"({"setlistName":"Mine","setlistType":2},{"setlistType":4}]}})")
        << QStringList({"SL0|1|0 tracks", "Mine|2|0 tracks", "SL1|4|0 tracks"});
    // Members of the wrong type fall back to their defaults. A numeric name makes the setlist
    // unnamed, the text "2" gives type 0, and a tracks object instead of an array gives no tracks.
    QTest::newRow("wrong member types") << QByteArray(
        R"({"setlists":{"setlists":[{"setlistName":5,"setlistType":"2","tracks":{}}]}})")
                                        << QStringList({"SL0|0|0 tracks"});
    // The type must be a whole number that fits 32 bits. 1.5 and 4294967296 (2^32) both read as 0,
    // while 9 is kept.
    QTest::newRow("type not a whole 32-bit number")
        << QByteArray(R"({"setlists":{"setlists":[{"setlistName":"A","setlistType":1.5},)"
                      R"({"setlistName":"B","setlistType":4294967296},{"setlistName":"C","setlistType":9}]}})")
        << QStringList({"A|0|0 tracks", "B|0|0 tracks", "C|9|0 tracks"});
    // A non-object element still yields a setlist, with an SL name and type 0.
    QTest::newRow("element that is not an object")
        << QByteArray(R"({"setlists":{"setlists":[3,{"setlistName":"X","setlistType":0}]}})")
        << QStringList({"SL0|0|0 tracks", "X|0|0 tracks"});
    // A setlist section that is an array is not an error. The import succeeds and yields nothing.
    QTest::newRow("section is an array") << QByteArray(R"({"setlists":[{"setlistName":"X"}]})") << QStringList();
    QTest::newRow("no section") << QByteArray(R"({"pads":{}})") << QStringList();
    // Builds count copies of "{}" separated by commas, for oversized arrays.
    const auto emptyEntries = [](int count) { return QList<QByteArray>(count, "{}").join(','); };
    // The track cap depends on the type. Of 25 tracks in a type-2 setlist, 20 are read. Of 5000
    // tracks in a type-0 setlist, 120 are read. Empty track objects render as "||||0".
    QTest::newRow("entries past what a setlist holds are not read")
        << R"({"setlists":{"setlists":[{"setlistName":"L","setlistType":2,"tracks":[)" + emptyEntries(25)
            + R"(]},{"setlistName":"A","setlistType":0,"tracks":[)" + emptyEntries(5000) + "]}]}}"
        << QStringList({"L|2|20 tracks"}) + QStringList(20, "  ||||0") + QStringList({"A|0|120 tracks"})
            + QStringList(120, "  ||||0");
    QStringList firstHundred;
    // Expects the first MaxImportedSetlists entries, numbered SL0 upward because all of them are
    // unnamed.
    for (int number = 0; number < MaxImportedSetlists; ++number)
        firstHundred.append(QStringLiteral("SL%1|0|0 tracks").arg(number));
    QTest::newRow("setlists past a hundred are not read")
        << R"({"setlists":{"setlists":[)" + emptyEntries(5000) + "]}}" << firstHundred;
}

void TestFileManagerJson::setlistImport()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, expected);
    QList<setlist> imported;
    // The raw bytes are written as given, not through writeDataFile, so malformed shapes reach the
    // importer.
    QVERIFY(m_files.importSetlistInJSON(writeFile(json), imported));
    QCOMPARE(describe(imported), expected);
}

void TestFileManagerJson::trackImport_data()
{
    QTest::addColumn<QByteArray>("trackJson");
    QTest::addColumn<QString>("expected");
    // The 45-character name keeps 40 characters. bpm and key keep 3, length keeps 4, and note 300
    // keeps its low eight bits: 300 − 256 = 44.
    QTest::newRow("texts cut, note to eight bits")
        << QByteArray(R"({"name":"123456789012345678901234567890123456789012345","bpm":"1234",)"
                      R"("key":"Abcd","length":"12345","note":300})")
        << "1234567890123456789012345678901234567890|123|Abc|1234|44";
    // "äöüß" is four characters but eight UTF-8 bytes. It is cut to three characters.
    QTest::newRow("cut by characters, not bytes") << QByteArray(R"({"key":"äöüß"})") << "||äöü||0";
    // bpm and length are not checked for digits.
    QTest::newRow("letters are kept") << QByteArray(R"({"bpm":"abc","length":"x"})") << "|abc||x|0";
    QTest::newRow("wrong member types") << QByteArray(R"({"name":5,"bpm":120,"note":"3"})") << "||||0";
    // A note of -1 keeps only its low eight bits, which gives 255.
    QTest::newRow("negative note") << QByteArray(R"({"note":-1})") << "||||255";
    // A track element that is not an object still counts as one empty track.
    QTest::newRow("not an object") << QByteArray("7") << "||||0";
}

void TestFileManagerJson::trackImport()
{
    QFETCH(QByteArray, trackJson);
    QFETCH(QString, expected);
    const QByteArray json =
        R"({"setlists":{"setlists":[{"setlistName":"S","setlistType":0,"tracks":[)" + trackJson + "]}]}}";
    QList<setlist> imported;
    QVERIFY(m_files.importSetlistInJSON(writeFile(json), imported));
    QCOMPARE(imported.size(), 1);
    QCOMPARE(imported.at(0).tracks.size(), 1);
    QCOMPARE(describe(imported.at(0).tracks.at(0)), expected);
}

void TestFileManagerJson::setlistImportAppends()
{
    setlist existing;
    existing.name = QStringLiteral("Kept");
    QList<setlist> setlists = {existing};
    const QString path = writeDataFile(m_files.formatSetlistToJSON({existing}), {}, {});
    QVERIFY(m_files.importSetlistInJSON(path, setlists));
    // The import appends to the list it is given instead of replacing it, so the existing entry
    // plus the imported copy make two.
    QCOMPARE(describe(setlists), QStringList({"Kept|0|0 tracks", "Kept|0|0 tracks"}));
}

// ---- pads ----

void TestFileManagerJson::padRoundTrip()
{
    // The default set must hold 80 pads, the count the exporter writes.
    QList<pad> pads = KestalData().defaultPads;
    QCOMPARE(pads.size(), 80);
    // Pad 5 gets a non-ASCII name, a custom MIDI function and four distinct note slots, so every
    // per-slot field takes part in the round trip.
    pads[5].name = QStringLiteral("Größe");
    pads[5].color = GREY;
    pads[5].short_fct = CustomMidiFunctionId;
    pads[5].midiInTrig = midiStatusMessage {64, 15, 127, 11, 1};
    pads[5].midiInNote = {midiStatusMessage {1, 0, 2, 9, 1}, midiStatusMessage {3, 4, 5, 11, 0},
                          midiStatusMessage {6, 7, 8, 12, 1}, midiStatusMessage {9, 10, 11, 9, 1}};
    // The last pad is changed too, so the test would catch a short read.
    pads[79].midiInTrig.active = 1;

    const QString path = writeDataFile({}, m_files.formatPadsToJSON(pads), {});
    QList<pad> imported;
    QVERIFY(m_files.importPadsInJSON(path, imported));

    QCOMPARE(imported.size(), pads.size());
    // Comparing pad by pad makes a failure name the first pad that differs.
    for (int i = 0; i < pads.size(); ++i)
        QCOMPARE(describe(imported.at(i)), describe(pads.at(i)));
}

void TestFileManagerJson::padExportLayout()
{
    QList<pad> pads;
    // 85 pads go in, but only 80 are exported.
    for (int i = 0; i < 85; ++i)
        pads << makeDefaultPad(QStringLiteral("P%1").arg(i), RED);

    const QJsonArray padArray = m_files.formatPadsToJSON(pads).value(QStringLiteral("pads")).toArray();

    QCOMPARE(padArray.size(), 80);
    // The checked indices fit groups of four that start nine apart: 2–5, 11–14, 20… Pad 79 is in
    // group 19: 2 + 19×9 + 3 = 176.
    const QList<int> firstIndices = {2, 3, 4, 5, 11, 12, 13, 14, 20};
    for (int i = 0; i < firstIndices.size(); ++i)
        QCOMPARE(padArray.at(i).toObject().value("btnIndex").toInt(), firstIndices.at(i));
    QCOMPARE(padArray.at(79).toObject().value("btnIndex").toInt(), 176);
    QCOMPARE(padArray.at(79).toObject().value("name").toString(), QStringLiteral("P79"));

    // The device tools read these exact keys, misspelling included.
    const QJsonObject padObject = padArray.at(0).toObject();
    // QJsonObject::keys() returns keys in sorted order. Equality here means exactly these 14 keys
    // and no others.
    QCOMPARE(padObject.keys(),
             QStringList({"alternatve_fct", "btnIndex", "color", "double_fct", "long_fct", "long_release", "midiInNote",
                          "midiInTrig_active", "midiInTrig_cc", "midiInTrig_channel", "midiInTrig_note",
                          "midiInTrig_value", "name", "short_fct"}));
    // With toInt(-1), a missing or non-numeric value reads as -1. Getting 0 proves the member is
    // written as the number 0.
    QCOMPARE(padObject.value("alternatve_fct").toInt(-1), 0);
    QCOMPARE(padObject.value("long_release").toInt(-1), 0);
    const QJsonArray custom = padObject.value("midiInNote").toArray();
    QCOMPARE(custom.size(), 4);
    // Every pad gets four note slots, with subIndex 0 to 3 in order.
    for (int slot = 0; slot < 4; ++slot) {
        const QJsonObject element = custom.at(slot).toObject();
        QCOMPARE(element.keys(),
                 QStringList({"midiInNote_active", "midiInNote_cc", "midiInNote_channel", "midiInNote_note",
                              "midiInNote_subIndex", "midiInNote_value"}));
        QCOMPARE(element.value("midiInNote_subIndex").toInt(), slot);
    }
}

void TestFileManagerJson::padImport_data()
{
    QTest::addColumn<QByteArray>("padJson");
    QTest::addColumn<QString>("expected");
    const QString defaults = QStringList(4, defaultNote).join(' ');
    // Function ids keep their remainder after division by 256, with the sign: 300 gives 44, -300
    // gives -44, and 197 stays.
    QTest::newRow("function ids modulo 256")
        << QByteArray(R"({"name":"A","short_fct":300,"double_fct":-300,"long_fct":197})")
        << "A|44,-44,197|trig 0/0/0/0/0|notes " + defaults + "|color 0";
    // Trigger fields keep their remainder after division by 128 with the sign: -1 stays -1, 200
    // gives 72, and 127 stays.
    QTest::newRow("trigger modulo 128 keeps the sign")
        << QByteArray(R"({"midiInTrig_note":-1,"midiInTrig_channel":200,"midiInTrig_value":127,)"
                      R"("midiInTrig_cc":11,"midiInTrig_active":1})")
        << "|0,0,0|trig -1/72/127/11/1|notes " + defaults + "|color 0";
    // The colour is not reduced, and the pad name is not cut, unlike setlist texts.
    QTest::newRow("colour unreduced, name any length")
        << QByteArray(R"({"name":"A much longer pad name","color":300})")
        << "A much longer pad name|0,0,0|trig 0/0/0/0/0|notes " + defaults + "|color 300";
    // The slot is the sub-index modulo 4, so 6 selects slot 2.
    QTest::newRow("sub-index 6 fills slot 2")
        << QByteArray(R"({"midiInNote":[{"midiInNote_subIndex":6,"midiInNote_note":60,"midiInNote_channel":3,)"
                      R"("midiInNote_value":100,"midiInNote_cc":9,"midiInNote_active":1}]})")
        << "|0,0,0|trig 0/0/0/0/0|notes " + defaultNote + " " + defaultNote + " 60/3/100/9/1 " + defaultNote
            + "|color 0";
    // A negative remainder is moved into 0..3: -1 selects slot 3, and -6 gives -2, which selects
    // slot 2.
    QTest::newRow("negative sub-index stays in range")
        << QByteArray(R"({"midiInNote":[{"midiInNote_subIndex":-1,"midiInNote_note":5},)"
                      R"({"midiInNote_subIndex":-6,"midiInNote_note":7}]})")
        << "|0,0,0|trig 0/0/0/0/0|notes " + defaultNote + " " + defaultNote + " 7/0/0/0/0 5/0/0/0/0|color 0";
    // Sub-indices 0 and 4 both select slot 0. The later element overwrites the earlier one.
    QTest::newRow("a later element of the same slot wins")
        << QByteArray(R"({"midiInNote":[{"midiInNote_subIndex":0,"midiInNote_note":1},)"
                      R"({"midiInNote_subIndex":4,"midiInNote_note":2}]})")
        << "|0,0,0|trig 0/0/0/0/0|notes 2/0/0/0/0 " + QStringList(3, defaultNote).join(' ') + "|color 0";
    // Missing active flags read as 0. Slot 1 takes channel 0 and value 0 because it appears in the
    // file, while the other slots keep the default.
    QTest::newRow("older file without active flags")
        << QByteArray(R"({"midiInTrig_note":60,"midiInTrig_channel":1,"midiInTrig_cc":9,)"
                      R"("midiInNote":[{"midiInNote_subIndex":1,"midiInNote_note":3,"midiInNote_cc":11}]})")
        << "|0,0,0|trig 60/1/0/9/0|notes " + defaultNote + " 3/0/0/11/0 " + defaultNote + " " + defaultNote
            + "|color 0";
    // Text or object values where numbers or an array belong are ignored. A midiInNote object
    // instead of an array leaves every slot at its default.
    QTest::newRow("wrong member types") << QByteArray(
        R"({"name":5,"color":"red","short_fct":"12","midiInNote":{"midiInNote_note":1}})")
                                        << "|0,0,0|trig 0/0/0/0/0|notes " + defaults + "|color 0";
    // A pad element that is not an object still yields one pad with default fields.
    QTest::newRow("not an object") << QByteArray("[1,2]") << "|0,0,0|trig 0/0/0/0/0|notes " + defaults + "|color 0";
}

void TestFileManagerJson::padImport()
{
    QFETCH(QByteArray, padJson);
    QFETCH(QString, expected);
    QList<pad> imported;
    QVERIFY(m_files.importPadsInJSON(writeFile(R"({"pads":{"pads":[)" + padJson + "]}}"), imported));
    QCOMPARE(imported.size(), 1);
    QCOMPARE(describe(imported.at(0)), expected);
}

void TestFileManagerJson::padSectionReadToOnePastAUnit_data()
{
    QTest::addColumn<int>("inFile");
    QTest::addColumn<int>("read");
    // Pads are read up to one more than the 80 of a unit. 79, 80 and 81 are read as given, and
    // 5000 stops at 81.
    QTest::newRow("one short") << 79 << 79;
    QTest::newRow("a unit's pads") << 80 << 80;
    QTest::newRow("one more") << 81 << 81;
    QTest::newRow("far more") << 5000 << 81;
}

void TestFileManagerJson::padSectionReadToOnePastAUnit()
{
    QFETCH(int, inFile);
    QFETCH(int, read);
    QList<pad> imported;
    const QByteArray pads = QList<QByteArray>(inFile, R"({"name":"P"})").join(',');
    QVERIFY(m_files.importPadsInJSON(writeFile(R"({"pads":{"pads":[)" + pads + "]}}"), imported));
    QCOMPARE(imported.size(), read);
}

// ---- configuration ----

// Files already in users' hands store day as theme 0 and an enabled input as
// midiIn 0; new files must read the same in older programs.
void TestFileManagerJson::configEncoding()
{
    // Arguments are displayMode, theme, brightness, mode, midiIn. Theme 1 is written as 0 and an
    // enabled input as 0.
    const QJsonObject dayEnabled = m_files.formatConfigToJSON(ConfigParams {3, 1, 45, 8, true});
    QCOMPARE(dayEnabled,
             QJsonObject({{"displayMode", 3}, {"theme", 0}, {"brightness", 45}, {"mode", 8}, {"midiIn", 0}}));
    const QJsonObject nightDisabled = m_files.formatConfigToJSON(ConfigParams {0, 0, 0, 0, false});
    QCOMPARE(nightDisabled.value("theme").toInt(), 1);
    QCOMPARE(nightDisabled.value("midiIn").toInt(), 1);
    // Any theme other than 1 is written as night (1), so 7 exports as 1 here, not 0.
    QCOMPARE(m_files.formatConfigToJSON(ConfigParams {0, 7, 0, 0, false}).value("theme").toInt(), 0);
}

void TestFileManagerJson::configRoundTrip_data()
{
    QTest::addColumn<uint>("displayMode");
    QTest::addColumn<uint>("theme");
    QTest::addColumn<uint>("brightness");
    QTest::addColumn<uint>("mode");
    QTest::addColumn<bool>("midiIn");
    QTest::newRow("day, input on") << 4u << 1u << 100u << 9u << true;
    QTest::newRow("night, input off") << 0u << 0u << 0u << 0u << false;
    QTest::newRow("day, input off") << 2u << 1u << 55u << 5u << false;
    QTest::newRow("night, input on") << 1u << 0u << 5u << 1u << true;
}

void TestFileManagerJson::configRoundTrip()
{
    QFETCH(uint, displayMode);
    QFETCH(uint, theme);
    QFETCH(uint, brightness);
    QFETCH(uint, mode);
    QFETCH(bool, midiIn);
    const ConfigParams exported {displayMode, theme, brightness, mode, midiIn};
    const QString path = writeDataFile({}, {}, m_files.formatConfigToJSON(exported));

    // Every field starts at a value no row exports: 3, 50 and 2, and the opposite theme and input.
    // A passing compare therefore proves the import wrote each field.
    ConfigParams imported {3, theme ? 0u : 1u, 50, 2, !midiIn};
    QVERIFY(m_files.importConfigInJSON(path, imported));
    QCOMPARE(describe(imported), describe(exported));
}

void TestFileManagerJson::configImport_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("skippedKey");
    QTest::addColumn<QString>("refusal"); // the warning of a value the unit does not take
    // Each row starts from display 9 theme 9 brightness 9 mode 9 midiIn on.
    QTest::newRow("older file, day and input on")
        << QByteArray(R"({"displayMode":1,"theme":0,"brightness":40,"mode":3,"midiIn":0})") << true
        << "display 1 theme 1 brightness 40 mode 3 midiIn on"
        << ""
        << "";
    QTest::newRow("older file, night and input off")
        << QByteArray(R"({"displayMode":1,"theme":1,"brightness":40,"mode":3,"midiIn":1})") << true
        << "display 1 theme 0 brightness 40 mode 3 midiIn off"
        << ""
        << "";
    // Only 0 maps to day or on. Theme 2 and midiIn 7 fall to 0 and off.
    QTest::newRow("other numbers read as night and off")
        << QByteArray(R"({"displayMode":0,"theme":2,"brightness":0,"mode":0,"midiIn":7})") << true
        << "display 0 theme 0 brightness 0 mode 0 midiIn off"
        << ""
        << "";
    // This and the next rows show the result follows the count of accepted integer members: five
    // pass and six fail, whichever keys they have. The known fields are set in either case.
    QTest::newRow("a sixth number fails but sets the fields")
        << QByteArray(R"({"displayMode":1,"theme":0,"brightness":40,"mode":3,"midiIn":1,"extra":2})") << false
        << "display 1 theme 1 brightness 40 mode 3 midiIn off"
        << ""
        << "";
    // Four known keys plus one unknown number make five, so the import passes. mode keeps its
    // starting 9.
    QTest::newRow("four keys and another number pass")
        << QByteArray(R"({"displayMode":1,"theme":0,"brightness":40,"other":3,"midiIn":1})") << true
        << "display 1 theme 1 brightness 40 mode 9 midiIn off"
        << ""
        << "";
    // A boolean is not an integer. The member is skipped with a debug message, midiIn stays on,
    // and only four integers remain, so the result is false.
    QTest::newRow("midiIn as a literal is skipped")
        << QByteArray(R"({"displayMode":1,"theme":0,"brightness":40,"mode":3,"midiIn":true})") << false
        << "display 1 theme 1 brightness 40 mode 3 midiIn on"
        << "midiIn"
        << "";
    QTest::newRow("brightness as text is skipped")
        << QByteArray(R"({"displayMode":1,"theme":0,"brightness":"40","mode":3,"midiIn":0})") << false
        << "display 1 theme 1 brightness 9 mode 3 midiIn on"
        << "brightness"
        << "";
    // With no members the count is zero, so the result is false and nothing changes.
    QTest::newRow("empty section") << QByteArray("{}") << false << "display 9 theme 9 brightness 9 mode 9 midiIn on"
                                   << ""
                                   << "";
    // The upper bounds are inclusive: display mode 4, brightness 100, mode 9.
    QTest::newRow("highest values pass") << QByteArray(
        R"({"displayMode":4,"theme":0,"brightness":100,"mode":9,"midiIn":0})")
                                         << true << "display 4 theme 1 brightness 100 mode 9 midiIn on"
                                         << ""
                                         << "";
    // The warning names the key, the value as written in the file, and the highest value the unit
    // takes.
    const QString refusal = QStringLiteral("Configuration not imported: \"%1\" is %2, the unit takes a whole number "
                                           "from 0 to %3");
    // An out-of-range or fractional value leaves its field at 9 and logs the refusal, while the
    // other fields are still set.
    QTest::newRow("negative brightness") << QByteArray(
        R"({"displayMode":1,"theme":0,"brightness":-5,"mode":3,"midiIn":0})")
                                         << false << "display 1 theme 1 brightness 9 mode 3 midiIn on"
                                         << "" << refusal.arg("brightness", "-5", "100");
    QTest::newRow("brightness above 100")
        << QByteArray(R"({"displayMode":1,"theme":0,"brightness":101,"mode":3,"midiIn":0})") << false
        << "display 1 theme 1 brightness 9 mode 3 midiIn on"
        << "" << refusal.arg("brightness", "101", "100");
    QTest::newRow("fractional brightness")
        << QByteArray(R"({"displayMode":1,"theme":0,"brightness":40.5,"mode":3,"midiIn":0})") << false
        << "display 1 theme 1 brightness 9 mode 3 midiIn on"
        << "" << refusal.arg("brightness", "40.5", "100");
    // A display mode of 5 is one over its limit of 4, so display stays 9 while theme, brightness
    // and mode are taken.
    QTest::newRow("display mode 5") << QByteArray(R"({"displayMode":5,"theme":0,"brightness":40,"mode":3,"midiIn":0})")
                                    << false << "display 9 theme 1 brightness 40 mode 3 midiIn on"
                                    << "" << refusal.arg("displayMode", "5", "4");
    QTest::newRow("mode 10") << QByteArray(R"({"displayMode":1,"theme":0,"brightness":40,"mode":10,"midiIn":0})")
                             << false << "display 1 theme 1 brightness 40 mode 9 midiIn on"
                             << "" << refusal.arg("mode", "10", "9");
    // A config section that is not an object changes nothing.
    QTest::newRow("section is an array") << QByteArray("[1,2,3,4,5]") << false
                                         << "display 9 theme 9 brightness 9 mode 9 midiIn on"
                                         << ""
                                         << "";
}

void TestFileManagerJson::configImport()
{
    QFETCH(QByteArray, section);
    QFETCH(bool, result);
    QFETCH(QString, expected);
    QFETCH(QString, skippedKey);
    QFETCH(QString, refusal);
    // QTest fails a case when an ignored message is never emitted. Messages are only registered
    // when the row expects them.
    if (!refusal.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(refusal));
    if (!skippedKey.isEmpty()) {
        QTest::ignoreMessage(
            QtDebugMsg,
            qPrintable(QStringLiteral("Value for key \"%1\" is not an integer and was skipped.").arg(skippedKey)));
    }
    // The starting values are the ones each row's expected string is measured from.
    ConfigParams config {9, 9, 9, 9, true};
    QCOMPARE(m_files.importConfigInJSON(writeFile(R"({"config":)" + section + "}"), config), result);
    QCOMPARE(describe(config), expected);
}

// ---- failures common to the three importers ----

void TestFileManagerJson::notAnObject_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("array") << QByteArray("[]");
    QTest::newRow("unparsable") << QByteArray("{\"setlists\": ");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("plain text") << QByteArray("setlists");
}

void TestFileManagerJson::notAnObject()
{
    QFETCH(QByteArray, content);
    const QString path = writeFile(content);
    // The starting values are non-empty, so the checks below can prove that a failed import leaves
    // its output untouched.
    QList<setlist> setlists = {setlist()};
    QList<pad> pads = {pad()};
    ConfigParams config {1, 1, 1, 1, true};

    // Each importer logs its own number: 1 for setlists, 2 for pads, 3 for config.
    QTest::ignoreMessage(QtDebugMsg, "File format error 1");
    QVERIFY(!m_files.importSetlistInJSON(path, setlists));
    QTest::ignoreMessage(QtDebugMsg, "File format error 2");
    QVERIFY(!m_files.importPadsInJSON(path, pads));
    QTest::ignoreMessage(QtDebugMsg, "File format error 3");
    QVERIFY(!m_files.importConfigInJSON(path, config));

    QCOMPARE(setlists.size(), 1);
    QCOMPARE(pads.size(), 1);
    QCOMPARE(describe(config), describe(ConfigParams {1, 1, 1, 1, true}));
}

void TestFileManagerJson::emptyObject()
{
    // A bare object has no sections. Setlists and pads import nothing and succeed, while config
    // fails as the empty-section row does.
    const QString path = writeFile("{}");
    QList<setlist> setlists;
    QList<pad> pads;
    ConfigParams config;
    QVERIFY(m_files.importSetlistInJSON(path, setlists));
    QVERIFY(m_files.importPadsInJSON(path, pads));
    QVERIFY(!m_files.importConfigInJSON(path, config));
    QVERIFY(setlists.isEmpty());
    QVERIFY(pads.isEmpty());
}

void TestFileManagerJson::missingFile()
{
    const QString path = m_folder.filePath(QStringLiteral("absent.kcf"));
    QList<setlist> setlists;
    QList<pad> pads;
    ConfigParams config;
    // A file that cannot be opened makes all three importers fail.
    QVERIFY(!m_files.importSetlistInJSON(path, setlists));
    QVERIFY(!m_files.importPadsInJSON(path, pads));
    QVERIFY(!m_files.importConfigInJSON(path, config));
}

// ---- the combined file ----

void TestFileManagerJson::dataFileLayout()
{
    // Only pads are filled in. The config and setlist sections are empty objects.
    const QString path = writeDataFile({}, m_files.formatPadsToJSON({makeDefaultPad("A", RED)}), {});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QByteArray text = file.readAll();

    // Fixes the exact text: four-space indentation, keys sorted, and an empty config written as an
    // opened and closed brace on two lines.
    QVERIFY2(text.startsWith("{\n    \"config\": {\n    },\n    \"pads\": {\n        \"pads\": [\n"), text.left(80));
    const QJsonObject root = QJsonDocument::fromJson(text).object();
    // All three sections are written even when empty.
    QCOMPARE(root.keys(), QStringList({"config", "pads", "setlists"}));
    QVERIFY(root.value("setlists").isObject());
    QVERIFY(root.value("setlists").toObject().isEmpty());

    // Writing again replaces the file.
    QVERIFY(m_files.writeDataFile(path, m_files.formatSetlistToJSON({}), {}, {}));
    QList<pad> pads;
    QVERIFY(m_files.importPadsInJSON(path, pads));
    QVERIFY(pads.isEmpty());
}

void TestFileManagerJson::dataFileWriteFailure()
{
    const QString intoMissingFolder = m_folder.filePath(QStringLiteral("missing/data.kcf"));
    // Matched by prefix, because the rest of the warning carries the path.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot write the data file")));
    QVERIFY(!m_files.writeDataFile(intoMissingFolder, {}, {}, {}));
    // A failed write must leave nothing at the target path.
    QVERIFY(!QFile::exists(intoMissingFolder));
}

// A folder that takes no file beside the old one must not lead to writing the
// old file in place, where a write error would truncate it.
void TestFileManagerJson::dataFileInLockedFolderIsLeftAlone()
{
    const QString lockedFolder = m_folder.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(lockedFolder));
    const QString path = lockedFolder + QStringLiteral("/show.kcf");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();
    // Read and execute only: the old file stays writable, but no new file can be created beside
    // it.
    QVERIFY(QFile::setPermissions(lockedFolder, QFile::ReadOwner | QFile::ExeOwner));
    QFile probe(lockedFolder + QStringLiteral("/probe"));
    // A user whose writes ignore folder permissions could create the probe. Permissions are
    // restored before skipping, so the temporary folder can still be removed.
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QFile::setPermissions(lockedFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QSKIP("This user writes into read-only folders (root): the fixture cannot lock the folder");
    }

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot write the data file")));
    const bool written = m_files.writeDataFile(path, m_files.formatSetlistToJSON({}), {}, {});
    // Permissions are restored before any check, because a failing QVERIFY returns early and would
    // leave the folder locked.
    QVERIFY(QFile::setPermissions(lockedFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(!written);
    QVERIFY(old.open(QIODevice::ReadOnly));
    // The old bytes must be intact after the refused write.
    QCOMPARE(old.readAll(), QByteArray("old contents"));
}

// QTEST_GUILESS_MAIN builds a QCoreApplication only. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestFileManagerJson)
#include "tst_filemanagerjson.moc"
