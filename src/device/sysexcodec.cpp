#include "sysexcodec.h"

#include "kestaldata.h"
#include "logcategories.h"

#include <QStringList>

namespace {

QStringList splitFields(const QString& buffer)
{
    return buffer.split(QLatin1Char(FieldSeparator), Qt::KeepEmptyParts, Qt::CaseSensitive);
}

// Five numbers in the wire order of a MIDI message slot.
QString addMidiMessage(QString buffer, const midiStatusMessage& message)
{
    buffer = addToBuffer(buffer, message.note);
    buffer = addToBuffer(buffer, message.value);
    buffer = addToBuffer(buffer, message.channel);
    buffer = addToBuffer(buffer, message.cc);
    return addToBuffer(buffer, message.active);
}

midiStatusMessage readMidiMessage(const QString& payload, int firstField)
{
    midiStatusMessage message;
    message.note = getNumberFromBuffer(payload, firstField);
    message.value = getNumberFromBuffer(payload, firstField + 1);
    message.channel = getNumberFromBuffer(payload, firstField + 2);
    message.cc = getNumberFromBuffer(payload, firstField + 3);
    message.active = getNumberFromBuffer(payload, firstField + 4);
    return message;
}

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
    const QStringList fields = splitFields(buffer);
    if (index < 0 || index >= fields.size())
        return 0;
    bool ok = false;
    const int value = fields.at(index).toInt(&ok, 10);
    return ok ? value : 0;
}

QString getStringFromBuffer(QString buffer, int index)
{
    const QStringList fields = splitFields(buffer);
    if (index < 0 || index >= fields.size())
        return QString();
    return fields.at(index);
}

QString sevenBitForm(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString result;
    result.reserve(decomposed.size());
    for (const QChar character : decomposed) {
        if (character.unicode() < 0x80 && character != QLatin1Char(FieldSeparator))
            result.append(character);
    }
    return result;
}

QString toSevenBitText(const QString& text, const char* fieldName)
{
    const QString result = sevenBitForm(text);
    if (result != text) {
        qCWarning(catKestal).noquote() << "Text of field" << fieldName << "changed to travel as 7-bit ASCII:"
                                       << text << "->" << result;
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
    const quint8 kind = static_cast<quint8>(internalMessage.at(0)) & 0xF0;
    switch (kind) {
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
    buffer = addToBuffer(buffer, toSevenBitText(list.name, "setlist name"));
    return buffer.toLatin1();
}

QByteArray encodeTrackRecord(const track& entry)
{
    QString buffer = addToBuffer(QString(), toSevenBitText(entry.key, "track key"));
    buffer = addToBuffer(buffer, toSevenBitText(entry.length, "track length"));
    buffer = addToBuffer(buffer, toSevenBitText(entry.bpm, "track BPM"));
    buffer = addToBuffer(buffer, toSevenBitText(entry.name, "track name"));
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
    buffer = addToBuffer(buffer, toSevenBitText(button.name, "pad name"));
    buffer = addToBuffer(buffer, button.color);
    buffer = addMidiMessage(buffer, button.midiInTrig);
    for (const midiStatusMessage& message : button.midiInNote)
        buffer = addMidiMessage(buffer, message);
    buffer = addToBuffer(buffer, button.short_fct);
    buffer = addToBuffer(buffer, button.double_fct);
    buffer = addToBuffer(buffer, button.long_fct);
    buffer = addToBuffer(buffer, 0);
    buffer = addToBuffer(buffer, 0);
    return buffer.toLatin1();
}

setlist decodeSetlistRecord(const QString& payload)
{
    setlist list;
    list.type = getNumberFromBuffer(payload, 0);
    list.name = getStringFromBuffer(payload, 1);
    return list;
}

track decodeTrackRecord(const QString& payload)
{
    track entry;
    entry.key = getStringFromBuffer(payload, 0);
    entry.length = getStringFromBuffer(payload, 1);
    entry.bpm = getStringFromBuffer(payload, 2);
    entry.name = getStringFromBuffer(payload, 3);
    entry.note = static_cast<quint8>(getNumberFromBuffer(payload, 4));
    return entry;
}

ConfigParams decodeConfigRecord(const QString& payload)
{
    ConfigParams config;
    config.displayMode = static_cast<quint32>(getNumberFromBuffer(payload, 0));
    config.theme = static_cast<quint32>(getNumberFromBuffer(payload, 1));
    config.brightness = static_cast<quint32>(getNumberFromBuffer(payload, 2));
    config.mode = static_cast<quint32>(getNumberFromBuffer(payload, 3));
    config.midiIn = getNumberFromBuffer(payload, 4) != 0;
    return config;
}

pad decodeButtonRecord(const QString& payload)
{
    pad button = makeDefaultPad(getStringFromBuffer(payload, 1), static_cast<COLORS>(getNumberFromBuffer(payload, 2)));
    button.midiInTrig = readMidiMessage(payload, TriggerField);
    for (int slot = 0; slot < static_cast<int>(button.midiInNote.size()); ++slot)
        button.midiInNote[slot] = readMidiMessage(payload, FirstNoteField + FieldsPerMessage * slot);
    button.short_fct = getNumberFromBuffer(payload, ShortFunctionField);
    button.double_fct = getNumberFromBuffer(payload, ShortFunctionField + 1);
    button.long_fct = getNumberFromBuffer(payload, ShortFunctionField + 2);
    return button;
}
