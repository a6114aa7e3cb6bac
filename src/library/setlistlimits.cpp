/*
 * Turns a library setlist into the unit's setlist record and checks it against what a unit slot
 * keeps. unitSetlist builds the record from the library's songs, measure reports every overage
 * without changing anything, and cut returns a trimmed copy. measure and cut walk the same
 * TextLimits table, so each text that measure reports is cut by cut in the same way. All lengths
 * are counted on the 7-bit form the texts are sent in.
 */
#include "setlistlimits.h"

#include "songlibrary.h"
#include "sysexcodec.h"
#include "track.h"

#include <algorithm>

namespace {

// Marker lists keep two characters fewer of a name than track lists.
constexpr int MaxMarkerNameLength = 38;

// One limited entry text: its label for messages, the track member that holds it, and a function
// that gives its limit for a setlist type, so the name's limit can follow the list type while the
// other limits stay fixed.
struct TextLimit {
    QString label;
    QString track::*field;
    int (*limit)(int type);
};

int keyLimit(int)
{
    return MaxKeyLength;
}

int bpmLimit(int)
{
    return MaxBpmLength;
}

int lengthLimit(int)
{
    return MaxLengthDigits;
}

// The texts checked for each entry; measure reports the overages of one entry in this order.
const TextLimit TextLimits[] = {
    {QStringLiteral("name"), &track::name, &SetlistLimits::entryNameLimit},
    {QStringLiteral("key"), &track::key, &keyLimit},
    {QStringLiteral("BPM"), &track::bpm, &bpmLimit},
    {QStringLiteral("length"), &track::length, &lengthLimit},
};

// Converts to the 7-bit form before cutting, so the limit counts the characters actually sent.
QString cutText(const QString& text, int limit)
{
    return sevenBitForm(text).left(limit);
}

} // namespace

// Builds one sentence per overage, joined by spaces, and returns an empty text when nothing is
// over. The entry count is rebuilt from the limit and the excess: with entryLimit 25 and
// extraEntries 3, the first sentence reads 28 entries, 3 more than the 25.
QString SetlistOverage::describe() const
{
    QStringList sentences;
    if (extraEntries > 0) {
        sentences.append(QStringLiteral("It holds %1 entries, %2 more than the %3 a slot of its type keeps.")
                             .arg(entryLimit + extraEntries)
                             .arg(extraEntries)
                             .arg(entryLimit));
    }
    if (nameExcess > 0) {
        sentences.append(QStringLiteral("Its name is %1 characters longer than the %2 the Kestal shows.")
                             .arg(nameExcess)
                             .arg(MaxSetlistNameLength));
    }
    for (const QString& text : cutTexts)
        sentences.append(text + QLatin1Char('.'));
    return sentences.join(QLatin1Char(' '));
}

int SetlistLimits::entryNameLimit(int type)
{
    return isTrackList(type) ? MaxTrackNameLength : MaxMarkerNameLength;
}

::setlist SetlistLimits::unitSetlist(const LibrarySetlist& list, const SongLibrary& library)
{
    ::setlist result;
    result.type = list.type;
    result.name = list.name;
    const bool trackList = isTrackList(list.type);
    // Ids of songs no longer in the library are skipped, so the record can hold fewer entries than
    // the library setlist.
    for (const qint64 id : list.songIds) {
        const LibrarySong* song = library.song(id);
        if (!song)
            continue;
        track entry;
        entry.name = song->name;
        if (trackList) {
            // A BPM of 0 (unknown) is sent as an empty text, not as 0.
            entry.bpm = song->bpm > 0 ? QString::number(song->bpm) : QString();
            entry.key = song->key;
            entry.length = QString::number(song->lengthSeconds);
        } else {
            // Marker numbers come from the record's own count, so a skipped song leaves no gap:
            // the third entry appended gets 3. The number stops at 255, the most a quint8 holds.
            entry.note = static_cast<quint8>(std::min<qsizetype>(result.tracks.size() + 1, 255));
        }
        result.tracks.append(entry);
    }
    return result;
}

SetlistOverage SetlistLimits::measure(const ::setlist& list)
{
    SetlistOverage overage;
    overage.entryLimit = trackLimit(list.type);
    // With 30 entries in a slot that keeps 25 this gives 5; a shorter list gives 0, not a negative
    // count.
    overage.extraEntries = std::max(0, static_cast<int>(list.tracks.size()) - overage.entryLimit);
    overage.nameExcess = std::max(0, static_cast<int>(sevenBitForm(list.name).size()) - MaxSetlistNameLength);
    // Long texts are looked for only in the entries the slot keeps, because the entries past the
    // limit are dropped whole.
    const qsizetype kept = std::min<qsizetype>(list.tracks.size(), overage.entryLimit);
    for (qsizetype index = 0; index < kept; ++index) {
        const track& entry = list.tracks.at(index);
        for (const TextLimit& limit : TextLimits) {
            const QString& text = entry.*limit.field;
            const int allowed = limit.limit(list.type);
            if (sevenBitForm(text).size() <= allowed)
                continue;
            overage.cutTexts.append(QStringLiteral("Entry %1 \"%2\": the %3 \"%4\" would become \"%5\"")
                                        .arg(index + 1)
                                        .arg(entry.name, limit.label, text, cutText(text, allowed)));
        }
    }
    return overage;
}

::setlist SetlistLimits::cut(const ::setlist& list)
{
    ::setlist result = list;
    // mid takes at most the limit, so a shorter list stays whole.
    result.tracks = list.tracks.mid(0, trackLimit(list.type));
    if (sevenBitForm(result.name).size() > MaxSetlistNameLength)
        result.name = cutText(result.name, MaxSetlistNameLength);
    for (track& entry : result.tracks) {
        for (const TextLimit& limit : TextLimits) {
            QString& text = entry.*limit.field;
            const int allowed = limit.limit(list.type);
            // A text within its limit keeps its original form and is not turned into the 7-bit
            // form.
            if (sevenBitForm(text).size() > allowed)
                text = cutText(text, allowed);
        }
    }
    return result;
}
