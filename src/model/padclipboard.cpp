/*
 * Moves pads through the clipboard as compact JSON under PadMimeType, together with their source
 * mode and first position. It also offers the names as tab-separated plain text. paste and swap
 * align positions with scopeStart, which accepts only blocks of 1, 4 or 16. Before any pad is
 * written, translate moves function ids between modes by feature name, and one missing function
 * refuses the whole operation.
 */
#include "padclipboard.h"

#include "kestaldata.h"
#include "nametables.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

namespace {

QJsonObject messageObject(const midiStatusMessage& message)
{
    return {{QStringLiteral("note"), message.note},
            {QStringLiteral("channel"), message.channel},
            {QStringLiteral("value"), message.value},
            {QStringLiteral("cc"), message.cc},
            {QStringLiteral("active"), message.active}};
}

// Missing or non-numeric keys read as 0.
midiStatusMessage messageFromObject(const QJsonObject& object)
{
    midiStatusMessage message;
    message.note = object.value(QStringLiteral("note")).toInt();
    message.channel = object.value(QStringLiteral("channel")).toInt();
    message.value = object.value(QStringLiteral("value")).toInt();
    message.cc = object.value(QStringLiteral("cc")).toInt();
    message.active = object.value(QStringLiteral("active")).toInt();
    return message;
}

QJsonObject padObject(const pad& entry)
{
    QJsonArray notes;
    for (const midiStatusMessage& message : entry.midiInNote)
        notes.append(messageObject(message));
    return {{QStringLiteral("name"), entry.name},
            {QStringLiteral("short"), entry.short_fct},
            {QStringLiteral("double"), entry.double_fct},
            {QStringLiteral("long"), entry.long_fct},
            {QStringLiteral("notes"), notes},
            {QStringLiteral("trigger"), messageObject(entry.midiInTrig)},
            {QStringLiteral("color"), entry.color}};
}

pad padFromObject(const QJsonObject& object)
{
    pad entry;
    entry.name = object.value(QStringLiteral("name")).toString();
    entry.short_fct = object.value(QStringLiteral("short")).toInt();
    entry.double_fct = object.value(QStringLiteral("double")).toInt();
    entry.long_fct = object.value(QStringLiteral("long")).toInt();
    const QJsonArray notes = object.value(QStringLiteral("notes")).toArray();
    // At most four messages are read. Slots with no entry keep the all-zero message, not
    // defaultMidiStatusMessage.
    for (int i = 0; i < int(entry.midiInNote.size()) && i < notes.size(); ++i)
        entry.midiInNote[i] = messageFromObject(notes.at(i).toObject());
    entry.midiInTrig = messageFromObject(object.value(QStringLiteral("trigger")).toObject());
    entry.color = object.value(QStringLiteral("color")).toInt();
    return entry;
}

QString modeName(KESTAL_MODE mode)
{
    // A mode outside the name table reads "unknown".
    return Modes_toString.value(mode, QStringLiteral("unknown"));
}

// Moves one function id to another mode's table; false when it has no place there.
bool translateFunction(qint32& id, KESTAL_MODE from, KESTAL_MODE to, QString& name)
{
    // The id goes from one table to the other through its feature name. When the source mode has
    // no name for it, the problem line reads "function N".
    name = KestalData::findFeatureName(from, id);
    const int translated = name.isEmpty() ? -1 : KestalData::findFeatureId(to, name);
    if (translated < 0) {
        if (name.isEmpty())
            name = QStringLiteral("function %1").arg(id);
        return false;
    }
    // The id is changed only on success, so a failed function keeps its old id.
    id = translated;
    return true;
}

} // namespace

void PadClipboard::write(QMimeData& data, const QList<pad>& pads, int first, int count)
{
    QJsonArray copied;
    QStringList names;
    // Copying stops at the end of the list, so fewer than `count` pads may be written; the mode is
    // taken from `first`.
    for (int position = first; position < first + count && position < pads.size(); ++position) {
        copied.append(padObject(pads.at(position)));
        names.append(pads.at(position).name);
    }
    const QJsonObject root = {{QStringLiteral("mode"), int(modeOf(first))},
                              {QStringLiteral("first"), first},
                              {QStringLiteral("pads"), copied}};
    data.setData(PadMimeType, QJsonDocument(root).toJson(QJsonDocument::Compact));
    // The plain-text form lets other programs paste the pad names.
    data.setText(names.join(QLatin1Char('\t')));
}

bool PadClipboard::canRead(const QMimeData& data)
{
    // The whole payload is parsed. scopeStart(size, 0) is 0 only for 1, 4 or 16 pads, so any other
    // count, including none, is refused.
    return data.hasFormat(PadMimeType) && scopeStart(read(data).pads.size(), 0) == 0;
}

PadCopy PadClipboard::read(const QMimeData& data)
{
    PadCopy copy;
    const QJsonObject root = QJsonDocument::fromJson(data.data(PadMimeType)).object();
    const int mode = root.value(QStringLiteral("mode")).toInt(UNKNOWN_MODE);
    // A mode outside 0..ModeCount-1, or missing, becomes UNKNOWN_MODE, which paste refuses.
    copy.mode = mode >= 0 && mode < ModeCount ? static_cast<KESTAL_MODE>(mode) : UNKNOWN_MODE;
    copy.first = root.value(QStringLiteral("first")).toInt(-1);
    for (const QJsonValue entry : root.value(QStringLiteral("pads")).toArray())
        copy.pads.append(padFromObject(entry.toObject()));
    return copy;
}

QString PadClipboard::scopeName(int count)
{
    switch (count) {
    case 1:
        return QStringLiteral("pad");
    case PadsPerBank:
        return QStringLiteral("bank");
    case PadsPerMode:
        return QStringLiteral("mode");
    default:
        return QString();
    }
}

QString PadClipboard::placeName(int first, int count)
{
    const QString mode = modeName(modeOf(first));
    // The bank is counted within the mode. For first 21, 21 % 16 / 4 + 1 = 2 and the pad is 21 % 4
    // + 1 = 2, with mode 1, giving "pad 2 of bank 2, Protools".
    const int bank = first % PadsPerMode / PadsPerBank + 1;
    if (count == PadsPerMode)
        return mode;
    if (count == PadsPerBank)
        return QStringLiteral("bank %1, %2").arg(bank).arg(mode);
    return QStringLiteral("pad %1 of bank %2, %3").arg(first % PadsPerBank + 1).arg(bank).arg(mode);
}

int PadClipboard::scopeStart(int count, int position)
{
    if (scopeName(count).isEmpty() || position < 0)
        return -1;
    // Rounds down to a multiple of the block size: count 4 at position 7 gives 4, and count 16 at
    // position 37 gives 32.
    return position - position % count;
}

QStringList PadClipboard::translate(QList<pad>& pads, KESTAL_MODE from, KESTAL_MODE to)
{
    QStringList problems;
    // Ids are kept when the mode does not change.
    if (from == to)
        return problems;
    for (pad& entry : pads) {
        const std::array<std::pair<qint32*, QString>, 3> functions = {{
            {&entry.short_fct, QStringLiteral("short press")},
            {&entry.double_fct, QStringLiteral("double press")},
            {&entry.long_fct, QStringLiteral("long press")},
        }};
        // Each pad's three functions are checked, and problems from every pad are collected rather
        // than stopping at the first.
        for (const auto& [id, press] : functions) {
            QString name;
            if (!translateFunction(*id, from, to, name))
                problems.append(QStringLiteral("Pad \"%1\", %2: %3 is not a function of the %4 mode")
                                    .arg(entry.name, press, name.trimmed(), modeName(to)));
        }
    }
    return problems;
}

QStringList PadClipboard::paste(QList<pad>& pads, const PadCopy& copy, int position)
{
    const int count = copy.pads.size();
    const int start = scopeStart(count, position);
    // The block must lie fully inside the list, and the clipboard must name a known mode.
    if (start < 0 || start + count > pads.size() || copy.mode == UNKNOWN_MODE)
        return {QStringLiteral("The clipboard holds no pad, bank or mode.")};
    // The translation works on a copy, so `pads` stays untouched when any function is missing.
    QList<pad> incoming = copy.pads;
    const QStringList problems = translate(incoming, copy.mode, modeOf(start));
    if (!problems.isEmpty())
        return problems;
    for (int i = 0; i < count; ++i)
        pads[start + i] = incoming.at(i);
    return {};
}

QStringList PadClipboard::swap(QList<pad>& pads, int first, int second, int count)
{
    const int a = scopeStart(count, first);
    const int b = scopeStart(count, second);
    // Both starts are multiples of `count`, so two different starts never overlap; the same start
    // is refused.
    if (a < 0 || b < 0 || a + count > pads.size() || b + count > pads.size() || a == b)
        return {QStringLiteral("Nothing to swap.")};
    QList<pad> fromA = pads.mid(a, count);
    QList<pad> fromB = pads.mid(b, count);
    // Each block is translated into the other's mode, and problems from both directions are
    // reported together before anything is written.
    QStringList problems = translate(fromA, modeOf(a), modeOf(b));
    problems += translate(fromB, modeOf(b), modeOf(a));
    if (!problems.isEmpty())
        return problems;
    for (int i = 0; i < count; ++i) {
        pads[a + i] = fromB.at(i);
        pads[b + i] = fromA.at(i);
    }
    return {};
}
