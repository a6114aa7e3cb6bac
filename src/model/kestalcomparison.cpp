/*
 * Finds and applies differences between two copies of a unit's data: configuration, pads, and
 * setlists with their tracks. Each record kind has a table of field rules, built once, that
 * compare, show and copy one named field, so comparing and applying a chosen difference go through
 * the same names. Pads are compared position by position, with whole banks recognised as moved
 * within a mode; setlists and tracks are paired through ListAlignment. apply takes entries that
 * compare produced, turns each to the target's side, and copies fields or rebuilds the lists.
 */
#include "kestalcomparison.h"

#include "kestaldata.h"
#include "listalignment.h"
#include "nametables.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

using Section = DataDifference::Section;
using Kind = DataDifference::Kind;
using Side = KestalComparison::Side;

QString shown(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

template <typename Number>
QString shown(Number number)
{
    // Any number is widened to qint64 and printed as decimal digits.
    return QString::number(static_cast<qint64>(number));
}

// One field of a record: its name, how it shows, and how it is compared and copied.
template <typename Record>
struct FieldRule {
    // The shown field name, and also the key copyField looks up when a chosen difference is
    // applied.
    QString name;
    std::function<bool(const Record&, const Record&)> equal;
    std::function<QString(const Record&)> show;
    std::function<void(Record&, const Record&)> copy;
};

template <typename Record>
using FieldRules = std::vector<FieldRule<Record>>;

// `access` is a generic lambda that returns the field of a const or a mutable record.
template <typename Record, typename Access>
FieldRule<Record> fieldRule(const QString& name, Access access)
{
    // Each lambda keeps its own copy of access; because access returns a reference, copy assigns
    // straight into the target record's field.
    return {name, [access](const Record& a, const Record& b) { return access(a) == access(b); },
            [access](const Record& record) { return shown(access(record)); },
            [access](Record& to, const Record& from) { access(to) = access(from); }};
}

template <typename Record, typename Message>
void addMessageRules(FieldRules<Record>& rules, const QString& prefix, Message message)
{
    // Field names get the prefix, as in "MIDI trigger channel".
    const auto named = [&prefix](const char* field) { return prefix + QLatin1Char(' ') + QLatin1String(field); };
    rules.push_back(fieldRule<Record>(
        named("note"), [message](auto& r) -> auto& { return message(r).note; }));
    rules.push_back(fieldRule<Record>(
        named("channel"), [message](auto& r) -> auto& { return message(r).channel; }));
    rules.push_back(fieldRule<Record>(
        named("value"), [message](auto& r) -> auto& { return message(r).value; }));
    rules.push_back(fieldRule<Record>(
        named("cc"), [message](auto& r) -> auto& { return message(r).cc; }));
    rules.push_back(fieldRule<Record>(
        named("active"), [message](auto& r) -> auto& { return message(r).active; }));
}

const FieldRules<ConfigParams>& configRules()
{
    static const FieldRules<ConfigParams> rules = {
        fieldRule<ConfigParams>(
            QStringLiteral("display mode"), [](auto& c) -> auto& { return c.displayMode; }),
        fieldRule<ConfigParams>(
            QStringLiteral("theme"), [](auto& c) -> auto& { return c.theme; }),
        fieldRule<ConfigParams>(
            QStringLiteral("brightness"), [](auto& c) -> auto& { return c.brightness; }),
        fieldRule<ConfigParams>(
            QStringLiteral("mode"), [](auto& c) -> auto& { return c.mode; }),
        fieldRule<ConfigParams>(
            QStringLiteral("MIDI input"), [](auto& c) -> auto& { return c.midiIn; }),
    };
    return rules;
}

const FieldRules<pad>& padRules()
{
    static const FieldRules<pad> rules = [] {
        FieldRules<pad> made = {
            fieldRule<pad>(
                QStringLiteral("name"), [](auto& p) -> auto& { return p.name; }),
            fieldRule<pad>(
                QStringLiteral("color"), [](auto& p) -> auto& { return p.color; }),
            fieldRule<pad>(
                QStringLiteral("short function"), [](auto& p) -> auto& { return p.short_fct; }),
            fieldRule<pad>(
                QStringLiteral("double function"), [](auto& p) -> auto& { return p.double_fct; }),
            fieldRule<pad>(
                QStringLiteral("long function"), [](auto& p) -> auto& { return p.long_fct; }),
        };
        addMessageRules(
            made, QStringLiteral("MIDI trigger"), [](auto& p) -> auto& { return p.midiInTrig; });
        // One set of five rules per slot of midiInNote, named from 1 ("MIDI message 1 note" and so
        // on); the number of slots follows the array's size.
        for (size_t slot = 0; slot < std::tuple_size_v<decltype(pad::midiInNote)>; ++slot) {
            addMessageRules(
                made, QStringLiteral("MIDI message %1").arg(slot + 1), [slot](auto& p) -> auto& {
                    return p.midiInNote[slot];
                });
        }
        return made;
    }();
    return rules;
}

const FieldRules<setlist>& setlistRules()
{
    static const FieldRules<setlist> rules = {
        fieldRule<setlist>(
            QStringLiteral("name"), [](auto& s) -> auto& { return s.name; }),
        fieldRule<setlist>(
            QStringLiteral("type"), [](auto& s) -> auto& { return s.type; }),
    };
    return rules;
}

const FieldRules<track>& trackRules()
{
    static const FieldRules<track> rules = {
        fieldRule<track>(
            QStringLiteral("name"), [](auto& t) -> auto& { return t.name; }),
        fieldRule<track>(
            QStringLiteral("bpm"), [](auto& t) -> auto& { return t.bpm; }),
        fieldRule<track>(
            QStringLiteral("key"), [](auto& t) -> auto& { return t.key; }),
        fieldRule<track>(
            QStringLiteral("length"), [](auto& t) -> auto& { return t.length; }),
        fieldRule<track>(
            QStringLiteral("note"), [](auto& t) -> auto& { return t.note; }),
    };
    return rules;
}

template <typename Record>
bool sameRecord(const FieldRules<Record>& rules, const Record& left, const Record& right)
{
    // True only when every rule finds its field equal; an empty rule list counts as equal.
    return std::all_of(rules.begin(), rules.end(), [&](const auto& rule) { return rule.equal(left, right); });
}

// One difference per field that differs, each a copy of `base` that
// `makeBase` gives only when there is one.
template <typename Record, typename MakeBase>
void compareFields(const FieldRules<Record>& rules, const Record& left, const Record& right, MakeBase makeBase,
                   QList<DataDifference>& found)
{
    // The base is made lazily, at most once per record pair and only when some field differs, so
    // equal records never build their location text.
    std::optional<DataDifference> base;
    for (const FieldRule<Record>& rule : rules) {
        if (rule.equal(left, right))
            continue;
        if (!base)
            base = makeBase();
        DataDifference difference = *base;
        difference.field = rule.name;
        difference.left = rule.show(left);
        difference.right = rule.show(right);
        found.append(difference);
    }
}

template <typename Record>
void copyField(const FieldRules<Record>& rules, const QString& field, Record& to, const Record& from)
{
    // A field name that no rule has is ignored and leaves the record unchanged; with duplicate
    // names only the first rule copies.
    for (const FieldRule<Record>& rule : rules) {
        if (rule.name == field) {
            rule.copy(to, from);
            return;
        }
    }
}

QString numbered(const char* what, int position)
{
    // Positions count from 0 but display from 1: ("track", 16) gives "track 17".
    return QLatin1String(what) + QLatin1Char(' ') + QString::number(position + 1);
}

DataDifference difference(Section section, Kind kind, const QString& location, int leftItem, int rightItem)
{
    DataDifference made;
    made.section = section;
    made.kind = kind;
    made.location = location;
    made.leftItem = leftItem;
    made.rightItem = rightItem;
    return made;
}

// ---------------------------------------------------------------- pads

constexpr int PadsPerMode = PadCount / ModeCount;

// Compares PadsPerBank pads from each start; callers must keep both ranges inside their lists.
bool sameBank(const QList<pad>& left, int leftFirst, const QList<pad>& right, int rightFirst)
{
    for (int offset = 0; offset < PadsPerBank; ++offset) {
        if (!sameRecord(padRules(), left.at(leftFirst + offset), right.at(rightFirst + offset)))
            return false;
    }
    return true;
}

// The left bank of the same mode that the right bank at `rightFirst` holds,
// when it is another bank; -1 otherwise.
int movedBankFrom(const QList<pad>& left, const QList<pad>& right, int rightFirst)
{
    // Rounds down to the first pad of the mode that holds the bank: rightFirst = PadsPerMode +
    // 2·PadsPerBank gives PadsPerMode, so the search covers only that mode's banks.
    const int modeFirst = rightFirst - rightFirst % PadsPerMode;
    // No move is reported when the mode is not whole on both sides or when the bank already
    // matches in place.
    if (modeFirst + PadsPerMode > left.size() || modeFirst + PadsPerMode > right.size()
        || sameBank(left, rightFirst, right, rightFirst))
        return -1;
    // The first other bank of the mode whose pads all match wins, so of two identical candidate
    // banks the lower one is reported.
    for (int leftFirst = modeFirst; leftFirst < modeFirst + PadsPerMode; leftFirst += PadsPerBank) {
        if (leftFirst != rightFirst && sameBank(left, leftFirst, right, rightFirst))
            return leftFirst;
    }
    return -1;
}

// Each pad's differences share a location built by padLocation and carry the same index on both
// sides.
void comparePadRange(const QList<pad>& left, const QList<pad>& right, int first, int end, QList<DataDifference>& found)
{
    for (int position = first; position < end; ++position) {
        compareFields(
            padRules(), left.at(position), right.at(position),
            [position] {
                return difference(Section::Pads, Kind::Changed, KestalComparison::padLocation(position), position,
                                  position);
            },
            found);
    }
}

QString bankWord(int firstPad)
{
    // The bank's number within its mode, from 1, without the mode name.
    return numbered("bank", (firstPad % PadsPerMode) / PadsPerBank);
}

// ---------------------------------------------------------------- setlists

ListAlignment alignSetlists(const QList<setlist>& left, const QList<setlist>& right)
{
    // Setlists are paired by name alone, in a single round.
    ListAlignment::Round byName;
    for (const setlist& list : left)
        byName.left.append(list.name);
    for (const setlist& list : right)
        byName.right.append(list.name);
    return ListAlignment(left.size(), right.size(), {byName});
}

QString trackKey(const track& entry)
{
    // Joins the five compared track fields with a control character into one key, so the first
    // round pairs tracks that agree on all of them.
    return entry.name + QChar(0x1f) + entry.bpm + QChar(0x1f) + entry.key + QChar(0x1f) + entry.length + QChar(0x1f)
        + QString::number(entry.note);
}

ListAlignment alignTracks(const QList<track>& left, const QList<track>& right)
{
    ListAlignment::Round whole;
    ListAlignment::Round byName;
    for (const track& entry : left) {
        whole.left.append(trackKey(entry));
        byName.left.append(entry.name);
    }
    for (const track& entry : right) {
        whole.right.append(trackKey(entry));
        byName.right.append(entry.name);
    }
    // The rounds are passed whole content first and name second.
    return ListAlignment(left.size(), right.size(), {whole, byName});
}

void compareTracks(const setlist& left, const setlist& right, int leftList, int rightList, QList<DataDifference>& found)
{
    const ListAlignment pairs = alignTracks(left.tracks, right.tracks);
    // Locations use the left setlist's number, even when its partner sits elsewhere on the right.
    const QString list = numbered("setlist", leftList);
    const auto trackDifference = [&](Kind kind, const QString& location, int leftTrack, int rightTrack) {
        DataDifference made = difference(Section::Setlists, kind, location, leftList, rightList);
        made.leftTrack = leftTrack;
        made.rightTrack = rightTrack;
        return made;
    };
    for (int entry = 0; entry < pairs.leftCount(); ++entry) {
        const int partner = pairs.rightOf(entry);
        const track& mine = left.tracks.at(entry);
        if (partner < 0) {
            DataDifference removed =
                trackDifference(Kind::Removed, list + QLatin1Char(' ') + numbered("track", entry), entry, -1);
            removed.left = shown(mine.name);
            found.append(removed);
            continue;
        }
        // A moved track is reported by name with both positions and still has its fields compared,
        // so one track can give a Moved entry and several Changed ones.
        if (pairs.isMoved(entry)) {
            DataDifference moved =
                trackDifference(Kind::Moved, list + QStringLiteral(" track ") + shown(mine.name), entry, partner);
            moved.left = numbered("track", entry);
            moved.right = numbered("track", partner);
            found.append(moved);
        }
        compareFields(
            trackRules(), mine, right.tracks.at(partner),
            [&] {
                return trackDifference(Kind::Changed, list + QLatin1Char(' ') + numbered("track", entry), entry,
                                       partner);
            },
            found);
    }
    // Right-only tracks come last, numbered by their right position.
    for (int entry = 0; entry < pairs.rightCount(); ++entry) {
        if (pairs.leftOf(entry) >= 0)
            continue;
        DataDifference added =
            trackDifference(Kind::Added, list + QLatin1Char(' ') + numbered("track", entry), -1, entry);
        added.right = shown(right.tracks.at(entry).name);
        found.append(added);
    }
}

// Differences found before either copy changed again may point past its end;
// those are skipped rather than trusted.
template <typename Item>
bool within(const QList<Item>& items, int index)
{
    return index >= 0 && index < items.size();
}

// The chosen differences of one section, seen from the target: its index
// and the source's.
struct Oriented {
    // Points into the list given to oriented; target and source are the item indexes on each side
    // after turning, -1 where a side lacks the item.
    const DataDifference* difference;
    int target;
    int source;
    int targetTrack;
    int sourceTrack;
};

// The result points into chosen, which must outlive it.
QList<Oriented> oriented(const QList<DataDifference>& chosen, Section section, Side targetSide)
{
    QList<Oriented> result;
    for (const DataDifference& difference : chosen) {
        if (difference.section != section)
            continue;
        // With the target on the left, left indexes become target indexes; otherwise the pairs are
        // swapped, so later code works the same in both directions.
        if (targetSide == Side::Left)
            result.append(
                {&difference, difference.leftItem, difference.rightItem, difference.leftTrack, difference.rightTrack});
        else
            result.append(
                {&difference, difference.rightItem, difference.leftItem, difference.rightTrack, difference.leftTrack});
    }
    return result;
}

// The alignment of the compared lists, seen from the target.
template <typename Item>
ListAlignment fromTarget(ListAlignment (*align)(const QList<Item>&, const QList<Item>&), const QList<Item>& target,
                         const QList<Item>& source, Side targetSide)
{
    // Both branches call align with the left copy first, as compare does, so the pairing is the
    // one the differences came from; the right-side case then flips it to the target's view.
    return targetSide == Side::Left ? align(target, source) : align(source, target).flipped();
}

// Applies the chosen removals, moves and insertions to a list. An item only
// the target holds is removed; one only the source holds is inserted.
template <typename Item>
QList<Item> rebuilt(const QList<Item>& target, const QList<Item>& source, const ListAlignment& pairs,
                    const QList<Oriented>& chosen)
{
    QSet<int> removed;
    QSet<int> moved;
    QSet<int> inserted;
    for (const Oriented& change : chosen) {
        // A Moved entry is recorded by its target index; an entry without a source index is a
        // removal, one without a target index an insertion. Callers pass only whole-item entries
        // here, never Changed ones.
        if (change.difference->kind == Kind::Moved)
            moved.insert(change.target);
        else if (change.source < 0)
            removed.insert(change.target);
        else if (change.target < 0)
            inserted.insert(change.source);
    }
    QList<Item> result;
    // placement gives target indexes as they are and source indexes as -1 - index, so -1 means
    // source item 0 and -3 source item 2.
    for (int entry : pairs.placement(removed, moved, inserted))
        result.append(entry >= 0 ? target.at(entry) : source.at(-1 - entry));
    return result;
}

bool isWholeItem(const DataDifference& difference)
{
    // Added, Removed and Moved concern a whole setlist, track or bank; only Changed names a field.
    return difference.kind != Kind::Changed;
}

void applyTrackChanges(setlist& target, const setlist& source, const QList<Oriented>& chosen, Side targetSide)
{
    QList<Oriented> reordering;
    // Field copies go into a working copy; the reordering below aligns against the unchanged
    // target.tracks, so the copied fields do not alter the pairing.
    QList<track> tracks = target.tracks;
    for (const Oriented& change : chosen) {
        if (isWholeItem(*change.difference))
            reordering.append({change.difference, change.targetTrack, change.sourceTrack, -1, -1});
        else if (within(tracks, change.targetTrack) && within(source.tracks, change.sourceTrack))
            copyField(trackRules(), change.difference->field, tracks[change.targetTrack],
                      source.tracks.at(change.sourceTrack));
    }
    if (reordering.isEmpty()) {
        target.tracks = tracks;
        return;
    }
    target.tracks =
        rebuilt(tracks, source.tracks, fromTarget(&alignTracks, target.tracks, source.tracks, targetSide), reordering);
}

} // namespace

// Pads beyond the modes' banks go by number.
QString KestalComparison::padLocation(int position)
{
    const int mode = position / PadsPerMode;
    if (mode >= ModeCount)
        return numbered("pad", position);
    // For position = mode·PadsPerMode + b·PadsPerBank + p this gives "<mode name> bank b+1 pad
    // p+1".
    return QStringLiteral("%1 bank %2 pad %3")
        .arg(Modes_toString.at(mode))
        .arg((position % PadsPerMode) / PadsPerBank + 1)
        .arg(position % PadsPerBank + 1);
}

QString KestalComparison::bankLocation(int firstPad)
{
    // Expects firstPad inside a mode, because the mode index goes straight to Modes_toString.
    return QStringLiteral("%1 bank %2")
        .arg(Modes_toString.at(firstPad / PadsPerMode))
        .arg((firstPad % PadsPerMode) / PadsPerBank + 1);
}

QList<DataDifference> KestalComparison::compare(const KestalData& left, const KestalData& right)
{
    // Results come in section order: configuration, then pads, then setlists.
    QList<DataDifference> found = compareConfiguration(left.config, right.config);
    found.append(comparePads(left.pads, right.pads));
    found.append(compareSetlists(left.setlists, right.setlists));
    return found;
}

QList<DataDifference> KestalComparison::compareConfiguration(const ConfigParams& left, const ConfigParams& right)
{
    QList<DataDifference> found;
    compareFields(
        configRules(), left, right,
        [] { return difference(Section::Configuration, Kind::Changed, QStringLiteral("configuration"), 0, 0); }, found);
    return found;
}

QList<DataDifference> KestalComparison::comparePads(const QList<pad>& left, const QList<pad>& right)
{
    QList<DataDifference> found;
    // Only the shared prefix is compared field by field; pads past it on one side become Removed
    // or Added.
    const int common = static_cast<int>(std::min(left.size(), right.size()));
    int first = 0;
    // Whole banks are checked while one fits in the shared prefix; a bank found moved gives one
    // Moved entry, and its pads are not compared one by one.
    for (; first + PadsPerBank <= common; first += PadsPerBank) {
        const int from = movedBankFrom(left, right, first);
        if (from < 0) {
            comparePadRange(left, right, first, first + PadsPerBank, found);
            continue;
        }
        DataDifference moved =
            difference(Section::Pads, Kind::Moved, bankLocation(from) + QStringLiteral("'s pads"), from, first);
        moved.left = bankWord(from);
        moved.right = bankWord(first);
        found.append(moved);
    }
    // Pads after the last whole bank up to the shared end are compared singly; the range is empty
    // when the prefix ends on a bank boundary.
    comparePadRange(left, right, first, common, found);
    for (int position = common; position < left.size(); ++position) {
        DataDifference removed = difference(Section::Pads, Kind::Removed, padLocation(position), position, -1);
        removed.left = shown(left.at(position).name);
        found.append(removed);
    }
    for (int position = common; position < right.size(); ++position) {
        DataDifference added = difference(Section::Pads, Kind::Added, padLocation(position), -1, position);
        added.right = shown(right.at(position).name);
        found.append(added);
    }
    return found;
}

QList<DataDifference> KestalComparison::compareSetlists(const QList<setlist>& left, const QList<setlist>& right)
{
    QList<DataDifference> found;
    const ListAlignment pairs = alignSetlists(left, right);
    for (int list = 0; list < pairs.leftCount(); ++list) {
        const int partner = pairs.rightOf(list);
        if (partner < 0) {
            DataDifference removed = difference(Section::Setlists, Kind::Removed, numbered("setlist", list), list, -1);
            removed.left = shown(left.at(list).name);
            found.append(removed);
            continue;
        }
        // A moved setlist is reported by name, and its fields and tracks are still compared
        // against its partner.
        if (pairs.isMoved(list)) {
            DataDifference moved = difference(Section::Setlists, Kind::Moved,
                                              QStringLiteral("setlist ") + shown(left.at(list).name), list, partner);
            moved.left = numbered("setlist", list);
            moved.right = numbered("setlist", partner);
            found.append(moved);
        }
        compareFields(
            setlistRules(), left.at(list), right.at(partner),
            [&] { return difference(Section::Setlists, Kind::Changed, numbered("setlist", list), list, partner); },
            found);
        // Track entries carry both setlist indexes plus track indexes, which is how applySetlists
        // tells them from setlist-level entries.
        compareTracks(left.at(list), right.at(partner), list, partner, found);
    }
    for (int list = 0; list < pairs.rightCount(); ++list) {
        if (pairs.leftOf(list) >= 0)
            continue;
        DataDifference added = difference(Section::Setlists, Kind::Added, numbered("setlist", list), -1, list);
        added.right = shown(right.at(list).name);
        found.append(added);
    }
    return found;
}

void KestalComparison::apply(const QList<DataDifference>& chosen, KestalData& target, const KestalData& source,
                             Side targetSide)
{
    // Each section picks its own entries from chosen, so one list can hold differences of all
    // three sections.
    applyConfiguration(chosen, target.config, source.config);
    applyPads(chosen, target.pads, source.pads, targetSide);
    applySetlists(chosen, target.setlists, source.setlists, targetSide);
}

void KestalComparison::applyConfiguration(const QList<DataDifference>& chosen, ConfigParams& target,
                                          const ConfigParams& source)
{
    for (const DataDifference& difference : chosen) {
        // Configuration entries copy a field by name whatever the side; which copy is the source
        // is set by the caller.
        if (difference.section == Section::Configuration)
            copyField(configRules(), difference.field, target, source);
    }
}

void KestalComparison::applyPads(const QList<DataDifference>& chosen, QList<pad>& target, const QList<pad>& source,
                                 Side targetSide)
{
    QList<int> removed;
    QList<int> inserted;
    for (const Oriented& change : oriented(chosen, Section::Pads, targetSide)) {
        switch (change.difference->kind) {
        case Kind::Changed:
            if (within(target, change.target) && within(source, change.source))
                copyField(padRules(), change.difference->field, target[change.target], source.at(change.source));
            break;
        case Kind::Moved:
            // The bank takes what the source holds at the source's place.
            for (int offset = 0; offset < PadsPerBank; ++offset) {
                const int position = change.source + offset;
                if (within(target, position) && within(source, position))
                    target[position] = source.at(position);
            }
            break;
        case Kind::Added:
        case Kind::Removed:
            // After turning, a missing source index means the target holds a pad the source lacks,
            // so it is removed; otherwise the source pad is inserted.
            if (change.source < 0)
                removed.append(change.target);
            else
                inserted.append(change.source);
            break;
        }
    }
    // Removals go from the highest position down, so an earlier removal does not shift positions
    // still waiting to be removed.
    std::sort(removed.begin(), removed.end(), std::greater<>());
    for (int position : removed) {
        if (within(target, position))
            target.removeAt(position);
    }
    // Insertions go from the lowest position up, each at its source position or at the end when
    // the list is shorter.
    std::sort(inserted.begin(), inserted.end());
    for (int position : inserted) {
        if (within(source, position))
            target.insert(std::min<qsizetype>(position, target.size()), source.at(position));
    }
}

void KestalComparison::applySetlists(const QList<DataDifference>& chosen, QList<setlist>& target,
                                     const QList<setlist>& source, Side targetSide)
{
    const QList<Oriented> changes = oriented(chosen, Section::Setlists, targetSide);
    if (changes.isEmpty())
        return;
    // Changes go into a copy that replaces target only at the end; the alignment for reordering
    // still reads the original target.
    QList<setlist> lists = target;
    QList<Oriented> reordering;
    QHash<int, QList<Oriented>> trackChanges; // by target setlist
    for (const Oriented& change : changes) {
        // A track index on either side marks the entry as about tracks; both setlist indexes must
        // then exist for it to be applied.
        const bool aboutTracks = change.targetTrack >= 0 || change.sourceTrack >= 0;
        const bool pairExists = within(lists, change.target) && within(source, change.source);
        // Whole setlists added, removed or moved go to reordering; setlist field changes are
        // copied at once.
        if (isWholeItem(*change.difference) && !aboutTracks)
            reordering.append(change);
        else if (aboutTracks && pairExists)
            trackChanges[change.target].append(change);
        else if (pairExists)
            copyField(setlistRules(), change.difference->field, lists[change.target], source.at(change.source));
    }
    for (auto list = trackChanges.cbegin(); list != trackChanges.cend(); ++list) {
        // The source setlist is taken from the group's first entry. Groups are applied before
        // reordering, so their target indexes still match lists.
        const int sourceList = list->first().source;
        applyTrackChanges(lists[list.key()], source.at(sourceList), *list, targetSide);
    }
    if (!reordering.isEmpty())
        lists = rebuilt(lists, source, fromTarget(&alignSetlists, target, source, targetSide), reordering);
    target = lists;
}
