/*
 * Tests KestalPadModel, a table that shows a bank of pads from a pad list the test owns as four
 * columns over six fixed rows: name, the short, double and long function slots, MIDI trigger and
 * colour. Each test fills the list with numberedPads and passes it to the model with the first and
 * last pad of the bank and a mode. It then reads and writes cells through data and setData and
 * checks the pads in the list itself, so edits must reach the caller's list. The display role
 * gives readable text and the edit role gives the stored form. Function names depend on the mode,
 * and signal spies count dataChanged and modelReset.
 */
#include "kestaldata.h"
#include "kestalpadmodel.h"
#include "midistatustext.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// Builds count default pads named P0, P1 and so on, with colours cycling through the first ten
// COLORS values, so pad 12 would get colour 2; the distinct names let a test tell which pad a
// column shows.
QList<pad> numberedPads(int count)
{
    QList<pad> pads;
    for (int i = 0; i < count; ++i)
        pads << makeDefaultPad(QStringLiteral("P%1").arg(i), static_cast<COLORS>(i % 10));
    return pads;
}

// Wraps message text as CustomMidiFunctionName(text), the form the function rows accept and show
// for a custom MIDI function.
QString customMidi(const QString& messageText)
{
    return CustomMidiFunctionName + QLatin1Char('(') + messageText + QLatin1Char(')');
}

} // namespace

class TestKestalPadModel : public QObject {
    Q_OBJECT

private slots:
    void emptyListKeepsShape();
    void headers();
    void functionNames_data();
    void functionNames();
    void writeFunction_data();
    void writeFunction();
    void customMidiRoundTrip_data();
    void customMidiRoundTrip();
    void triggerNameAndColour();
    void shownAndStoredForms_data();
    void shownAndStoredForms();
    void rangeSelectsBank();
    void refusesOtherRoles();
    void passesModelTester();
};

// Even with a range of 0 to 15, the model reports 4 columns and 6 rows; with no pads, every cell
// is empty and refuses writes.
void TestKestalPadModel::emptyListKeepsShape()
{
    QList<pad> pads;
    KestalPadModel model(pads, 0, 15, MODE_ABLETON);
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Pad 1"));
    for (int row = 0; row < 6; ++row) {
        QVERIFY(!model.data(model.index(row, 0)).isValid());
        QVERIFY(!model.data(model.index(row, 0), Qt::TextAlignmentRole).isValid());
    }
    // No pad backs the cell, so the write is refused rather than growing the list.
    QVERIFY(!model.setData(model.index(0, 0), QStringLiteral("x")));
}

// Vertical headers name the six rows; horizontal headers count pads from 1.
void TestKestalPadModel::headers()
{
    QList<pad> pads = numberedPads(4);
    KestalPadModel model(pads, 0, 3, MODE_ABLETON);
    const QStringList rows = {"Name", "Short Function", "Double Function", "Long Function", "MIDI In Trigger", "Color"};
    for (int section = 0; section < rows.size(); ++section)
        QCOMPARE(model.headerData(section, Qt::Vertical).toString(), rows.at(section));
    for (int section = 0; section < 4; ++section)
        QCOMPARE(model.headerData(section, Qt::Horizontal).toString(), QStringLiteral("Pad %1").arg(section + 1));
    // A section outside either axis, or any role but the display role, gives an invalid header.
    QVERIFY(!model.headerData(6, Qt::Vertical).isValid());
    QVERIFY(!model.headerData(4, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(-1, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::EditRole).isValid());
}

// Ids are looked up per mode: 146 reads PAUSE in Ableton mode but is unknown in Logic mode. Any
// unknown id, negative ones included, keeps its number in the shown text.
void TestKestalPadModel::functionNames_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Ableton pause") << int(MODE_ABLETON) << 146 << "PAUSE";
    QTest::newRow("Protools pause") << int(MODE_PROTOOLS) << 159 << "PAUSE";
    QTest::newRow("Reaper restart") << int(MODE_REAPER) << 183 << "RESTART MARKER";
    QTest::newRow("Midi none") << int(MODE_MIDI) << 0 << "NONE";
    QTest::newRow("unused id") << int(MODE_ABLETON) << 151 << "Unknown function (151)";
    QTest::newRow("id of another mode") << int(MODE_LOGIC) << 146 << "Unknown function (146)";
    QTest::newRow("id of a newer firmware") << int(MODE_MIDI) << 220 << "Unknown function (220)";
    QTest::newRow("negative id") << int(MODE_LOGIC) << -1 << "Unknown function (-1)";
}

void TestKestalPadModel::functionNames()
{
    QFETCH(int, mode);
    QFETCH(int, id);
    QFETCH(QString, shown);
    QList<pad> pads = numberedPads(4);
    // With the bank 0 to 3, column 2 is pad 2, so this id is what the long-function cell shows.
    pads[2].long_fct = id;
    KestalPadModel model(pads, 0, 3, static_cast<KESTAL_MODE>(mode));
    QCOMPARE(model.data(model.index(KestalPadModel::LongFunctionRow, 2)).toString(), shown);
}

// Rows 1, 2 and 3 are the short, double and long slots. Names match case-sensitively, and a name
// the mode lacks stores -1.
void TestKestalPadModel::writeFunction_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("storedId");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Ableton short pause") << int(MODE_ABLETON) << 1 << "PAUSE" << 146 << "PAUSE";
    QTest::newRow("Protools short pause") << int(MODE_PROTOOLS) << 1 << "PAUSE" << 159 << "PAUSE";
    QTest::newRow("Logic double play") << int(MODE_LOGIC) << 2 << "PLAY" << 167 << "PLAY";
    QTest::newRow("Midi long next") << int(MODE_MIDI) << 3 << "NEXT MARKER" << 194 << "NEXT MARKER";
    QTest::newRow("name unknown to the mode") << int(MODE_PROTOOLS) << 1 << "STOP" << -1 << "Unknown function (-1)";
    QTest::newRow("letter case matters") << int(MODE_ABLETON) << 3 << "pause" << -1 << "Unknown function (-1)";
    // What the cell shows for a function the mode does not know reads back as that function.
    QTest::newRow("unknown function kept")
        << int(MODE_ABLETON) << 2 << "Unknown function (151)" << 151 << "Unknown function (151)";
    QTest::newRow("unknown function, not a number")
        << int(MODE_ABLETON) << 2 << "Unknown function (x)" << -1 << "Unknown function (-1)";
}

void TestKestalPadModel::writeFunction()
{
    QFETCH(int, mode);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(int, storedId);
    QFETCH(QString, shown);
    QList<pad> pads = numberedPads(8);
    // With the bank 4 to 7, column 1 is pad 4 + 1 = 5, which the checks read from the list.
    KestalPadModel model(pads, 4, 7, static_cast<KESTAL_MODE>(mode));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const QModelIndex cell = model.index(row, 1);

    QVERIFY(model.setData(cell, text, Qt::EditRole));

    const pad& edited = pads.at(5);
    // Indexed by row - 1, so row 1 picks short_fct and row 3 picks long_fct.
    const qint32 ids[] = {edited.short_fct, edited.double_fct, edited.long_fct};
    QCOMPARE(ids[row - 1], storedId);
    QCOMPARE(model.data(cell).toString(), shown);
    // One dataChanged is expected, and it must start at the edited cell.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), cell);
    // The custom messages are only touched by a custom-MIDI text.
    for (const midiStatusMessage& custom : edited.midiInNote)
        QCOMPARE(serializeMidiStatusMessage(custom), serializeMidiStatusMessage(defaultMidiStatusMessage()));
}

void TestKestalPadModel::customMidiRoundTrip_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("messageText");
    QTest::newRow("Ableton short") << int(MODE_ABLETON) << 1 << "60;1;127;9;1";
    QTest::newRow("Reaper double") << int(MODE_REAPER) << 2 << "7;16;0;11;0";
    QTest::newRow("Logic long") << int(MODE_LOGIC) << 3 << "0;3;64;12;1";
}

// A custom-MIDI text stores CustomMidiFunctionId in the slot for the row and the message in
// midiInNote at row - 1.
void TestKestalPadModel::customMidiRoundTrip()
{
    QFETCH(int, mode);
    QFETCH(int, row);
    QFETCH(QString, messageText);
    QList<pad> pads = numberedPads(4);
    KestalPadModel model(pads, 0, 3, static_cast<KESTAL_MODE>(mode));
    const QModelIndex cell = model.index(row, 0);

    QVERIFY(model.setData(cell, customMidi(messageText), Qt::EditRole));

    const pad& edited = pads.at(0);
    const qint32 ids[] = {edited.short_fct, edited.double_fct, edited.long_fct};
    QCOMPARE(ids[row - 1], CustomMidiFunctionId);
    const int slot = row - 1;
    QCOMPARE(serializeMidiStatusMessage(edited.midiInNote.at(slot)), messageText);
    // The other three of the four midiInNote entries must keep the form the pads were built with.
    for (int other = 0; other < 4; ++other) {
        if (other != slot)
            QCOMPARE(serializeMidiStatusMessage(edited.midiInNote.at(other)), QStringLiteral("0;2;0;9;0"));
    }
    QCOMPARE(model.data(cell).toString(), customMidi(messageText));
}

void TestKestalPadModel::triggerNameAndColour()
{
    QList<pad> pads = numberedPads(4);
    // The channel is stored counting from 0 and written counting from 1: channel 0 here reads back
    // as "64;1;100;11;1".
    pads[3].midiInTrig = midiStatusMessage {64, 0, 100, 11, 1};
    KestalPadModel model(pads, 0, 3, MODE_ABLETON);

    QCOMPARE(model.data(model.index(KestalPadModel::NameRow, 3)).toString(), QStringLiteral("P3"));
    QCOMPARE(model.data(model.index(KestalPadModel::TriggerRow, 3), Qt::EditRole).toString(),
             QStringLiteral("64;1;100;11;1"));
    // Pad 3 was built with colour 3 % 10 = 3, and the edit role gives that number.
    QCOMPARE(model.data(model.index(KestalPadModel::ColorRow, 3), Qt::EditRole), QVariant(3));
    QCOMPARE(model.data(model.index(KestalPadModel::ColorRow, 3), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));

    // Text channel 16 is stored as 15; the first field is the note.
    QVERIFY(model.setData(model.index(KestalPadModel::TriggerRow, 3), QStringLiteral("10;16;5;9;1")));
    QCOMPARE(pads.at(3).midiInTrig.channel, 15);
    QCOMPARE(pads.at(3).midiInTrig.note, 10);
    QVERIFY(model.setData(model.index(KestalPadModel::NameRow, 3), QStringLiteral("LONGER NAME")));
    QCOMPARE(pads.at(3).name, QStringLiteral("LONGER NAME"));
    // The colour row also accepts a write given with the display role.
    QVERIFY(model.setData(model.index(KestalPadModel::ColorRow, 3), 9, Qt::DisplayRole));
    QCOMPARE(pads.at(3).color, 9);
}

// The trigger cases show that the fourth field picks the wording (9 note, 11 control change, 12
// program) and a last field of 0 shows "off". Colours outside the COLORS names keep their number.
void TestKestalPadModel::shownAndStoredForms_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("trigger"); // stored text form, for the trigger row
    QTest::addColumn<int>("color");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QVariant>("stored");

    const auto triggerRow = int(KestalPadModel::TriggerRow);
    const auto colorRow = int(KestalPadModel::ColorRow);
    QTest::newRow("note") << triggerRow << "60;1;127;9;1" << 0 << "Note 60, channel 1" << QVariant("60;1;127;9;1");
    QTest::newRow("control change") << triggerRow << "20;10;127;11;1" << 0 << "CC 20 = 127, channel 10"
                                    << QVariant("20;10;127;11;1");
    QTest::newRow("program change") << triggerRow << "5;3;0;12;1" << 0 << "Program 5, channel 3"
                                    << QVariant("5;3;0;12;1");
    QTest::newRow("inactive") << triggerRow << "60;1;127;9;0" << 0 << "off" << QVariant("60;1;127;9;0");
    QTest::newRow("no message type") << triggerRow << "1;1;0;0;1" << 0 << "Unknown message (1;1;0;0;1)"
                                     << QVariant("1;1;0;0;1");
    QTest::newRow("blue") << colorRow << QString() << int(BLUE) << "BLUE" << QVariant(int(BLUE));
    QTest::newRow("grey") << colorRow << QString() << int(GREY) << "GREY" << QVariant(int(GREY));
    QTest::newRow("outside the colours") << colorRow << QString() << 12 << "Unknown colour (12)" << QVariant(12);
}

// The display role is what the screen shows; the edit role the stored form.
void TestKestalPadModel::shownAndStoredForms()
{
    QFETCH(int, row);
    QFETCH(QString, trigger);
    QFETCH(int, color);
    QFETCH(QString, shown);
    QFETCH(QVariant, stored);
    QList<pad> pads = numberedPads(4);
    // Column 1 is pad 1, whose trigger and colour are set before the model is built.
    pads[1].midiInTrig = deserializeMidiStatusMessage(trigger);
    pads[1].color = color;
    KestalPadModel model(pads, 0, 3, MODE_ABLETON);
    const QModelIndex cell = model.index(row, 1);

    QCOMPARE(model.data(cell, Qt::DisplayRole).toString(), shown);
    QCOMPARE(model.data(cell, Qt::EditRole), stored);
    // Writing back the stored form changes nothing.
    QVERIFY(model.setData(cell, stored, Qt::EditRole));
    QCOMPARE(model.data(cell, Qt::DisplayRole).toString(), shown);
}

// setRange resets the model, and column c then shows pad first + c.
void TestKestalPadModel::rangeSelectsBank()
{
    QList<pad> pads = numberedPads(10);
    KestalPadModel model(pads, 0, 15, MODE_ABLETON);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    model.setRange(4, 7);
    QCOMPARE(reset.count(), 1);
    for (int column = 0; column < 4; ++column)
        QCOMPARE(model.data(model.index(0, column)).toString(), QStringLiteral("P%1").arg(4 + column));

    // A bank that runs past the list's end shows its remaining columns empty.
    model.setRange(8, 11);
    // Bank 8 to 11 over ten pads leaves only columns 0 and 1 backed (P8 and P9).
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("P9"));
    QVERIFY(!model.data(model.index(0, 2)).isValid());
    QVERIFY(!model.setData(model.index(0, 2), QStringLiteral("x")));
    // The refused write must not append pads to fill the bank.
    QCOMPARE(pads.size(), 10);

    model.onParametersChanged();
    // Three resets: one from each setRange call and one from onParametersChanged.
    QCOMPARE(reset.count(), 3);
}

void TestKestalPadModel::refusesOtherRoles()
{
    QList<pad> pads = numberedPads(4);
    KestalPadModel model(pads, 0, 3, MODE_ABLETON);
    // Only display, edit and (for colour) alignment roles give data; a tooltip write is refused
    // and leaves the name unchanged.
    QVERIFY(!model.data(model.index(0, 0), Qt::DecorationRole).isValid());
    QVERIFY(!model.setData(model.index(0, 0), QStringLiteral("x"), Qt::ToolTipRole));
    QCOMPARE(pads.at(0).name, QStringLiteral("P0"));
    QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    // Every valid cell, down to the bottom-right (5, 3), is selectable, editable and enabled.
    QCOMPARE(model.flags(model.index(5, 3)), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
}

void TestKestalPadModel::passesModelTester()
{
    QList<pad> pads = numberedPads(6);
    KestalPadModel model(pads, 0, 3, MODE_LOGIC);
    // The tester checks the model's structure after each later change and fails the test through
    // QtTest.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRange(4, 7);
    QVERIFY(model.setData(model.index(KestalPadModel::ShortFunctionRow, 1), customMidi("1;1;1;9;1")));
    // mode is a public member set directly; onParametersChanged then tells the views.
    model.mode = MODE_MIDI;
    model.onParametersChanged();
    QCOMPARE(model.rowCount(), 6);
}

QTEST_GUILESS_MAIN(TestKestalPadModel)
#include "tst_kestalpadmodel.moc"
