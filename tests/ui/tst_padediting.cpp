/*
 * Qt Test cases for the pad table's editing path, in which the pad delegate builds an editor for a
 * cell, setEditorData fills it from the pad model, and setModelData writes the user's choice back
 * into the pad list the model was given. MIDI dialogs are never shown: answerMidiDialogs installs
 * a DialogRunner callback that fills the dialog's widgets from a DialogAnswer and returns a fixed
 * result, and cleanup removes that callback after every test. PadFixture supplies four pads, a
 * model and a delegate per test. Other cases read cell text through accessibility, sample painted
 * pixels of the colour bars, and check how MidiNoteDialog parses its text.
 */
#include "accessibleitemtable.h"
#include "colortable.h"
#include "comboboxcolordelegate.h"
#include "dialogrunner.h"
#include "kestaldata.h"
#include "kestalpaddelegate.h"
#include "kestalpadmodel.h"
#include "midinotedialog.h"
#include "midistatustext.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStringListModel>
#include <QTableView>
#include <QTest>

namespace {

// What the dialog runner saw and how it answers.
struct DialogAnswer {
    // Returned by the runner in place of a real exec; the default of Rejected means a dialog no
    // test expected writes nothing.
    int result = QDialog::Rejected;
    int note = 0;
    int channel = 1; // as shown, from 1
    int value = 0;
    int typeIndex = 0;
    bool active = false;
    // Counts runner calls, so a test can assert that a dialog was opened once or not at all.
    int runs = 0;
    // Records whether the dialog offered an active checkbox: the custom-function dialog is
    // expected without one and the trigger dialog with one.
    bool hadActiveBox = false;
};

void answerMidiDialogs(DialogAnswer& answer)
{
    // The lambda keeps a reference to answer, which lives on the calling test's stack; cleanup
    // clears the runner so no later test can reach it after that test returns.
    DialogRunner::setRunner([&answer](QDialog& dialog) {
        // A reference dynamic_cast throws std::bad_cast, so any other dialog type run through here
        // fails the test.
        auto& midi = dynamic_cast<MidiNoteDialog&>(dialog);
        ++answer.runs;
        answer.hadActiveBox = midi.activeCheck != nullptr;
        midi.noteSpin->setValue(answer.note);
        midi.channelSpin->setValue(answer.channel);
        midi.valueSpin->setValue(answer.value);
        midi.typeCombo->setCurrentIndex(answer.typeIndex);
        if (midi.activeCheck)
            midi.activeCheck->setChecked(answer.active);
        return answer.result;
    });
}

// One bank of Ableton pads, its model and a delegate.
struct PadFixture {
    // Members are built in declaration order, so pads exists, still empty, when model receives it;
    // the loop fills it afterwards, and the tests expect the model to read and write this same
    // list.
    explicit PadFixture(KESTAL_MODE mode = MODE_ABLETON)
        : model(pads, 0, 4, mode)
        , delegate(mode)
    {
        for (int i = 0; i < 4; ++i)
            pads << makeDefaultPad(QStringLiteral("P%1").arg(i), GREEN);
    }

    QList<pad> pads;
    KestalPadModel model;
    KestalPadDelegate delegate;
    // Parent for every created editor, so the editors are deleted with the fixture.
    QWidget parent;
};

// Chooses an entry as the user does: only a choice activates it.
void choose(QComboBox* combo, const QString& text)
{
    // findText returns -1 when the text is absent; QVERIFY then ends only this helper, but the
    // failure is still recorded.
    const int entry = combo->findText(text);
    QVERIFY(entry >= 0);
    combo->setCurrentIndex(entry);
    // setCurrentIndex alone does not emit activated; emitting it here marks a real choice, which
    // passingThroughKeepsCell shows the delegate treats differently from an entry merely
    // displayed.
    emit combo->activated(entry);
}

QString padState(const pad& shown)
{
    // Joins every field an edit could touch with '|', so comparing the string before and after an
    // edit exposes any stray write.
    QStringList parts {shown.name,
                       QString::number(shown.short_fct),
                       QString::number(shown.double_fct),
                       QString::number(shown.long_fct),
                       serializeMidiStatusMessage(shown.midiInTrig),
                       QString::number(shown.color)};
    // Every custom MIDI slot is included, so a write to any of them changes the string.
    for (const midiStatusMessage& message : shown.midiInNote)
        parts << serializeMidiStatusMessage(message);
    return parts.join(QLatin1Char('|'));
}

QColor pixel(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

} // namespace

class TestPadEditing : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test function and clears the dialog runner.
    void cleanup();

    void functionMenuPerMode_data();
    void functionMenuPerMode();
    void functionEditorSelection_data();
    void functionEditorSelection();
    void functionIsWritten_data();
    void functionIsWritten();
    void passingThroughKeepsCell_data();
    void passingThroughKeepsCell();
    void typedNameSurvivesBankChange_data();
    void typedNameSurvivesBankChange();
    void cellsReadAsShown_data();
    void cellsReadAsShown();
    void triggerDialog_data();
    void triggerDialog();
    void nameEditorLimits();
    void colourEditor();

    void colourRowPainting_data();
    void colourRowPainting();
    void colourListBars();

    void midiNoteDialogReadsText_data();
    void midiNoteDialogReadsText();
};

void TestPadEditing::cleanup()
{
    DialogRunner::setRunner({});
}

void TestPadEditing::functionMenuPerMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("entries");

    QTest::newRow("ableton") << int(MODE_ABLETON) << 13;
    QTest::newRow("protools") << int(MODE_PROTOOLS) << 9;
    QTest::newRow("logic") << int(MODE_LOGIC) << 9;
    QTest::newRow("reaper") << int(MODE_REAPER) << 13;
    QTest::newRow("midi") << int(MODE_MIDI) << 9;
}

void TestPadEditing::functionMenuPerMode()
{
    QFETCH(int, mode);
    QFETCH(int, entries);

    PadFixture fixture;
    fixture.delegate.mode = mode;
    // Relies on the function rows running contiguously from ShortFunctionRow to LongFunctionRow,
    // so every function row gets the same menu.
    for (int row = KestalPadModel::ShortFunctionRow; row <= KestalPadModel::LongFunctionRow; ++row) {
        auto* combo =
            qobject_cast<QComboBox*>(fixture.delegate.createEditor(&fixture.parent, {}, fixture.model.index(row, 0)));
        QVERIFY(combo);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        QCOMPARE(items.size(), entries);
        QCOMPARE(items, KestalData::featureMenu(static_cast<KESTAL_MODE>(mode)));
        QCOMPARE(items.first(), QStringLiteral("NONE"));
        QCOMPARE(items.last(), CustomMidiFunctionName);
        // The combo must be at least 190 pixels wide.
        QVERIFY(combo->width() >= 190);
    }
}

void TestPadEditing::functionEditorSelection_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("functionId");
    QTest::addColumn<QString>("selected"); // empty: nothing selected

    QTest::newRow("ableton pause") << int(MODE_ABLETON) << 146 << "PAUSE";
    QTest::newRow("protools select marker") << int(MODE_PROTOOLS) << 157 << "SELECT MARKER";
    QTest::newRow("custom midi") << int(MODE_LOGIC) << CustomMidiFunctionId << CustomMidiFunctionName;
    // Id 146 names PAUSE in Ableton mode but nothing in Reaper mode, so the editor shows a
    // placeholder entry instead of staying blank.
    QTest::newRow("id of another mode") << int(MODE_REAPER) << 146 << "Unknown function (146)";
}

void TestPadEditing::functionEditorSelection()
{
    QFETCH(int, mode);
    QFETCH(int, functionId);
    QFETCH(QString, selected);

    PadFixture fixture(static_cast<KESTAL_MODE>(mode));
    fixture.pads[0].short_fct = functionId;
    const QModelIndex index = fixture.model.index(KestalPadModel::ShortFunctionRow, 0);
    auto* combo = qobject_cast<QComboBox*>(fixture.delegate.createEditor(&fixture.parent, {}, index));
    fixture.delegate.setEditorData(combo, index);
    QCOMPARE(combo->currentText(), selected);
}

void TestPadEditing::functionIsWritten_data()
{
    QTest::addColumn<QString>("chosen");
    // A value of -1 means no dialog is expected at all.
    QTest::addColumn<int>("dialogResult");
    QTest::addColumn<int>("storedId");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain function") << "PAUSE" << -1 << 146 << "PAUSE";
    // The shown text carries the message with channel 1, as entered, while the stored channel is
    // 0, as checked further down.
    QTest::newRow("custom midi accepted") << CustomMidiFunctionName << int(QDialog::Accepted) << CustomMidiFunctionId
                                          << CustomMidiFunctionName + QStringLiteral("(60;1;100;11;1)");
    // Cancelling the dialog keeps the earlier function 147, shown as STOP.
    QTest::newRow("custom midi cancelled keeps the function")
        << CustomMidiFunctionName << int(QDialog::Rejected) << 147 << "STOP";
}

void TestPadEditing::functionIsWritten()
{
    QFETCH(QString, chosen);
    QFETCH(int, dialogResult);
    QFETCH(int, storedId);
    QFETCH(QString, shown);

    DialogAnswer answer;
    answer.result = dialogResult;
    answer.note = 60;
    answer.channel = 1;
    answer.value = 100;
    answer.typeIndex = 1; // Control Change
    answerMidiDialogs(answer);

    PadFixture fixture;
    // Gives the cell an earlier value for a cancelled dialog to return to.
    fixture.pads[1].double_fct = 147;
    const QModelIndex index = fixture.model.index(KestalPadModel::DoubleFunctionRow, 1);
    auto* combo = qobject_cast<QComboBox*>(fixture.delegate.createEditor(&fixture.parent, {}, index));
    fixture.delegate.setEditorData(combo, index);
    choose(combo, chosen);
    fixture.delegate.setModelData(combo, &fixture.model, index);

    // Picking a plain function must not open the dialog.
    QCOMPARE(answer.runs, dialogResult == -1 ? 0 : 1);
    if (dialogResult == QDialog::Rejected)
        QCOMPARE(combo->currentText(), QStringLiteral("STOP"));
    QVERIFY(!answer.hadActiveBox);
    QCOMPARE(fixture.pads[1].double_fct, storedId);
    QCOMPARE(fixture.model.data(index).toString(), shown);
    if (dialogResult == QDialog::Accepted) {
        // The second custom MIDI slot is the one this double-function edit is expected to fill.
        const midiStatusMessage& message = fixture.pads[1].midiInNote[1];
        QCOMPARE(message.channel, 0);
        QCOMPARE(message.cc, 11);
        // Stored as active even though answer.active is false, since this dialog has no active
        // checkbox.
        QCOMPARE(message.active, 1);
    }
}

void TestPadEditing::passingThroughKeepsCell_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("value"); // function id or colour
    QTest::addColumn<QString>("shownEntry");

    const auto shortRow = int(KestalPadModel::ShortFunctionRow);
    const auto colorRow = int(KestalPadModel::ColorRow);
    QTest::newRow("unused id") << int(MODE_ABLETON) << shortRow << 151 << "Unknown function (151)";
    QTest::newRow("another mode's id") << int(MODE_PROTOOLS) << shortRow << 146 << "Unknown function (146)";
    // An id the mode's menu does not know must still be shown and kept unchanged.
    QTest::newRow("a newer firmware's function") << int(MODE_MIDI) << shortRow << 230 << "Unknown function (230)";
    QTest::newRow("custom midi") << int(MODE_LOGIC) << shortRow << CustomMidiFunctionId << CustomMidiFunctionName;
    QTest::newRow("plain function") << int(MODE_REAPER) << shortRow << 177 << "PAUSE";
    QTest::newRow("grey") << int(MODE_ABLETON) << colorRow << int(GREY) << "GREY";
    QTest::newRow("outside the colours") << int(MODE_ABLETON) << colorRow << 12 << "Unknown colour (12)";
    QTest::newRow("blue") << int(MODE_ABLETON) << colorRow << int(BLUE) << "BLUE";
}

// Opening an editor and leaving it without a choice writes nothing, and the
// editor shows what the pad holds even when it does not offer it.
void TestPadEditing::passingThroughKeepsCell()
{
    QFETCH(int, mode);
    QFETCH(int, row);
    QFETCH(int, value);
    QFETCH(QString, shownEntry);

    DialogAnswer answer;
    answerMidiDialogs(answer);
    PadFixture fixture(static_cast<KESTAL_MODE>(mode));
    if (row == KestalPadModel::ColorRow)
        fixture.pads[2].color = value;
    else
        fixture.pads[2].short_fct = value;
    // A filled custom MIDI slot makes any stray write to it visible in padState.
    fixture.pads[2].midiInNote[0] = midiStatusMessage {60, 0, 100, 11, 1};
    const QString before = padState(fixture.pads.at(2));
    // dataChanged is counted even when the written value equals the old one, so zero proves that
    // setModelData wrote nothing.
    QSignalSpy changed(&fixture.model, &QAbstractItemModel::dataChanged);

    const QModelIndex index = fixture.model.index(row, 2);
    auto* combo = qobject_cast<QComboBox*>(fixture.delegate.createEditor(&fixture.parent, {}, index));
    QVERIFY(combo);
    fixture.delegate.setEditorData(combo, index);
    QCOMPARE(combo->currentText(), shownEntry);
    fixture.delegate.setModelData(combo, &fixture.model, index);

    QCOMPARE(padState(fixture.pads.at(2)), before);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(answer.runs, 0);
}

void TestPadEditing::typedNameSurvivesBankChange_data()
{
    QTest::addColumn<int>("first"); // the bank shown next
    QTest::addColumn<int>("mode");

    QTest::newRow("another bank") << 4 << int(MODE_ABLETON);
    QTest::newRow("another mode") << 16 << int(MODE_PROTOOLS);
}

// Another bank or mode tab resets the model while the name editor is open:
// what was typed goes into the pad it was typed for.
void TestPadEditing::typedNameSurvivesBankChange()
{
    QFETCH(int, first);
    QFETCH(int, mode);

    // Twenty pads, so the bank starting at 16 holds pads 16 to 19.
    QList<pad> pads;
    for (int i = 0; i < 20; ++i)
        pads << makeDefaultPad(QStringLiteral("P%1").arg(i), GREEN);
    // Bounds 0 and 4 show pads 0 to 3, one per column.
    KestalPadModel model(pads, 0, 4, MODE_ABLETON);
    KestalPadDelegate delegate;
    QTableView view;
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QModelIndex cell = model.index(KestalPadModel::NameRow, 1);
    view.setCurrentIndex(cell);
    view.edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(view.indexWidget(cell));
    QVERIFY(editor);
    // Selecting all makes the typed text replace P1.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("INTRO"));

    // Example with first 4: column 1 now shows pad 5, which must keep P5, while the INTRO typed
    // into column 1 lands in pad 1.
    model.setRange(first, first + 4);
    model.mode = static_cast<KESTAL_MODE>(mode);

    QCOMPARE(pads.at(1).name, QStringLiteral("INTRO"));
    QCOMPARE(pads.at(first + 1).name, QStringLiteral("P%1").arg(first + 1));
}

void TestPadEditing::cellsReadAsShown_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("shown");

    QTest::newRow("colour by name") << int(KestalPadModel::ColorRow) << "GREEN";
    QTest::newRow("trigger in words") << int(KestalPadModel::TriggerRow) << "CC 20 = 127, channel 10";
    QTest::newRow("inactive trigger") << int(KestalPadModel::TriggerRow) << "off";
}

// What a screen reader reads in a pad cell is what the screen shows.
void TestPadEditing::cellsReadAsShown()
{
    QFETCH(int, row);
    QFETCH(QString, shown);

    // Installed before any accessible interface for the view is queried.
    AccessibleItemTable::install();
    PadFixture fixture;
    // The text expected for this trigger shows stored channel 9 as channel 10.
    fixture.pads[1].midiInTrig = midiStatusMessage {20, 9, 127, 11, 1};
    QTableView view;
    view.setModel(&fixture.model);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&view);
    QVERIFY(table && table->tableInterface());
    // The off row reads column 0, whose pad keeps its default trigger; the other rows read pad 1,
    // and every pad is GREEN.
    const int column = shown == QLatin1String("off") ? 0 : 1;
    QAccessibleInterface* cell = table->tableInterface()->cellAt(row, column);
    QVERIFY(cell);
    QCOMPARE(cell->text(QAccessible::Name), shown);
}

void TestPadEditing::triggerDialog_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<int>("dialogResult");
    QTest::addColumn<QString>("stored");

    // Edit-role text shows the channel counted from 1: answer.channel 10 appears as 10, and in the
    // cancelled row the stored channel 2 appears as 3.
    QTest::newRow("click, accepted") << false << int(QDialog::Accepted) << "36;10;127;9;1";
    QTest::newRow("F2, accepted") << true << int(QDialog::Accepted) << "36;10;127;9;1";
    QTest::newRow("click, cancelled") << false << int(QDialog::Rejected) << "5;3;7;12;1";
}

void TestPadEditing::triggerDialog()
{
    QFETCH(bool, byKey);
    QFETCH(int, dialogResult);
    QFETCH(QString, stored);

    DialogAnswer answer;
    answer.result = dialogResult;
    answer.note = 36;
    answer.channel = 10;
    answer.value = 127;
    answer.active = true;
    answerMidiDialogs(answer);

    PadFixture fixture;
    fixture.pads[2].midiInTrig = midiStatusMessage {5, 2, 7, 12, 1};
    const QModelIndex index = fixture.model.index(KestalPadModel::TriggerRow, 2);
    QStyleOptionViewItem option;
    // The click point below lies inside this rect.
    option.rect = QRect(250, 120, 125, 30);

    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(300.4, 130.6), QPointF(300.4, 130.6), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    // A mouse release and F2 must each open the trigger dialog through editorEvent.
    QEvent* event = byKey ? static_cast<QEvent*>(&f2) : static_cast<QEvent*>(&release);
    fixture.delegate.editorEvent(event, &fixture.model, option, index);

    QCOMPARE(answer.runs, 1);
    // The trigger dialog offers the active checkbox.
    QVERIFY(answer.hadActiveBox);
    QCOMPARE(fixture.model.data(index, Qt::EditRole).toString(), stored);
}

void TestPadEditing::nameEditorLimits()
{
    PadFixture fixture;
    const QModelIndex index = fixture.model.index(KestalPadModel::NameRow, 0);
    auto* edit = qobject_cast<QLineEdit*>(fixture.delegate.createEditor(&fixture.parent, {}, index));
    QVERIFY(edit);
    fixture.delegate.setEditorData(edit, index);
    QCOMPARE(edit->text(), QStringLiteral("P0"));
    edit->clear();
    // Seven letters typed, six kept in the pad.
    QTest::keyClicks(edit, QStringLiteral("SAMPLES"));
    fixture.delegate.setModelData(edit, &fixture.model, index);
    QCOMPARE(fixture.pads[0].name, QStringLiteral("SAMPLE"));

    // The tooltip previews the sent name with the accent removed: CAFÉ is sent as CAFE.
    edit->setText(QStringLiteral("CAFÉ"));
    QVERIFY(edit->toolTip().contains(QStringLiteral("Sent to the Kestal as: CAFE")));
}

void TestPadEditing::colourEditor()
{
    PadFixture fixture;
    fixture.pads[3].color = MAGENTA;
    const QModelIndex index = fixture.model.index(KestalPadModel::ColorRow, 3);
    auto* combo = qobject_cast<QComboBox*>(fixture.delegate.createEditor(&fixture.parent, {}, index));
    QVERIFY(combo);
    // Nine entries with BLACK at index 8; GREY is not among them, as colourRowPainting's data
    // notes.
    QCOMPARE(combo->count(), 9);
    QCOMPARE(combo->itemText(8), QStringLiteral("BLACK"));
    QVERIFY(qobject_cast<ComboBoxColorDelegate*>(combo->itemDelegate()));

    fixture.delegate.setEditorData(combo, index);
    // The entry index equals the stored colour value.
    QCOMPARE(combo->currentIndex(), int(MAGENTA));
    choose(combo, QStringLiteral("ORANGE"));
    fixture.delegate.setModelData(combo, &fixture.model, index);
    QCOMPARE(fixture.pads[3].color, int(ORANGE));
}

void TestPadEditing::colourRowPainting_data()
{
    QTest::addColumn<int>("color");
    QTest::addColumn<bool>("painted");

    QTest::newRow("blue") << int(BLUE) << true;
    QTest::newRow("black") << int(BLACK) << true;
    QTest::newRow("grey, not offered but stored") << int(GREY) << true;
    QTest::newRow("outside the colours") << 10 << false;
}

void TestPadEditing::colourRowPainting()
{
    QFETCH(int, color);
    QFETCH(bool, painted);

    PadFixture fixture;
    fixture.pads[0].color = color;
    QImage image(140, 40, QImage::Format_ARGB32);
    const QColor background(1, 2, 3);
    image.fill(background);
    QStyleOptionViewItem option;
    option.rect = QRect(10, 5, 120, 30); // rows 5..34: the bar covers 18..22
    {
        QPainter painter(&image);
        fixture.delegate.paint(&painter, option, fixture.model.index(KestalPadModel::ColorRow, 0));
    }
    // A colour value outside the table leaves the middle of the cell unpainted.
    if (!painted) {
        QCOMPARE(pixel(image, 70, 20), background);
        return;
    }
    // COLOR_TABLE is indexed by the colour value.
    const QColor expected = COLOR_TABLE[static_cast<std::size_t>(color)];
    // With rect x from 10 to 129 the bar spans x 12 to 127, inset two pixels on each side, so x 11
    // and 128 lie outside it, as do y 17 and 23.
    for (const QPoint inside : {QPoint(12, 18), QPoint(127, 22), QPoint(70, 20)})
        QCOMPARE(pixel(image, inside.x(), inside.y()), expected);
    for (const QPoint outside : {QPoint(11, 20), QPoint(128, 20), QPoint(70, 17), QPoint(70, 23)})
        QVERIFY2(pixel(image, outside.x(), outside.y()) != expected,
                 qPrintable(QStringLiteral("(%1, %2)").arg(outside.x()).arg(outside.y())));
}

void TestPadEditing::colourListBars()
{
    // Every row has the same text, so the bar colour must come from the row index alone.
    QStringListModel names(QStringList(9, QStringLiteral("x")));
    ComboBoxColorDelegate delegate;
    QImage image(100, 9 * 20, QImage::Format_ARGB32);
    const QColor background(1, 2, 3);
    image.fill(background);
    // One painter for all nine rows, ended before any pixel is read.
    QPainter painter(&image);
    for (int row = 0; row < 9; ++row) {
        QStyleOptionViewItem option;
        option.rect = QRect(0, row * 20, 100, 20);
        delegate.paint(&painter, option, names.index(row));
    }
    painter.end();

    for (int row = 0; row < 9; ++row) {
        const QColor expected = COLOR_TABLE[static_cast<std::size_t>(row)];
        const int middle = row * 20 + 10; // the bar covers middle - 2 .. middle + 2
        int barRows = 0;
        // Counts the bar-coloured pixels in this row's column at x 50; exactly five rows must
        // match.
        for (int y = row * 20; y < row * 20 + 20; ++y)
            barRows += pixel(image, 50, y) == expected ? 1 : 0;
        QCOMPARE(barRows, 5);
        QCOMPARE(pixel(image, 50, middle - 2), expected);
        QCOMPARE(pixel(image, 50, middle + 2), expected);
        // In a 100-wide rect the bar spans x 2 to 97, so x 1 and 98 keep the background.
        QCOMPARE(pixel(image, 2, middle), expected);
        QCOMPARE(pixel(image, 97, middle), expected);
        QCOMPARE(pixel(image, 1, middle), background);
        QCOMPARE(pixel(image, 98, middle), background);
    }
}

void TestPadEditing::midiNoteDialogReadsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("showActive");
    QTest::addColumn<QList<int>>("expected"); // note, channel from 0, value, status, active

    // Without the active checkbox the active flag reads 0 even though the text says 1; the channel
    // 1 in the text reads as 0.
    QTest::newRow("custom midi text") << CustomMidiFunctionName + QStringLiteral("(60;1;100;11;1)") << false
                                      << QList<int> {60, 0, 100, 11, 0};
    QTest::newRow("trigger text, active") << "5;16;0;12;1" << true << QList<int> {5, 15, 0, 12, 1};
    QTest::newRow("trigger text, inactive") << "64;2;90;9;0" << true << QList<int> {64, 1, 90, 9, 0};
    // Each field is held to its limit: note 200 to 127, channel 20 to 15 counted from 0, value 300
    // to 127.
    QTest::newRow("out of range is clamped") << "200;20;300;11;1" << true << QList<int> {127, 15, 127, 11, 1};
    // Text with no message gives zero fields, status 9 and inactive.
    QTest::newRow("no message") << "garbage" << true << QList<int> {0, 0, 0, 9, 0};
}

void TestPadEditing::midiNoteDialogReadsText()
{
    QFETCH(QString, text);
    QFETCH(bool, showActive);
    QFETCH(QList<int>, expected);

    MidiNoteDialog dialog(text, showActive);
    QCOMPARE(dialog.activeCheck != nullptr, showActive);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Custom midi command"));
    const QList<int> read {dialog.getNoteValue(), dialog.getChannelValue(), dialog.getCCValue(),
                           dialog.getStatusMessage(), dialog.getActiveStatus() ? 1 : 0};
    QCOMPARE(read, expected);
}

// QTEST_MAIN supplies main, and the moc include is required because a Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestPadEditing)
#include "tst_padediting.moc"
