// The song library with 10,000 songs: import from CSV, search, opening the
// Library page, and the memory the process holds: folvar-library-bench [--songs N]
//
// Not a test: it prints a table. The page is shown on the offscreen platform
// unless another one is chosen.
#include "csvreader.h"
#include "librarypage.h"
#include "songimport.h"
#include "songlibrary.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

// The number of songs used when --songs is not given.
constexpr int DefaultSongs = 10000;
// Search is timed this many times; the page filter below runs a fifth of this, 10 times.
constexpr int SearchRuns = 50;
constexpr int PageRuns = 5;

// Resident memory of this process in KiB, from /proc.
qint64 residentKiB()
{
    // Without a readable /proc the function returns 0, and both memory rows then print 0.0 MB.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // A line reads like "VmRSS:   12345 kB". The 6-character label is cut off, then trimming
        // and splitting on spaces leave the number first.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Songs as a spreadsheet would hold them, every field filled.
QByteArray songsCsv(int count)
{
    // "Café" carries an accent, while the search list below uses "cafe".
    const QStringList words = {QStringLiteral("Night"), QStringLiteral("Road"),  QStringLiteral("Glory"),
                               QStringLiteral("Tear"),  QStringLiteral("Light"), QStringLiteral("River"),
                               QStringLiteral("Fire"),  QStringLiteral("Café"),  QStringLiteral("Dream")};
    QString text = QStringLiteral("Name,Artist,BPM,Key,Length,Tags,Notes\r\n");
    for (int index = 0; index < count; ++index) {
        // Each arg fills the lowest remaining placeholder, and %3 is filled in both of its places.
        // For index 10 the name is "Road Road 10", the artist "Band 10", the BPM 70 and the length
        // "6:10". The tags field is "live, set 10", its comma kept inside the quotes, and the
        // notes read "Notes for song 10".
        text += QStringLiteral("%1 %2 %3,Band %4,%5,Am,%6:%7,\"live, set %8\",Notes for song %3\r\n")
                    .arg(words.at(index % words.size()), words.at((index / 7) % words.size()))
                    .arg(index)
                    .arg(index % 500)
                    .arg(60 + index % 140)
                    .arg(2 + index % 6)
                    .arg(index % 60, 2, 10, QLatin1Char('0'))
                    .arg(index % 12);
    }
    return text.toUtf8();
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    // Picks the upper middle for an even count, and gives 0 for an empty list so that a row can
    // still print.
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

void row(QTextStream& out, const QString& what, const QString& figure, const QString& goal)
{
    out << "| " << what << " | " << figure << " | " << goal << " |" << Qt::endl;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is built, since the platform plugin is chosen then. A platform
    // already named in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("library.info=false"));
    const QStringList arguments = QCoreApplication::arguments();
    // --songs takes the argument after it. If that argument is missing or not a number, toInt
    // gives 0 and no songs are made.
    const int songCount = arguments.contains(QStringLiteral("--songs"))
        ? arguments.value(arguments.indexOf(QStringLiteral("--songs")) + 1).toInt()
        : DefaultSongs;
    QTextStream out(stdout);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("library.sqlite"));
    const QByteArray csv = songsCsv(songCount);
    const qint64 baseKiB = residentKiB();

    out << "| Library, " << songCount << " songs | Figure | Goal |" << Qt::endl << "|---|---|---|" << Qt::endl;
    QElapsedTimer timer;
    {
        // This library is destroyed at the end of its block, before the file is opened again, so
        // the open below is timed on its own.
        SongLibrary library;
        if (!library.open(path))
            return 1;
        timer.start();
        SongImport::Result result = SongImport(CsvReader::read(csv)).result();
        // A rejected row or a failed add ends the run with status 1 before any figure is printed.
        // The timing covers reading, checking and the add.
        if (!result.rejected.isEmpty() || !library.addSongs(result.songs))
            return 1;
        row(out, QStringLiteral("Import from CSV (read, check, one transaction)"),
            QStringLiteral("%1 ms").arg(timer.elapsed()), QStringLiteral("< 1000 ms"));
    }

    SongLibrary library;
    timer.start();
    if (!library.open(path))
        return 1;
    row(out, QStringLiteral("Open the library file"), QStringLiteral("%1 ms").arg(timer.elapsed()), QString());

    // The five terms rotate by run, so each one is searched 10 times out of 50.
    const QStringList searches = {QStringLiteral("night"), QStringLiteral("cafe"), QStringLiteral("band 42"),
                                  QStringLiteral("set 7"), QStringLiteral("zzz")};
    QList<double> searchMs;
    for (int run = 0; run < SearchRuns; ++run) {
        QElapsedTimer one;
        one.start();
        const QList<qint64> found = library.search(searches.at(run % searches.size()));
        searchMs.append(double(one.nsecsElapsed()) / 1e6);
        Q_UNUSED(found);
    }
    row(out, QStringLiteral("Search over name, artist and tags (median)"),
        QStringLiteral("%1 ms").arg(median(searchMs), 0, 'f', 2), QStringLiteral("< 10 ms"));

    // The window is up before its Library page opens: the first widget's
    // style, fonts and platform start are not the page's to count.
    {
        SongLibrary empty;
        LibraryPage warmUp(&empty);
        warmUp.show();
        QCoreApplication::processEvents();
        warmUp.grab();
    }
    QList<double> openMs;
    for (int run = 0; run < PageRuns; ++run) {
        QElapsedTimer one;
        one.start();
        // Each run builds a fresh page, so construction, the first show and the paint forced by
        // grab all fall inside the timing. The page is destroyed only after its time is appended.
        LibraryPage opened(&library);
        opened.resize(720, 528);
        opened.show();
        QCoreApplication::processEvents();
        // grab renders the widget into a pixmap, which forces a paint even on the offscreen
        // platform.
        opened.grab();
        openMs.append(double(one.nsecsElapsed()) / 1e6);
    }
    row(out, QStringLiteral("Open the Library page: build, show, first paint (median)"),
        QStringLiteral("%1 ms").arg(median(openMs), 0, 'f', 0), QStringLiteral("< 100 ms"));

    LibraryPage page(&library);
    page.resize(720, 528);
    page.show();
    QCoreApplication::processEvents();
    QList<double> filterMs;
    // The page must hold a QLineEdit with this object name; the loop uses it without a check.
    auto* search = page.findChild<QLineEdit*>(QStringLiteral("lineEdit_librarySearch"));
    for (int run = 0; run < SearchRuns / 5; ++run) {
        QElapsedTimer one;
        one.start();
        // The timing covers setText and a single processEvents pass, so work the page puts off
        // past that pass is not counted.
        search->setText(searches.at(run % searches.size()));
        QCoreApplication::processEvents();
        filterMs.append(double(one.nsecsElapsed()) / 1e6);
    }
    row(out, QStringLiteral("Page search as typed: filter and redraw (median)"),
        QStringLiteral("%1 ms").arg(median(filterMs), 0, 'f', 1), QString());

    const qint64 totalKiB = residentKiB();
    row(out, QStringLiteral("Resident memory of the process, library and page open"),
        QStringLiteral("%1 MB").arg(double(totalKiB) / 1024, 0, 'f', 1), QStringLiteral("< 100 MB"));
    // The difference between the two VmRSS readings, in MB.
    row(out, QStringLiteral("Of which since the start (library, page, test CSV)"),
        QStringLiteral("%1 MB").arg(double(totalKiB - baseKiB) / 1024, 0, 'f', 1), QString());
    return 0;
}
