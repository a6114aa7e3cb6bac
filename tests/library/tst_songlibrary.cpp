/*
 * Exercises SongLibrary against real SQLite files, with a fresh temporary folder for each test. It
 * covers creating, reopening and upgrading the schema, opening newer schemas read-only, refusing
 * unreadable or locked files, and keeping each change whole. Fixture databases are built directly
 * through separate named QSqlDatabase connections and LibrarySchema, so the library meets them as
 * files it did not write. contents flattens songs and setlists to text, so a test can compare them
 * before and after a change or across a reopen. failAfterStatements makes a change fail part way
 * through.
 */
#include "libraryschema.h"
#include "songlibrary.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// The library's database: how it is made, upgraded and refused, and that a
// change is in it whole or not at all.
class TestSongLibrary : public QObject {
    Q_OBJECT

private slots:
    void init();
    void createsCurrentSchemaWithWal();
    void keepsSongsAndSetlistsAcrossOpens();
    void upgradesOlderSchemaAfterCopyingIt();
    void opensNewerSchemaReadOnly();
    void refusesUnreadableFile_data();
    void refusesUnreadableFile();
    void refusesLockedFile();
    void cutChangeLeavesLibraryAsBefore_data();
    void cutChangeLeavesLibraryAsBefore();
    void renamedSongStaysInItsSetlists();
    void removingSongsClosesUpSetlistsAndRestoreUndoesIt();
    void pointsOutDuplicates();
    void searchesNameArtistAndTags_data();
    void searchesNameArtistAndTags();
    void addsUnitSetlistReusingSongs();

private:
    // Every test uses the same file name, which works only because each test gets its own folder.
    QString path() const { return m_folder->filePath(QStringLiteral("library.sqlite")); }
    // Every made song has bpm 120 and length 200, so tests only vary name, artist and tags.
    static LibrarySong song(const QString& name, const QString& artist = QString(), const QString& tags = QString());
    // A database at the given schema version, with one song when it has tables.
    void makeDatabase(int version);
    // Everything the library holds, as text, to compare before and after.
    static QString contents(const SongLibrary& library);

    // Replaced in init before every test, so no test sees another's files; the old folder goes
    // with its QTemporaryDir.
    std::unique_ptr<QTemporaryDir> m_folder;
};

LibrarySong TestSongLibrary::song(const QString& name, const QString& artist, const QString& tags)
{
    LibrarySong made;
    made.name = name;
    made.artist = artist;
    made.tags = tags;
    made.bpm = 120;
    made.lengthSeconds = 200;
    return made;
}

void TestSongLibrary::makeDatabase(int version)
{
    {
        // The connection lives in an inner block so its last handle is gone before removeDatabase,
        // which otherwise warns that the connection is still in use.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        database.setDatabaseName(path());
        QVERIFY(database.open());
        QString error;
        // Tables are built only up to CurrentVersion. A higher requested version is then only
        // claimed through user_version below, giving a file that looks newer than the code.
        QVERIFY2(LibrarySchema::upgrade(database, 0, std::min(version, LibrarySchema::CurrentVersion), error),
                 qPrintable(error));
        QSqlQuery query(database);
        QVERIFY(query.exec(QStringLiteral("INSERT INTO songs (name, artist) VALUES ('Old song', 'Old band')")));
        // Written last, so user_version ends at the requested number whatever the upgrade set.
        QVERIFY(query.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)));
        database.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}

QString TestSongLibrary::contents(const SongLibrary& library)
{
    QStringList lines;
    // Songs print as "id name artist" and setlists as "id name type: ids", e.g. "1 Set 0: 1,2,3",
    // so ids and entry order are part of every comparison.
    for (const LibrarySong& entry : library.songs())
        lines.append(QStringLiteral("%1 %2 %3").arg(entry.id).arg(entry.name, entry.artist));
    for (const LibrarySetlist& list : library.setlists()) {
        QStringList ids;
        for (const qint64 id : list.songIds)
            ids.append(QString::number(id));
        lines.append(QStringLiteral("%1 %2 %3: %4").arg(list.id).arg(list.name).arg(list.type).arg(ids.join(',')));
    }
    return lines.join(QLatin1Char('\n'));
}

void TestSongLibrary::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
}

void TestSongLibrary::createsCurrentSchemaWithWal()
{
    SongLibrary library;
    // The folders new/folder do not exist yet; open is expected to create them.
    QVERIFY2(library.open(m_folder->filePath(QStringLiteral("new/folder/library.sqlite"))),
             qPrintable(library.message()));
    QCOMPARE(library.state(), SongLibrary::State::Open);
    QVERIFY(library.songs().isEmpty());
    QList<LibrarySong> songs = {song(QStringLiteral("One"))};
    QVERIFY2(library.addSongs(songs), qPrintable(library.lastError()));
    // The -wal file beside the database shows the journal is in write-ahead mode after the first
    // write.
    QVERIFY(QFile::exists(m_folder->filePath(QStringLiteral("new/folder/library.sqlite-wal"))));
    // A new library needs no copy.
    QCOMPARE(QDir(m_folder->filePath(QStringLiteral("new/folder"))).entryList({"*.bak"}, QDir::Files).size(), 0);
}

void TestSongLibrary::keepsSongsAndSetlistsAcrossOpens()
{
    QString before;
    {
        // In its own block so the library is destroyed, closing its file, before the reopen below.
        SongLibrary library;
        QVERIFY(library.open(path()));
        QList<LibrarySong> songs = {song(QStringLiteral("Café"), QStringLiteral("Band")), song(QStringLiteral("Two"))};
        songs[0].key = QStringLiteral("F#m");
        songs[0].notes = QStringLiteral("capo 2\nslow intro");
        QVERIFY(library.addSongs(songs));
        // Song ids repeat and come out of order in this setlist; contents after reopening must
        // still match, so both are kept as given.
        LibrarySetlist list {0, QStringLiteral("Friday"), 2, {songs[1].id, songs[0].id, songs[1].id}};
        QVERIFY(library.addSetlist(list));
        before = contents(library);
    }
    SongLibrary reopened;
    QVERIFY(reopened.open(path()));
    QCOMPARE(contents(reopened), before);
    QCOMPARE(reopened.songs().first().notes, QStringLiteral("capo 2\nslow intro"));
    QCOMPARE(reopened.songs().first().key, QStringLiteral("F#m"));
}

void TestSongLibrary::upgradesOlderSchemaAfterCopyingIt()
{
    makeDatabase(1);
    SongLibrary library;
    QVERIFY2(library.open(path()), qPrintable(library.message()));
    QCOMPARE(library.state(), SongLibrary::State::Open);
    QCOMPARE(library.songs().size(), 1);
    QCOMPARE(library.songs().first().name, QStringLiteral("Old song"));

    // The copy's name carries the old version number. The check below shows the copy still holds
    // version 1 while the library file itself is upgraded.
    const QString copy = path() + QStringLiteral(".version1.bak");
    QVERIFY(QFile::exists(copy));
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
    database.setDatabaseName(copy);
    QVERIFY(database.open());
    QString error;
    QCOMPARE(LibrarySchema::version(database, error), 1);
    database.close();
    // The last handle is dropped before removeDatabase to avoid the still-in-use warning; the
    // other check connection below is closed the same way.
    database = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("check"));

    library.close();
    // Opened a second time, now already at the current version; the upgraded file must also have
    // gained the songs_by_name_artist index.
    QVERIFY(library.open(path()));
    QSqlDatabase upgraded = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check2"));
    upgraded.setDatabaseName(path());
    QVERIFY(upgraded.open());
    QCOMPARE(LibrarySchema::version(upgraded, error), LibrarySchema::CurrentVersion);
    QSqlQuery indexes(upgraded);
    QVERIFY(indexes.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = "
                                        "'songs_by_name_artist'")));
    QVERIFY(indexes.next());
    QCOMPARE(indexes.value(0).toInt(), 1);
    indexes = QSqlQuery();
    upgraded.close();
    upgraded = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("check2"));
}

void TestSongLibrary::opensNewerSchemaReadOnly()
{
    // One above CurrentVersion: tables of the current schema, labelled newer.
    makeDatabase(LibrarySchema::CurrentVersion + 1);
    SongLibrary library;
    QVERIFY(library.open(path()));
    QCOMPARE(library.state(), SongLibrary::State::ReadOnly);
    QVERIFY(library.message().contains(QStringLiteral("newer")));
    QCOMPARE(library.songs().size(), 1);

    QList<LibrarySong> songs = {song(QStringLiteral("New"))};
    // In ReadOnly state adding and updating both fail with an error while reading still works; the
    // reopen below shows the file kept "Old song".
    QVERIFY(!library.addSongs(songs));
    QVERIFY(!library.lastError().isEmpty());
    LibrarySong renamed = library.songs().first();
    renamed.name = QStringLiteral("Renamed");
    QVERIFY(!library.updateSong(renamed));
    library.close();

    SongLibrary again;
    QVERIFY(again.open(path()));
    QCOMPARE(again.songs().first().name, QStringLiteral("Old song"));
}

void TestSongLibrary::refusesUnreadableFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // 4400 bytes of comma-separated text, not an SQLite file.
    QTest::newRow("not a database") << QByteArray("Name,Artist\nSong,Band\n").repeated(200);
    // The length 16 keeps the header string's trailing NUL, which the plain char-pointer
    // constructor would stop before; 8192 filler bytes follow.
    QByteArray header("SQLite format 3\0", 16);
    QTest::newRow("damaged database") << header + QByteArray(8192, '\xA5');
}

void TestSongLibrary::refusesUnreadableFile()
{
    QFETCH(QByteArray, bytes);
    QFile file(path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // write returns the count written, so a short write fails here rather than as a confusing open
    // result later.
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    SongLibrary library;
    // open itself reaches Failed, and writes made afterwards are refused as well.
    QVERIFY(!library.open(path()));
    QCOMPARE(library.state(), SongLibrary::State::Failed);
    QVERIFY2(library.message().contains(QStringLiteral("move it away")), qPrintable(library.message()));
    QList<LibrarySong> songs = {song(QStringLiteral("New"))};
    QVERIFY(!library.addSongs(songs));
    // The file is the user's: it is left as it was.
    QCOMPARE(QFileInfo(path()).size(), bytes.size());
}

void TestSongLibrary::refusesLockedFile()
{
    {
        // Creates the file with its schema and closes it at the end of the block, so the lock
        // below is taken on a real library.
        SongLibrary first;
        QVERIFY(first.open(path()));
    }
    QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
    holder.setDatabaseName(path());
    QVERIFY(holder.open());
    QSqlQuery lock(holder);
    // EXCLUSIVE locking mode plus BEGIN EXCLUSIVE keeps other connections out of the file until
    // the ROLLBACK below.
    QVERIFY(lock.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")));
    QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));

    SongLibrary library;
    QVERIFY(!library.open(path()));
    QCOMPARE(library.state(), SongLibrary::State::Failed);
    QVERIFY2(library.message().contains(QStringLiteral("in use")), qPrintable(library.message()));

    // Once the holder is released, the same library object opens, so a Failed state does not stick
    // to it.
    QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
    lock = QSqlQuery();
    holder.close();
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    QVERIFY2(library.open(path()), qPrintable(library.message()));
}

void TestSongLibrary::cutChangeLeavesLibraryAsBefore_data()
{
    QTest::addColumn<QString>("change");
    // How many statements failAfterStatements lets succeed before the next one fails; each row's
    // count lands the failure on the step its name gives.
    QTest::addColumn<int>("statements");
    QTest::newRow("add songs, third insert fails") << "add" << 2;
    QTest::newRow("remove songs, setlist rewrite fails") << "remove" << 3;
    QTest::newRow("setlist update, entry insert fails") << "setlist" << 3;
    QTest::newRow("unit setlist, its entry insert fails") << "unit" << 2;
}

void TestSongLibrary::cutChangeLeavesLibraryAsBefore()
{
    QFETCH(QString, change);
    QFETCH(int, statements);
    QString before;
    {
        SongLibrary library;
        QVERIFY(library.open(path()));
        // Three songs and one setlist of all three form the starting state that every row's change
        // must leave intact.
        QList<LibrarySong> songs = {song(QStringLiteral("A")), song(QStringLiteral("B")), song(QStringLiteral("C"))};
        QVERIFY(library.addSongs(songs));
        LibrarySetlist list {0, QStringLiteral("Set"), 0, {songs[0].id, songs[1].id, songs[2].id}};
        QVERIFY(library.addSetlist(list));
        before = contents(library);

        // Spies are attached after setup, so only signals from the failing change count, and none
        // is expected.
        QSignalSpy songSignals(&library, &SongLibrary::songsChanged);
        QSignalSpy setlistSignals(&library, &SongLibrary::setlistsChanged);
        library.failAfterStatements(statements);
        bool done = true;
        if (change == QLatin1String("add")) {
            QList<LibrarySong> more = {song(QStringLiteral("D")), song(QStringLiteral("E")), song(QStringLiteral("F"))};
            done = library.addSongs(more);
        } else if (change == QLatin1String("remove")) {
            done = library.removeSongs({songs[0].id, songs[1].id});
        } else if (change == QLatin1String("setlist")) {
            list.songIds = {songs[2].id, songs[1].id, songs[0].id};
            list.name = QStringLiteral("Renamed");
            done = library.updateSetlist(list);
        } else {
            ::setlist unit;
            unit.name = QStringLiteral("From unit");
            // The name matches no stored song, so the change must insert a new song before the
            // setlist entry that this row makes fail.
            unit.tracks = {track {QStringLiteral("New one"), {}, {}, {}, 0, {}}};
            LibrarySetlist added;
            done = library.addUnitSetlist(unit, added);
        }
        QVERIFY(!done);
        QVERIFY(!library.lastError().isEmpty());
        // Any partial write would show here as a new id, a missing entry or a changed name or
        // order.
        QCOMPARE(contents(library), before);
        QCOMPARE(songSignals.size(), 0);
        QCOMPARE(setlistSignals.size(), 0);
    }
    SongLibrary reopened;
    QVERIFY(reopened.open(path()));
    // Checked again on a fresh open, so the rollback reached the file and not only the library's
    // memory.
    QCOMPARE(contents(reopened), before);
}

void TestSongLibrary::renamedSongStaysInItsSetlists()
{
    SongLibrary library;
    QVERIFY(library.open(path()));
    QList<LibrarySong> songs = {song(QStringLiteral("Old name"))};
    QVERIFY(library.addSongs(songs));
    LibrarySetlist list {0, QStringLiteral("Set"), 3, {songs[0].id}};
    QVERIFY(library.addSetlist(list));

    LibrarySong renamed = songs[0];
    renamed.name = QStringLiteral("New name");
    QVERIFY(library.updateSong(renamed));
    library.close();
    QVERIFY(library.open(path()));
    // After the rename and reopen, the setlist still holds the song's original id and that id
    // yields the new name, so entries link by id, not by name.
    const qint64 id = library.setlists().first().songIds.first();
    QCOMPARE(id, songs[0].id);
    QCOMPARE(library.song(id)->name, QStringLiteral("New name"));
}

void TestSongLibrary::removingSongsClosesUpSetlistsAndRestoreUndoesIt()
{
    SongLibrary library;
    QVERIFY(library.open(path()));
    QList<LibrarySong> songs = {song(QStringLiteral("A")), song(QStringLiteral("B")), song(QStringLiteral("C"))};
    QVERIFY(library.addSongs(songs));
    // B's id appears twice. Removing B drops both entries and closes the gaps, leaving A, C.
    LibrarySetlist list {0, QStringLiteral("Set"), 0, {songs[0].id, songs[1].id, songs[2].id, songs[1].id}};
    QVERIFY(library.addSetlist(list));
    const QString before = contents(library);

    const QList<LibrarySong> removed = {songs[1]};
    // The setlists as they were before the removal. restore gets them with the removed song, and
    // must bring back both the song under its old id and its entries.
    const QList<LibrarySetlist> setlistsBefore = library.setlists();
    QVERIFY(library.removeSongs({songs[1].id}));
    QCOMPARE(library.setlists().first().songIds, QList<qint64>({songs[0].id, songs[2].id}));
    QVERIFY(!library.song(songs[1].id));

    QVERIFY(library.restore(removed, setlistsBefore));
    QCOMPARE(contents(library), before);
    library.close();
    QVERIFY(library.open(path()));
    QCOMPARE(contents(library), before);
}

void TestSongLibrary::pointsOutDuplicates()
{
    SongLibrary library;
    QVERIFY(library.open(path()));
    QList<LibrarySong> songs = {song(QStringLiteral("Song"), QStringLiteral("Band"))};
    QVERIFY(library.addSongs(songs));

    // Per the checks below, index 0 matches the stored song once name and artist are trimmed and
    // compared without case. The same name with another artist is no duplicate. Index 3 repeats
    // index 2 within the list and is reported with existingId 0.
    const QList<LibrarySong> incoming = {
        song(QStringLiteral(" song "), QStringLiteral("BAND")), // the library's
        song(QStringLiteral("Song"), QStringLiteral("Other band")), song(QStringLiteral("New")),
        song(QStringLiteral("new")), // the file's own
    };
    const QList<SongLibrary::Duplicate> duplicates = library.duplicatesIn(incoming);
    QCOMPARE(duplicates.size(), 2);
    QCOMPARE(duplicates.at(0).index, 0);
    QCOMPARE(duplicates.at(0).existingId, songs[0].id);
    QCOMPARE(duplicates.at(1).index, 3);
    QCOMPARE(duplicates.at(1).existingId, 0);
}

void TestSongLibrary::searchesNameArtistAndTags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    // Results come in insertion order. Matching ignores case and accents and also covers artist
    // and tags, so "encore" finds the tag "synth, Encore".
    QTest::newRow("empty finds all") << "" << QStringList {"Café del Mar", "Roads", "Nightcall"};
    QTest::newRow("name, any case") << "ROAD" << QStringList {"Roads"};
    QTest::newRow("without accent") << "cafe" << QStringList {"Café del Mar"};
    QTest::newRow("artist") << "portis" << QStringList {"Roads"};
    QTest::newRow("tag") << "encore" << QStringList {"Nightcall"};
    QTest::newRow("nothing") << "zzz" << QStringList {};
}

void TestSongLibrary::searchesNameArtistAndTags()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    SongLibrary library;
    QVERIFY(library.open(path()));
    QList<LibrarySong> songs = {
        song(QStringLiteral("Café del Mar"), QStringLiteral("Energy 52")),
        song(QStringLiteral("Roads"), QStringLiteral("Portishead"), QStringLiteral("slow")),
        song(QStringLiteral("Nightcall"), QStringLiteral("Kavinsky"), QStringLiteral("synth, Encore"))};
    QVERIFY(library.addSongs(songs));
    QStringList names;
    for (const qint64 id : library.search(text))
        names.append(library.song(id)->name);
    QCOMPARE(names, found);
}

void TestSongLibrary::addsUnitSetlistReusingSongs()
{
    SongLibrary library;
    QVERIFY(library.open(path()));
    QList<LibrarySong> songs = {song(QStringLiteral("Known"))};
    QVERIFY(library.addSongs(songs));

    ::setlist unit;
    unit.name = QStringLiteral("Gig");
    unit.type = 0;
    // The fields run name, bpm, length, key, note, then one more: the checks below read 215 as the
    // length and Am as the key.
    unit.tracks = {
        track {QStringLiteral("known"), QStringLiteral("90"), QStringLiteral("215"), QStringLiteral("Am"), 0, {}},
        track {QStringLiteral("Fresh"), QStringLiteral("128"), QStringLiteral("215"), QStringLiteral("Am"), 0, {}}};
    LibrarySetlist added;
    // "known" matches the stored "Known" despite case, so its entry reuses that id and only
    // "Fresh" is added, making two songs.
    QVERIFY(library.addUnitSetlist(unit, added));
    QCOMPARE(library.songs().size(), 2);
    QCOMPARE(added.songIds.first(), songs[0].id);
    const LibrarySong* fresh = library.song(added.songIds.at(1));
    QVERIFY(fresh);
    QCOMPARE(fresh->bpm, 128);
    QCOMPARE(fresh->lengthSeconds, 215);
    QCOMPARE(fresh->key, QStringLiteral("Am"));
    QCOMPARE(added.name, QStringLiteral("Gig"));
}

QTEST_GUILESS_MAIN(TestSongLibrary)
#include "tst_songlibrary.moc"
