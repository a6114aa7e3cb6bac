#pragma once

#include "configparams.h"
#include "midistatusmessage.h"
#include "midistatustext.h"
#include "pad.h"
#include "setlist.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>
#include <type_traits>

// The byte frame of the device's SysEx messages and the text fields they carry.
// Fields are texts, each followed by the separator "<".

inline constexpr char FieldSeparator = '<';
inline constexpr quint8 SysexStart = 0xF0;
inline constexpr quint8 SysexEnd = 0xF7;
inline constexpr quint8 SysexHeader = 0x41;
inline constexpr quint8 SysexFiller = 0x55;
inline constexpr quint8 UpdateModeCommand = 0x10;
inline constexpr int ButtonRecordFieldCount = 33;

// Payload text helpers.
QString addToBuffer(QString buffer, int value);
QString addToBuffer(QString buffer, QString text);
// Field index of the buffer as a signed 32-bit number; 0 when missing or malformed.
int getNumberFromBuffer(QString buffer, int index);
// Field index of the buffer; empty when missing.
QString getStringFromBuffer(QString buffer, int index);

// A text as it may travel inside a frame: 7-bit ASCII without the separator.
// Accented letters lose their accents and what has no ASCII form is dropped.
QString sevenBitForm(const QString& text);
// "Sent to the Kestal as: CAFE" when the text changes on its way to the unit
// (an accent dropped, a "<" removed); empty when it arrives as typed.
QString sentTextNote(const QString& text);
// The same, with a warning naming the field when the text had to change.
QString toSevenBitText(const QString& text, const char* fieldName);

void logUnknownDataFormat(const QVariant& value);

// The bytes of one command argument, before its separator.
template <typename T>
QByteArray encodeField(const T& value)
{
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, unsigned int>) {
        return QByteArray::number(static_cast<qint32>(value));
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        return value;
    } else if constexpr (std::is_same_v<T, QString>) {
        return toSevenBitText(value, "text").toLatin1();
    } else {
        logUnknownDataFormat(QVariant::fromValue(value));
        return {};
    }
}

// The internal message of a command: the command byte, then every argument's
// bytes followed by one separator.
template <typename... Args>
QByteArray buildInternalMessage(int command, const Args&... args)
{
    QByteArray message(1, static_cast<char>(command));
    ((message += encodeField(args), message += FieldSeparator), ...);
    return message;
}

// The frame sent for an internal message starting with 0xF0 (SysEx), or the
// message unchanged for note off, note on and control change. Any other kind is
// logged as not supported and gives an empty frame.
QByteArray frameMidiMessage(const QByteArray& internalMessage);

// The update-mode request, as an internal message; it is sent outside the queue.
QByteArray updateModeRequest();

struct ReceivedFrame {
    quint8 command = 0;
    QString payload; // bytes from offset 3 on, decoded as UTF-8 (end byte included)
};
// A received SysEx message taken apart; nothing for anything 3 bytes or shorter
// or not starting with 0xF0.
std::optional<ReceivedFrame> parseReceivedFrame(const QByteArray& message);

// Records as payload fields. The sender's extra separator is not included:
// the message builder adds it after the record.
QByteArray encodeSetlistRecord(const setlist& list);
QByteArray encodeTrackRecord(const track& entry);
QByteArray encodeConfigRecord(const ConfigParams& config);
QByteArray encodeButtonRecord(const pad& button, int buttonIndex);

setlist decodeSetlistRecord(const QString& payload); // type and name only
track decodeTrackRecord(const QString& payload);
ConfigParams decodeConfigRecord(const QString& payload);
pad decodeButtonRecord(const QString& payload);
