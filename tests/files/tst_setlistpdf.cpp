#include "filemanager.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

track makeTrack(const QString& name, const QString& bpm, const QString& key, const QString& length)
{
    track entry;
    entry.name = name;
    entry.bpm = bpm;
    entry.key = key;
    entry.length = length;
    return entry;
}

setlist makeSetlist(int type, const QString& name, const QList<track>& tracks)
{
    setlist list;
    list.type = type;
    list.name = name;
    list.tracks = tracks;
    return list;
}

const QList<track> concertTracks = {
    makeTrack("Opening Song", "128", "Am", "215"),
    makeTrack("Slow Burner", "64", "F#", "59"),
};

// A poppler tool's standard output; empty when it fails.
QString runTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The page's words with every run of blanks made one, line by line.
QString simplifiedLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString simplified = line.simplified();
        if (!simplified.isEmpty())
            lines << simplified;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TestSetlistPdf : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void titleAndEntries();
    void columns_data();
    void columns();
    void lengths_data();
    void lengths();
    void extraCellsOfTypeFive();
    void markupIsPrintedAsTyped();
    void entriesAreReadable();
    void longSetlistGoesOnNextPage();
    void pageSizeIsA2();
    void replacesExistingFile();
    void unwritablePathWritesNothing();

private:
    // Prints the setlist and returns the PDF's text in reading order.
    QString printedText(const setlist& list, bool showBpm = true, bool showKey = true, bool showLength = true);

    QTemporaryDir m_folder;
    FileManager m_files;
    QString m_lastPdf;
    int m_pdfCount = 0;
};

void TestSetlistPdf::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY2(!QStandardPaths::findExecutable("pdftotext").isEmpty(), "pdftotext missing: install poppler-utils");
    QVERIFY2(!QStandardPaths::findExecutable("pdfinfo").isEmpty(), "pdfinfo missing: install poppler-utils");
}

QString TestSetlistPdf::printedText(const setlist& list, bool showBpm, bool showKey, bool showLength)
{
    m_lastPdf = m_folder.filePath(QStringLiteral("setlist%1.pdf").arg(m_pdfCount++));
    m_files.exportSetlistToPDF(m_lastPdf, list, showBpm, showKey, showLength);
    return simplifiedLines(runTool("pdftotext", {"-layout", m_lastPdf, "-"}));
}

void TestSetlistPdf::titleAndEntries()
{
    const QString text = printedText(makeSetlist(0, "Friday", concertTracks));
    QVERIFY2(text.contains("Setlist: Friday"), qPrintable(text));
    QVERIFY2(text.contains(QRegularExpression("^Track name BPM Key Length$", QRegularExpression::MultilineOption)),
             qPrintable(text));
    QVERIFY2(text.contains(QRegularExpression("^Opening Song 128 Am 3:35$", QRegularExpression::MultilineOption)),
             qPrintable(text));
    QVERIFY2(text.contains(QRegularExpression("^Slow Burner 64 F# 0:59$", QRegularExpression::MultilineOption)),
             qPrintable(text));
    QVERIFY(text.indexOf("Opening Song") < text.indexOf("Slow Burner"));
}

void TestSetlistPdf::columns_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("showBpm");
    QTest::addColumn<bool>("showKey");
    QTest::addColumn<bool>("showLength");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("firstRow");
    QTest::newRow("Reaper, all columns") << 3 << true << true << true << "Track name BPM Key Length"
                                         << "Opening Song 128 Am 3:35";
    QTest::newRow("Ableton, no columns") << 0 << false << false << false << "Track name" << "Opening Song";
    QTest::newRow("Ableton, key only") << 0 << false << true << false << "Track name Key" << "Opening Song Am";
    QTest::newRow("Ableton, BPM and length") << 0 << true << false << true << "Track name BPM Length"
                                             << "Opening Song 128 3:35";
    QTest::newRow("Logic prints names only") << 2 << true << true << true << "Track name" << "Opening Song";
    QTest::newRow("Midi prints names only") << 4 << true << true << true << "Track name" << "Opening Song";
}

void TestSetlistPdf::columns()
{
    QFETCH(int, type);
    QFETCH(bool, showBpm);
    QFETCH(bool, showKey);
    QFETCH(bool, showLength);
    QFETCH(QString, header);
    QFETCH(QString, firstRow);
    const QString text = printedText(makeSetlist(type, "Set", concertTracks), showBpm, showKey, showLength);
    const QStringList lines = text.split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(header), qPrintable(text));
    QVERIFY2(lines.contains(firstRow), qPrintable(text));
}

void TestSetlistPdf::lengths_data()
{
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("printed");
    QTest::newRow("minutes and seconds") << "215" << "3:35";
    QTest::newRow("under a minute") << "59" << "0:59";
    QTest::newRow("an hour") << "3600" << "60:00";
    QTest::newRow("empty") << "" << "0:00";
    QTest::newRow("letters") << "abc" << "0:00";
}

void TestSetlistPdf::lengths()
{
    QFETCH(QString, length);
    QFETCH(QString, printed);
    const QString text = printedText(makeSetlist(0, "Set", {makeTrack("Song", "", "", length)}), false, false, true);
    QVERIFY2(text.split(QLatin1Char('\n')).contains("Song " + printed), qPrintable(text));
}

void TestSetlistPdf::extraCellsOfTypeFive()
{
    track entry = makeTrack("Bank entry", "100", "C", "60");
    entry.extraTexts = {"one", "two", "three", "four", "five"};
    const QString text = printedText(makeSetlist(5, "Banks", {entry}));
    const QStringList lines = text.split(QLatin1Char('\n'));
    QVERIFY2(lines.contains("Track name"), qPrintable(text));
    QVERIFY2(lines.contains("Bank entry one two three four"), qPrintable(text));
    QVERIFY(!text.contains("five"));
}

void TestSetlistPdf::markupIsPrintedAsTyped()
{
    const QList<track> tracks = {makeTrack("<b>Loud</b> & clear", "1<2", "A&B", "60")};
    const QString text = printedText(makeSetlist(0, "R&B <live>", tracks));
    QVERIFY2(text.contains("Setlist: R&B <live>"), qPrintable(text));
    QVERIFY2(text.split(QLatin1Char('\n')).contains("<b>Loud</b> & clear 1<2 A&B 1:00"), qPrintable(text));
}

// The markup's sizes are CSS pixels: a 20 px entry prints at 15 pt, not at
// 20 pixels of the writer's 1200 dpi.
void TestSetlistPdf::entriesAreReadable()
{
    printedText(makeSetlist(0, "Set", concertTracks));
    const QString boxes = runTool("pdftotext", {"-bbox", m_lastPdf, "-"});
    const QRegularExpressionMatch word =
        QRegularExpression(R"re(yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">Opening<)re").match(boxes);
    QVERIFY2(word.hasMatch(), qPrintable(boxes));
    const double height = word.captured(2).toDouble() - word.captured(1).toDouble();
    QVERIFY2(height > 12.0 && height < 24.0, qPrintable(QString::number(height)));
}

void TestSetlistPdf::longSetlistGoesOnNextPage()
{
    QList<track> tracks;
    for (int i = 1; i <= 120; ++i)
        tracks << makeTrack(QStringLiteral("Entry %1").arg(i), "90", "C", "100");
    const QStringList lines = printedText(makeSetlist(3, "Long", tracks)).split(QLatin1Char('\n'));
    for (int i = 1; i <= 120; ++i)
        QVERIFY2(lines.contains(QStringLiteral("Entry %1 90 C 1:40").arg(i)), qPrintable(QString::number(i)));
    const QString info = runTool("pdfinfo", {m_lastPdf});
    const QRegularExpressionMatch pages = QRegularExpression(R"(Pages:\s+(\d+))").match(info);
    QVERIFY2(pages.hasMatch() && pages.captured(1).toInt() > 1, qPrintable(info));
}

void TestSetlistPdf::pageSizeIsA2()
{
    printedText(makeSetlist(0, "Set", concertTracks));
    const QString info = runTool("pdfinfo", {m_lastPdf});
    // A2 is 1190.55 x 1683.78 pt; the writer rounds to whole points.
    const QRegularExpressionMatch size =
        QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts").match(info);
    QVERIFY2(size.hasMatch(), qPrintable(info));
    QVERIFY2(qAbs(size.captured(1).toDouble() - 1190.55) < 1.0, qPrintable(info));
    QVERIFY2(qAbs(size.captured(2).toDouble() - 1683.78) < 1.0, qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(info));
}

void TestSetlistPdf::replacesExistingFile()
{
    printedText(makeSetlist(0, "First", concertTracks));
    const QString path = m_lastPdf;
    m_files.exportSetlistToPDF(path, makeSetlist(0, "Second", concertTracks), false, false, false);
    const QString text = simplifiedLines(runTool("pdftotext", {"-layout", path, "-"}));
    QVERIFY2(text.contains("Setlist: Second"), qPrintable(text));
    QVERIFY(!text.contains("First"));
}

// The caller checks the path beforehand; a path that fails anyway must not
// bring the program down.
void TestSetlistPdf::unwritablePathWritesNothing()
{
    const QString path = m_folder.filePath(QStringLiteral("missing/setlist.pdf"));
    m_files.exportSetlistToPDF(path, makeSetlist(0, "Set", concertTracks), true, true, true);
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(TestSetlistPdf)
#include "tst_setlistpdf.moc"
