/*
 * Collects differences between written and read-back data in `found`. The public compare methods
 * walk setlists, pads or configuration and hand each field to compareText or compareNumber, which
 * append one line on a mismatch. Calls accumulate, so several comparisons can report together, and
 * summary shortens the list for display.
 */
#include "readbackcheck.h"

#include <algorithm>

namespace {

QString numbered(const QString& what, qsizetype position)
{
    // Indices count from 0 and names from 1: index 2 gives "setlist 3".
    return QStringLiteral("%1 %2").arg(what).arg(position + 1);
}

QString field(const QString& where, const char* name)
{
    return where + QLatin1Char(' ') + QLatin1String(name);
}

} // namespace

void ReadBackCheck::compareSetlists(const QList<setlist>& sent, const QList<setlist>& readBack)
{
    compareCount(QStringLiteral("setlists"), QStringLiteral("setlists"), sent.size(), readBack.size());
    // Only positions present in both lists are compared; extra entries show up only in the count
    // line.
    for (qsizetype index = 0; index < std::min(sent.size(), readBack.size()); ++index) {
        const setlist& mine = sent.at(index);
        const setlist& theirs = readBack.at(index);
        const QString where = numbered(QStringLiteral("setlist"), index);
        compareText(field(where, "name"), mine.name, theirs.name);
        compareNumber(field(where, "type"), mine.type, theirs.type);
        compareCount(where, QStringLiteral("tracks"), mine.tracks.size(), theirs.tracks.size());
        for (qsizetype entry = 0; entry < std::min(mine.tracks.size(), theirs.tracks.size()); ++entry)
            compareTrack(where + QLatin1Char(' ') + numbered(QStringLiteral("track"), entry), mine.tracks.at(entry),
                         theirs.tracks.at(entry));
    }
}

void ReadBackCheck::compareTrack(const QString& where, const track& sent, const track& readBack)
{
    compareText(field(where, "name"), sent.name, readBack.name);
    compareText(field(where, "bpm"), sent.bpm, readBack.bpm);
    compareText(field(where, "key"), sent.key, readBack.key);
    compareText(field(where, "length"), sent.length, readBack.length);
    compareNumber(field(where, "note"), sent.note, readBack.note);
}

void ReadBackCheck::comparePads(const QList<pad>& sent, const QList<pad>& readBack)
{
    compareCount(QStringLiteral("pads"), QStringLiteral("pads"), sent.size(), readBack.size());
    for (qsizetype index = 0; index < std::min(sent.size(), readBack.size()); ++index)
        comparePad(numbered(QStringLiteral("pad"), index), sent.at(index), readBack.at(index));
}

void ReadBackCheck::comparePad(const QString& where, const pad& sent, const pad& readBack)
{
    compareText(field(where, "name"), sent.name, readBack.name);
    compareNumber(field(where, "color"), sent.color, readBack.color);
    compareNumber(field(where, "short function"), sent.short_fct, readBack.short_fct);
    compareNumber(field(where, "double function"), sent.double_fct, readBack.double_fct);
    compareNumber(field(where, "long function"), sent.long_fct, readBack.long_fct);
    compareMessage(field(where, "MIDI trigger"), sent.midiInTrig, readBack.midiInTrig);
    // All four message slots are compared, numbered 1 to 4.
    for (size_t slot = 0; slot < sent.midiInNote.size(); ++slot)
        compareMessage(where + QStringLiteral(" MIDI message %1").arg(slot + 1), sent.midiInNote.at(slot),
                       readBack.midiInNote.at(slot));
}

void ReadBackCheck::compareMessage(const QString& where, const midiStatusMessage& sent,
                                   const midiStatusMessage& readBack)
{
    compareNumber(field(where, "note"), sent.note, readBack.note);
    compareNumber(field(where, "channel"), sent.channel, readBack.channel);
    compareNumber(field(where, "value"), sent.value, readBack.value);
    compareNumber(field(where, "cc"), sent.cc, readBack.cc);
    compareNumber(field(where, "active"), sent.active, readBack.active);
}

void ReadBackCheck::compareConfiguration(const ConfigParams& sent, const ConfigParams& readBack)
{
    const QString where = QStringLiteral("configuration");
    compareNumber(field(where, "display mode"), sent.displayMode, readBack.displayMode);
    compareNumber(field(where, "theme"), sent.theme, readBack.theme);
    compareNumber(field(where, "brightness"), sent.brightness, readBack.brightness);
    compareNumber(field(where, "mode"), sent.mode, readBack.mode);
    // The flag is compared as 0 or 1 so that its line shows numbers.
    compareNumber(field(where, "MIDI input"), sent.midiIn ? 1 : 0, readBack.midiIn ? 1 : 0);
}

void ReadBackCheck::compareCount(const QString& where, const QString& what, qsizetype sent, qsizetype readBack)
{
    if (sent != readBack)
        found.append(QStringLiteral("%1: sent %2 %3, read back %4").arg(where).arg(sent).arg(what).arg(readBack));
}

void ReadBackCheck::compareText(const QString& where, const QString& sent, const QString& readBack)
{
    if (sent != readBack)
        found.append(QStringLiteral("%1: sent \"%2\" read back \"%3\"").arg(where, sent, readBack));
}

// qint64 holds every qint32 field and the 0/1 flags without loss.
void ReadBackCheck::compareNumber(const QString& where, qint64 sent, qint64 readBack)
{
    if (sent != readBack)
        found.append(QStringLiteral("%1: sent %2 read back %3").arg(where).arg(sent).arg(readBack));
}

QStringList ReadBackCheck::summary(int limit) const
{
    // With 25 differences and a limit of 20, this gives 20 lines and then "and 5 more".
    if (found.size() <= limit)
        return found;
    QStringList lines = found.mid(0, limit);
    lines.append(QStringLiteral("and %1 more").arg(found.size() - limit));
    return lines;
}
