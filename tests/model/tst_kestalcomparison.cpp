/*
 * Checks KestalComparison, which lists the differences between two KestalData copies and copies
 * chosen differences from one copy into the other. It also checks how DifferenceWording turns
 * those differences into lines. Each case builds two identical copies with fillCopy, runs one Edit
 * lambda on the second copy, and then compares the copies. The apply tests then compare again
 * after applying some or all differences. The results must be empty, or must match what was left
 * out.
 */
#include "differencewording.h"
#include "kestalcomparison.h"
#include "kestaldata.h"
#include "testdata.h"

#include <QTest>

#include <functional>

using Edit = std::function<void(KestalData&)>;
// Registering std::function as a metatype lets an edit lambda be a QTest data column.
Q_DECLARE_METATYPE(Edit)

namespace {

// Three setlists of five tracks, and pads whose names tell them apart.
void fillCopy(KestalData& data)
{
    data.config = makeConfig();
    // Pads start from the defaults and are renamed below to P0…P79. A pad difference then shows
    // which pad it came from.
    data.pads = data.defaultPads;
    data.setlists = {makeSetlist(0, 5, QStringLiteral("One"), QStringLiteral("A%1")),
                     makeSetlist(2, 5, QStringLiteral("Two"), QStringLiteral("B%1")),
                     makeSetlist(3, 5, QStringLiteral("Three"), QStringLiteral("C%1"))};
    for (int position = 0; position < data.pads.size(); ++position)
        data.pads[position].name = QStringLiteral("P%1").arg(position);
}

QStringList described(const QList<DataDifference>& differences)
{
    // The limit of 1000 is well above any case here, so no summary line is added.
    return DifferenceWording::twoCopies().lines(differences, 1000);
}

// A difference without the positions that shift when items before it come or go.
QString withoutPlaces(const DataDifference& difference)
{
    const QString kind = DataDifference::kindName(difference.kind);
    // A Moved difference is reduced to its kind and location. Any other kind is reduced to kind,
    // field, left and right joined with '|'. Either way no index is kept, so the same difference
    // matches before and after an insertion or removal shifts the positions.
    if (difference.kind == DataDifference::Kind::Moved)
        return kind + QLatin1Char(' ') + difference.location;
    return QStringList {kind, difference.field, difference.left, difference.right}.join(QLatin1Char('|'));
}

void swapBanks(QList<pad>& pads, int first, int second)
{
    // Swaps pad by pad the PadsPerBank pads from first and second. The two ranges must not overlap
    // and must lie inside pads.
    for (int offset = 0; offset < PadsPerBank; ++offset)
        pads.swapItemsAt(first + offset, second + offset);
}

} // namespace

class TestKestalComparison : public QObject {
    Q_OBJECT

private slots:
    void findsEachKindOfDifference_data();
    void findsEachKindOfDifference();
    void applyingEveryDifferenceMakesTheCopiesEqual_data();
    void applyingEveryDifferenceMakesTheCopiesEqual();
    void applyingASubsetLeavesTheRest_data();
    void applyingASubsetLeavesTheRest();
    void staleDifferencesAreSkipped();
    void readBackWording_data();
    void readBackWording();
};

void TestKestalComparison::findsEachKindOfDifference_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("equal copies") << Edit([](KestalData&) {}) << QStringList();
    // makeConfig sets brightness to 55, which is the A side here.
    QTest::newRow("configuration field") << Edit([](KestalData& d) { d.config.brightness = 80; })
                                         << QStringList {"configuration brightness: 55 in A, 80 in B"};
    QTest::newRow("MIDI input switched off") << Edit([](KestalData& d) { d.config.midiIn = false; })
                                             << QStringList {"configuration MIDI input: 1 in A, 0 in B"};
    // Pad 38 lies in Logic's block 32–47. Its offset 6 gives bank 6/4+1 = 2 and pad 6%4+1 = 3, so
    // banks hold four pads and the wording counts from 1.
    QTest::newRow("pad name, by mode, bank and pad")
        << Edit([](KestalData& d) { d.pads[16 * 2 + 4 + 2].name = QStringLiteral("Go"); })
        << QStringList {"Logic bank 2 pad 3 name: \"P38\" in A, \"Go\" in B"};
    QTest::newRow("pad message field") << Edit([](KestalData& d) { d.pads[79].midiInNote[1].channel = 9; })
                                       << QStringList {"Midi bank 4 pad 4 MIDI message 2 channel: 1 in A, 9 in B"};
    QTest::newRow("pad trigger and colour") << Edit([](KestalData& d) {
        d.pads[0].color = RED;
        d.pads[0].midiInTrig.active = 1;
    })
                                            << QStringList {"Ableton bank 1 pad 1 color: 2 in A, 1 in B",
                                                            "Ableton bank 1 pad 1 MIDI trigger active: 0 in A, 1 in B"};
    // Swapping whole banks 1 and 3 of Reaper (pads 48 and 56) is reported as two bank moves, not
    // as 8 field changes.
    QTest::newRow("a mode's banks swapped") << Edit([](KestalData& d) { swapBanks(d.pads, 16 * 3, 16 * 3 + 8); })
                                            << QStringList {"Reaper bank 3's pads: bank 3 in A, bank 1 in B",
                                                            "Reaper bank 1's pads: bank 1 in A, bank 3 in B"};
    QTest::newRow("pads missing") << Edit([](KestalData& d) {
        // Dropping the last two pads reports each one as present only in A, named by its A-side
        // name.
        d.pads.resize(78);
    }) << QStringList {"Midi bank 4 pad 3: \"P78\" only in A", "Midi bank 4 pad 4: \"P79\" only in A"};
    // A renamed setlist is still paired with the setlist at its position. A moved one is found by
    // name and gives a single Moved line instead of changes in every field.
    QTest::newRow("setlist renamed, paired by position")
        << Edit([](KestalData& d) { d.setlists[1].name = QStringLiteral("Deux"); })
        << QStringList {"setlist 2 name: \"Two\" in A, \"Deux\" in B"};
    QTest::newRow("setlist moved, paired by name") << Edit([](KestalData& d) { d.setlists.move(0, 2); })
                                                   << QStringList {"setlist \"One\": setlist 1 in A, setlist 3 in B"};
    QTest::newRow("setlist moved and changed") << Edit([](KestalData& d) {
        d.setlists.move(2, 0);
        d.setlists[0].type = 0;
    }) << QStringList {"setlist \"Three\": setlist 3 in A, setlist 1 in B", "setlist 3 type: 3 in A, 0 in B"};
    QTest::newRow("setlist added") << Edit([](KestalData& d) {
        d.setlists.append(makeSetlist(1, 2, QStringLiteral("Four")));
    }) << QStringList {"setlist 4: \"Four\" only in B"};
    QTest::newRow("setlist removed") << Edit([](KestalData& d) { d.setlists.removeAt(1); })
                                     << QStringList {"setlist 2: \"Two\" only in A"};
    QTest::newRow("track field") << Edit([](KestalData& d) { d.setlists[2].tracks[3].key = QStringLiteral("F#m"); })
                                 << QStringList {"setlist 3 track 4 key: \"K3\" in A, \"F#m\" in B"};
    // Only the new track is reported. The tracks after it are shifted but still paired, so none of
    // them gives a line.
    QTest::newRow("track inserted, the others only shifted") << Edit([](KestalData& d) {
        d.setlists[0].tracks.insert(1, makeTrack(QStringLiteral("New"), "90", "C", "200"));
    }) << QStringList {"setlist 1 track 2: \"New\" only in B"};
    QTest::newRow("track removed") << Edit([](KestalData& d) { d.setlists[0].tracks.removeAt(3); })
                                   << QStringList {"setlist 1 track 4: \"A3\" only in A"};
    QTest::newRow("track moved within its setlist")
        << Edit([](KestalData& d) { d.setlists[1].tracks.move(0, 4); })
        << QStringList {"setlist 2 track \"B0\": track 1 in A, track 5 in B"};
    // "A2" is renamed before the insert, so in B it sits at index 3. It is still paired with A's
    // third track because it lies in the same gap between matched tracks, and it is reported as a
    // name change. The lines come in the order shown.
    QTest::newRow("track renamed behind an inserted one, paired in its gap")
        << Edit([](KestalData& d) {
               d.setlists[0].tracks[2].name = QStringLiteral("Renamed");
               d.setlists[0].tracks.insert(0, makeTrack(QStringLiteral("Opener"), "90", "C", "200"));
           })
        << QStringList {"setlist 1 track 3 name: \"A2\" in A, \"Renamed\" in B",
                        "setlist 1 track 1: \"Opener\" only in B"};
}

// The copy B is the copy A with one edit; the comparison names exactly it.
void TestKestalComparison::findsEachKindOfDifference()
{
    QFETCH(Edit, edit);
    QFETCH(QStringList, expected);
    KestalData left;
    KestalData right;
    fillCopy(left);
    fillCopy(right);
    edit(right);
    // The expected lines are compared in order, so the order of the differences matters as well as
    // their content.
    QCOMPARE(described(KestalComparison::compare(left, right)), expected);
}

void TestKestalComparison::applyingEveryDifferenceMakesTheCopiesEqual_data()
{
    // Reuses every row above and adds one with many edits together. The expected column is not
    // read by this slot.
    findsEachKindOfDifference_data();
    QTest::newRow("many changes at once") << Edit([](KestalData& d) {
        d.config.theme = 0;
        swapBanks(d.pads, 0, 12);
        d.pads[40].long_fct = 3;
        d.setlists.move(0, 1);
        d.setlists[2].name = QStringLiteral("Renamed");
        d.setlists[1].tracks.move(4, 0);
        d.setlists[1].tracks.removeAt(2);
        d.setlists[1].tracks[1].bpm = QStringLiteral("99");
        d.setlists.insert(1, makeSetlist(4, 3, QStringLiteral("New")));
    }) << QStringList();
}

// Whichever copy is the target, taking every difference from the other one
// leaves no difference.
void TestKestalComparison::applyingEveryDifferenceMakesTheCopiesEqual()
{
    QFETCH(Edit, edit);
    // Runs the check in both directions. apply takes the differences, the copy to change, the copy
    // to take values from, and the side that is being changed.
    for (const auto side : {KestalComparison::Side::Left, KestalComparison::Side::Right}) {
        KestalData left;
        KestalData right;
        fillCopy(left);
        fillCopy(right);
        edit(right);
        const QList<DataDifference> differences = KestalComparison::compare(left, right);
        if (side == KestalComparison::Side::Left)
            KestalComparison::apply(differences, left, right, side);
        else
            KestalComparison::apply(differences, right, left, side);
        // On failure, the message lists the differences still left.
        QVERIFY2(KestalComparison::compare(left, right).isEmpty(),
                 qPrintable(described(KestalComparison::compare(left, right)).join(QLatin1Char('\n'))));
    }
}

void TestKestalComparison::applyingASubsetLeavesTheRest_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QList<int>>("chosen");

    const Edit severalFields = [](KestalData& d) {
        d.config.mode = 1;
        d.pads[5].name = QStringLiteral("X");
        d.setlists[0].tracks[0].name = QStringLiteral("Y");
    };
    // The chosen numbers index into the list that compare returns, in its order.
    QTest::newRow("one field of three") << severalFields << QList<int> {1};
    QTest::newRow("two fields of three") << severalFields << QList<int> {0, 2};
    const Edit tracks = [](KestalData& d) {
        d.setlists[0].tracks.move(0, 4);
        d.setlists[0].tracks.removeAt(2);
        d.setlists[0].tracks.append(makeTrack(QStringLiteral("Encore"), "90", "C", "200"));
    };
    // The tracks edit gives three differences: a move, a removal and an insertion. The rows pick
    // only the first one, or the other two.
    QTest::newRow("a track's move only") << tracks << QList<int> {0};
    QTest::newRow("a removal and an insertion, not the move") << tracks << QList<int> {1, 2};
    const Edit setlists = [](KestalData& d) {
        d.setlists.removeAt(0);
        d.setlists.append(makeSetlist(4, 3, QStringLiteral("New")));
        d.setlists[0].name = QStringLiteral("Second");
    };
    QTest::newRow("a setlist added, not removed") << setlists << QList<int> {2};
    QTest::newRow("a setlist removed and one renamed") << setlists << QList<int> {0, 1};
}

// The computer copy takes the chosen differences from a backup; the ones
// not chosen are still there afterwards, and nothing else changed.
void TestKestalComparison::applyingASubsetLeavesTheRest()
{
    QFETCH(Edit, edit);
    QFETCH(QList<int>, chosen);
    KestalData computer;
    KestalData backup;
    fillCopy(computer);
    fillCopy(backup);
    edit(backup);
    const QList<DataDifference> differences = KestalComparison::compare(computer, backup);
    QList<DataDifference> taken;
    QStringList notTaken;
    for (int index = 0; index < differences.size(); ++index) {
        if (chosen.contains(index))
            taken.append(differences.at(index));
        else
            notTaken.append(withoutPlaces(differences.at(index)));
    }
    // Every row must really split the differences into taken and not taken. Otherwise the check
    // would say nothing about the differences left alone.
    QVERIFY2(!notTaken.isEmpty() && !taken.isEmpty(), qPrintable(described(differences).join(QLatin1Char('\n'))));
    // The computer copy is the left copy passed to compare, so it is changed as Side::Left, taking
    // values from the backup.
    KestalComparison::apply(taken, computer, backup, KestalComparison::Side::Left);
    QStringList remaining;
    for (const DataDifference& difference : KestalComparison::compare(computer, backup))
        remaining.append(withoutPlaces(difference));
    // Positions are dropped from both lists because applying a removal or insertion renumbers what
    // follows it.
    QCOMPARE(remaining, notTaken);
}

// Differences found before the computer copy shrank point past its end: they
// are skipped, not followed.
void TestKestalComparison::staleDifferencesAreSkipped()
{
    KestalData computer;
    KestalData backup;
    fillCopy(computer);
    fillCopy(backup);
    backup.pads[60].name = QStringLiteral("Go");
    swapBanks(backup.pads, 64, 68);
    backup.setlists[2].tracks[4].bpm = QStringLiteral("90");
    backup.setlists[2].name = QStringLiteral("Last");
    const QList<DataDifference> differences = KestalComparison::compare(computer, backup);
    // There are five differences: the pad name, two lines for the swapped Midi banks (pads 64 and
    // 68), the bpm and the setlist name.
    QCOMPARE(differences.size(), 5);
    // After shrinking, pads 60–71 and setlist 3 lie past the computer copy's end. apply must skip
    // those differences rather than index past the end or grow the lists.
    computer.pads.resize(8);
    computer.setlists.resize(1);
    KestalComparison::apply(differences, computer, backup, KestalComparison::Side::Left);
    QCOMPARE(computer.pads.size(), 8);
    QCOMPARE(computer.setlists.size(), 1);
    // The one setlist kept is untouched, since none of the differences was about it.
    QCOMPARE(computer.setlists.first().name, QStringLiteral("One"));
}

void TestKestalComparison::readBackWording_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("limit");

    QTest::newRow("accent lost on the way")
        << Edit([](KestalData& d) { d.setlists[2].tracks[16].name = QStringLiteral("Cafe"); })
        << QStringList {"setlist 3 track 17 name: sent \"Café\" read back \"Cafe\""} << 20;
    QTest::newRow("track missing and a setlist extra") << Edit([](KestalData& d) {
        d.setlists[0].tracks.removeLast();
        d.setlists.append(makeSetlist(0, 1, QStringLiteral("Extra")));
    }) << QStringList {"setlist 1 track 20: sent \"T19\", not read back", "setlist 4: read back \"Extra\", not sent"}
                                                       << 20;
    QTest::newRow("beyond the limit") << Edit([](KestalData& d) {
        for (track& entry : d.setlists[1].tracks)
            entry.bpm = QStringLiteral("1");
    }) << QStringList {"setlist 2 track 1 bpm: sent \"100\" read back \"1\"", "and 19 more"}
                                      << 1;
}

// What the unit gave back against what was sent, in the transfer's words.
void TestKestalComparison::readBackWording()
{
    QFETCH(Edit, edit);
    QFETCH(QStringList, expected);
    QFETCH(int, limit);
    KestalData sent;
    KestalData readBack;
    for (KestalData* data : {&sent, &readBack}) {
        // Both sides get three identical setlists of 20 tracks, with one accented name.
        data->setlists = {makeSetlist(0, 20), makeSetlist(0, 20), makeSetlist(0, 20)};
        data->setlists[2].tracks[16].name = QStringLiteral("Café");
    }
    edit(readBack);
    QCOMPARE(
        DifferenceWording::readBack().lines(KestalComparison::compareSetlists(sent.setlists, readBack.setlists), limit),
        expected);
}

QTEST_GUILESS_MAIN(TestKestalComparison)
#include "tst_kestalcomparison.moc"
