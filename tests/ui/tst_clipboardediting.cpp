/*
 * Checks that editing the computer copy's tracks and pads by clipboard, drag and bank swap behaves
 * as undoable steps. Each accepted edit must leave exactly one undo step with the expected text,
 * and undo and redo must bring back the copy from before and after it. Refused edits must leave no
 * step and report a reason, and a read-only view must offer copy only. The undo buttons must
 * follow the stack. A Fixture wires a Kestal, a CopyHistory over it and the undo stack, the table
 * models and the editing helpers; data-driven rows pass each edit as a Step run against a fresh
 * Fixture.
 */
#include "copyhistory.h"
#include "editactions.h"
#include "kestal.h"
#include "kestaldata.h"
#include "kestalpadmodel.h"
#include "kestalsetlistmodel.h"
#include "padclipboard.h"
#include "padtableediting.h"
#include "testdata.h"
#include "trackclipboard.h"
#include "tracktableediting.h"
#include "undocontrols.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QUndoStack>

#include <functional>
#include <memory>

namespace {

// The computer's session with its tables, as the window holds them, and a
// unit's copy beside it that no step may touch.
struct Fixture {
    // Only this object is wired to the history, the models and the editing helpers.
    Kestal computer {true, 1};
    // Nothing in the fixture edits this one, so eachEditIsOneStep can check that it stays as it
    // was, and the bank-swap row compares against its pad 0.
    Kestal unit {true, 1};
    QUndoStack stack;
    // Declared after computer and stack, so both exist when the history takes their addresses;
    // members are built in declaration order.
    CopyHistory history {&computer, &stack};
    QTableView trackView;
    QTableView padView;
    // Held by pointer because they can only be built in the constructor body, once the setlists
    // they view are in place.
    std::unique_ptr<KestalSetlistModel> setlistModel;
    std::unique_ptr<KestalPadModel> padModel;
    // Built before the models exist; setModel in the constructor hands the models over later.
    TrackTableEditing tracks {&trackView, &history};
    PadTableEditing pads {&padView, &history};

    explicit Fixture(const QList<setlist>& setlists)
    {
        // The seeded setlists must be in place before restart, so they become the committed base
        // rather than an undoable change.
        computer.kestalData->setlists = setlists;
        unit.kestalData->setlists = {makeSetlist(0, 3, QStringLiteral("Unit"))};
        history.restart();
        setlistModel = std::make_unique<KestalSetlistModel>(computer.kestalData->setlists, 0);
        // Starts on pads 0 to 3 in Ableton mode; showBank moves this window.
        padModel = std::make_unique<KestalPadModel>(computer.kestalData->pads, 0, 3, MODE_ABLETON);
        // Without these connections the models would not refresh when undo or redo replaces the
        // data behind them.
        QObject::connect(&computer, &Kestal::setlistListChange, setlistModel.get(),
                         &KestalSetlistModel::onParametersChanged);
        QObject::connect(&computer, &Kestal::padListChange, padModel.get(), &KestalPadModel::onParametersChanged);
        trackView.setModel(setlistModel.get());
        padView.setModel(padModel.get());
        // The true flag makes the views editable; unitCopyOffersCopyOnly passes false to get the
        // copy-only case.
        tracks.setModel(setlistModel.get(), true);
        pads.setModel(padModel.get(), true);
    }

    // A snapshot compared with == and != to tell whether an edit or an undo changed the computer
    // data.
    ComputerCopy copy() const { return ComputerCopy::of(*computer.kestalData); }

    void selectRows(const QList<int>& rows)
    {
        // Clearing first makes the selection exactly the listed rows; an empty list leaves nothing
        // selected.
        trackView.selectionModel()->clearSelection();
        for (int row : rows)
            trackView.selectionModel()->select(setlistModel->index(row, 1), QItemSelectionModel::Select);
    }

    void showBank(int first)
    {
        // Shows four pads from first and switches the mode to the one that index falls in. For
        // example, showBank(PadsPerMode + 4) is followed by a paste that the test expects on pad
        // PadsPerMode + 7.
        padModel->setRange(first, first + 3);
        padModel->mode = PadClipboard::modeOf(first);
    }
};

void setClipboardText(const QString& text)
{
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    auto* data = new QMimeData;
    data->setText(text);
    QApplication::clipboard()->setMimeData(data);
}

using Step = std::function<void(Fixture&)>;

} // namespace

// Lets a Step be stored in a QTest data column.
Q_DECLARE_METATYPE(Step)

class TestClipboardEditing : public QObject {
    Q_OBJECT

private slots:
    void eachEditIsOneStep_data();
    void eachEditIsOneStep();
    void refusedEditsChangeNothing_data();
    void refusedEditsChangeNothing();
    void unitCopyOffersCopyOnly();
    void undoButtonsNameTheStep();
};

// Each row runs one edit, may check a detail of its result, and gives the undo text the step must
// carry.
void TestClipboardEditing::eachEditIsOneStep_data()
{
    QTest::addColumn<Step>("edit");
    QTest::addColumn<QString>("stepText");

    QTest::newRow("paste spreadsheet rows") << Step([](Fixture& f) {
        // A header line and two data lines; the second has empty BPM, key and length. With row 1
        // selected the first new track lands at index 2, and its name comes back upper-cased.
        setClipboardText(QStringLiteral("Name\tBPM\tKey\tLength\nNew one\t120\tC\t3:00\nNew two\t\t\t\n"));
        f.selectRows({1});
        f.tracks.paste();
        QCOMPARE(f.computer.kestalData->setlists.first().tracks.at(2).name, QStringLiteral("NEW ONE"));
    }) << QStringLiteral("Paste 2 tracks");
    QTest::newRow("copy and paste within the setlist") << Step([](Fixture& f) {
        f.selectRows({0, 2});
        f.tracks.copy();
        // With no selection and no current index the paste has no anchor row; only the new count
        // (5 + 2) is checked.
        f.selectRows({});
        f.trackView.setCurrentIndex(QModelIndex());
        f.tracks.paste();
        QCOMPARE(f.computer.kestalData->setlists.first().tracks.size(), 7);
    }) << QStringLiteral("Paste 2 tracks");
    QTest::newRow("cut") << Step([](Fixture& f) {
        f.selectRows({3, 4});
        f.tracks.cut();
        // The cut rows go to the clipboard as tab-separated text, beginning with the name of row
        // 3.
        QVERIFY(QApplication::clipboard()->text().startsWith(QStringLiteral("T3\t")));
    }) << QStringLiteral("Cut 2 tracks");
    QTest::newRow("drag within the setlist") << Step([](Fixture& f) {
        const std::unique_ptr<QMimeData> data(f.setlistModel->mimeData({f.setlistModel->index(0, 1)}));
        // A move drop of row 0 at row 3 inside the same model must count as one step, not as a
        // removal and an insertion.
        QVERIFY(f.setlistModel->dropMimeData(data.get(), Qt::MoveAction, 3, 0, QModelIndex()));
    }) << QStringLiteral("Move 1 track");
    QTest::newRow("drag onto another setlist's tab") << Step([](Fixture& f) {
        const std::unique_ptr<QMimeData> data(
            f.setlistModel->mimeData({f.setlistModel->index(1, 1), f.setlistModel->index(2, 2)}));
        f.tracks.dropOnSetlist(1, *data);
        QCOMPARE(f.computer.kestalData->setlists.at(1).tracks.size(), 4);
    }) << QStringLiteral("Move 2 tracks to \"B\"");
    QTest::newRow("pad pasted onto a Protools pad") << Step([](Fixture& f) {
        f.padView.setCurrentIndex(f.padModel->index(1, 2));
        f.pads.copy(PadTableEditing::Pad);
        f.showBank(PadsPerMode + 4);
        f.padView.setCurrentIndex(f.padModel->index(1, 3));
        // Pad 2, set up in the test body with the Ableton PAUSE function, is pasted into the
        // Protools bank. The checks expect the name kept and the function mapped to Protools' own
        // PAUSE id.
        f.pads.paste();
        QCOMPARE(f.computer.kestalData->pads.at(PadsPerMode + 7).name, QStringLiteral("HOLD"));
        QCOMPARE(f.computer.kestalData->pads.at(PadsPerMode + 7).short_fct,
                 KestalData::findFeatureId(MODE_PROTOOLS, QStringLiteral("PAUSE")));
    }) << QStringLiteral("Paste pad");
    QTest::newRow("banks swapped") << Step([](Fixture& f) {
        f.pads.copy(PadTableEditing::Bank);
        f.showBank(12);
        // Swaps the bank copied at pads 0 onward with the bank shown from 12; pad 12 must then
        // carry the name pad 0 had.
        f.pads.swapWithCopied();
        QCOMPARE(f.computer.kestalData->pads.at(12).name, f.unit.kestalData->pads.at(0).name);
    }) << QStringLiteral("Swap banks");
}

void TestClipboardEditing::eachEditIsOneStep()
{
    QFETCH(Step, edit);
    QFETCH(QString, stepText);

    // Setlist A holds 5 tracks and setlist B 2; the rows above rely on these counts.
    Fixture f({makeSetlist(0, 5, QStringLiteral("A")), makeSetlist(3, 2, QStringLiteral("B"), QStringLiteral("B%1"))});
    // A pad with a function that both Ableton and Protools have.
    f.computer.kestalData->pads[2].short_fct = KestalData::findFeatureId(MODE_ABLETON, QStringLiteral("PAUSE"));
    f.computer.kestalData->pads[2].name = QStringLiteral("HOLD");
    // Restarting after the pad tweak keeps that tweak out of the stack, so the count of 1 below is
    // the edit alone.
    f.history.restart();
    const ComputerCopy unitBefore = ComputerCopy::of(*f.unit.kestalData);
    const ComputerCopy before = f.copy();
    edit(f);
    const ComputerCopy after = f.copy();
    QVERIFY(after != before);
    QCOMPARE(f.stack.count(), 1);
    QCOMPARE(f.stack.undoText(), stepText);

    // Undo, redo and undo again: a step that restores only once would fail the second comparison.
    f.stack.undo();
    QVERIFY(f.copy() == before);
    f.stack.redo();
    QVERIFY(f.copy() == after);
    f.stack.undo();
    QVERIFY(f.copy() == before);
    QVERIFY(ComputerCopy::of(*f.unit.kestalData) == unitBefore);
}

// Each row gives the setlists to start from, the edit and a substring the refusal message must
// contain.
void TestClipboardEditing::refusedEditsChangeNothing_data()
{
    QTest::addColumn<QList<setlist>>("setlists");
    QTest::addColumn<Step>("edit");
    QTest::addColumn<QString>("reason");

    // The second setlist holds 20 tracks; the drag row expects a 20-entry limit for it.
    const QList<setlist> small = {makeSetlist(0, 5, QStringLiteral("A")), makeSetlist(2, 20, QStringLiteral("L"))};
    QTest::newRow("spreadsheet text with a bad row") << small << Step([](Fixture& f) {
        setClipboardText(QStringLiteral("Good\t120\nBad\t120\tC\t3:99\nAlso good\n"));
        f.tracks.paste();
    }) << QStringLiteral("Line 2: the length \"3:99\"");
    QTest::newRow("paste into a full setlist")
        << QList<setlist> {makeSetlist(0, MaxTracksPerSetlist)} << Step([](Fixture& f) {
               setClipboardText(QStringLiteral("One more\n"));
               f.tracks.paste();
           })
        << QStringLiteral("holds at most 120 entries");
    QTest::newRow("drag onto a full Logic setlist") << small << Step([](Fixture& f) {
        const std::unique_ptr<QMimeData> data(f.setlistModel->mimeData({f.setlistModel->index(0, 1)}));
        f.tracks.dropOnSetlist(1, *data);
    }) << QStringLiteral("holds at most 20 entries");
    QTest::newRow("pad whose function Protools lacks") << small << Step([](Fixture& f) {
        QList<pad> pads = f.computer.kestalData->pads;
        pads[0].long_fct = KestalData::findFeatureId(MODE_ABLETON, QStringLiteral("STOP"));
        // This transfer changes the data outside the stack; the restart after it makes the change
        // the committed base.
        f.computer.transferPads(pads);
        f.history.restart();
        f.pads.copy(PadTableEditing::Pad);
        f.showBank(PadsPerMode);
        f.pads.paste();
    }) << QStringLiteral("long press: STOP is not a function of the Protools mode");
}

// Afterwards the copy must equal the committed state and the stack must stay empty.
void TestClipboardEditing::refusedEditsChangeNothing()
{
    QFETCH(QList<setlist>, setlists);
    QFETCH(Step, edit);
    QFETCH(QString, reason);

    Fixture f(setlists);
    QSignalSpy refusedByTracks(&f.tracks, &TrackTableEditing::refused);
    QSignalSpy refusedByPads(&f.pads, &PadTableEditing::refused);
    const ComputerCopy before = f.copy();
    edit(f);
    QVERIFY(f.copy() == f.history.committed());
    QCOMPARE(f.stack.count(), 0);
    // Takes the first report of whichever helper refused; argument 1 is the message. If neither
    // refused, the list is empty and the contains check fails.
    const QList<QVariant> report = refusedByTracks.isEmpty() ? refusedByPads.value(0) : refusedByTracks.value(0);
    QVERIFY2(report.value(1).toString().contains(reason), qPrintable(report.value(1).toString()));
    // Skipped when the pads refused, because that row changes the data itself before the refused
    // paste.
    if (refusedByPads.isEmpty())
        QVERIFY(f.copy() == before);
}

void TestClipboardEditing::unitCopyOffersCopyOnly()
{
    Fixture f({makeSetlist(0, 5, QStringLiteral("A")), makeSetlist(0, 2, QStringLiteral("B"))});
    // Handing over the model again with false turns the view read-only.
    f.tracks.setModel(f.setlistModel.get(), false);
    QVERIFY(f.tracks.actions()->copyAction->isEnabled());
    QVERIFY(!f.tracks.actions()->pasteAction->isEnabled());
    QVERIFY(!f.tracks.actions()->cutAction->isEnabled());
    QVERIFY(!f.trackView.dragEnabled());
    QVERIFY(!f.trackView.acceptDrops());

    const ComputerCopy before = f.copy();
    f.selectRows({1});
    f.tracks.copy();
    // Copy still works and writes name, BPM, key and length, separated by tabs.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("T1\t101\tK1\t1:01\n"));
    // Cut, paste, a drop inside the table and a drop on another setlist's tab must each do
    // nothing, which the last two checks confirm.
    f.tracks.cut();
    f.tracks.paste();
    const std::unique_ptr<QMimeData> data(f.setlistModel->mimeData({f.setlistModel->index(0, 1)}));
    QVERIFY(!f.setlistModel->dropMimeData(data.get(), Qt::MoveAction, 3, 0, QModelIndex()));
    f.tracks.dropOnSetlist(1, *data);
    QVERIFY(f.copy() == before);
    QCOMPARE(f.stack.count(), 0);
}

void TestClipboardEditing::undoButtonsNameTheStep()
{
    Fixture f({makeSetlist(0, 5, QStringLiteral("A"))});
    QWidget window;
    // The [*] placeholder lets isWindowModified show in the title; the controls set it from the
    // stack's clean state.
    window.setWindowTitle(QStringLiteral("Copy[*]"));
    QPushButton undo(&window);
    QPushButton redo(&window);
    UndoControls controls(&f.stack, &window, &undo, &redo);
    QVERIFY(!undo.isEnabled());
    QVERIFY(!redo.isEnabled());

    // setData changes the data at once; capture then records that change as one named step.
    f.setlistModel->setData(f.setlistModel->index(1, 1), QStringLiteral("NEW"));
    f.history.capture(QStringLiteral("Rename track"));
    QVERIFY(undo.isEnabled());
    QCOMPARE(undo.toolTip(), QStringLiteral("Undo Rename track"));
    QCOMPARE(undo.accessibleName(), QStringLiteral("Undo Rename track"));
    QVERIFY(window.isWindowModified());

    f.stack.setClean(); // saved, exported or transferred here
    QVERIFY(!window.isWindowModified());
    // Undoing past the clean index marks the window modified again, and with one step left there
    // is nothing more to undo.
    undo.click();
    QCOMPARE(f.computer.kestalData->setlists.first().tracks.at(1).name, QStringLiteral("T1"));
    QVERIFY(window.isWindowModified());
    QVERIFY(!undo.isEnabled());
    QCOMPARE(redo.accessibleName(), QStringLiteral("Redo Rename track"));
    // Redo brings the stack back to the clean index, so the window is no longer modified.
    controls.redoAction->trigger();
    QVERIFY(!window.isWindowModified());
    // Redo must answer Ctrl+Y, and undo the platform's standard undo key.
    QVERIFY(controls.redoAction->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
    QVERIFY(controls.undoAction->shortcuts().contains(QKeySequence(QKeySequence::Undo)));
}

QTEST_MAIN(TestClipboardEditing)
#include "tst_clipboardediting.moc"
