/*
 * Tests CopyHistory over a computer-side Kestal session and a QUndoStack. A change made inside
 * record(), or made first and then taken with capture(), must leave exactly one undo step, and
 * undo and redo must put back the whole ComputerCopy of the session's KestalData. The stack's
 * clean state must follow the point marked as saved. A history built over one session must leave
 * the data of a second session alone.
 */
#include "copyhistory.h"
#include "kestal.h"
#include "kestaldata.h"
#include "kestalsetlistmodel.h"
#include "testdata.h"

#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <functional>

namespace {

using Change = std::function<void(Kestal& session, KestalSetlistModel& model)>;

// Two setlists with 6 and 3 as their second argument; the model below shows the first one, so
// after an undo its row count must equal that list's track count.
QList<setlist> startingSetlists()
{
    return {makeSetlist(0, 6, QStringLiteral("Tour 2026")), makeSetlist(1, 3, QStringLiteral("Markers"))};
}

} // namespace

// QFETCH can only hold a column whose type is a declared metatype, and the std::function alias is
// not one by itself.
Q_DECLARE_METATYPE(Change)

// The history over a computer session: each kind of change is one step that
// undo and redo take back and forth, the copy compared whole after each.
class TestCopyHistory : public QObject {
    Q_OBJECT

private slots:
    void undoAndRedoEachChange_data();
    void undoAndRedoEachChange();
    void cleanStateFollowsTheSavedCopy();
    void stepsNeverReachTheOtherSession();
};

void TestCopyHistory::undoAndRedoEachChange_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("recorded"); // run through record(), else captured after the fact

    // The cell is changed through the model and is not wrapped in record(), so the explicit
    // capture() after it must turn it into a step.
    QTest::newRow("cell edit") << Change([](Kestal&, KestalSetlistModel& model) {
        model.setData(model.index(2, 1), QStringLiteral("RENAMED"));
    }) << false;
    QTest::newRow("add track") << Change([](Kestal&, KestalSetlistModel& model) { model.onAddTrack(1); }) << true;
    QTest::newRow("remove tracks") << Change([](Kestal&, KestalSetlistModel& model) {
        // Rows 0 and 4 are removed in one call, and both must come back with a single undo.
        model.removeTracks({0, 4});
    }) << true;
    QTest::newRow("move track down") << Change([](Kestal&, KestalSetlistModel& model) { model.swapRows(1, 2); })
                                     << true;
    // Works on a copy of the list and hands the shortened list back to the session, the way a
    // delete reaches the data.
    QTest::newRow("delete setlist") << Change([](Kestal& session, KestalSetlistModel&) {
        QList<setlist> setlists = session.kestalData->setlists;
        setlists.removeFirst();
        session.transferSetlist(setlists);
    }) << true;
    // Three separate transfers inside one record() call: the stack count of 1 proves that they
    // make a single step and not three.
    QTest::newRow("import of setlists, pads and configuration") << Change([](Kestal& session, KestalSetlistModel&) {
        QList<setlist> imported;
        for (int i = 0; i < 10; ++i)
            imported.append(makeSetlist(0, 120, QStringLiteral("I%1").arg(i)));
        session.transferSetlist(imported);
        QList<pad> pads = session.kestalData->pads;
        pads[5].name = QStringLiteral("KICK");
        session.transferPads(pads);
        session.transferConfiguration(makeConfig());
    }) << true;
    // Run outside record(). The capture connected to configurationChange below may also fire, and
    // the count of 1 then shows that the second capture finds nothing new.
    QTest::newRow("configuration widget") << Change([](Kestal& session, KestalSetlistModel&) {
        ConfigParams config = session.kestalData->config;
        config.brightness = 12;
        session.transferConfiguration(config);
    }) << false;
}

void TestCopyHistory::undoAndRedoEachChange()
{
    QFETCH(Change, change);
    QFETCH(bool, recorded);

    Kestal session(true, 1);
    session.kestalData->setlists = startingSetlists();
    // Default pads are put in so that pads[5] exists when the import row renames it.
    session.kestalData->pads = session.kestalData->defaultPads;
    KestalSetlistModel model(session.kestalData->setlists, 0);
    // Without this link the model would keep its old rows after an undo puts the snapshot back,
    // and the row count check would fail.
    connect(&session, &Kestal::setlistListChange, &model, &KestalSetlistModel::onParametersChanged);
    QUndoStack stack;
    CopyHistory history(&session, &stack);
    // The session's own signals, as the window hears them: inside record()
    // they belong to the step, outside they are a step of their own.
    connect(&session, &Kestal::configurationChange, &history, [&history] { history.capture(QStringLiteral("Edit")); });

    const ComputerCopy before = ComputerCopy::of(*session.kestalData);
    if (recorded)
        history.record(QStringLiteral("Step"), [&] { change(session, model); });
    else {
        change(session, model);
        history.capture(QStringLiteral("Step"));
    }
    const ComputerCopy after = ComputerCopy::of(*session.kestalData);
    // A row whose change left the copy as it was would prove nothing about undo.
    QVERIFY(after != before);
    QCOMPARE(stack.count(), 1);

    stack.undo();
    QVERIFY(ComputerCopy::of(*session.kestalData) == before);
    QCOMPARE(model.rowCount(), before.setlists.first().tracks.size());
    stack.redo();
    QVERIFY(ComputerCopy::of(*session.kestalData) == after);
    stack.undo();
    QVERIFY(ComputerCopy::of(*session.kestalData) == before);
    QCOMPARE(stack.count(), 1); // putting snapshots back made no steps
}

void TestCopyHistory::cleanStateFollowsTheSavedCopy()
{
    Kestal session(true, 1);
    session.kestalData->setlists = startingSetlists();
    QUndoStack stack;
    CopyHistory history(&session, &stack);
    QSignalSpy clean(&stack, &QUndoStack::cleanChanged);
    // Each rename is its own record() call, so each one is its own step named Rename setlist.
    auto rename = [&](const QString& name) {
        history.record(QStringLiteral("Rename setlist"), [&] {
            QList<setlist> setlists = session.kestalData->setlists;
            setlists[0].name = name;
            session.transferSetlist(setlists);
        });
    };
    rename(QStringLiteral("A"));
    stack.setClean(); // saved here
    rename(QStringLiteral("B"));
    QVERIFY(!stack.isClean());
    stack.undo();
    // Undoing B lands on A, the state marked as saved, so the stack is clean again.
    QVERIFY(stack.isClean());
    stack.undo();
    // Undoing past the saved point is a changed state too, so the stack is not clean again.
    QVERIFY(!stack.isClean());
    QCOMPARE(stack.undoText(), QString());
    QCOMPARE(stack.redoText(), QStringLiteral("Rename setlist"));

    history.record(QStringLiteral("Nothing"), [] {});
    // The empty record() adds no step, and it also leaves the two undone steps on the stack to be
    // redone.
    QCOMPARE(stack.count(), 2); // a change that changes nothing is no step
}

void TestCopyHistory::stepsNeverReachTheOtherSession()
{
    Kestal computer(true, 1);
    Kestal unit(true, 1);
    // The unit session is given data of its own, so a history that wrote into it would change the
    // snapshot taken next.
    unit.kestalData->setlists = {makeSetlist(3, 4, QStringLiteral("Unit"))};
    unit.kestalData->config = makeConfig();
    const ComputerCopy unitBefore = ComputerCopy::of(*unit.kestalData);
    QUndoStack stack;
    CopyHistory history(&computer, &stack);
    // A transfer to the computer replaces the copy with the unit's.
    history.record(QStringLiteral("Transfer to Computer"), [&] {
        computer.transferSetlist(unit.kestalData->setlists);
        computer.transferConfiguration(unit.kestalData->config);
    });
    stack.undo();
    // The computer session started with no setlists, so undo must bring it back to an empty list.
    QVERIFY(computer.kestalData->setlists.isEmpty());
    stack.redo();
    QCOMPARE(computer.kestalData->setlists, unit.kestalData->setlists);
    // The unit's data is compared whole after the undo and the redo: the steps replaced only the
    // computer's copy.
    QVERIFY(ComputerCopy::of(*unit.kestalData) == unitBefore);
}

QTEST_GUILESS_MAIN(TestCopyHistory)
#include "tst_copyhistory.moc"
