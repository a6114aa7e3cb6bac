/*
 * Checks the codec that turns internal messages into the sysex frames sent to the unit, reads
 * frames and '<'-separated payload fields coming back, encodes and decodes button, track, setlist
 * and configuration records, and converts MIDI status messages to and from their semicolon text.
 * Outgoing text is expected as 7-bit ASCII cut to each field's length, with a warning naming the
 * field whenever the text had to change. Round-trip tests encode a record and read it back through
 * the decoders, so a change on either side of the format fails here.
 */
#include "kestal.h"
#include "sysexcodec.h"
#include "testdata.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

// Declared so test columns and QFETCH can hold these types by value.
Q_DECLARE_METATYPE(midiStatusMessage)
Q_DECLARE_METATYPE(track)

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

track sampleTrack()
{
    track entry;
    entry.key = QStringLiteral("C");
    entry.length = QStringLiteral("210");
    entry.bpm = QStringLiteral("120");
    entry.name = QStringLiteral("Intro");
    entry.note = 5;
    return entry;
}

// Functions and message slots get non-default values that differ from slot to slot, so a slot
// swapped or dropped in the record shows up in the round trip.
pad samplePad()
{
    pad button = makeDefaultPad(QStringLiteral("LOOP"), CYAN);
    button.short_fct = 144;
    button.double_fct = 197;
    button.long_fct = 155;
    button.midiInTrig = {60, 2, 100, 11, 1};
    for (int slot = 0; slot < 4; ++slot)
        button.midiInNote[slot] = {10 + slot, slot, 20 + slot, 9, slot % 2};
    return button;
}

} // namespace

class TestSysexCodec : public QObject {
    Q_OBJECT

private slots:
    void sentFrames_data();
    void sentFrames();
    void channelMessagesPassUnchanged();
    void otherMessagesAreRefused();

    void receivedFrames_data();
    void receivedFrames();
    void payloadFields_data();
    void payloadFields();

    void textTravelsAsSevenBitAscii_data();
    void textTravelsAsSevenBitAscii();
    void trackTextsCutToTheirFields_data();
    void trackTextsCutToTheirFields();
    void plainTextIsNotReported();
    void everyRecordByteIsBelow0x80();

    void buttonRecordRoundTrip();
    void channelFromUnitIsClamped_data();
    void channelFromUnitIsClamped();
    void trackAndConfigRoundTrip();
    void longButtonRecordDecodesInOnePass();

    void midiTextForm_data();
    void midiTextForm();
    void midiTextParsing_data();
    void midiTextParsing();
};

void TestSysexCodec::sentFrames_data()
{
    QTest::addColumn<QByteArray>("internal");
    QTest::addColumn<QByteArray>("frame");

    const auto withStart = [](const QByteArray& message) { return QByteArray(1, char(0xF0)) + message; };

    QTest::newRow("no payload gets filler")
        << withStart(buildInternalMessage(Kestal::EVENT_GET_SETLIST_NUMBER)) << hex("F0 41 36 55 F7");
    // A number travels as decimal ASCII digits closed by '<' (0x3C): 3 becomes 33 3C.
    QTest::newRow("setlist index 3") << withStart(buildInternalMessage(Kestal::EVENT_GET_SETLISTS, 3))
                                     << hex("F0 41 32 33 3C F7");
    QTest::newRow("serial number 1234") << withStart(buildInternalMessage(Kestal::EVENT_SET_SERIAL_NUMBER, 1234u))
                                        << hex("F0 41 3A 31 32 33 34 3C F7");
    // 3000000000 is above 2^31 - 1, so it is written as 3000000000 - 2^32 = -1294967296.
    QTest::newRow("serial number above 2^31 travels signed")
        << withStart(buildInternalMessage(Kestal::EVENT_SET_SERIAL_NUMBER, 3000000000u))
        << QByteArray("\xF0\x41\x3A-1294967296<\xF7");
    QTest::newRow("first ping") << withStart(buildInternalMessage(Kestal::EVENT_REFLASHER_PING_KESTAL_READY, 1))
                                << hex("F0 41 2B 31 3C F7");
    // The record brings its own closing '<' and the message adds one more, hence the doubled
    // separator; the fifth field, 1, reads back as midiIn true in trackAndConfigRoundTrip.
    QTest::newRow("configuration record")
        << withStart(buildInternalMessage(Kestal::EVENT_SET_PARAMETERS, encodeConfigRecord(makeConfig(2, 1, 7, 3))))
        << QByteArray("\xF0\x41\x37"
                      "2<1<7<3<1<<"
                      "\xF7");
    QTest::newRow("track record") << withStart(
        buildInternalMessage(Kestal::EVENT_SET_SETLIST_TRACK, encodeTrackRecord(sampleTrack())))
                                  << QByteArray("\xF0\x41\x2F"
                                                "C<210<120<Intro<5<<"
                                                "\xF7");
    QTest::newRow("update-mode request") << updateModeRequest() << hex("F0 41 10 55 10 55 10 F7");
}

void TestSysexCodec::sentFrames()
{
    QFETCH(QByteArray, internal);
    QFETCH(QByteArray, frame);
    QCOMPARE(frameMidiMessage(internal).toHex(' '), frame.toHex(' '));
}

void TestSysexCodec::channelMessagesPassUnchanged()
{
    // Note-off, note-on and control-change status bytes pass without framing, whatever their
    // channel nibble.
    for (const QByteArray& message : {hex("80 3C 00"), hex("91 3C 7F"), hex("B0 07 64")})
        QCOMPARE(frameMidiMessage(message), message);
}

void TestSysexCodec::otherMessagesAreRefused()
{
    // Program change, pitch bend and a first byte below 0x80, which is no status byte, each log a
    // warning and give an empty frame.
    for (const QByteArray& message : {hex("C0 05"), hex("E0 00 40"), hex("2B 31 3C")}) {
        QTest::ignoreMessage(QtWarningMsg, "Midi command not supported");
        QVERIFY(frameMidiMessage(message).isEmpty());
    }
}

void TestSysexCodec::receivedFrames_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("firstNumber");

    // A number is read only when closed by '<', so the same digits without it read 0; the byte
    // after 0xF0 is not checked, and a three-byte frame or one not starting with 0xF0 is dropped.
    QTest::newRow("firmware version") << hex("F0 41 3B 35 35 33 3C F7") << true << 0x3B << 553;
    QTest::newRow("number without separator reads 0") << hex("F0 41 3B 35 35 33 F7") << true << 0x3B << 0;
    QTest::newRow("header byte not checked") << hex("F0 00 36 32 3C F7") << true << 0x36 << 2;
    QTest::newRow("three bytes dropped") << hex("F0 41 3B") << false << 0 << 0;
    QTest::newRow("not sysex dropped") << hex("90 3C 7F 00") << false << 0 << 0;
}

void TestSysexCodec::receivedFrames()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, accepted);
    QFETCH(int, command);
    QFETCH(int, firstNumber);

    const std::optional<ReceivedFrame> frame = parseReceivedFrame(message);
    QCOMPARE(frame.has_value(), accepted);
    if (accepted) {
        QCOMPARE(int(frame->command), command);
        QCOMPARE(getNumberFromBuffer(frame->payload, 0), firstNumber);
    }
}

void TestSysexCodec::payloadFields_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");

    // Fields are split at '<': index 6 is the empty tail after the last separator, and indexes 9
    // and -1 lie outside the payload, giving 0 and empty text.
    const QString payload = QStringLiteral("12<ab<<-5<99999999999<7x<");
    QTest::newRow("number") << payload << 0 << 12 << "12";
    QTest::newRow("text") << payload << 1 << 0 << "ab";
    QTest::newRow("empty field") << payload << 2 << 0 << "";
    QTest::newRow("negative") << payload << 3 << -5 << "-5";
    // 99999999999 exceeds int and reads 0 as a number while its text stays intact; 7x, not wholly
    // numeric, behaves the same.
    QTest::newRow("overflow reads 0") << payload << 4 << 0 << "99999999999";
    QTest::newRow("not a number reads 0") << payload << 5 << 0 << "7x";
    QTest::newRow("after last separator") << payload << 6 << 0 << "";
    QTest::newRow("missing field") << payload << 9 << 0 << "";
    QTest::newRow("negative index") << payload << -1 << 0 << "";
}

void TestSysexCodec::payloadFields()
{
    QFETCH(QString, payload);
    QFETCH(int, index);
    QFETCH(int, number);
    QFETCH(QString, text);
    QCOMPARE(getNumberFromBuffer(payload, index), number);
    QCOMPARE(getStringFromBuffer(payload, index), text);
}

void TestSysexCodec::textTravelsAsSevenBitAscii_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("record");

    // Accents are removed, '<' is dropped because it separates fields, and characters with no
    // ASCII form vanish; each change logs a warning.
    QTest::newRow("accent dropped") << QStringLiteral("Café") << QByteArray("0<Cafe<");
    QTest::newRow("separator dropped") << QStringLiteral("A<B") << QByteArray("0<AB<");
    QTest::newRow("no ascii form") << QStringLiteral("日本 Set") << QByteArray("0< Set<");
    QTest::newRow("umlauts") << QStringLiteral("Über Öl") << QByteArray("0<Uber Ol<");
    // Ligatures turn into three letters each; the unit keeps twelve.
    QTest::newRow("expanded text cut to the name's length")
        << QString(12, QChar(0xFB03)) << "0<" + QByteArray("ffi").repeated(4) + "<";
}

void TestSysexCodec::textTravelsAsSevenBitAscii()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, record);

    // Only the name is set, so the record is the default type 0 and then the name; in the last row
    // twelve ligatures expand to 36 letters and are cut to 12, four copies of ffi.
    setlist list;
    list.name = name;
    // ignoreMessage also fails the test if the warning never comes, so every row must warn about
    // the setlist name.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("setlist name")));
    QCOMPARE(encodeSetlistRecord(list), record);
}

void TestSysexCodec::trackTextsCutToTheirFields_data()
{
    QTest::addColumn<track>("entry");
    QTest::addColumn<QByteArray>("record");

    // A ligature turns into three letters, a parenthesised number into four.
    const QChar ligature(0xFB03);
    const QChar ten(0x247D);
    // Builds a track with one text field set through a pointer to member, leaving the rest empty
    // and note 0.
    const auto withField = [](QString track::*field, const QString& text) {
        track entry;
        entry.*field = text;
        return entry;
    };
    // Forty ligatures give 120 letters and the name keeps 40, thirteen ffi and one f; three key
    // ligatures give nine letters, of which three remain.
    QTest::newRow("name") << withField(&track::name, QString(40, ligature))
                          << "<<<" + QString("ffi").repeated(13).toLatin1() + "f<0<";
    QTest::newRow("key") << withField(&track::key, QString(3, ligature)) << QByteArray("ffi<<<<0<");
    // The four-letter expansion is cut to three in the BPM field; the length field keeps four, so
    // the first copy stays whole and the second is dropped.
    QTest::newRow("BPM") << withField(&track::bpm, QString(1, ten)) << QByteArray("<<(10<<0<");
    QTest::newRow("length") << withField(&track::length, QString(2, ten)) << QByteArray("<(10)<<<0<");
}

void TestSysexCodec::trackTextsCutToTheirFields()
{
    QFETCH(track, entry);
    QFETCH(QByteArray, record);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("track")));
    QCOMPARE(encodeTrackRecord(entry), record);
}

void TestSysexCodec::plainTextIsNotReported()
{
    // Any warning fails this test: parentheses, digits and '#' are plain ASCII and must pass
    // unreported.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    setlist list;
    list.type = 3;
    list.name = QStringLiteral("Main (1) #2");
    QCOMPARE(encodeSetlistRecord(list), QByteArray("3<Main (1) #2<"));
}

void TestSysexCodec::everyRecordByteIsBelow0x80()
{
    pad button = samplePad();
    button.name = QStringLiteral("Ünï€");
    track entry = sampleTrack();
    entry.name = QStringLiteral("Señor «Live»");
    entry.key = QStringLiteral("F♯m");

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("pad name")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("track key")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("track name")));
    const QByteArray frame = frameMidiMessage(
        QByteArray(1, char(0xF0)) + buildInternalMessage(Kestal::EVENT_SET_BUTTON, encodeButtonRecord(button, 2))
        + encodeTrackRecord(entry));
    // Positions 1 to size-2 skip the 0xF0 and 0xF7 ends; inside a sysex message every byte must
    // keep its top bit clear, since in MIDI such a byte is a status byte.
    for (int position = 1; position < frame.size() - 1; ++position)
        QVERIFY2(quint8(frame.at(position)) < 0x80, qPrintable(QString::number(position)));
}

void TestSysexCodec::buttonRecordRoundTrip()
{
    const pad sent = samplePad();
    const QString payload = QString::fromLatin1(encodeButtonRecord(sent, 11));
    // Field 0 holds the index given to the encoder, 11; fields 31 and 32 read 0, and the count of
    // '<' must equal ButtonRecordFieldCount.
    QCOMPARE(getNumberFromBuffer(payload, 0), 11);
    QCOMPARE(getNumberFromBuffer(payload, 31), 0);
    QCOMPARE(getNumberFromBuffer(payload, 32), 0);
    QCOMPARE(payload.count(QLatin1Char('<')), ButtonRecordFieldCount);

    const pad received = decodeButtonRecord(payload);
    QCOMPARE(received.name, sent.name);
    QCOMPARE(received.color, sent.color);
    QCOMPARE(received.short_fct, sent.short_fct);
    QCOMPARE(received.double_fct, sent.double_fct);
    QCOMPARE(received.long_fct, sent.long_fct);
    QCOMPARE(serializeMidiStatusMessage(received.midiInTrig), serializeMidiStatusMessage(sent.midiInTrig));
    for (int slot = 0; slot < 4; ++slot) {
        QCOMPARE(serializeMidiStatusMessage(received.midiInNote[slot]),
                 serializeMidiStatusMessage(sent.midiInNote[slot]));
    }
    // Each message slot travels as note, value, channel, cc, active.
    QCOMPARE(getNumberFromBuffer(payload, 3), 60);
    // midiInTrig was built as {60, 2, 100, 11, 1}, yet the record carries 100 before 2, so its
    // order differs from the struct's second and third members.
    QCOMPARE(getNumberFromBuffer(payload, 4), 100);
    QCOMPARE(getNumberFromBuffer(payload, 5), 2);
}

void TestSysexCodec::channelFromUnitIsClamped_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("read");
    // Channels are zero-based, so 15 is the sixteenth; 16 and the int maximum clamp to 15 and -1
    // to 0.
    QTest::newRow("channel 16") << 15 << 15;
    QTest::newRow("beyond 16") << 16 << 15;
    QTest::newRow("largest number") << 2147483647 << 15;
    QTest::newRow("negative") << -1 << 0;
}

// Whatever a unit's record holds, the channel read is one that the MIDI text
// shows and parses back unchanged.
void TestSysexCodec::channelFromUnitIsClamped()
{
    QFETCH(int, stored);
    QFETCH(int, read);
    pad sent = samplePad();
    sent.midiInTrig.channel = stored;
    const pad received = decodeButtonRecord(QString::fromLatin1(encodeButtonRecord(sent, 2)));
    QCOMPARE(received.midiInTrig.channel, read);
    // The text shows the clamped 15 as 16 and parses it back to 15, so the value survives the text
    // round trip.
    const QString text = serializeMidiStatusMessage(received.midiInTrig);
    QCOMPARE(deserializeMidiStatusMessage(text).channel, read);
}

void TestSysexCodec::trackAndConfigRoundTrip()
{
    const track received = decodeTrackRecord(QString::fromLatin1(encodeTrackRecord(sampleTrack())));
    QCOMPARE(received.key, QStringLiteral("C"));
    QCOMPARE(received.length, QStringLiteral("210"));
    QCOMPARE(received.bpm, QStringLiteral("120"));
    QCOMPARE(received.name, QStringLiteral("Intro"));
    QCOMPARE(received.note, quint8(5));

    const ConfigParams config = decodeConfigRecord(QString::fromLatin1(encodeConfigRecord(makeConfig(2, 1, 7, 3))));
    QCOMPARE(config.displayMode, 2u);
    QCOMPARE(config.theme, 1u);
    QCOMPARE(config.brightness, 7u);
    QCOMPARE(config.mode, 3u);
    QCOMPARE(config.midiIn, true);
}

void TestSysexCodec::longButtonRecordDecodesInOnePass()
{
    // A record followed by a megabyte of empty fields: its cost must follow
    // its length, not its length times the fields read from it.
    const pad sent = samplePad();
    // 1 << 20 is 1,048,576 extra separators after a complete record.
    const QString payload = QString::fromLatin1(encodeButtonRecord(sent, 2)) + QString(1 << 20, QLatin1Char('<'));
    QElapsedTimer clock;
    clock.start();
    const pad received = decodeButtonRecord(payload);
    // One second allows a linear pass over the payload but not a rescan from its start for each
    // field read.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    QCOMPARE(received.name, sent.name);
    QCOMPARE(received.long_fct, sent.long_fct);
}

void TestSysexCodec::midiTextForm_data()
{
    QTest::addColumn<midiStatusMessage>("message");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readBack");

    // The text is in the struct's brace order with the channel shown one higher: channel 0 reads 1
    // and channel 15 reads 16.
    QTest::newRow("channel shown from 1") << midiStatusMessage {60, 0, 127, 9, 1} << "60;1;127;9;1"
                                          << "60;1;127;9;1";
    QTest::newRow("last channel") << midiStatusMessage {0, 15, 0, 11, 0} << "0;16;0;11;0"
                                  << "0;16;0;11;0";
    // A channel the text cannot hold in 32 bits reads back as an invalid one.
    QTest::newRow("largest number as channel") << midiStatusMessage {0, 2147483647, 0, 9, 0} << "0;2147483648;0;9;0"
                                               << "0;0;0;9;0";
}

void TestSysexCodec::midiTextForm()
{
    QFETCH(midiStatusMessage, message);
    QFETCH(QString, text);
    QFETCH(QString, readBack);
    QCOMPARE(serializeMidiStatusMessage(message), text);
    // Parsing and showing again: 2147483647 shown plus one is 2147483648, beyond int, so it parses
    // as invalid and comes back shown as 0.
    QCOMPARE(serializeMidiStatusMessage(deserializeMidiStatusMessage(text)), readBack);
}

void TestSysexCodec::midiTextParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("parsed");

    // Only the part inside parentheses is parsed, so menu text before it is ignored.
    QTest::newRow("in parentheses") << "(0;16;0;11;0)"
                                    << "0;16;0;11;0";
    QTest::newRow("custom midi menu text") << "->  CUSTOM MIDI(60;2;90;9;1)"
                                           << "60;2;90;9;1";
    // Active is clamped to 1, and fields left out keep their defaults of 0, with the channel shown
    // as 1.
    QTest::newRow("active above one") << "1;1;1;9;5"
                                      << "1;1;1;9;1";
    QTest::newRow("missing parts stay fresh") << "60;2"
                                              << "60;2;0;0;0";
    // An unparsable channel reads back shown as 0, the same invalid value the int maximum gave in
    // midiTextForm.
    QTest::newRow("invalid channel") << "60;x;1;9;0"
                                     << "60;0;1;9;0";
    QTest::newRow("empty text") << ""
                                << "0;1;0;0;0";
    // The lowest int as shown channel comes back one higher, -2147483647, since the stored channel
    // cannot go one below the int minimum.
    QTest::newRow("lowest number as channel") << "0;-2147483648;0;9;0"
                                              << "0;-2147483647;0;9;0";
}

void TestSysexCodec::midiTextParsing()
{
    QFETCH(QString, text);
    QFETCH(QString, parsed);
    QCOMPARE(serializeMidiStatusMessage(deserializeMidiStatusMessage(text)), parsed);
}

QTEST_GUILESS_MAIN(TestSysexCodec)
#include "tst_sysexcodec.moc"
