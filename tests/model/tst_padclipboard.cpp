/*
 * Tests PadClipboard's copy, paste and swap over a full list of pads in which every pad carries
 * one named function, looked up in the mode of its own position. A copied range always goes
 * through a QMimeData with write and then read, so the serialised form is what gets pasted.
 * Functions are checked by name through findFeatureName rather than by id, because the same name
 * can have a different id in another mode. When a function has no counterpart in the target mode,
 * the tests expect one problem per pad and a pad list equal to the copy taken before.
 */
#include "kestaldata.h"
#include "padclipboard.h"

#include <QMimeData>
#include <QTest>

namespace {

// Mode index of Protools; times PadsPerMode it gives the position of that mode's first pad.
constexpr int Protools = 1;

// 80 pads named by position, each with the given functions of its own mode by name.
QList<pad> padsWith(const QString& shortFunction, const QString& longFunction = QStringLiteral("NONE"))
{
    QList<pad> pads;
    for (int position = 0; position < PadCount; ++position) {
        // The name records the original position, so a moved pad can be traced by name alone.
        pad entry = makeDefaultPad(QStringLiteral("P%1").arg(position), BLUE);
        const auto mode = PadClipboard::modeOf(position);
        // The ids are looked up in the pad's own mode, so each pad holds ids that are valid where
        // it sits before any paste.
        entry.short_fct = KestalData::findFeatureId(mode, shortFunction);
        entry.long_fct = KestalData::findFeatureId(mode, longFunction);
        pads.append(entry);
    }
    return pads;
}

// Round-trips pads first to first + count - 1 through a real QMimeData, so paste sees what read
// returns and not the list itself.
PadCopy copied(const QList<pad>& pads, int first, int count)
{
    QMimeData data;
    PadClipboard::write(data, pads, first, count);
    return PadClipboard::read(data);
}

QStringList names(const QList<pad>& pads, int first, int count)
{
    QStringList found;
    for (int position = first; position < first + count; ++position)
        found << pads.at(position).name;
    return found;
}

} // namespace

class TestPadClipboard : public QObject {
    Q_OBJECT

private slots:
    void pastesAcrossModes_data();
    void pastesAcrossModes();
    void swapsPadsAndBanks_data();
    void swapsPadsAndBanks();
};

void TestPadClipboard::pastesAcrossModes_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("landsAt");
    QTest::addColumn<QString>("problem");

    // Every Protools target below is an offset from this position.
    const int protoolsStart = Protools * PadsPerMode;
    QTest::newRow("pad, same mode") << "STOP" << 1 << 1 << 6 << 6 << QString();
    QTest::newRow("pad, PAUSE is renumbered for Protools")
        << "PAUSE" << 2 << 1 << protoolsStart + 9 << protoolsStart + 9 << QString();
    // Pasting a bank of 4 at protoolsStart + 10 is expected to land at protoolsStart + 8, the
    // start of the 4-pad range holding the target.
    QTest::newRow("bank lands on the bank's first pad")
        << "PAUSE" << 4 << 4 << protoolsStart + 10 << protoolsStart + 8 << QString();
    // The same rounding with 16 pads: a target of 70 lands at 64.
    QTest::newRow("mode onto another mode") << "PAUSE" << 0 << 16 << 70 << 64 << QString();
    // STOP has no Protools id, so all 4 pads are refused, and the first message names pad P4, the
    // first one copied.
    QTest::newRow("STOP has no place in Protools")
        << "STOP" << 4 << 4 << protoolsStart << protoolsStart
        << QStringLiteral("Pad \"P4\", short press: STOP is not a function of the Protools mode");
    QTest::newRow("custom MIDI exists everywhere") << CustomMidiFunctionName << 0 << 4 << 36 << 36 << QString();
}

void TestPadClipboard::pastesAcrossModes()
{
    QFETCH(QString, function);
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(int, target);
    QFETCH(int, landsAt);
    QFETCH(QString, problem);

    QList<pad> pads = padsWith(function);
    // Snapshot used to prove that a refused paste changes nothing and that a successful one
    // touches only the landing range.
    const QList<pad> before = pads;
    const QStringList problems = PadClipboard::paste(pads, copied(pads, first, count), target);
    if (!problem.isEmpty()) {
        QCOMPARE(problems.size(), count);
        QCOMPARE(problems.first(), problem);
        // All-or-nothing: even pads whose function would fit must stay untouched when any pad is
        // refused.
        QCOMPARE(pads, before); // nothing half-pasted, nothing turned into NONE
        return;
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    // The pasted pads carry the copied names, in order, from the rounded landing position onward.
    QCOMPARE(names(pads, landsAt, count), names(before, first, count));
    const auto mode = PadClipboard::modeOf(landsAt);
    // Each pasted id must name the same function in the target mode, which is how the PAUSE row
    // checks the renumbering.
    for (int position = landsAt; position < landsAt + count; ++position)
        QCOMPARE(KestalData::findFeatureName(mode, pads.at(position).short_fct), function);
    // Pads before and after the landing range must be exactly as they were.
    QCOMPARE(pads.mid(0, landsAt), before.mid(0, landsAt));
    QCOMPARE(pads.mid(landsAt + count), before.mid(landsAt + count));
}

void TestPadClipboard::swapsPadsAndBanks_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("swapped");

    // Count 1 swaps single pads; count 4 swaps whole banks.
    QTest::newRow("two pads of a bank") << "STOP" << 1 << 3 << 1 << true;
    QTest::newRow("two banks of a mode") << "STOP" << 0 << 13 << 4 << true;
    QTest::newRow("banks of Ableton and Protools") << "PAUSE" << 4 << 20 << 4 << true;
    // Neither pad set may move when one side cannot take the other's function, so the list must
    // stay equal to the snapshot.
    QTest::newRow("STOP cannot go to Protools") << "STOP" << 4 << 20 << 4 << false;
}

void TestPadClipboard::swapsPadsAndBanks()
{
    QFETCH(QString, function);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, count);
    QFETCH(bool, swapped);

    // A long-press function is set as well, so the swap is checked for both functions.
    QList<pad> pads = padsWith(function, QStringLiteral("FAST-REWIND"));
    const QList<pad> before = pads;
    const QStringList problems = PadClipboard::swap(pads, first, second, count);
    QCOMPARE(problems.isEmpty(), swapped);
    if (!swapped) {
        QCOMPARE(pads, before);
        return;
    }
    // Both ranges are checked from the start that scopeStart gives for this count, not from the
    // raw positions, so a position inside a bank such as 13 is checked through that range.
    const int a = PadClipboard::scopeStart(count, first);
    const int b = PadClipboard::scopeStart(count, second);
    QCOMPARE(names(pads, a, count), names(before, b, count));
    QCOMPARE(names(pads, b, count), names(before, a, count));
    // Only the first pad of each range is checked for functions; names are checked over the whole
    // range above.
    for (int position : {a, b}) {
        const auto mode = PadClipboard::modeOf(position);
        QCOMPARE(KestalData::findFeatureName(mode, pads.at(position).short_fct), function);
        QCOMPARE(KestalData::findFeatureName(mode, pads.at(position).long_fct), QStringLiteral("FAST-REWIND"));
    }
}

QTEST_GUILESS_MAIN(TestPadClipboard)
#include "tst_padclipboard.moc"
