/*
 * Runs kestalctl's library subcommands as separate processes on a SQLite song library in a fresh
 * temporary folder for each test, checking exit codes, standard output and standard error. Each
 * test builds its library either through SongLibrary in makeLibrary or through kestalctl's own
 * import, then drives kestalctl through library(), which points every run at the same library
 * file. Data files written by send are read back with FileManager to check their setlists and
 * configuration. In these tests a refused operation exits with 1 and a usage error with 2.
 */
#include "filemanager.h"
#include "kestalctlrun.h"
#include "songlibrary.h"
#include "testfiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// kestalctl's library commands, run as a user would, on a library in a
// temporary folder. Sending to the unit goes the way restore goes and is
// not repeated here; sending to a data file is.
class TestKestalctlLibrary : public QObject {
    Q_OBJECT

private slots:
    void init();
    void importListsBadRowsAndDuplicates();
    void dryRunImportsNothing();
    void listSearchesAndFormats();
    void exportReadsBackAsDuplicates();
    void sendRefusesSetlistOverLimitsUnlessCut();
    void sendFillsNextSlotAndKeepsOtherSections();
    void sendRefusesGap();
    void newerLibraryIsReadOnly();
    void usageErrors_data();
    void usageErrors();

private:
    // Valid only after init has created m_folder; every file a test names lives in this folder.
    QString path(const QString& name) const { return m_folder->filePath(name); }
    QString libraryPath() const { return path(QStringLiteral("library.sqlite")); }
    // Takes its arguments by value because it prepends and appends to its own copy.
    KestalctlRun library(QStringList arguments) const;
    // A library with three songs and the setlists "Short" (two songs) and
    // "Long" (25 songs, over a Logic slot's 20).
    void makeLibrary();

    // Replaced in init before each test, so the previous folder and its library are removed and
    // each test starts with no library file.
    std::unique_ptr<QTemporaryDir> m_folder;
};

KestalctlRun TestKestalctlLibrary::library(QStringList arguments) const
{
    // For example {"import", "songs.tsv"} becomes "library import songs.tsv --library
    // <folder>/library.sqlite".
    arguments.prepend(QStringLiteral("library"));
    arguments << QStringLiteral("--library") << libraryPath();
    // The working folder is the temporary folder, so relative names such as songs.tsv or gig.kcf
    // resolve inside it.
    return KestalctlRun::start(arguments, m_folder->path());
}

void TestKestalctlLibrary::makeLibrary()
{
    SongLibrary library;
    QVERIFY(library.open(libraryPath()));
    // Only Roads gets a length, 305 seconds, which list shows as 5:05 and which is also Short's
    // whole total.
    QList<LibrarySong> songs(3);
    songs[0].name = QStringLiteral("Roads");
    songs[0].lengthSeconds = 305;
    songs[1].name = QStringLiteral("Nightcall");
    songs[2].name = QStringLiteral("Teardrop");
    QVERIFY(library.addSongs(songs));
    // The setlists read songs' ids after addSongs, so the songs must be added first; the setlists
    // output shows type 0 as Ableton and type 2 as Logic.
    LibrarySetlist shortList {0, QStringLiteral("Short"), 0, {songs[0].id, songs[1].id}};
    QVERIFY(library.addSetlist(shortList));
    LibrarySetlist longList {0, QStringLiteral("Long"), 2, QList<qint64>(25, songs[2].id)};
    QVERIFY(library.addSetlist(longList));
}

void TestKestalctlLibrary::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
}

void TestKestalctlLibrary::importListsBadRowsAndDuplicates()
{
    // Rows 3 to 5 are each rejected: no title, a time that is not a time, and a repeat of row 2
    // differing only in case; only row 2 is imported.
    QVERIFY(writeFile(path("songs.tsv"),
                      "Title\tArtist\tTime\n"
                      "Roads\tPortishead\t5:05\n"
                      "\tNobody\t1:00\n"
                      "Bad\tX\tlong\n"
                      "roads\tPORTISHEAD\t\n"));
    const KestalctlRun first = library({"import", "songs.tsv"});
    QVERIFY2(first.exitCode == 0, qPrintable(first.describe()));
    QVERIFY(first.err.contains(QStringLiteral("songs.tsv:3:")));
    QVERIFY(first.err.contains(QStringLiteral("songs.tsv:4:")));
    QVERIFY(first.err.contains(QStringLiteral("songs.tsv:5:")));
    QVERIFY(first.out.contains(QStringLiteral("1 song(s)")));

    // Again: the song is in the library now, so nothing is left to import.
    const KestalctlRun again = library({"import", "songs.tsv"});
    // Every readable row is now a duplicate, so nothing is imported and the command fails.
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.err.contains(QStringLiteral("already in the library")), qPrintable(again.describe()));
    // With --keep-duplicates the import succeeds again and list shows Roads,Portishead a second
    // time.
    const KestalctlRun kept = library({"import", "songs.tsv", "--keep-duplicates"});
    QVERIFY2(kept.exitCode == 0, qPrintable(kept.describe()));
    QCOMPARE(library({"list"}).out.count(QStringLiteral("Roads,Portishead")), 2);
}

void TestKestalctlLibrary::dryRunImportsNothing()
{
    QVERIFY(writeFile(path("songs.csv"), "Name,Length\nRoads,5:05\nBad,x\n"));
    const KestalctlRun run = library({"import", "songs.csv", "--dry-run"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.describe()));
    QVERIFY(run.out.contains(QStringLiteral("Roads")));
    QVERIFY(run.err.contains(QStringLiteral("songs.csv:3:")));
    // A dry run must not even create the library file.
    QVERIFY(!QFile::exists(libraryPath()));
}

void TestKestalctlLibrary::listSearchesAndFormats()
{
    makeLibrary();
    // "NIGHT" finds Nightcall, so the search ignores case.
    const KestalctlRun json = library({"list", "--format", "json", "--search", "NIGHT"});
    QVERIFY2(json.exitCode == 0, qPrintable(json.describe()));
    const QJsonArray songs = QJsonDocument::fromJson(json.out.toUtf8()).array();
    QCOMPARE(songs.size(), 1);
    QCOMPARE(songs.first()[QStringLiteral("name")].toString(), QStringLiteral("Nightcall"));

    const KestalctlRun csv = library({"list", "--format=csv"});
    // Three songs plus one header line; the empty fields between name and length show columns left
    // blank.
    QCOMPARE(csv.out.trimmed().split('\n').size(), 4);
    QVERIFY(csv.out.contains(QStringLiteral("Roads,,,,5:05")));

    const KestalctlRun setlists = library({"setlists"});
    QVERIFY2(setlists.out.contains(QStringLiteral("Short\tAbleton\t2 song(s)\t5:05")), qPrintable(setlists.out));
    QVERIFY(setlists.out.contains(QStringLiteral("Long\tLogic\t25 song(s)")));
}

void TestKestalctlLibrary::exportReadsBackAsDuplicates()
{
    makeLibrary();
    // "short" finds the setlist "Short" regardless of case; the second identical export fails
    // because out.csv now exists.
    const KestalctlRun exported = library({"export", "out.csv", "--setlist", "short"});
    QVERIFY2(exported.exitCode == 0, qPrintable(exported.describe()));
    QCOMPARE(library({"export", "out.csv", "--setlist", "short"}).exitCode, 1); // no --force
    // Both exported songs are already in the library, so a dry-run import of the export counts
    // them as duplicates and adds none.
    const KestalctlRun reimported = library({"import", "out.csv", "--dry-run"});
    QVERIFY2(reimported.err.contains(QStringLiteral("0 song(s), 0 row(s) not readable, 2 duplicate(s)")),
             qPrintable(reimported.describe()));
}

void TestKestalctlLibrary::sendRefusesSetlistOverLimitsUnlessCut()
{
    makeLibrary();
    // Long holds 25 songs against a Logic slot's 20, so the refusal names the 5 over and no file
    // is written.
    const KestalctlRun refused = library({"send", "Long", "--slot", "1", "--to", "gig.kcf"});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("5 more")), qPrintable(refused.describe()));
    QVERIFY(!QFile::exists(path("gig.kcf")));

    // With --cut the list is shortened to MaxTracksPerLogicSetlist; the last track's note equals
    // that count, so notes run from 1.
    const KestalctlRun cut = library({"send", "long", "--slot", "1", "--to", "gig.kcf", "--cut"});
    QVERIFY2(cut.exitCode == 0, qPrintable(cut.describe()));
    QList<setlist> written;
    QVERIFY(FileManager().importSetlistInJSON(path("gig.kcf"), written));
    QCOMPARE(written.size(), 1);
    QCOMPARE(written.first().type, 2);
    QCOMPARE(written.first().tracks.size(), MaxTracksPerLogicSetlist);
    QCOMPARE(written.first().tracks.last().note, quint8(MaxTracksPerLogicSetlist));
}

void TestKestalctlLibrary::sendFillsNextSlotAndKeepsOtherSections()
{
    makeLibrary();
    FileManager files;
    // The data file starts with one setlist, an empty pads section and brightness 35, so send must
    // keep both.
    setlist present {3, QStringLiteral("Present"), {}};
    ConfigParams config;
    config.brightness = 35;
    QVERIFY(files.writeDataFile(path("gig.kcf"), files.formatSetlistToJSON({present}), QJsonObject(),
                                files.formatConfigToJSON(config)));

    // Slot 2 is the next free slot after Present, so Short is appended; its first track's length
    // is stored as the seconds string "305".
    QVERIFY(library({"send", "Short", "--slot", "2", "--to", "gig.kcf"}).exitCode == 0);
    QList<setlist> written;
    QVERIFY(files.importSetlistInJSON(path("gig.kcf"), written));
    QCOMPARE(written.size(), 2);
    QCOMPARE(written.at(0).name, QStringLiteral("Present"));
    QCOMPARE(written.at(1).name, QStringLiteral("Short"));
    QCOMPARE(written.at(1).tracks.first().length, QStringLiteral("305"));
    ConfigParams kept;
    QVERIFY(files.importConfigInJSON(path("gig.kcf"), kept));
    QCOMPARE(kept.brightness, 35u);

    // Slot 1 replaces Present rather than inserting, so there are still two setlists.
    QVERIFY(library({"send", "Short", "--slot", "1", "--to", "gig.kcf"}).exitCode == 0);
    written.clear();
    QVERIFY(files.importSetlistInJSON(path("gig.kcf"), written));
    QCOMPARE(written.size(), 2);
    QCOMPARE(written.at(0).name, QStringLiteral("Short"));
}

void TestKestalctlLibrary::sendRefusesGap()
{
    makeLibrary();
    // A new file has no setlists, so slot 3 would leave slots 1 and 2 empty; the send is refused
    // and no file is created.
    const KestalctlRun run = library({"send", "Short", "--slot", "3", "--to", "new.kcf"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.err.contains(QStringLiteral("gap")));
    QVERIFY(!QFile::exists(path("new.kcf")));
}

void TestKestalctlLibrary::newerLibraryIsReadOnly()
{
    makeLibrary();
    {
        // A named connection avoids the default one; the block ends the QSqlDatabase object before
        // removeDatabase, as Qt requires.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("future"));
        database.setDatabaseName(libraryPath());
        QVERIFY(database.open());
        // A user_version of 99 marks the library as newer: import refuses it, while list still
        // reads it with a read-only warning.
        QSqlQuery(database).exec(QStringLiteral("PRAGMA user_version = 99"));
        database.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("future"));
    QVERIFY(writeFile(path("songs.csv"), "Name\nNew\n"));
    const KestalctlRun import = library({"import", "songs.csv"});
    QCOMPARE(import.exitCode, 1);
    QVERIFY2(import.err.contains(QStringLiteral("newer")), qPrintable(import.describe()));
    const KestalctlRun list = library({"list"});
    QCOMPARE(list.exitCode, 0);
    QVERIFY(list.err.contains(QStringLiteral("read-only")));
    QVERIFY(list.out.contains(QStringLiteral("Teardrop")));
}

void TestKestalctlLibrary::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("send without slot") << QStringList {"send", "Short"} << "Missing --slot";
    QTest::newRow("slot 11") << QStringList {"send", "Short", "--slot", "11"} << "from 1 to 10";
    QTest::newRow("slot not a number") << QStringList {"send", "Short", "--slot=two"} << "from 1 to 10";
    QTest::newRow("slot without value") << QStringList {"send", "Short", "--to", "x.kcf", "--slot"} << "needs a value";
    QTest::newRow("unknown format") << QStringList {"list", "--format", "xml"} << "csv or json";
    QTest::newRow("import without file") << QStringList {"import"} << "Missing argument";
    QTest::newRow("unknown library command") << QStringList {"sync"} << "Unknown library command";
}

void TestKestalctlLibrary::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    // The library exists, so each failure here comes from the arguments alone and must exit with
    // 2.
    makeLibrary();
    const KestalctlRun run = library(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.describe()));
}

QTEST_GUILESS_MAIN(TestKestalctlLibrary)
#include "tst_kestalctllibrary.moc"
