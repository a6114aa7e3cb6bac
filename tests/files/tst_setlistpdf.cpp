/*
 * Prints setlists to PDF through FileManager's export into a temporary folder, then reads each
 * file back with poppler's pdftotext and pdfinfo tools to check the text, column choice, length
 * format, page size and page count. The size checks parse pdftotext's per-word boxes from the
 * first page and turn box heights into font sizes using the default font's ascent and descent. The
 * write-failure rows set up a missing folder, a read-only folder or a lowered file size limit, and
 * require the export to fail with a matching reason while any earlier file stays byte for byte.
 */
#include "filemanager.h"
#include "testdata.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <csignal>
#include <optional>
#include <sys/resource.h>

namespace {

// Lengths are seconds, so 215 prints as 3:35 and 59 as 0:59; several tests expect exactly these
// two rows in this order.
const QList<track> concertTracks = {
    makeTrack("Opening Song", "128", "Am", "215"),
    makeTrack("Slow Burner", "64", "F#", "59"),
};

// A poppler tool's standard output; empty when it fails.
QString runTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    // A timeout after 30 s, a crash or a nonzero exit all give an empty string, so the caller's
    // check fails and prints nothing instead of hanging.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The page's words with every run of blanks made one, line by line.
QString simplifiedLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // pdftotext -layout pads columns with runs of spaces; collapsing them turns a row into
        // "Opening Song 128 Am 3:35", which the tests compare whole, and blank lines are dropped.
        const QString simplified = line.simplified();
        if (!simplified.isEmpty())
            lines << simplified;
    }
    return lines.join(QLatin1Char('\n'));
}

// The stem must hold %1: "Song %1" with count 3 gives Song 1, Song 2 and Song 3, all with the same
// BPM, key and 100 s length.
QList<track> numberedTracks(const QString& stem, int count)
{
    QList<track> tracks;
    for (int i = 1; i <= count; ++i)
        tracks << makeTrack(stem.arg(i), "90", "C", "100");
    return tracks;
}

// A word of the first page as pdftotext -bbox places it, in points.
struct PrintedWord {
    QString text;
    QRectF box;
};

QList<PrintedWord> printedWords(const QString& boxes)
{
    // Groups 1 to 4 are the box corners in points and group 5 the word; the word is kept exactly
    // as it stands between the tags, without decoding.
    static const QRegularExpression wordPattern(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    QList<PrintedWord> words;
    for (auto it = wordPattern.globalMatch(boxes); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        words.append({match.captured(5),
                      QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                             QPointF(match.captured(3).toDouble(), match.captured(4).toDouble()))});
    }
    return words;
}

// Font size of a printed word: pdftotext's box spans the font's ascent and
// descent, whose share of the em the document's own font tells.
qreal emOf(const PrintedWord& word)
{
    QFont font = QTextDocument().defaultFont();
    font.setPixelSize(1000);
    const QFontMetricsF metrics(font);
    // At 1000 px the ascent plus descent is what a 1000-unit em occupies, so a box height scaled
    // by 1000 over that sum gives the em: a 32.48 pt box with a sum of 1160 gives 28 pt.
    return word.box.height() * 1000.0 / (metrics.ascent() + metrics.descent());
}

// Width from the leftmost to the rightmost word sharing a line.
qreal widestLine(const QList<PrintedWord>& words)
{
    qreal widest = 0.0;
    for (const PrintedWord& first : words) {
        qreal left = first.box.left();
        qreal right = first.box.right();
        for (const PrintedWord& other : words) {
            // Words whose tops lie within 1 pt count as one line; each word starts as its own
            // line, so a lone word still yields its own width, and the quadratic scan is fine for
            // a page of words.
            if (qAbs(other.box.top() - first.box.top()) < 1.0) {
                left = qMin(left, other.box.left());
                right = qMax(right, other.box.right());
            }
        }
        widest = qMax(widest, right - left);
    }
    return widest;
}

// Returns the first match, pointing into the list, so the pointer is only valid while that list
// lives; nullptr when no word matches.
const PrintedWord* findWord(const QList<PrintedWord>& words, const QString& text)
{
    for (const PrintedWord& word : words) {
        if (word.text == text)
            return &word;
    }
    return nullptr;
}

// A2 is 1190.55 pt wide; the writer keeps 20 mm on each side.
constexpr qreal PrintableWidthPoints = 1190.55 - 2 * 20.0 * 72.0 / 25.4;
// 20 mm is 56.69 pt, so the printable width above is 1190.55 - 113.39 = 1077.16 pt.
constexpr qreal LeftMarginPoints = 20.0 * 72.0 / 25.4;

// Lowers the process's file size limit for its lifetime: writes beyond it fail
// as on a full disk, whoever runs the test.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // SIGXFSZ would end the process once a write passes the limit; ignoring it makes the write
        // fail with an error instead, like a full disk.
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        // Only the soft limit is lowered and the hard one kept, so the destructor can raise it
        // back to the saved value.
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        // Both the limit and the signal handler are put back, so tests after this one write
        // normally.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    // Not copyable, so the saved limit is restored exactly once.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved {};
    void (*m_savedHandler)(int) = nullptr;
};

enum class WriteFault { MissingFolder, ReadOnlyFolder, DiskFull };

} // namespace

// Needed so the enum can be a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(WriteFault)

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
    void printedSizes_data();
    void printedSizes();
    void longSetlistGoesOnNextPage();
    void pageSizeIsA2();
    void replacesExistingFile();
    void failedWriteKeepsEarlierFile_data();
    void failedWriteKeepsEarlierFile();

private:
    // Prints the setlist and returns the PDF's text in reading order.
    QString printedText(const setlist& list, bool showBpm = true, bool showKey = true, bool showLength = true);

    // One folder for the whole run; each print gets a fresh file in it through m_pdfCount, and
    // m_lastPdf names the latest for pdfinfo and the box reader.
    QTemporaryDir m_folder;
    FileManager m_files;
    QString m_lastPdf;
    int m_pdfCount = 0;
};

void TestSetlistPdf::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // Without the poppler tools every test would read empty text, so the run stops here with the
    // install hint.
    QVERIFY2(!QStandardPaths::findExecutable("pdftotext").isEmpty(), "pdftotext missing: install poppler-utils");
    QVERIFY2(!QStandardPaths::findExecutable("pdfinfo").isEmpty(), "pdfinfo missing: install poppler-utils");
}

QString TestSetlistPdf::printedText(const setlist& list, bool showBpm, bool showKey, bool showLength)
{
    m_lastPdf = m_folder.filePath(QStringLiteral("setlist%1.pdf").arg(m_pdfCount++));
    // A failed export gives an empty string, which the callers' checks then report.
    if (!m_files.exportSetlistToPDF(m_lastPdf, list, showBpm, showKey, showLength))
        return QString();
    return simplifiedLines(runTool("pdftotext", {"-layout", m_lastPdf, "-"}));
}

void TestSetlistPdf::titleAndEntries()
{
    const QString text = printedText(setlist {0, "Friday", concertTracks});
    QVERIFY2(text.contains("Setlist: Friday"), qPrintable(text));
    // MultilineOption anchors each pattern to a whole line, so the header and rows must each be
    // exactly one printed line.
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
    QTest::newRow("Ableton, no columns") << 0 << false << false << false << "Track name"
                                         << "Opening Song";
    QTest::newRow("Ableton, key only") << 0 << false << true << false << "Track name Key"
                                       << "Opening Song Am";
    QTest::newRow("Ableton, BPM and length") << 0 << true << false << true << "Track name BPM Length"
                                             << "Opening Song 128 3:35";
    // Types 2 and 4 print only the name column even with every column switched on.
    QTest::newRow("Logic prints names only") << 2 << true << true << true << "Track name"
                                             << "Opening Song";
    QTest::newRow("Midi prints names only") << 4 << true << true << true << "Track name"
                                            << "Opening Song";
}

void TestSetlistPdf::columns()
{
    QFETCH(int, type);
    QFETCH(bool, showBpm);
    QFETCH(bool, showKey);
    QFETCH(bool, showLength);
    QFETCH(QString, header);
    QFETCH(QString, firstRow);
    const QString text = printedText(setlist {type, "Set", concertTracks}, showBpm, showKey, showLength);
    const QStringList lines = text.split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(header), qPrintable(text));
    QVERIFY2(lines.contains(firstRow), qPrintable(text));
}

void TestSetlistPdf::lengths_data()
{
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("printed");
    // Seconds become minutes and seconds without an hour field, so 3600 prints as 60:00; empty or
    // non-numeric lengths print as 0:00.
    QTest::newRow("minutes and seconds") << "215"
                                         << "3:35";
    QTest::newRow("under a minute") << "59"
                                    << "0:59";
    QTest::newRow("an hour") << "3600"
                             << "60:00";
    QTest::newRow("empty") << ""
                           << "0:00";
    QTest::newRow("letters") << "abc"
                             << "0:00";
}

void TestSetlistPdf::lengths()
{
    QFETCH(QString, length);
    QFETCH(QString, printed);
    // Only the length column is on, so the row must read "Song " followed by the printed length.
    const QString text = printedText(setlist {0, "Set", {makeTrack("Song", "", "", length)}}, false, false, true);
    QVERIFY2(text.split(QLatin1Char('\n')).contains("Song " + printed), qPrintable(text));
}

void TestSetlistPdf::extraCellsOfTypeFive()
{
    track entry = makeTrack("Bank entry", "100", "C", "60");
    entry.extraTexts = {"one", "two", "three", "four", "five"};
    const QString text = printedText(setlist {5, "Banks", {entry}});
    const QStringList lines = text.split(QLatin1Char('\n'));
    QVERIFY2(lines.contains("Track name"), qPrintable(text));
    // Type 5 prints the first four extra texts after the name and no BPM, key or length; the fifth
    // must not appear anywhere.
    QVERIFY2(lines.contains("Bank entry one two three four"), qPrintable(text));
    QVERIFY(!text.contains("five"));
}

void TestSetlistPdf::markupIsPrintedAsTyped()
{
    // Tags, ampersands and angle brackets in every field must reach the page as typed, not be
    // taken as rich text.
    const QList<track> tracks = {makeTrack("<b>Loud</b> & clear", "1<2", "A&B", "60")};
    const QString text = printedText(setlist {0, "R&B <live>", tracks});
    QVERIFY2(text.contains("Setlist: R&B <live>"), qPrintable(text));
    QVERIFY2(text.split(QLatin1Char('\n')).contains("<b>Loud</b> & clear 1<2 A&B 1:00"), qPrintable(text));
}

void TestSetlistPdf::printedSizes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("showColumns");
    QTest::addColumn<QString>("stem");
    QTest::newRow("short names, every column") << 0 << true << "Song %1";
    QTest::newRow("names of forty characters") << 3 << true << "A very long track name that fills it %1";
    QTest::newRow("names only") << 0 << false << "Song %1";
}

// Read from two metres on the floor: the table at 28 pt or more, the heading
// twice its size, and the widest line across most of the page yet on it.
void TestSetlistPdf::printedSizes()
{
    QFETCH(int, type);
    QFETCH(bool, showColumns);
    QFETCH(QString, stem);
    QVERIFY(
        !printedText(setlist {type, "Set", numberedTracks(stem, 3)}, showColumns, showColumns, showColumns).isEmpty());
    const QList<PrintedWord> words =
        printedWords(runTool("pdftotext", {"-bbox", "-f", "1", "-l", "1", m_lastPdf, "-"}));
    const PrintedWord* heading = findWord(words, "Setlist:");
    // The entry word is the stem's first word, "Song" or "A", and findWord takes its first
    // occurrence on the page.
    const PrintedWord* entry = findWord(words, stem.section(QLatin1Char(' '), 0, 0));
    QVERIFY(heading && entry);
    const qreal entryEm = emOf(*entry);
    // 27.9 allows for rounding in the box coordinates against the 28 pt minimum.
    QVERIFY2(entryEm >= 27.9, qPrintable(QString::number(entryEm)));
    const qreal ratio = emOf(*heading) / entryEm;
    QVERIFY2(qAbs(ratio - 2.0) < 0.05, qPrintable(QString::number(ratio)));
    // 0.75 of 1077.16 pt means the widest line must span more than about 808 pt.
    QVERIFY2(widestLine(words) > 0.75 * PrintableWidthPoints, qPrintable(QString::number(widestLine(words))));
    for (const PrintedWord& word : words)
        QVERIFY2(word.box.right() <= LeftMarginPoints + PrintableWidthPoints + 1.0, qPrintable(word.text));
}

void TestSetlistPdf::longSetlistGoesOnNextPage()
{
    QList<track> tracks;
    for (int i = 1; i <= 120; ++i)
        tracks << makeTrack(QStringLiteral("Entry %1").arg(i), "90", "C", "100");
    const QStringList lines = printedText(setlist {3, "Long", tracks}).split(QLatin1Char('\n'));
    for (int i = 1; i <= 120; ++i)
        QVERIFY2(lines.contains(QStringLiteral("Entry %1 90 C 1:40").arg(i)), qPrintable(QString::number(i)));
    const QString info = runTool("pdfinfo", {m_lastPdf});
    const QRegularExpressionMatch pages = QRegularExpression(R"(Pages:\s+(\d+))").match(info);
    // 120 rows cannot fit one A2 page at these sizes, so every entry must still be printed and
    // pdfinfo must count more than one page.
    QVERIFY2(pages.hasMatch() && pages.captured(1).toInt() > 1, qPrintable(info));
}

void TestSetlistPdf::pageSizeIsA2()
{
    printedText(setlist {0, "Set", concertTracks});
    const QString info = runTool("pdfinfo", {m_lastPdf});
    // A2 is 1190.55 x 1683.78 pt; the writer rounds to whole points.
    const QRegularExpressionMatch size = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts").match(info);
    QVERIFY2(size.hasMatch(), qPrintable(info));
    QVERIFY2(qAbs(size.captured(1).toDouble() - 1190.55) < 1.0, qPrintable(info));
    QVERIFY2(qAbs(size.captured(2).toDouble() - 1683.78) < 1.0, qPrintable(info));
    // The newline after the count keeps "Pages: 12" from matching as one page.
    QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(info));
}

void TestSetlistPdf::replacesExistingFile()
{
    printedText(setlist {0, "First", concertTracks});
    const QString path = m_lastPdf;
    // The result is not checked here; the second print's title shown and no trace of "First" prove
    // the file was replaced.
    m_files.exportSetlistToPDF(path, setlist {0, "Second", concertTracks}, false, false, false);
    const QString text = simplifiedLines(runTool("pdftotext", {"-layout", path, "-"}));
    QVERIFY2(text.contains("Setlist: Second"), qPrintable(text));
    QVERIFY(!text.contains("First"));
}

void TestSetlistPdf::failedWriteKeepsEarlierFile_data()
{
    QTest::addColumn<WriteFault>("fault");
    QTest::addColumn<QString>("reason"); // how the reason given starts
    QTest::newRow("missing folder") << WriteFault::MissingFolder << "The file cannot be opened for writing";
    QTest::newRow("read-only folder") << WriteFault::ReadOnlyFolder << "The file cannot be opened for writing";
    // A write cut short, told apart from a file that cannot be opened.
    QTest::newRow("disk full") << WriteFault::DiskFull << "The PDF could not be written completely";
}

void TestSetlistPdf::failedWriteKeepsEarlierFile()
{
    QFETCH(WriteFault, fault);
    QFETCH(QString, reason);
    // A separate temporary folder keeps permission changes away from m_folder, which other tests
    // still use.
    QTemporaryDir parent;
    QVERIFY(parent.isValid());
    QDir folder(parent.filePath(QStringLiteral("out")));
    if (fault != WriteFault::MissingFolder)
        QVERIFY(folder.mkpath(QStringLiteral(".")));
    const QString path = folder.filePath(QStringLiteral("setlist.pdf"));
    const QByteArray earlier("an earlier print");
    if (fault != WriteFault::MissingFolder) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }
    if (fault == WriteFault::ReadOnlyFolder) {
        // Read and execute only, so no new file can be created in the folder.
        QVERIFY(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QFile probe(folder.filePath(QStringLiteral("probe")));
        // A user whom permissions do not bind, such as root, could still write; write access is
        // restored before skipping so the folder can be removed.
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QFile::setPermissions(folder.path(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QSKIP("Folder permissions do not bind this user; the disk-full row covers the failed write");
        }
    }

    bool written = true;
    QString given;
    {
        std::optional<FileSizeLimit> limit;
        if (fault == WriteFault::DiskFull)
            limit.emplace(earlier.size() + 1);
        written = m_files.exportSetlistToPDF(path, setlist {0, "Set", concertTracks}, true, true, true, &given);
    }
    // Restored before any check can return early, so the temporary folder can always be removed.
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QVERIFY(!written);
    QVERIFY2(given.startsWith(reason), qPrintable(given));
    if (fault == WriteFault::MissingFolder) {
        // A failed export into a missing folder must not create the folder's file either.
        QVERIFY(!QFile::exists(path));
        return;
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), earlier);
    // Only the earlier file remains in the folder, with no partial or temporary file beside it.
    QCOMPARE(folder.entryList(QDir::Files), QStringList {QStringLiteral("setlist.pdf")});
}

// A full GUI application object is needed for the QFont and QFontMetricsF used in emOf.
QTEST_MAIN(TestSetlistPdf)
#include "tst_setlistpdf.moc"
