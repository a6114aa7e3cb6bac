/*
 * Converts between the unit's records and the text payloads carried in SysEx frames, and frames
 * internal messages for sending. Records are written as fields, each ended by FieldSeparator, then
 * converted to Latin-1 bytes. Texts first pass through sevenBitForm, so only 7-bit characters
 * other than the separator travel. Decoding splits a payload once with RecordFields and reads only
 * as many leading fields as the record needs; a missing or non-numeric field reads as 0 or as an
 * empty text. parseReceivedFrame takes the command byte and the payload from an incoming frame
 * before the decode functions see it.
 */
#include "sysexcodec.h"

#include "kestaldata.h"
#include "logcategories.h"

#include <QList>
#include <QStringView>

#include <algorithm>

namespace {

constexpr int MidiChannels = 16;

// Base 10. "12" gives 12 and "-3" gives -3, while an empty field, letters or a number outside int
// all give 0.
int numberOf(QStringView field)
{
    bool ok = false;
    const int value = field.toInt(&ok, 10);
    return ok ? value : 0;
}

// The first fields of a payload, found in one pass: looking every field up in
// the whole payload again would make a record cost its length times its
// field count, and fields past the ones read are never taken apart.
class RecordFields {
public:
    // Stops after fieldCount fields or when no separator is left; a last field with no separator
    // is kept whole. For example, "1<Rock<" with a count of 5 gives "1", "Rock" and then one empty
    // field.
    RecordFields(const QString& payload, qsizetype fieldCount)
    {
        qsizetype start = 0;
        while (fields.size() < fieldCount) {
            const qsizetype end = payload.indexOf(QLatin1Char(FieldSeparator), start);
            fields.append(QStringView(payload).mid(start, end < 0 ? -1 : end - start));
            if (end < 0)
                break;
            start = end + 1;
        }
    }
    // An index past the fields read gives 0, or an empty text.
    int number(int index) const { return index < fields.size() ? numberOf(fields.at(index)) : 0; }
    QString text(int index) const { return index < fields.size() ? fields.at(index).toString() : QString(); }

private:
    QList<QStringView> fields;
};

// Five numbers in the wire order of a MIDI message slot.
QString addMidiMessage(QString buffer, const midiStatusMessage& message)
{
    // The order is note, value, channel, cc, active, which matches the offsets readMidiMessage
    // reads.
    buffer = addToBuffer(buffer, message.note);
    buffer = addToBuffer(buffer, message.value);
    buffer = addToBuffer(buffer, message.channel);
    buffer = addToBuffer(buffer, message.cc);
    return addToBuffer(buffer, message.active);
}

// Reads five consecutive fields starting at firstField.
midiStatusMessage readMidiMessage(const RecordFields& fields, int firstField)
{
    midiStatusMessage message;
    message.note = fields.number(firstField);
    message.value = fields.number(firstField + 1);
    // A unit holds 16 channels; anything else read from it is no channel the
    // window could show or send back.
    message.channel = std::clamp(fields.number(firstField + 2), 0, MidiChannels - 1);
    message.cc = fields.number(firstField + 3);
    message.active = fields.number(firstField + 4);
    return message;
}

// The 7-bit form of a text cut to what the unit keeps: some characters expand
// to several letters (a ligature to three), which must not lengthen the field.
QString fieldText(const QString& text, const char* fieldName, int maxLength)
{
    // The cut comes after the conversion so the expansion is counted. With a limit of 4, "ﬃab"
    // becomes "ffiab", then "ffia".
    return toSevenBitText(text, fieldName).left(maxLength);
}

// Button record layout: field 0 is the index, 1 the name, 2 the colour, 3 to 7 the trigger, and
// the note slots start at 8 in groups of five. 28 to 30 hold the short, double and long functions,
// which leaves room for four note slots.
constexpr int TriggerField = 3;
constexpr int FirstNoteField = 8;
constexpr int FieldsPerMessage = 5;
constexpr int ShortFunctionField = 28;

} // namespace

QString addToBuffer(QString buffer, int value)
{
    return buffer + QString::number(value) + QLatin1Char(FieldSeparator);
}

QString addToBuffer(QString buffer, QString text)
{
    return buffer + text + QLatin1Char(FieldSeparator);
}

int getNumberFromBuffer(QString buffer, int index)
{
    // A negative index gives 0. Only the fields up to index are split.
    return index < 0 ? 0 : RecordFields(buffer, qsizetype(index) + 1).number(index);
}

QString getStringFromBuffer(QString buffer, int index)
{
    return index < 0 ? QString() : RecordFields(buffer, qsizetype(index) + 1).text(index);
}

QString sevenBitForm(const QString& text)
{
    // NFKD splits an accented letter into its base letter plus a combining mark, and every code
    // unit at 0x80 or above is then dropped. For example, "Café<" becomes "Cafe".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString result;
    result.reserve(decomposed.size());
    for (const QChar character : decomposed) {
        if (character.unicode() < 0x80 && character != QLatin1Char(FieldSeparator))
            result.append(character);
    }
    return result;
}

QString sentTextNote(const QString& text)
{
    const QString sent = sevenBitForm(text);
    // Empty when the text survives unchanged.
    return sent == text ? QString() : QStringLiteral("Sent to the Kestal as: %1").arg(sent);
}

QString toSevenBitText(const QString& text, const char* fieldName)
{
    const QString result = sevenBitForm(text);
    if (result != text) {
        qCWarning(catKestal).noquote() << "Text of field" << fieldName << "changed to travel as 7-bit ASCII:" << text
                                       << "->" << result;
    }
    return result;
}

void logUnknownDataFormat(const QVariant& value)
{
    qCCritical(catKestal) << "Unknown data format" << value;
}

QByteArray frameMidiMessage(const QByteArray& internalMessage)
{
    if (internalMessage.isEmpty())
        return {};
    // The high nibble picks the kind; for example, 0x93 is treated as 0x90.
    const quint8 kind = static_cast<quint8>(internalMessage.at(0)) & 0xF0;
    switch (kind) {
    // The internal command byte is replaced by the start and header bytes, and the frame is padded
    // with filler to 4 bytes before the end byte. For example, the single byte 0xF0 becomes F0 41
    // 55 55 F7.
    case 0xF0: {
        QByteArray frame;
        frame += static_cast<char>(SysexStart);
        frame += static_cast<char>(SysexHeader);
        frame += internalMessage.mid(1);
        while (frame.size() < 4)
            frame += static_cast<char>(SysexFiller);
        frame += static_cast<char>(SysexEnd);
        return frame;
    }
    case 0x80:
    case 0x90:
    case 0xB0:
        // Channel messages are passed on unchanged.
        return internalMessage;
    default:
        qCWarning(catMidi) << "Midi command not supported";
        return {};
    }
}

QByteArray updateModeRequest()
{
    return QByteArray::fromHex("F01055105510");
}

std::optional<ReceivedFrame> parseReceivedFrame(const QByteArray& message)
{
    // Needs at least 4 bytes starting with SysexStart. Byte 1 is not checked, and byte 2 is the
    // command.
    if (message.size() <= 3 || static_cast<quint8>(message.at(0)) != SysexStart)
        return std::nullopt;
    ReceivedFrame frame;
    frame.command = static_cast<quint8>(message.at(2));
    frame.payload = QString::fromUtf8(message.mid(3));
    return frame;
}

QByteArray encodeSetlistRecord(const setlist& list)
{
    QString buffer = addToBuffer(QString(), list.type);
    buffer = addToBuffer(buffer, fieldText(list.name, "setlist name", MaxSetlistNameLength));
    return buffer.toLatin1();
}

QByteArray encodeTrackRecord(const track& entry)
{
    QString buffer = addToBuffer(QString(), fieldText(entry.key, "track key", MaxKeyLength));
    buffer = addToBuffer(buffer, fieldText(entry.length, "track length", MaxLengthDigits));
    buffer = addToBuffer(buffer, fieldText(entry.bpm, "track BPM", MaxBpmLength));
    buffer = addToBuffer(buffer, fieldText(entry.name, "track name", MaxTrackNameLength));
    buffer = addToBuffer(buffer, static_cast<int>(entry.note));
    return buffer.toLatin1();
}

QByteArray encodeConfigRecord(const ConfigParams& config)
{
    QString buffer = addToBuffer(QString(), static_cast<int>(config.displayMode));
    buffer = addToBuffer(buffer, static_cast<int>(config.theme));
    buffer = addToBuffer(buffer, static_cast<int>(config.brightness));
    buffer = addToBuffer(buffer, static_cast<int>(config.mode));
    buffer = addToBuffer(buffer, config.midiIn ? 1 : 0);
    return buffer.toLatin1();
}

QByteArray encodeButtonRecord(const pad& button, int buttonIndex)
{
    QString buffer = addToBuffer(QString(), buttonIndex);
    // The pad name is converted but not cut to a length, unlike the setlist and track texts.
    buffer = addToBuffer(buffer, toSevenBitText(button.name, "pad name"));
    buffer = addToBuffer(buffer, button.color);
    buffer = addMidiMessage(buffer, button.midiInTrig);
    for (const midiStatusMessage& message : button.midiInNote)
        buffer = addMidiMessage(buffer, message);
    buffer = addToBuffer(buffer, button.short_fct);
    buffer = addToBuffer(buffer, button.double_fct);
    buffer = addToBuffer(buffer, button.long_fct);
    // Two trailing zero fields, which decodeButtonRecord does not read.
    buffer = addToBuffer(buffer, 0);
    buffer = addToBuffer(buffer, 0);
    return buffer.toLatin1();
}

setlist decodeSetlistRecord(const QString& payload)
{
    // Only the first two fields are split; any further fields are never read.
    const RecordFields fields(payload, 2);
    setlist list;
    list.type = fields.number(0);
    list.name = fields.text(1);
    return list;
}

track decodeTrackRecord(const QString& payload)
{
    const RecordFields fields(payload, 5);
    track entry;
    entry.key = fields.text(0);
    entry.length = fields.text(1);
    entry.bpm = fields.text(2);
    entry.name = fields.text(3);
    // Out-of-range numbers wrap in the cast; for example, 300 becomes 44.
    entry.note = static_cast<quint8>(fields.number(4));
    return entry;
}

ConfigParams decodeConfigRecord(const QString& payload)
{
    const RecordFields fields(payload, 5);
    ConfigParams config;
    config.displayMode = static_cast<quint32>(fields.number(0));
    config.theme = static_cast<quint32>(fields.number(1));
    config.brightness = static_cast<quint32>(fields.number(2));
    config.mode = static_cast<quint32>(fields.number(3));
    // Any nonzero number counts as on.
    config.midiIn = fields.number(4) != 0;
    return config;
}

pad decodeButtonRecord(const QString& payload)
{
    const RecordFields fields(payload, ButtonRecordFieldCount);
    // Field 0, the index, is not read; makeDefaultPad's other values are overwritten below.
    pad button = makeDefaultPad(fields.text(1), static_cast<COLORS>(fields.number(2)));
    button.midiInTrig = readMidiMessage(fields, TriggerField);
    for (int slot = 0; slot < static_cast<int>(button.midiInNote.size()); ++slot)
        button.midiInNote[slot] = readMidiMessage(fields, FirstNoteField + FieldsPerMessage * slot);
    button.short_fct = fields.number(ShortFunctionField);
    button.double_fct = fields.number(ShortFunctionField + 1);
    button.long_fct = fields.number(ShortFunctionField + 2);
    return button;
}
