// Times the comparison of two full units (10 setlists of 120 tracks, 80
// pads) and bringing every difference over, for a few kinds of change.
// Not a test: it prints a table of figures.

#include "kestalcomparison.h"
#include "kestaldata.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Samples = 50;
constexpr double GoalMs = 10.0;

// Builds the same full unit on every call, so two filled units are equal and any difference comes
// only from a case's edit. Odd-numbered setlists get type 3 and even ones type 0. Track entry 0
// gets bpm "80", length "180" and note 1, and entry 100 gets bpm "80" again.
void fillUnit(KestalData& data)
{
    // Pads start from the defaults and only their names change, to P0, P1 and so on by position.
    data.pads = data.defaultPads;
    for (int position = 0; position < data.pads.size(); ++position)
        data.pads[position].name = QStringLiteral("P%1").arg(position);
    // Cleared first, so the unit ends with exactly MaxSetlists setlists even if it already held
    // some.
    data.setlists.clear();
    for (int number = 0; number < MaxSetlists; ++number) {
        setlist list;
        list.type = number % 2 ? 3 : 0;
        list.name = QStringLiteral("Set %1").arg(number + 1);
        for (int entry = 0; entry < MaxTracksPerSetlist; ++entry) {
            track song;
            song.name = QStringLiteral("Song %1 of set %2").arg(entry + 1).arg(number + 1);
            song.bpm = QString::number(80 + entry % 100);
            song.key = QStringLiteral("C#m");
            song.length = QString::number(180 + entry);
            song.note = static_cast<quint8>(entry + 1);
            list.tracks.append(song);
        }
        data.setlists.append(list);
    }
}

struct Case {
    const char* name;
    std::function<void(KestalData&)> edit;
};

// Takes the samples by value, so sorting leaves the caller's vector in measured order. For an even
// count it picks the upper middle: index 25 of 50.
double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.at(samples.size() / 2);
}

// Left stays the plain unit and right carries the edit. Each sample times compare on the pair,
// then times apply of the found differences onto a freshly filled target, so every apply starts
// from the same unit. Filling the target falls between the two timed spans.
void measure(const Case& change)
{
    KestalData left;
    KestalData right;
    fillUnit(left);
    fillUnit(right);
    change.edit(right);
    std::vector<double> compared;
    std::vector<double> applied;
    // Overwritten by every sample; the last sample's count is the one printed.
    qsizetype differences = 0;
    for (int sample = 0; sample < Samples; ++sample) {
        QElapsedTimer clock;
        clock.start();
        const QList<DataDifference> found = KestalComparison::compare(left, right);
        // Nanoseconds divided by 1e6 give milliseconds: 2,500,000 ns is 2.50 ms.
        compared.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        differences = found.size();
        KestalData target;
        fillUnit(target);
        clock.restart();
        KestalComparison::apply(found, target, right, KestalComparison::Side::Left);
        applied.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    // Minimum and maximum are taken only for the comparison times; the apply column shows its
    // median alone.
    const auto [fastest, slowest] = std::minmax_element(compared.begin(), compared.end());
    std::printf("| %s | %lld | %.2f ms median (%.2f min, %.2f max) | %.2f ms median | %.0f ms |\n", change.name,
                static_cast<long long>(differences), median(compared), *fastest, *slowest, median(applied), GoalMs);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const Case cases[] = {
        {"equal copies", [](KestalData&) {}},
        {"every track renamed",
         [](KestalData& d) {
             for (setlist& list : d.setlists) {
                 for (track& song : list.tracks)
                     song.name += QStringLiteral("!");
             }
         }},
        {"every setlist's tracks reversed, setlists reversed",
         [](KestalData& d) {
             for (setlist& list : d.setlists)
                 std::reverse(list.tracks.begin(), list.tracks.end());
             // The setlists are reversed after their tracks, so each setlist ends up both moved
             // and reordered inside.
             std::reverse(d.setlists.begin(), d.setlists.end());
         }},
        {"every pad changed",
         [](KestalData& d) {
             for (pad& button : d.pads) {
                 // (color + 1) % 10 keeps the color in 0..9; a color of 9 becomes 0.
                 button.color = (button.color + 1) % 10;
                 button.midiInTrig.note = 64;
             }
         }},
    };
    std::printf("| Two full units | Differences | Comparison | Applying all | Goal (comparison) |\n");
    std::printf("|---|---|---|---|---|\n");
    for (const Case& change : cases)
        measure(change);
    return 0;
}
