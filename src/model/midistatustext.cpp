/*
 * Converts a MIDI message description to and from the short semicolon text, and into a sentence a
 * musician reads. The channel is shown counted from 1 and stored counted from 0. Two helpers do
 * that shift in 64-bit arithmetic, so no stored or typed number can overflow.
 */
#include "midistatustext.h"

#include "kestaldata.h"

#include <QList>
#include <QStringTokenizer>
#include <QStringView>

#include <algorithm>
#include <limits>

namespace {

// The channel is counted from 1 in the text and from 0 in the record; the
// shift must not overflow for whatever number a record or a cell holds.
qint64 shownChannel(qint32 channel)
{
    // Widening first means a stored 2147483647 shows as 2147483648 instead of wrapping.
    return static_cast<qint64>(channel) + 1;
}

qint32 storedChannel(int shown)
{
    // The subtraction is done in 64 bits and clamped at the qint32 minimum, so a shown minimum
    // stays the minimum. A shown 0 becomes stored -1.
    return static_cast<qint32>(std::max<qint64>(static_cast<qint64>(shown) - 1, std::numeric_limits<qint32>::min()));
}

} // namespace

QString serializeMidiStatusMessage(const midiStatusMessage& message)
{
    return QStringLiteral("%1;%2;%3;%4;%5")
        .arg(message.note)
        .arg(shownChannel(message.channel))
        .arg(message.value)
        .arg(message.cc)
        .arg(message.active);
}

midiStatusMessage deserializeMidiStatusMessage(const QString& text)
{
    QString stripped = text;
    // Every occurrence of the function name and every parenthesis is removed, wherever it appears.
    stripped.remove(CustomMidiFunctionName).remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    // Only the five parts read are taken apart, however long the text.
    constexpr qsizetype FieldCount = 5;
    QList<int> parts;
    // Empty parts are kept, and toInt gives 0 for any part that is not a number. So "60;;127"
    // reads channel as shown 0 and stores -1.
    for (const QStringView part : QStringView(stripped).tokenize(QLatin1Char(';'))) {
        if (parts.size() == FieldCount)
            break;
        parts.append(part.toInt());
    }

    midiStatusMessage message;
    if (parts.size() > 0)
        message.note = parts.at(0);
    // A text with no channel part leaves the channel at 0 and does not shift it.
    if (parts.size() > 1)
        message.channel = storedChannel(parts.at(1));
    if (parts.size() > 2)
        message.value = parts.at(2);
    if (parts.size() > 3)
        message.cc = parts.at(3);
    // Any value of 1 or more is stored as 1, and anything else as 0; for example 5 gives 1 and -2
    // gives 0.
    if (parts.size() > 4)
        message.active = parts.at(4) >= 1 ? 1 : 0;
    return message;
}

QString describeMidiMessage(const midiStatusMessage& message)
{
    // An inactive message reads "off" whatever its other fields hold.
    if (message.active == 0)
        return QStringLiteral("off");
    const qint64 channel = shownChannel(message.channel);
    switch (message.cc) {
    case MidiStatusNote:
        return QStringLiteral("Note %1, channel %2").arg(message.note).arg(channel);
    case MidiStatusControlChange:
        return QStringLiteral("CC %1 = %2, channel %3").arg(message.note).arg(message.value).arg(channel);
    case MidiStatusProgramChange:
        return QStringLiteral("Program %1, channel %2").arg(message.note).arg(channel);
    default:
        // An unknown type shows its whole serialized text, so no field is lost from view.
        return QStringLiteral("Unknown message (%1)").arg(serializeMidiStatusMessage(message));
    }
}
