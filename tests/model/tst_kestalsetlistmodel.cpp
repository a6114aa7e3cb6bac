/*
 * Tests KestalSetlistModel, a table over one setlist chosen by index from a setlist list the test
 * owns. Types 0 and 3 give track lists with five columns; the other types tested give marker lists
 * with two columns, whose number column is the marker number stored in note. Edits go through
 * setData, onAddTrack, onRemoveTrack, swapRows and setIndex. The checks read the caller's list and
 * count rowNumberChanged, dataChanged and modelReset. Further tests cover an owner that changes
 * the list before telling the model, edits committed while a reset begins, and the free functions
 * isTrackList, insertionFits and tracksCutByType.
 */
#include "kestalsetlistmodel.h"
#include "testdata.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

namespace {

// Collects entry names in order, so a test can see insertions, removals and swaps at once.
QStringList trackNames(const setlist& list)
{
    QStringList names;
    for (const track& entry : list.tracks)
        names << entry.name;
    return names;
}

// Collects each entry's note, which marker lists use as the marker number.
QList<int> markerNumbers(const setlist& list)
{
    QList<int> numbers;
    for (const track& entry : list.tracks)
        numbers << entry.note;
    return numbers;
}

// Gives 1 to count, the numbering a marker list must have after any change.
QList<int> oneTo(int count)
{
    QList<int> numbers;
    for (int i = 1; i <= count; ++i)
        numbers << i;
    return numbers;
}

} // namespace

class TestKestalSetlistModel : public QObject {
    Q_OBJECT

private slots:
    void withoutSetlistShowsNothing_data();
    void withoutSetlistShowsNothing();
    void shapeFollowsType_data();
    void shapeFollowsType();
    void cellsAndFlags();
    void selectingAppliesEntryLimit_data();
    void selectingAppliesEntryLimit();
    void negativeIndexIsIgnored();
    void addTrack_data();
    void addTrack();
    void removeTrack_data();
    void removeTrack();
    void setData_data();
    void setData();
    void swapTrackListRows();
    void swapMarkerRowsKeepsNumbers();
    void swapRejectsInvalidRows_data();
    void swapRejectsInvalidRows();
    void ownerChangesListBeforeRepointing();
    void editAtResetStartReachesShownSetlist_data();
    void editAtResetStartReachesShownSetlist();
    void insertionAndTypeChangeLimits_data();
    void insertionAndTypeChangeLimits();
    void passesModelTester();
};

void TestKestalSetlistModel::withoutSetlistShowsNothing_data()
{
    QTest::addColumn<int>("setlistCount");
    QTest::addColumn<int>("index");
    QTest::newRow("empty list") << 0 << 0;
    QTest::newRow("index past the end") << 2 << 2;
    QTest::newRow("negative index") << 2 << -1;
}

// Any index outside the list leaves nothing selected: no rows, no columns and no headers. Add,
// remove and swap then do nothing and emit nothing, and every setlist keeps its three entries.
void TestKestalSetlistModel::withoutSetlistShowsNothing()
{
    QFETCH(int, setlistCount);
    QFETCH(int, index);
    QList<setlist> setlists;
    for (int i = 0; i < setlistCount; ++i)
        setlists << makeSetlist(0, 3);
    KestalSetlistModel model(setlists, index);
    QSignalSpy rowsChanged(&model, &KestalSetlistModel::rowNumberChanged);

    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    QVERIFY(!model.headerData(0, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(1, Qt::Horizontal).isValid());

    model.onAddTrack(-1);
    model.onRemoveTrack(0);
    model.swapRows(0, 1);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(rowsChanged.count(), 0);
    for (const setlist& list : setlists)
        QCOMPARE(list.tracks.size(), 3);
}

// Type 7, a type from a file, falls back to the two marker columns.
void TestKestalSetlistModel::shapeFollowsType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("headers");
    const QStringList trackHeaders = {"#", "Name", "BPM", "Key", "Length"};
    const QStringList markerHeaders = {"#", "Name"};
    QTest::newRow("Ableton") << 0 << trackHeaders;
    QTest::newRow("Protools") << 1 << markerHeaders;
    QTest::newRow("Logic") << 2 << markerHeaders;
    QTest::newRow("Reaper") << 3 << trackHeaders;
    QTest::newRow("Midi") << 4 << markerHeaders;
    QTest::newRow("type from a file") << 7 << markerHeaders;
}

void TestKestalSetlistModel::shapeFollowsType()
{
    QFETCH(int, type);
    QFETCH(QStringList, headers);
    QList<setlist> setlists = {makeSetlist(type, 2)};
    KestalSetlistModel model(setlists, 0);

    QCOMPARE(model.columnCount(), headers.size());
    for (int section = 0; section < headers.size(); ++section)
        QCOMPARE(model.headerData(section, Qt::Horizontal).toString(), headers.at(section));
    // Past the last column, on the vertical axis, or with a role other than the display role,
    // headers are invalid.
    QVERIFY(!model.headerData(headers.size(), Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::EditRole).isValid());
}

// Setlist 1 is a marker list (type 4) whose second entry gets marker number 9, so the number
// column can be told apart from the row.
void TestKestalSetlistModel::cellsAndFlags()
{
    QList<setlist> setlists = {makeSetlist(3, 2), makeSetlist(4, 2)};
    setlists[1].tracks[1].note = 9;
    KestalSetlistModel model(setlists, 0);

    // Track list: the number column is the row, the rest the track's texts.
    QCOMPARE(model.data(model.index(1, 0)), QVariant(1));
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("T1"));
    QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("101"));
    QCOMPARE(model.data(model.index(1, 3), Qt::EditRole).toString(), QStringLiteral("K1"));
    // The length shows as minutes and seconds and is edited as seconds.
    QCOMPARE(model.data(model.index(1, 4)).toString(), QStringLiteral("01:01"));
    QCOMPARE(model.data(model.index(1, 4), Qt::EditRole).toString(), QStringLiteral("61"));
    QVERIFY(!model.data(model.index(1, 1), Qt::ToolTipRole).isValid());
    QVERIFY(!model.data(QModelIndex()).isValid());
    QVERIFY(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsSelectable));
    // The number column can be selected but not edited; the other track columns can be edited.
    QVERIFY(!model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
    QVERIFY(model.flags(model.index(0, 4)).testFlag(Qt::ItemIsEditable));

    // Marker list: the number column is the stored marker number.
    model.setIndex(1);
    QCOMPARE(model.data(model.index(1, 0)), QVariant(9));
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("T1"));
    // A marker list has only two columns, so column 2 gives no index.
    QVERIFY(!model.index(1, 2).isValid());
}

// Logic (type 2) keeps 20 entries and Ableton (type 0) keeps 120; Midi (type 4) keeps all 25
// tested here.
void TestKestalSetlistModel::selectingAppliesEntryLimit_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("kept");
    QTest::newRow("Logic over its limit") << 2 << 25 << 20;
    QTest::newRow("Logic at its limit") << 2 << 20 << 20;
    QTest::newRow("Ableton over the limit") << 0 << 130 << 120;
    QTest::newRow("Midi keeps 25") << 4 << 25 << 25;
}

void TestKestalSetlistModel::selectingAppliesEntryLimit()
{
    QFETCH(int, type);
    QFETCH(int, entries);
    QFETCH(int, kept);
    QList<setlist> setlists = {makeSetlist(1, 1), makeSetlist(type, entries)};
    KestalSetlistModel model(setlists, 1);
    QCOMPARE(setlists.at(1).tracks.size(), entries); // construction cuts nothing
    QSignalSpy rowsChanged(&model, &KestalSetlistModel::rowNumberChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // Selecting applies the limit even though index 1 is already selected. The cut is made in the
    // caller's setlist and drops entries from the end, so the last entry left is T(kept - 1).
    model.setIndex(1);

    QCOMPARE(model.rowCount(), kept);
    QCOMPARE(setlists.at(1).tracks.size(), kept);
    QCOMPARE(setlists.at(1).tracks.last().name, QStringLiteral("T%1").arg(kept - 1));
    QCOMPARE(rowsChanged.count(), 1);
    QCOMPARE(reset.count(), 1);
}

void TestKestalSetlistModel::negativeIndexIsIgnored()
{
    QList<setlist> setlists = {makeSetlist(0, 2), makeSetlist(0, 3)};
    KestalSetlistModel model(setlists, 1);
    QSignalSpy rowsChanged(&model, &KestalSetlistModel::rowNumberChanged);
    // A negative index is ignored without a signal.
    model.setIndex(-1);
    QCOMPARE(model.selectedIndex(), 1);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(rowsChanged.count(), 0);

    // An index past the end is accepted and shows an empty table, which emits rowNumberChanged.
    model.setIndex(5);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(rowsChanged.count(), 1);
}

// The new blank entry goes after the given row, and -1 means the front. Rows from -1 to count - 1
// are accepted; anything else changes nothing and emits nothing.
void TestKestalSetlistModel::addTrack_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("changed");
    QTest::newRow("front of a marker list") << 4 << 3 << -1 << QStringList {"", "T0", "T1", "T2"} << true;
    QTest::newRow("after the last marker") << 4 << 3 << 2 << QStringList {"T0", "T1", "T2", ""} << true;
    QTest::newRow("middle of a track list") << 0 << 3 << 0 << QStringList {"T0", "", "T1", "T2"} << true;
    QTest::newRow("into an empty setlist") << 1 << 0 << -1 << QStringList {""} << true;
    QTest::newRow("row past the end") << 4 << 3 << 3 << QStringList {"T0", "T1", "T2"} << false;
    QTest::newRow("row below -1") << 4 << 3 << -2 << QStringList {"T0", "T1", "T2"} << false;
}

void TestKestalSetlistModel::addTrack()
{
    QFETCH(int, type);
    QFETCH(int, entries);
    QFETCH(int, row);
    QFETCH(QStringList, names);
    QFETCH(bool, changed);
    QList<setlist> setlists = {makeSetlist(type, entries)};
    KestalSetlistModel model(setlists, 0);
    QSignalSpy rowsChanged(&model, &KestalSetlistModel::rowNumberChanged);

    model.onAddTrack(row);

    QCOMPARE(trackNames(setlists.at(0)), names);
    QCOMPARE(rowsChanged.count(), changed ? 1 : 0);
    // After an insertion, a marker list is renumbered 1 to n by position.
    if (changed && !isTrackList(type))
        QCOMPARE(markerNumbers(setlists.at(0)), oneTo(names.size()));
}

void TestKestalSetlistModel::removeTrack_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("changed");
    QTest::newRow("first marker") << 1 << 0 << QStringList {"T1", "T2"} << true;
    QTest::newRow("last track") << 0 << 2 << QStringList {"T0", "T1"} << true;
    QTest::newRow("row past the end") << 1 << 3 << QStringList {"T0", "T1", "T2"} << false;
    QTest::newRow("negative row") << 1 << -1 << QStringList {"T0", "T1", "T2"} << false;
}

// Rows from 0 to count - 1 are removed; other rows are refused without a signal.
void TestKestalSetlistModel::removeTrack()
{
    QFETCH(int, type);
    QFETCH(int, row);
    QFETCH(QStringList, names);
    QFETCH(bool, changed);
    QList<setlist> setlists = {makeSetlist(type, 3)};
    KestalSetlistModel model(setlists, 0);
    QSignalSpy rowsChanged(&model, &KestalSetlistModel::rowNumberChanged);

    model.onRemoveTrack(row);

    QCOMPARE(trackNames(setlists.at(0)), names);
    QCOMPARE(rowsChanged.count(), changed ? 1 : 0);
    // This check runs even when nothing is removed, so marker setlists from makeSetlist must
    // already be numbered 1 to n.
    if (!isTrackList(type))
        QCOMPARE(markerNumbers(setlists.at(0)), oneTo(names.size()));
}

// Only the edit role is accepted, and the track-list number column is refused. In a marker list
// the number column accepts any text but stores row + 1, so row 1 stores 2.
void TestKestalSetlistModel::setData_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QVariant>("shown");
    QTest::newRow("track name") << 0 << 1 << int(Qt::EditRole) << true << QVariant("Intro");
    // The length column takes the text as given; nothing here parses it as seconds.
    QTest::newRow("track length") << 3 << 4 << int(Qt::EditRole) << true << QVariant("Intro");
    QTest::newRow("track number refused") << 0 << 0 << int(Qt::EditRole) << false << QVariant(1);
    QTest::newRow("display role refused") << 0 << 1 << int(Qt::DisplayRole) << false << QVariant("T1");
    QTest::newRow("marker name") << 2 << 1 << int(Qt::EditRole) << true << QVariant("Intro");
    QTest::newRow("marker number is row + 1") << 2 << 0 << int(Qt::EditRole) << true << QVariant(2);
    QTest::newRow("marker column 2 refused") << 2 << 2 << int(Qt::EditRole) << false << QVariant();
}

void TestKestalSetlistModel::setData()
{
    QFETCH(int, type);
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(bool, accepted);
    QFETCH(QVariant, shown);
    QList<setlist> setlists = {makeSetlist(type, 3)};
    // Presetting note 40 shows that the marker-number write replaces it with row + 1 rather than
    // keeping it.
    setlists[0].tracks[1].note = 40;
    KestalSetlistModel model(setlists, 0);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const QModelIndex cell = model.index(1, column);

    QCOMPARE(model.setData(cell, QStringLiteral("Intro"), role), accepted);

    QCOMPARE(changed.count(), accepted ? 1 : 0);
    if (accepted) {
        QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), cell);
        QCOMPARE(model.data(cell, Qt::EditRole).toString(), shown.toString());
    } else if (shown.isValid()) {
        // A refused write leaves the shown value as it was.
        QCOMPARE(model.data(cell), shown);
    }
}

void TestKestalSetlistModel::swapTrackListRows()
{
    QList<setlist> setlists = {makeSetlist(0, 3)};
    KestalSetlistModel model(setlists, 0);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // A swap exchanges name, BPM, key and length. In a track list the number column stays the row
    // index.
    model.swapRows(0, 1);

    const track& first = setlists.at(0).tracks.at(0);
    const track& second = setlists.at(0).tracks.at(1);
    QCOMPARE(QStringList({first.name, first.bpm, first.key, first.length}), QStringList({"T1", "101", "K1", "61"}));
    QCOMPARE(QStringList({second.name, second.bpm, second.key, second.length}), QStringList({"T0", "100", "K0", "60"}));
    QCOMPARE(model.data(model.index(0, 0)), QVariant(0));
    QCOMPARE(model.data(model.index(1, 0)), QVariant(1));
    // The two whole-row notifications come last.
    QVERIFY(changed.count() >= 2);
    QCOMPARE(changed.at(changed.count() - 2).at(0).value<QModelIndex>(), model.index(0, 0));
    QCOMPARE(changed.at(changed.count() - 2).at(1).value<QModelIndex>(), model.index(0, 4));
    QCOMPARE(changed.last().at(0).value<QModelIndex>(), model.index(1, 0));
    QCOMPARE(changed.last().at(1).value<QModelIndex>(), model.index(1, 4));
}

void TestKestalSetlistModel::editAtResetStartReachesShownSetlist_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("another setlist selected") << "select";
    QTest::newRow("track added above") << "add";
    QTest::newRow("track removed below") << "remove";
}

// A view commits its open editor when a reset begins: the edit must still
// reach the setlist and row that were shown when it was typed.
void TestKestalSetlistModel::editAtResetStartReachesShownSetlist()
{
    QFETCH(QString, change);
    QList<setlist> setlists = {makeSetlist(0, 3), makeSetlist(0, 3)};
    KestalSetlistModel model(setlists, 0);
    // Emulates a view committing its editor into row 1, column 1 of setlist 0 while the reset
    // begins.
    connect(&model, &QAbstractItemModel::modelAboutToBeReset, &model,
            [&model] { model.setData(model.index(1, 1), QStringLiteral("TYPED")); });

    if (change == QLatin1String("select"))
        model.setIndex(1);
    else if (change == QLatin1String("add"))
        model.onAddTrack(-1);
    else
        model.onRemoveTrack(2);

    // Adding at the front (-1) pushes the typed row from 1 to 2, while removing row 2 leaves row 1
    // in place.
    const int typedRow = change == QLatin1String("add") ? 2 : 1;
    QCOMPARE(setlists.at(0).tracks.at(typedRow).name, QStringLiteral("TYPED"));
    // Setlist 1 stays untouched even when it is the one being selected.
    QCOMPARE(trackNames(setlists.at(1)), QStringList({"T0", "T1", "T2"}));
}

// insertionFits is true while count is below the type's limit: 120 for type 0 and 20 for Logic.
// tracksCutByType gives how many entries exceed the new type's limit, so 120 entries becoming
// Logic cuts 120 - 20 = 100, and 21 cuts 1.
void TestKestalSetlistModel::insertionAndTypeChangeLimits_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("newType");
    QTest::addColumn<int>("cut");
    QTest::newRow("room left") << 0 << 119 << true << 3 << 0;
    QTest::newRow("full track list") << 0 << 120 << false << 4 << 0;
    QTest::newRow("full Logic list") << 2 << 20 << false << 2 << 0;
    QTest::newRow("Logic with room") << 2 << 19 << true << 2 << 0;
    QTest::newRow("full list becomes Logic") << 1 << 120 << false << 2 << 100;
    QTest::newRow("short list becomes Logic") << 0 << 12 << true << 2 << 0;
    QTest::newRow("21 entries become Logic") << 4 << 21 << true << 2 << 1;
}

void TestKestalSetlistModel::insertionAndTypeChangeLimits()
{
    QFETCH(int, type);
    QFETCH(int, count);
    QFETCH(bool, fits);
    QFETCH(int, newType);
    QFETCH(int, cut);
    QCOMPARE(insertionFits(type, count), fits);
    QCOMPARE(tracksCutByType(newType, count), cut);
}

void TestKestalSetlistModel::swapMarkerRowsKeepsNumbers()
{
    QList<setlist> setlists = {makeSetlist(4, 3)};
    KestalSetlistModel model(setlists, 0);
    // Swapping rows 2 and 0 in a marker list exchanges the entries, but the numbers stay 1 to 3 by
    // position.
    model.swapRows(2, 0);
    QCOMPARE(trackNames(setlists.at(0)), QStringList({"T2", "T1", "T0"}));
    QCOMPARE(markerNumbers(setlists.at(0)), oneTo(3));
}

void TestKestalSetlistModel::swapRejectsInvalidRows_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("same row") << 1 << 1;
    QTest::newRow("second past the end") << 0 << 3;
    QTest::newRow("negative first") << -1 << 0;
}

void TestKestalSetlistModel::swapRejectsInvalidRows()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QList<setlist> setlists = {makeSetlist(0, 3)};
    KestalSetlistModel model(setlists, 0);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The same row, a row past the end and a negative row are refused without changing names or
    // emitting dataChanged.
    model.swapRows(first, second);
    QCOMPARE(trackNames(setlists.at(0)), QStringList({"T0", "T1", "T2"}));
    QCOMPARE(changed.count(), 0);
}

// The owner may add, remove or replace setlists and only then tell the model.
// Until it does, the model must neither crash nor write into a list the owner
// no longer holds.
void TestKestalSetlistModel::ownerChangesListBeforeRepointing()
{
    QList<setlist> setlists = {makeSetlist(0, 2), makeSetlist(4, 3)};
    // The model is handed the list itself, so each later change to setlists is seen without a call
    // to the model.
    KestalSetlistModel model(setlists, 1);
    model.setIndex(1);

    // Growing the list moves its storage.
    for (int i = 0; i < 64; ++i)
        setlists.append(makeSetlist(0, 1));
    // After 64 appends, the edit must still land in setlists[1], reached through the current list.
    QVERIFY(model.setData(model.index(0, 1), QStringLiteral("Moved"), Qt::EditRole));
    QCOMPARE(setlists.at(1).tracks.at(0).name, QStringLiteral("Moved"));

    // Replacing the whole list: the model shows what is there now.
    setlists = {makeSetlist(0, 1), makeSetlist(0, 5, QStringLiteral("New"))};
    // The replaced second setlist is a type 0 list of five tracks, hence five rows and five
    // columns.
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.columnCount(), 5);
    // Row 4 is the last of five, so the new track is appended as the sixth.
    model.onAddTrack(4);
    QCOMPARE(setlists.at(1).tracks.size(), 6);

    // Shrinking below the selected index: nothing left to show or change,
    // also through an index taken before.
    const QModelIndex staleCell = model.index(0, 1);
    setlists.removeLast();
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.data(staleCell).isValid());
    QVERIFY(!model.setData(staleCell, QStringLiteral("x"), Qt::EditRole));
    // With nothing selected, swap and remove must leave the remaining setlist's single track
    // alone.
    model.swapRows(0, 1);
    model.onRemoveTrack(0);
    QCOMPARE(setlists.size(), 1);
    QCOMPARE(setlists.at(0).tracks.size(), 1);

    // Telling the model afterwards keeps it empty, since index 1 is still out of range.
    model.onParametersChanged();
    QCOMPARE(model.rowCount(), 0);
}

void TestKestalSetlistModel::passesModelTester()
{
    // Setlist 0 is a Logic list over its 20-entry limit, so the first selection cuts it while the
    // tester watches.
    QList<setlist> setlists = {makeSetlist(2, 22), makeSetlist(0, 3)};
    KestalSetlistModel model(setlists, 0);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setIndex(0);
    model.onAddTrack(-1);
    model.onRemoveTrack(3);
    model.swapRows(0, 1);
    model.setIndex(1);
    // Selecting past the end and then reselecting exercises the empty state under the tester;
    // setlist 1 still shows its three tracks.
    model.setIndex(9);
    model.setIndex(1);
    QCOMPARE(model.rowCount(), 3);
}

QTEST_GUILESS_MAIN(TestKestalSetlistModel)
#include "tst_kestalsetlistmodel.moc"
