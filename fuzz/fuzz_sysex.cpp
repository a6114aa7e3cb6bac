// The SysEx codec: arbitrary bytes as a received frame, its payload fields and
// records, as the text of a MIDI message, and as a message to frame and send.
#include "fuzzenvironment.h"
#include "sysexcodec.h"

#include <QStringList>

#include <limits>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    startQuietApplication();
    return 0;
}

namespace {

// What goes back to the unit is 7-bit text, each text cut to what the unit keeps.
void checkSentRecord(const QByteArray& record, const QList<QPair<int, int>>& textLimits)
{
    for (const char byte : record)
        FUZZ_CHECK(static_cast<quint8>(byte) < 0x80);
    for (const auto& [index, limit] : textLimits)
        FUZZ_CHECK(getStringFromBuffer(QString::fromLatin1(record), index).size() <= limit);
}

void checkFieldLookup(const QString& payload)
{
    const QStringList fields = payload.split(QLatin1Char(FieldSeparator));
    for (const int index : {0, 1, 4, static_cast<int>(fields.size()) - 1, static_cast<int>(fields.size())})
        FUZZ_CHECK(getStringFromBuffer(payload, index) == fields.value(index));
}

bool sameMessage(const midiStatusMessage& a, const midiStatusMessage& b)
{
    return a.note == b.note && a.channel == b.channel && a.value == b.value && a.cc == b.cc
        && (a.active >= 1) == (b.active >= 1);
}

// The text form reads back what it shows, for every channel it can show.
void checkMidiText(const midiStatusMessage& message)
{
    const midiStatusMessage readBack = deserializeMidiStatusMessage(serializeMidiStatusMessage(message));
    if (message.channel < std::numeric_limits<qint32>::max())
        FUZZ_CHECK(sameMessage(readBack, message));
}

void checkReceivedFrame(const ReceivedFrame& frame)
{
    const QString& payload = frame.payload;
    checkFieldLookup(payload);
    getNumberFromBuffer(payload, 0);

    checkSentRecord(encodeSetlistRecord(decodeSetlistRecord(payload)), {{1, MaxSetlistNameLength}});
    checkSentRecord(encodeTrackRecord(decodeTrackRecord(payload)),
                    {{0, MaxKeyLength}, {1, MaxLengthDigits}, {2, MaxBpmLength}, {3, MaxTrackNameLength}});
    checkSentRecord(encodeConfigRecord(decodeConfigRecord(payload)), {});

    const pad button = decodeButtonRecord(payload);
    checkSentRecord(encodeButtonRecord(button, 2), {});
    checkMidiText(button.midiInTrig);
    for (const midiStatusMessage& message : button.midiInNote)
        checkMidiText(message);
}

void checkSentFrame(const QByteArray& message)
{
    const QByteArray frame = frameMidiMessage(message);
    if (message.isEmpty() || (static_cast<quint8>(message.at(0)) & 0xF0) != 0xF0)
        return;
    FUZZ_CHECK(frame.size() >= 5);
    FUZZ_CHECK(static_cast<quint8>(frame.front()) == SysexStart && static_cast<quint8>(frame.back()) == SysexEnd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = inputBytes(data, size);
    if (const std::optional<ReceivedFrame> frame = parseReceivedFrame(bytes))
        checkReceivedFrame(*frame);
    // The same bytes as a pad cell's text.
    checkMidiText(deserializeMidiStatusMessage(QString::fromUtf8(bytes)));
    checkSentFrame(bytes);
    return 0;
}
