/*
 * Bytes pass through CsvReader::read into a CsvTable holding the chosen separator, each record's
 * fields and starting line, and any problem with its line. SongImport maps the table's columns to
 * song fields from the header or a fixed order, and its result splits rows into songs with their
 * source lines and rejected rows with a line and a reason. The tests cover separator choice,
 * quoting, line ends, encodings, length rules, column guesses, rejection and reading back
 * CsvWriter output.
 */
#include "csvreader.h"
#include "csvwriter.h"
#include "songfields.h"
#include "songimport.h"

#include <QTest>

// Reading songs from spreadsheets and pasted text: the reader's grammar, the
// field rules and the rows an import refuses.
class TestCsvImport : public QObject {
    Q_OBJECT

private slots:
    void readsRecords_data();
    void readsRecords();
    void reportsUnclosedQuote();
    void readsOneMebibyteLine();
    void lengths_data();
    void lengths();
    void guessesColumnsFromHeader_data();
    void guessesColumnsFromHeader();
    void listsEveryBadRow();
    void changedMappingMovesAField();
    void writtenCsvReadsBack();
};

using Records = QList<QStringList>;

// Drops each record's line number so rows compare as plain lists of fields.
static Records fieldsOf(const CsvTable& table)
{
    Records records;
    for (const CsvRecord& record : table.records)
        records.append(record.fields);
    return records;
}

// Each row fixes the separator the reader chose, the fields and the line each record starts on.
// Characters inside quotes do not count: the quoted a;b;c header still gives a comma, and in the
// tab row the tab wins over the semicolon in b;c.
void TestCsvImport::readsRecords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<Records>("records");
    QTest::addColumn<QList<int>>("lines");

    QTest::newRow("empty file") << QByteArray() << "," << Records {} << QList<int> {};
    QTest::newRow("only line ends") << QByteArray("\r\n\n\r\n") << "," << Records {} << QList<int> {};
    QTest::newRow("comma") << QByteArray("a,b\nc,d\n") << "," << Records {{"a", "b"}, {"c", "d"}} << QList<int> {1, 2};
    QTest::newRow("semicolon, commas inside")
        << QByteArray("Name;Length\nOne, Two;3:00") << ";" << Records {{"Name", "Length"}, {"One, Two", "3:00"}}
        << QList<int> {1, 2};
    QTest::newRow("tab") << QByteArray("a\tb;c\n") << "\t" << Records {{"a", "b;c"}} << QList<int> {1};
    QTest::newRow("quoted separator, doubled quote")
        << QByteArray("\"Hello, \"\"World\"\"\",x\n") << "," << Records {{"Hello, \"World\"", "x"}} << QList<int> {1};
    QTest::newRow("quoted line end spans lines") << QByteArray("\"two\r\nlines\",x\r\nnext,y\r\n") << ","
                                                 << Records {{"two\nlines", "x"}, {"next", "y"}} << QList<int> {1, 3};
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFName,Artist\n") << "," << Records {{"Name", "Artist"}}
                                     << QList<int> {1};
    QTest::newRow("CR LF and blank lines")
        << QByteArray("a,b\r\n\r\nc,d\r\n") << "," << Records {{"a", "b"}, {"c", "d"}} << QList<int> {1, 3};
    QTest::newRow("old Mac line ends") << QByteArray("a\rb\r") << "," << Records {{"a"}, {"b"}} << QList<int> {1, 2};
    QTest::newRow("empty fields kept") << QByteArray("a,,\n") << "," << Records {{"a", "", ""}} << QList<int> {1};
    QTest::newRow("separator in quoted header is not counted")
        << QByteArray("\"a;b;c\",d\n") << "," << Records {{"a;b;c", "d"}} << QList<int> {1};
    QTest::newRow("UTF-8") << QByteArray("Caf\xC3\xA9,\xE2\x82\xAC\n") << ","
                           << Records {{QStringLiteral("Café"), QStringLiteral("€")}} << QList<int> {1};
    // Bytes that are not valid UTF-8 are read as Latin-1, so 0xE9 becomes é.
    QTest::newRow("Latin-1 from an old spreadsheet")
        << QByteArray("Caf\xE9;x\n") << ";" << Records {{QStringLiteral("Café"), "x"}} << QList<int> {1};
}

void TestCsvImport::readsRecords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, separator);
    QFETCH(Records, records);
    QFETCH(QList<int>, lines);

    const CsvTable table = CsvReader::read(bytes);
    QCOMPARE(QString(table.separator), separator);
    QCOMPARE(fieldsOf(table), records);
    QList<int> readLines;
    for (const CsvRecord& record : table.records)
        readLines.append(record.line);
    QCOMPARE(readLines, lines);
    QVERIFY(table.problem.isEmpty());
}

void TestCsvImport::reportsUnclosedQuote()
{
    const CsvTable table = CsvReader::read("a,b\nc,\"open\nmore\n");
    QCOMPARE(fieldsOf(table), Records({{"a", "b"}}));
    QCOMPARE(table.problemLine, 2);

    const SongImport::Result result = SongImport(table).result();
    QCOMPARE(result.rejected.size(), 1);
    QCOMPARE(result.rejected.first().line, 2);
    QVERIFY(result.rejected.first().reason.contains(QStringLiteral("never closed")));
}

void TestCsvImport::readsOneMebibyteLine()
{
    const QByteArray longField(1024 * 1024, 'x');
    const CsvTable table = CsvReader::read("Name,Notes\nSong," + longField + "\nNext,y\n");
    QCOMPARE(table.records.size(), 3);
    QCOMPARE(table.records.at(1).fields.at(1).size(), longField.size());
    QCOMPARE(table.records.at(2).line, 3);

    // Too long a name is a bad row, not a cut one.
    const SongImport::Result result = SongImport(CsvReader::read("Name\n" + longField + "\n")).result();
    QCOMPARE(result.songs.size(), 0);
    QCOMPARE(result.rejected.size(), 1);
    QCOMPARE(result.rejected.first().line, 2);
}

// -1 marks text that is not a length and 0 an empty, unknown one. Parts add up, so 1:02:03 is 3600
// + 120 + 3 = 3723; a later part needs two digits below 60, and only ASCII digits count.
void TestCsvImport::lengths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds");

    QTest::newRow("m:ss") << "3:47" << 227;
    QTest::newRow("mm:ss") << "12:05" << 725;
    QTest::newRow("h:mm:ss") << "1:02:03" << 3723;
    QTest::newRow("seconds") << "245" << 245;
    QTest::newRow("blanks around") << " 0:59 " << 59;
    QTest::newRow("empty is unknown") << "" << 0;
    QTest::newRow("seconds 60") << "3:60" << -1;
    QTest::newRow("one seconds digit") << "3:7" << -1;
    QTest::newRow("minutes 60 in h:mm:ss") << "1:60:00" << -1;
    QTest::newRow("four parts") << "1:2:03:04" << -1;
    QTest::newRow("words") << "three minutes" << -1;
    QTest::newRow("decimal") << "3.47" << -1;
    QTest::newRow("negative") << "-5" << -1;
    QTest::newRow("Arabic-Indic digits") << QStringLiteral("\u0663:\u0664\u0667") << -1;
}

void TestCsvImport::lengths()
{
    QFETCH(QString, text);
    QFETCH(int, seconds);
    QCOMPARE(parseSongLength(text), seconds);
    // Every positive length must survive formatSongLength and parse back to the same seconds.
    if (seconds > 0)
        QCOMPARE(parseSongLength(formatSongLength(seconds)), seconds);
}

// Header names match regardless of case and surrounding blanks, columns may come in any order and
// unknown ones like Rating are skipped; without a header the columns are read as name, artist,
// bpm, key and length, so 2:00 gives 120.
void TestCsvImport::guessesColumnsFromHeader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("header");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<int>("seconds");

    QTest::newRow("named columns in another order")
        << QByteArray("Duration;Artist;Title\n3:30;Band;Song\n") << true << "Song"
        << "Band" << 210;
    QTest::newRow("upper case, blanks, unknown column")
        << QByteArray(" SONG ,Rating,TIME\nSong,5,61\n") << true << "Song"
        << "" << 61;
    QTest::newRow("no header: name, artist, bpm, key, length")
        << QByteArray("Roads\tPortishead\t120\tAm\t2:00\n") << false << "Roads"
        << "Portishead" << 120;
}

void TestCsvImport::guessesColumnsFromHeader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, header);
    QFETCH(QString, name);
    QFETCH(QString, artist);
    QFETCH(int, seconds);

    const SongImport import(CsvReader::read(bytes));
    QCOMPARE(import.hasHeader(), header);
    const SongImport::Result result = import.result();
    QCOMPARE(result.rejected.size(), 0);
    QCOMPARE(result.songs.size(), 1);
    QCOMPARE(result.songs.first().name, name);
    QCOMPARE(result.songs.first().artist, artist);
    QCOMPARE(result.songs.first().lengthSeconds, seconds);
}

// One pass lists every bad row instead of stopping at the first: an empty name, a length of 3 min,
// a bpm of fast and five fields under four columns are all rejected with a reason. Empty bpm and
// length are accepted, and result.lines gives each song's source line, here 2 and 8.
void TestCsvImport::listsEveryBadRow()
{
    const QByteArray text = "Name,Artist,BPM,Length\n"
                            "Good,A,120,3:00\n"
                            ",A,120,3:00\n"
                            "Bad length,A,120,3 min\n"
                            "Bad bpm,A,fast,3:00\n"
                            "Too many,A,1,2,3\n"
                            "\xE5\x90\x8D\xE5\x89\x8D,A,,\n"
                            "Also good,B,,\n";
    const SongImport::Result result = SongImport(CsvReader::read(text)).result();
    QCOMPARE(result.songs.size(), 2);
    QCOMPARE(result.lines, QList<int>({2, 8}));
    QList<int> rejectedLines;
    for (const RejectedRow& row : result.rejected) {
        rejectedLines.append(row.line);
        QVERIFY2(!row.reason.isEmpty(), qPrintable(QString::number(row.line)));
    }
    QCOMPARE(rejectedLines, QList<int>({3, 4, 5, 6, 7}));
    // The reason for the bad length quotes the text that could not be read.
    QVERIFY(result.rejected.at(1).reason.contains(QStringLiteral("3 min")));
    QVERIFY(result.rejected.at(4).reason.contains(QStringLiteral("Kestal")));
}

// Giving Name to column 1 takes it from column 0, which falls back to Ignore, so a field sits in
// one column at most. With Name on no column, the one data row is rejected rather than imported
// without a name.
void TestCsvImport::changedMappingMovesAField()
{
    SongImport import(CsvReader::read("Title,Comment\nSong,Other name\n"));
    QCOMPARE(import.mapping(), QList<SongField>({SongField::Name, SongField::Notes}));
    import.setField(1, SongField::Name);
    QCOMPARE(import.mapping(), QList<SongField>({SongField::Ignore, SongField::Name}));
    QCOMPARE(import.result().songs.first().name, QStringLiteral("Other name"));

    import.setField(1, SongField::Ignore);
    const SongImport::Result nothing = import.result();
    QCOMPARE(nothing.songs.size(), 0);
    QCOMPARE(nothing.rejected.size(), 1);
}

// Blanks at the ends, the separator, quotes, a line break inside a field and an empty field must
// all come back unchanged.
void TestCsvImport::writtenCsvReadsBack()
{
    const Records records = {{"Name", "Notes"}, {" padded ", "a, \"quoted\"\nsecond line"}, {"", "x"}};
    const CsvTable table = CsvReader::read(CsvWriter::toCsv(records));
    QCOMPARE(fieldsOf(table), records);
}

QTEST_APPLESS_MAIN(TestCsvImport)
#include "tst_csvimport.moc"
