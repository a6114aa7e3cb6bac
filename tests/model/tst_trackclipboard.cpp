/*
 * Tests how setlist tracks travel as text and between tables. TrackClipboard::fromText and read
 * turn spreadsheet rows into tracks plus per-line problems. KestalSetlistModel handles insert,
 * drag-move and drop, and TrackClipboard::moveToSetlist moves rows from one setlist to another.
 * Each model is built over a QList the test keeps, and results are read back from that list, so
 * the model is expected to edit it in place. Every refusing path must leave the setlists equal to
 * a copy taken before. For setlists that are not track lists, only names are expected to survive,
 * with notes numbered from 1 by row.
 */
#include "kestalsetlistmodel.h"
#include "testdata.h"
#include "trackclipboard.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A track as one line: name|bpm|key|length (seconds).
QString describe(const track& entry)
{
    // One string per track makes a failed QCOMPARE show the whole mismatching row.
    return QStringList {entry.name, entry.bpm, entry.key, entry.length}.join(QLatin1Char('|'));
}

QStringList describeAll(const QList<track>& tracks)
{
    QStringList lines;
    for (const track& entry : tracks)
        lines << describe(entry);
    return lines;
}

QStringList trackNames(const setlist& list)
{
    QStringList names;
    for (const track& entry : list.tracks)
        names << entry.name;
    return names;
}

// Builds indexes in column 1 of the given rows for mimeData to encode.
QModelIndexList rowsOf(const QAbstractItemModel& model, const QList<int>& rows)
{
    QModelIndexList indexes;
    for (int row : rows)
        indexes << model.index(row, 1);
    return indexes;
}

} // namespace

class TestTrackClipboard : public QObject {
    Q_OBJECT

private slots:
    void readsSpreadsheetRows_data();
    void readsSpreadsheetRows();
    void copiedTextReadsBack();
    void refusesWhatDoesNotFit_data();
    void refusesWhatDoesNotFit();
    void dragWithinSetlistMoves_data();
    void dragWithinSetlistMoves();
    void dropFromAnotherTableInserts();
    void dropOfBadTextIsRefused();
    void movesToAnotherSetlist_data();
    void movesToAnotherSetlist();
};

void TestTrackClipboard::readsSpreadsheetRows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("setlistType");
    QTest::addColumn<QStringList>("tracks");
    QTest::addColumn<QStringList>("problemStarts");

    // The header line is dropped and names and keys come out upper case. Both LF and CRLF end a
    // line. 3:05 becomes 3 × 60 + 5 = 185 seconds, 10:00 becomes 600, BPM 98.6 is expected as 99,
    // and an empty key stays empty.
    QTest::newRow("tabs, header, m:ss, lower case")
        << QStringLiteral("Name\tBPM\tKey\tLength\nintro\t120\tAm\t3:05\r\nOutro\t98.6\t\t10:00\n") << 0
        << QStringList {"INTRO|120|AM|185", "OUTRO|99||600"} << QStringList();
    QTest::newRow("commas with quotes, empty lines skipped")
        << QStringLiteral("\"Rock & Roll\",140,E,2:30\n\n\"Say \"\"Hi\"\"\",,,\n") << 3
        << QStringList {"ROCK & ROLL|140|E|150"} << QStringList {"Line 3"};
    // 0:04:10 is read as hours, minutes and seconds: 4 × 60 + 10 = 250. A bare 75 is taken as
    // seconds.
    QTest::newRow("semicolons, h:mm:ss and plain seconds")
        << QStringLiteral("A;100;C;0:04:10\nB;100;C;75\n") << 0 << QStringList {"A|100|C|250", "B|100|C|75"}
        << QStringList();
    // Only the first row survives, and each bad row gives its own problem naming its line and the
    // field that failed, in line order.
    QTest::newRow("bad rows are named by their line")
        << QStringLiteral("Good\t120\tC\t3:00\nFast\tquick\tC\t3:00\nLong\t120\tC\t3:75\nSlow\t12\tC\t\n"
                          "\t120\tC\t1:00\nWide\t120\tC major\t1:00\n")
        << 0 << QStringList {"GOOD|120|C|180"}
        << QStringList {"Line 2: the BPM", "Line 3: the length", "Line 4: the BPM", "Line 5: the name",
                        "Line 6: the key"};
    // For setlist type 1 every field after the name is dropped, and a line holding only a name is
    // accepted.
    QTest::newRow("marker list keeps names only") << QStringLiteral("verse\t120\tC\t3:00\nchorus\n") << 1
                                                  << QStringList {"VERSE|||", "CHORUS|||"} << QStringList();
    // The row is refused on its name, so no track is produced.
    QTest::newRow("name with a character the unit cannot show")
        << QStringLiteral("Don't stop\t120\n") << 0 << QStringList() << QStringList {"Line 1: the name"};
    // 39 characters are refused for setlist type 2 with a message naming the limit of 38.
    QTest::newRow("marker names are shorter than track names")
        << QString(39, QLatin1Char('A')) << 2 << QStringList() << QStringList {"Line 1: the name is longer than 38"};
}

void TestTrackClipboard::readsSpreadsheetRows()
{
    QFETCH(QString, text);
    QFETCH(int, setlistType);
    QFETCH(QStringList, tracks);
    QFETCH(QStringList, problemStarts);

    const TrackRows read = TrackClipboard::fromText(text, setlistType);
    QCOMPARE(describeAll(read.tracks), tracks);
    QCOMPARE(read.problems.size(), problemStarts.size());
    for (int i = 0; i < problemStarts.size(); ++i)
        QVERIFY2(read.problems.at(i).startsWith(problemStarts.at(i)), qPrintable(read.problems.at(i)));
}

void TestTrackClipboard::copiedTextReadsBack()
{
    // Tracks are SONG 0 to SONG 4 with bpm 100 + i, key K + i and length 60 + i seconds, so the
    // first line is expected to read SONG 0, 100, K0, 1:00.
    const setlist list = makeSetlist(0, 5, QStringLiteral("Set"), QStringLiteral("SONG %1"));
    QMimeData data;
    TrackClipboard::write(data, {list.tracks, QString(), 0, {0, 1, 2, 3, 4}}, list.type);
    QVERIFY(data.text().startsWith(QStringLiteral("SONG 0\t100\tK0\t1:00\n")));

    // What a spreadsheet gives back of it, without our own type.
    QMimeData fromSpreadsheet;
    fromSpreadsheet.setText(data.text());
    const TrackRows read = TrackClipboard::read(fromSpreadsheet, list.type);
    QVERIFY(read.problems.isEmpty());
    QCOMPARE(describeAll(read.tracks), describeAll(list.tracks));
}

void TestTrackClipboard::refusesWhatDoesNotFit_data()
{
    QTest::addColumn<int>("setlistType");
    QTest::addColumn<int>("present");
    QTest::addColumn<int>("added");
    QTest::addColumn<QString>("limit");

    // 120 present plus 1 added is one over the limit.
    QTest::newRow("full Ableton setlist") << 0 << 120 << 1 << QStringLiteral("at most 120");
    // 118 + 3 = 121, one over the limit of 120.
    QTest::newRow("Reaper setlist one short of room") << 3 << 118 << 3 << QStringLiteral("at most 120");
    QTest::newRow("Logic setlist") << 2 << 19 << 2 << QStringLiteral("at most 20");
    // 18 + 2 lands exactly on the Logic limit of 20 and must be accepted.
    QTest::newRow("Logic setlist with room") << 2 << 18 << 2 << QString();
}

void TestTrackClipboard::refusesWhatDoesNotFit()
{
    QFETCH(int, setlistType);
    QFETCH(int, present);
    QFETCH(int, added);
    QFETCH(QString, limit);

    QList<setlist> setlists = {makeSetlist(setlistType, present)};
    const QList<setlist> before = setlists;
    KestalSetlistModel model(setlists, 0);
    QString problem;
    // Inserts at row 5 and reports a refusal through the out-parameter.
    const bool inserted =
        model.insertTracks(5, makeSetlist(setlistType, added, QString(), QStringLiteral("N%1")).tracks, &problem);
    QCOMPARE(inserted, limit.isEmpty());
    // An empty limit is contained in any string, so this check only matters for the refused rows.
    QVERIFY2(problem.contains(limit), qPrintable(problem));
    if (!inserted)
        QCOMPARE(setlists, before); // nothing half-pasted
    else
        QCOMPARE(setlists.first().tracks.size(), present + added);
}

void TestTrackClipboard::dragWithinSetlistMoves_data()
{
    QTest::addColumn<int>("setlistType");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<int>("dropRow");
    QTest::addColumn<QStringList>("order");

    // Drop rows count positions before the move: T0 is taken out, which leaves T1 T2 T3 T4, and
    // goes in before the old T3, giving T1 T2 T0 T3 T4.
    QTest::newRow("one down") << 0 << QList<int> {0} << 3 << QStringList {"T1", "T2", "T0", "T3", "T4"};
    QTest::newRow("one up") << 0 << QList<int> {4} << 1 << QStringList {"T0", "T4", "T1", "T2", "T3"};
    // Several rows keep their relative order; drop row 5 is past the last row, so they go to the
    // end.
    QTest::newRow("two apart to the end") << 0 << QList<int> {1, 3} << 5 << QStringList {"T0", "T2", "T4", "T1", "T3"};
    QTest::newRow("onto their own place") << 0 << QList<int> {1, 2} << 2 << QStringList {"T0", "T1", "T2", "T3", "T4"};
    // Type 4 is not a track list, so after the move the notes must again run 1 to 5 by row.
    QTest::newRow("markers are numbered again")
        << 4 << QList<int> {2} << 0 << QStringList {"T2", "T0", "T1", "T3", "T4"};
}

void TestTrackClipboard::dragWithinSetlistMoves()
{
    QFETCH(int, setlistType);
    QFETCH(QList<int>, rows);
    QFETCH(int, dropRow);
    QFETCH(QStringList, order);

    QList<setlist> setlists = {makeSetlist(setlistType, 5)};
    KestalSetlistModel model(setlists, 0);
    QSignalSpy moved(&model, &KestalSetlistModel::tracksMoved);
    // The caller owns the QMimeData that mimeData returns.
    const std::unique_ptr<QMimeData> data(model.mimeData(rowsOf(model, rows)));
    // canDropMimeData must agree with the drop that follows.
    QVERIFY(model.canDropMimeData(data.get(), Qt::MoveAction, dropRow, 0, QModelIndex()));
    QVERIFY(model.dropMimeData(data.get(), Qt::MoveAction, dropRow, 0, QModelIndex()));

    QCOMPARE(trackNames(setlists.first()), order);
    // tracksMoved fires once for a real reorder and not at all when the order is unchanged.
    QCOMPARE(moved.size(), order == trackNames(makeSetlist(setlistType, 5)) ? 0 : 1);
    if (!isTrackList(setlistType)) {
        for (int row = 0; row < setlists.first().tracks.size(); ++row)
            QCOMPARE(setlists.first().tracks.at(row).note, row + 1);
    }
}

void TestTrackClipboard::dropFromAnotherTableInserts()
{
    QList<setlist> setlists = {makeSetlist(0, 3, QStringLiteral("A"), QStringLiteral("A%1")),
                               makeSetlist(1, 2, QStringLiteral("B"), QStringLiteral("B%1"))};
    // Two models share one list: the source shows setlist 0, the target setlist 1.
    KestalSetlistModel source(setlists, 0);
    KestalSetlistModel target(setlists, 1);
    QSignalSpy dropped(&target, &KestalSetlistModel::tracksDropped);
    const std::unique_ptr<QMimeData> data(source.mimeData(rowsOf(source, {0, 2})));
    // With row -1, the parent index at row 1 decides the place: A0 and A2 go in before B1.
    QVERIFY(target.dropMimeData(data.get(), Qt::CopyAction, -1, -1, target.index(1, 1)));

    QCOMPARE(trackNames(setlists.at(1)), (QStringList {"B0", "A0", "A2", "B1"}));
    // The copied A0 arrives in a marker list, so its BPM is dropped.
    QCOMPARE(setlists.at(1).tracks.at(1).bpm, QString()); // a marker list carries names only
    // The old B1, now fourth, is renumbered to note 4.
    QCOMPARE(setlists.at(1).tracks.at(3).note, 4);
    // A copy action leaves the source setlist as it was.
    QCOMPARE(trackNames(setlists.at(0)), (QStringList {"A0", "A1", "A2"}));
    QCOMPARE(dropped.size(), 1);

    // With drops turned off, the same data must be refused and the target must keep its 4 tracks.
    target.setAcceptsDrops(false);
    QVERIFY(!target.dropMimeData(data.get(), Qt::CopyAction, -1, -1, QModelIndex()));
    QCOMPARE(setlists.at(1).tracks.size(), 4);
}

void TestTrackClipboard::dropOfBadTextIsRefused()
{
    QList<setlist> setlists = {makeSetlist(0, 2)};
    const QList<setlist> before = setlists;
    KestalSetlistModel model(setlists, 0);
    QSignalSpy refused(&model, &KestalSetlistModel::dropRefused);
    QMimeData data;
    data.setText(QStringLiteral("Fine\t120\nBroken\tfast\n"));
    QVERIFY(!model.dropMimeData(&data, Qt::CopyAction, 0, 0, QModelIndex()));
    QCOMPARE(setlists, before);
    QCOMPARE(refused.size(), 1);
    // dropRefused carries the problem text as its first argument.
    QVERIFY(refused.first().first().toString().startsWith(QStringLiteral("Line 2: the BPM")));
}

void TestTrackClipboard::movesToAnotherSetlist_data()
{
    QTest::addColumn<int>("targetType");
    QTest::addColumn<int>("targetCount");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("problem");

    // Target type 3 already holds 2 tracks; source rows 1 and 3 are moved.
    QTest::newRow("two tracks to a track list") << 3 << 2 << QList<int> {1, 3} << QString();
    QTest::newRow("to a marker list, names only") << 4 << 2 << QList<int> {0} << QString();
    // 19 + 2 = 21 exceeds 20, so nothing may move in either setlist.
    QTest::newRow("into a full Logic setlist") << 2 << 19 << QList<int> {0, 1} << QStringLiteral("at most 20");
}

void TestTrackClipboard::movesToAnotherSetlist()
{
    QFETCH(int, targetType);
    QFETCH(int, targetCount);
    QFETCH(QList<int>, rows);
    QFETCH(QString, problem);

    QList<setlist> setlists = {makeSetlist(0, 5, QStringLiteral("A"), QStringLiteral("A%1")),
                               makeSetlist(targetType, targetCount, QStringLiteral("B"), QStringLiteral("B%1"))};
    const QList<setlist> before = setlists;
    // Moves the rows from setlist 0 to setlist 1 and returns a problem text, empty on success.
    const QString found = TrackClipboard::moveToSetlist(setlists, 0, rows, 1);
    QVERIFY2(problem.isEmpty() ? found.isEmpty() : found.contains(problem), qPrintable(found));
    if (!problem.isEmpty()) {
        QCOMPARE(setlists, before);
        return;
    }
    QCOMPARE(setlists.at(0).tracks.size(), 5 - rows.size());
    QCOMPARE(setlists.at(1).tracks.size(), targetCount + rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        // Moved tracks are appended after the target's existing ones, in the order of rows.
        const track& moved = setlists.at(1).tracks.at(targetCount + i);
        QCOMPARE(moved.name, before.at(0).tracks.at(rows.at(i)).name);
        // BPM survives only when the target is a track list.
        QCOMPARE(moved.bpm.isEmpty(), !isTrackList(targetType));
        if (!isTrackList(targetType))
            QCOMPARE(moved.note, targetCount + i + 1);
    }
}

QTEST_GUILESS_MAIN(TestTrackClipboard)
#include "tst_trackclipboard.moc"
