/*
 * Checks the fixed catalogue of device functions and the naming helpers. It covers feature names
 * and ids looked up per mode, the menus built from the same tables, the 80 default pads, what
 * clearData resets, the mapping from pad positions to button numbers, setlist naming, logo paths
 * and text pulled from parentheses. Each data-driven slot reads its rows from the matching _data
 * slot through QFETCH. Only the default pad checks use the shared instance made in initTestCase.
 */
#include "kestaldata.h"
#include "naminghelpers.h"

#include <QTest>

class TestCatalogue : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void featureName_data();
    void featureName();
    void featureId_data();
    void featureId();
    void menusAndTablesAgree_data();
    void menusAndTablesAgree();
    void menusKeepTheirOrder();

    void defaultPads_data();
    void defaultPads();
    void defaultPadsCarryDefaultMessages();
    void clearDataKeepsDefaults();

    void buttonIndex_data();
    void buttonIndex();

    void setlistName_data();
    void setlistName();
    void logo_data();
    void logo();
    void textInParentheses_data();
    void textInParentheses();

private:
    // Created once and parented to the test object, so Qt deletes it along with that object.
    // clearDataKeepsDefaults builds its own instance so that it never changes this one.
    KestalData* data = nullptr;
};

void TestCatalogue::initTestCase()
{
    // Runs once before every other slot, so data is set before defaultPads and
    // defaultPadsCarryDefaultMessages read it.
    data = new KestalData(this);
}

void TestCatalogue::featureName_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");

    // An id missing from the mode's table gives an empty string, not an error. Row 54 shows that
    // each mode has its own table: 175 is a Reaper id but unknown to Ableton.
    QTest::newRow("ableton unused id") << int(MODE_ABLETON) << 151 << "";
    QTest::newRow("reaper unused id") << int(MODE_REAPER) << 182 << "";
    // With no table for UNKNOWN_MODE, the lookup gives the text "Unknown Mode" whatever the id.
    QTest::newRow("no table") << int(UNKNOWN_MODE) << 0 << "Unknown Mode";
    QTest::newRow("ableton id of reaper") << int(MODE_ABLETON) << 175 << "";
    QTest::newRow("reaper play") << int(MODE_REAPER) << 175 << "PLAY MARKER (KESTAL)";
    QTest::newRow("logic pause") << int(MODE_LOGIC) << 168 << "PAUSE";
    QTest::newRow("midi fast forward") << int(MODE_MIDI) << 195 << "FAST-FORWARD";
    // Id 197 is shared by every mode's table, so the custom MIDI entry resolves under ProTools
    // too.
    QTest::newRow("custom midi everywhere") << int(MODE_PROTOOLS) << 197 << "->  CUSTOM MIDI";
}

void TestCatalogue::featureName()
{
    QFETCH(int, mode);
    QFETCH(int, id);
    QFETCH(QString, name);
    // Rows carry the mode as a plain int, which is cast back to KESTAL_MODE here.
    QCOMPARE(KestalData::findFeatureName(static_cast<KESTAL_MODE>(mode), id), name);
}

void TestCatalogue::featureId_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id");

    QTest::newRow("protools select marker") << int(MODE_PROTOOLS) << "SELECT MARKER" << 157;
    // The name lookup is exact. A different spelling (row 76), a different case (row 77) or part
    // of a name (row 78) gives -1.
    QTest::newRow("underscore spelling is unknown") << int(MODE_PROTOOLS) << "SELECT_MARKER" << -1;
    QTest::newRow("case matters") << int(MODE_ABLETON) << "Pause" << -1;
    QTest::newRow("whole name only") << int(MODE_ABLETON) << "PAUS" << -1;
    // The custom MIDI entry is the exception. It is found anywhere inside the text, so a menu text
    // followed by a message in parentheses, or wrapped in other characters, still gives 197.
    QTest::newRow("custom midi with message") << int(MODE_REAPER) << "->  CUSTOM MIDI(60;1;127;9;1)" << 197;
    QTest::newRow("custom midi inside text") << int(MODE_LOGIC) << "x->  CUSTOM MIDIy" << 197;
    QTest::newRow("no table") << int(UNKNOWN_MODE) << "NONE" << -1;
    // The same name maps to different ids per mode: PAUSE is 168 in Logic (row 56) but 190 here.
    QTest::newRow("same name other id per mode") << int(MODE_MIDI) << "PAUSE" << 190;
}

void TestCatalogue::featureId()
{
    QFETCH(int, mode);
    QFETCH(QString, name);
    QFETCH(int, id);
    QCOMPARE(KestalData::findFeatureId(static_cast<KESTAL_MODE>(mode), name), id);
}

void TestCatalogue::menusAndTablesAgree_data()
{
    QTest::addColumn<int>("mode");
    // One row per mode, from MODE_ABLETON up to but not including ModeCount. Each row is tagged
    // with the mode's text as produced by QVariant.
    for (int mode = MODE_ABLETON; mode < ModeCount; ++mode)
        QTest::newRow(qPrintable(QVariant::fromValue(static_cast<KESTAL_MODE>(mode)).toString())) << mode;
}

// Choosing any menu entry must store a valid id, and every stored id must show
// as an entry of the menu; otherwise the device receives an invalid function.
void TestCatalogue::menusAndTablesAgree()
{
    QFETCH(int, mode);
    const auto kestalMode = static_cast<KESTAL_MODE>(mode);
    const QStringList menu = KestalData::featureMenu(kestalMode);
    // The table is keyed by id with the name as value: entry.key() is passed as an id below and
    // entry.value() is printed. A mode with no table gives an empty one from value().
    const KestalData::FeatureTable table = KestalData::modeFeatures().value(kestalMode);

    // The round trip from entry to id and back to name must return the same text, so no two
    // entries may share an id.
    for (const QString& entry : menu) {
        const int id = KestalData::findFeatureId(kestalMode, entry);
        QVERIFY2(id >= 0, qPrintable(entry));
        QCOMPARE(KestalData::findFeatureName(kestalMode, id), entry);
    }
    // Checks the other direction: each id in the table must show in the menu under its name.
    for (auto entry = table.cbegin(); entry != table.cend(); ++entry)
        QVERIFY2(menu.contains(KestalData::findFeatureName(kestalMode, entry.key())), qPrintable(entry.value()));
    // With both directions checked, equal sizes also rule out a menu entry listed twice.
    QCOMPARE(menu.size(), table.size());
}

void TestCatalogue::menusKeepTheirOrder()
{
    // The menu order is fixed, not sorted. Reaper shows exactly the same list as Ableton.
    const QStringList abletonMenu = {
        "NONE",
        "PLAY MARKER (KESTAL)",
        "PLAY (SOFTWARE)",
        "PAUSE",
        "STOP",
        "PREV MARKER (KESTAL)",
        "PREV MARKER (SOFTWARE)",
        "FAST-REWIND",
        "RESTART MARKER",
        "NEXT MARKER (KESTAL)",
        "NEXT MARKER (SOFTWARE)",
        "FAST-FORWARD",
        "->  CUSTOM MIDI",
    };
    QCOMPARE(KestalData::featureMenu(MODE_ABLETON), abletonMenu);
    QCOMPARE(KestalData::featureMenu(MODE_REAPER), abletonMenu);

    const QStringList transportMenu = {
        "NONE",        "SELECT MARKER", "PLAY",         "PAUSE",           "PREV MARKER",
        "FAST-REWIND", "NEXT MARKER",   "FAST-FORWARD", "->  CUSTOM MIDI",
    };
    QCOMPARE(KestalData::featureMenu(MODE_PROTOOLS), transportMenu);
    QCOMPARE(KestalData::featureMenu(MODE_LOGIC), transportMenu);
    QCOMPARE(KestalData::featureMenu(MODE_MIDI), transportMenu);
    // A mode without a table gets an empty menu.
    QVERIFY(KestalData::featureMenu(UNKNOWN_MODE).isEmpty());
}

void TestCatalogue::defaultPads_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("color");
    QTest::addColumn<int>("shortId");
    QTest::addColumn<int>("doubleId");
    QTest::addColumn<int>("longId");

    // The default pads come in blocks of 16 per mode: 0–15 Ableton, 16–31 ProTools, 32–47 Logic,
    // 48–63 Reaper and 64–79 Midi. An id of 0 means the pad has no function for that press.
    QTest::newRow("ableton play") << 0 << "PLAY" << int(GREEN) << 144 << 0 << 0;
    QTest::newRow("ableton rewind") << 1 << "RW" << int(WHITE) << 148 << 152 << 150;
    QTest::newRow("ableton pause") << 3 << "PAUSE" << int(RED) << 146 << 147 << 0;
    // Filler pads are named "-" and have no functions.
    QTest::newRow("ableton filler") << 4 << "-" << int(GREEN) << 0 << 0 << 0;
    QTest::newRow("ableton last filler") << 15 << "-" << int(RED) << 0 << 0 << 0;
    QTest::newRow("protools play") << 16 << "PLAY" << int(GREEN) << 158 << 0 << 0;
    QTest::newRow("protools forward") << 18 << "FW" << int(WHITE) << 163 << 0 << 164;
    // In Logic the pad named NEXT sits at 33, before PREV at 34. Its ids 169/170 come before
    // PREV's 172/173.
    QTest::newRow("logic next steps back") << 33 << "NEXT" << int(WHITE) << 169 << 0 << 170;
    QTest::newRow("logic prev steps forward") << 34 << "PREV" << int(WHITE) << 172 << 0 << 173;
    QTest::newRow("reaper rewind") << 49 << "RW" << int(WHITE) << 179 << 183 << 181;
    QTest::newRow("midi pause") << 67 << "PAUSE" << int(RED) << 190 << 0 << 0;
    QTest::newRow("midi filler") << 78 << "-" << int(WHITE) << 0 << 0 << 0;
}

void TestCatalogue::defaultPads()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(int, color);
    QFETCH(int, shortId);
    QFETCH(int, doubleId);
    QFETCH(int, longId);

    // The size is checked first, so at(index) below stays in range for every row, up to 79.
    QCOMPARE(data->defaultPads.size(), PadCount);
    const pad& defaultPad = data->defaultPads.at(index);
    QCOMPARE(defaultPad.name, name);
    QCOMPARE(defaultPad.color, color);
    QCOMPARE(defaultPad.short_fct, shortId);
    QCOMPARE(defaultPad.double_fct, doubleId);
    QCOMPARE(defaultPad.long_fct, longId);
}

void TestCatalogue::defaultPadsCarryDefaultMessages()
{
    for (const pad& defaultPad : data->defaultPads) {
        // Collects every midiInNote entry plus the single midiInTrig. Each one must hold the
        // default message: note 0, channel 1, value 0, cc 9, inactive.
        QList<midiStatusMessage> messages(defaultPad.midiInNote.cbegin(), defaultPad.midiInNote.cend());
        messages << defaultPad.midiInTrig;
        for (const midiStatusMessage& message : messages) {
            QCOMPARE(message.note, 0);
            QCOMPARE(message.channel, 1);
            QCOMPARE(message.value, 0);
            QCOMPARE(message.cc, 9);
            QCOMPARE(message.active, 0);
        }
    }
}

void TestCatalogue::clearDataKeepsDefaults()
{
    // A local instance, so clearing it leaves the shared data untouched.
    KestalData device;
    device.config.brightness = 50;
    device.fwVersion = 553;
    device.setlists.append(setlist());
    device.pads = device.defaultPads;
    device.testCounters[4] = 3;
    device.testMidiIn = 1;

    // clearData must zero the configuration, firmware version, test counters and MIDI-in flag, and
    // empty setlists and pads. defaultPads must keep all PadCount entries.
    device.clearData();
    // The expected values are unsigned (0u) because QCOMPARE needs both sides of the same type,
    // and these fields are unsigned.
    QCOMPARE(device.config.brightness, 0u);
    QCOMPARE(device.fwVersion, 0u);
    QVERIFY(device.setlists.isEmpty());
    QVERIFY(device.pads.isEmpty());
    QCOMPARE(device.testCounters[4], 0);
    QCOMPARE(device.testMidiIn, 0);
    QCOMPARE(device.defaultPads.size(), PadCount);
}

void TestCatalogue::buttonIndex_data()
{
    QTest::addColumn<int>("padPosition");
    QTest::addColumn<int>("button");

    // The rows fit groups of four consecutive buttons whose starts are nine apart: 2, 11, 20. Pad
    // 79 is in group 19, so 2 + 19*9 + 3 = 176.
    QTest::newRow("first") << 0 << 2;
    QTest::newRow("end of first bank") << 3 << 5;
    QTest::newRow("second bank") << 4 << 11;
    QTest::newRow("ninth pad") << 8 << 20;
    QTest::newRow("last pad") << 79 << 176;
}

void TestCatalogue::buttonIndex()
{
    QFETCH(int, padPosition);
    QFETCH(int, button);
    QCOMPARE(buttonIndexOfPad(padPosition), button);
    QVERIFY(isPadButton(button));
    // Steps back to the button just before the pad's group of four. That is 1 for pad 3 (5-3-1)
    // and 10 for pad 4 (11-0-1). It must not be a pad button.
    QVERIFY(!isPadButton(button - (padPosition % 4) - 1));
}

void TestCatalogue::setlistName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("result");

    // An empty name becomes "SL" followed by the number. A non-empty name is returned unchanged.
    // Every row passes MODE_LOGIC.
    QTest::newRow("empty, first") << "" << 0 << "SL0";
    QTest::newRow("empty, twelfth") << "" << 12 << "SL12";
    QTest::newRow("named") << "Encore" << 3 << "Encore";
}

void TestCatalogue::setlistName()
{
    QFETCH(QString, name);
    QFETCH(int, number);
    QFETCH(QString, result);
    QCOMPARE(formatSetlistName(name, MODE_LOGIC, number), result);
}

void TestCatalogue::logo_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("path");

    QTest::newRow("ableton") << 0 << ":/icons/ableton_logo.png";
    QTest::newRow("midi") << 4 << ":/icons/midi_logo.png";
    // Values outside the modes (5 and -1) give only the folder prefix, with no file name.
    QTest::newRow("bank") << 5 << ":/icons/";
    QTest::newRow("negative") << -1 << ":/icons/";
}

void TestCatalogue::logo()
{
    QFETCH(int, mode);
    QFETCH(QString, path);
    QCOMPARE(modeLogo(mode), path);
}

void TestCatalogue::textInParentheses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("inside");

    QTest::newRow("custom midi text") << "->  CUSTOM MIDI(60;1;127;9;1)"
                                      << "60;1;127;9;1";
    // Text without parentheses comes back whole.
    QTest::newRow("no parentheses") << "PAUSE"
                                    << "PAUSE";
    // An empty pair is skipped, and the first non-empty content is taken.
    QTest::newRow("empty pair skipped") << "() (b)"
                                        << "b";
    // Pairs are not balanced. The result runs from the first "(" to the first ")" after it, giving
    // "a (b".
    QTest::newRow("not balanced") << "x (a (b) c)"
                                  << "a (b";
}

void TestCatalogue::textInParentheses()
{
    QFETCH(QString, text);
    QFETCH(QString, inside);
    QCOMPARE(extractTextInParentheses(text), inside);
}

// The test class is declared in this .cpp with Q_OBJECT, so the moc output has to be included
// here. The GUI-less main is enough because only a core application is needed.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
