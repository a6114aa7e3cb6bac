/*
 * Keeps the song library in an SQLite file and holds a copy of its songs and setlists in memory.
 * open checks the file, upgrades its schema or falls back to read-only when the schema is newer,
 * and then loads everything. After that, readers use the in-memory lists. Every change runs as one
 * transaction through change and exec, and memory is updated only after the commit, followed by
 * songsChanged or setlistsChanged. indexSongs rebuilds the id lookup and the search texts and must
 * follow every change to the song list.
 */
#include "songlibrary.h"

#include "libraryschema.h"
#include "logcategories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <QAtomicInt>
#include <algorithm>

namespace {

// How long a change waits for another program's write before it gives up.
constexpr int BusyTimeoutMs = 1000;
// SQLite's result codes for a database another connection holds.
const QStringList LockedCodes = {QStringLiteral("5"), QStringLiteral("6")};

// Each library gets its own Qt connection name, ending in a number from a shared atomic counter,
// so two libraries never share or remove each other's connection.
QString connectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("folvar-library-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString describeFailure(const QString& path, const QSqlError& error)
{
    // These codes get a message that asks the user to close the other program; every other error
    // is reported as a damaged file.
    if (LockedCodes.contains(error.nativeErrorCode())) {
        return QStringLiteral("The library %1 is in use by another program (%2). Close the other program and "
                              "open the library again; until then the library is not available.")
            .arg(QDir::toNativeSeparators(path), error.text());
    }
    return QStringLiteral("The library %1 cannot be read (%2). It may be damaged: move it away, and a new, "
                          "empty library is made the next time. Until then the library is not available.")
        .arg(QDir::toNativeSeparators(path), error.text());
}

// Columns are read by position, so their order must match the SELECT in load: id, name, artist,
// bpm, musical_key, length_seconds, tags, notes.
LibrarySong songFrom(const QSqlQuery& query)
{
    LibrarySong song;
    song.id = query.value(0).toLongLong();
    song.name = query.value(1).toString();
    song.artist = query.value(2).toString();
    song.bpm = query.value(3).toInt();
    song.key = query.value(4).toString();
    song.lengthSeconds = query.value(5).toInt();
    song.tags = query.value(6).toString();
    song.notes = query.value(7).toString();
    return song;
}

QVariantList songValues(const LibrarySong& song)
{
    // The values follow the column order in which insertSong and updateSong bind them.
    return {song.name, song.artist, song.bpm, song.key, song.lengthSeconds, song.tags, song.notes};
}

QString duplicateKey(const QString& name, const QString& artist)
{
    // Names and artists are compared trimmed and case-folded. The NUL between them keeps "ab" by
    // "c" apart from "a" by "bc".
    return name.trimmed().toCaseFolded() + QChar(0) + artist.trimmed().toCaseFolded();
}

} // namespace

SongLibrary::SongLibrary(QObject* parent)
    : QObject(parent)
    , m_connection(connectionName())
{
}

SongLibrary::~SongLibrary()
{
    close();
}

QString SongLibrary::defaultPath()
{
    // Spelled out as the backups folder is: the window and kestalctl share it.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Folvar Controllers/Folvar Configurator/library.sqlite");
}

bool SongLibrary::open(const QString& path)
{
    // Any earlier file is closed first, which sets the state to Closed and empties the lists.
    close();
    m_path = path;
    m_message.clear();
    // The folder is created so that SQLite can make a new file inside it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!openDatabase(path, false))
        return false;
    // A newer file makes prepareSchema return false with the state set to ReadOnly. Loading still
    // goes on in that case; only other failures stop here.
    if (!prepareSchema() && m_state != State::ReadOnly)
        return false;
    if (!load())
        return false;
    // The state becomes Open only at this point. A read-only library keeps ReadOnly, which change
    // refuses.
    if (m_state != State::ReadOnly)
        m_state = State::Open;
    qCInfo(catLibrary).noquote() << "Library" << path << "opened with" << m_songs.size() << "songs and"
                                 << m_setlists.size() << "setlists" << (isWritable() ? "" : "(read-only)");
    // Views made over an earlier file show this one.
    emit songsChanged();
    emit setlistsChanged();
    return true;
}

// Songs come in the setlist's order; ids that have no song are skipped.
QList<LibrarySong> SongLibrary::songsOf(const LibrarySetlist& list) const
{
    QList<LibrarySong> songs;
    for (const qint64 id : list.songIds) {
        if (const LibrarySong* found = song(id))
            songs.append(*found);
    }
    return songs;
}

void SongLibrary::close()
{
    // Prepared statements belong to the connection, so they are dropped before it closes. The
    // handle is reset before removeDatabase so that no copy of the connection is still held.
    m_statements.clear();
    if (m_database.isValid()) {
        m_database.close();
        m_database = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }
    m_state = State::Closed;
    m_songs.clear();
    m_setlists.clear();
    // Run on the emptied lists, this also clears the id lookup and the search texts.
    indexSongs();
}

// Returns false every time, so callers can write return fail(...). The connection is closed, but
// its name stays registered until close or openDatabase removes it.
bool SongLibrary::fail(const QString& message)
{
    qCWarning(catLibrary).noquote() << message;
    m_message = message;
    m_state = State::Failed;
    m_statements.clear();
    m_database.close();
    return false;
}

bool SongLibrary::openDatabase(const QString& path, bool readOnly)
{
    m_statements.clear();
    // Qt keeps one connection per name, so the earlier connection under this library's name is
    // removed before a new one is added.
    if (m_database.isValid()) {
        m_database.close();
        m_database = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }
    m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_database.setDatabaseName(path);
    // A write by another program is waited on for up to BusyTimeoutMs before a statement fails as
    // busy.
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs);
    if (readOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    m_database.setConnectOptions(options);
    if (!m_database.open())
        return fail(describeFailure(path, m_database.lastError()));
    // A quick check reads every page: a damaged file shows here, not halfway
    // through a change.
    QSqlQuery check(m_database);
    if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next())
        return fail(describeFailure(path, check.lastError()));
    // quick_check returns the single text ok for a sound file. Any other text describes the damage
    // and is passed on as the error text.
    if (check.value(0).toString() != QLatin1String("ok")) {
        return fail(describeFailure(path, QSqlError(QString(), check.value(0).toString(), QSqlError::UnknownError)));
    }
    return true;
}

bool SongLibrary::prepareSchema()
{
    QString error;
    // A negative version means that the version could not be read.
    const int version = LibrarySchema::version(m_database, error);
    if (version < 0)
        return fail(describeFailure(m_path, QSqlError(QString(), error)));
    if (version > LibrarySchema::CurrentVersion) {
        m_message = QStringLiteral("The library %1 was written by a newer Folvar Configurator (library version "
                                   "%2; this one knows up to %3). It is shown read-only: update the program to "
                                   "change it.")
                        .arg(QDir::toNativeSeparators(m_path))
                        .arg(version)
                        .arg(LibrarySchema::CurrentVersion);
        qCWarning(catLibrary).noquote() << m_message;
        // The file is opened again read-only, so nothing this program does can write to it.
        // Returning false with ReadOnly tells open to skip the rest of the preparation but still
        // load.
        if (!openDatabase(m_path, true))
            return false;
        m_state = State::ReadOnly;
        return false;
    }
    QSqlQuery pragmas(m_database);
    // Write-ahead logging and foreign keys are set on every open, including for files already at
    // the current version.
    if (!pragmas.exec(QStringLiteral("PRAGMA journal_mode = WAL"))
        || !pragmas.exec(QStringLiteral("PRAGMA foreign_keys = ON")))
        return fail(describeFailure(m_path, pragmas.lastError()));
    if (version == LibrarySchema::CurrentVersion)
        return true;
    // Version 0 is taken as a file with no schema yet, so it is not backed up. A file with an
    // older schema is copied first, and the upgrade does not start if the copy fails.
    if (version > 0 && !backUpBeforeUpgrade(version))
        return false;
    // The upgrade runs as one transaction through change, which accepts the Closed state that open
    // keeps until load. A failed step rolls back the whole upgrade.
    const bool upgraded = change([this, version, &error] {
        return LibrarySchema::upgrade(m_database, version, LibrarySchema::CurrentVersion, error);
    });
    if (!upgraded) {
        // The upgrade's own error text is used when it has one; otherwise the error recorded by
        // change is used.
        return fail(QStringLiteral("The library %1 could not be brought to version %2 (%3); it is left as it was.")
                        .arg(QDir::toNativeSeparators(m_path))
                        .arg(LibrarySchema::CurrentVersion)
                        .arg(error.isEmpty() ? m_lastError : error));
    }
    qCInfo(catLibrary).noquote() << "Library" << m_path << "upgraded from version" << version << "to"
                                 << LibrarySchema::CurrentVersion;
    return true;
}

// A copy of the whole database, taken through SQLite so that what the log
// still holds is in it too.
bool SongLibrary::backUpBeforeUpgrade(int fromVersion)
{
    // The copy sits beside the file and is named after the old version: library.sqlite at version
    // 2 becomes library.sqlite.version2.bak.
    const QString copy = QStringLiteral("%1.version%2.bak").arg(m_path).arg(fromVersion);
    // An earlier copy of the same version is removed first, because VACUUM INTO does not write
    // over an existing file.
    QFile::remove(copy);
    QSqlQuery query(m_database);
    query.prepare(QStringLiteral("VACUUM INTO ?"));
    query.addBindValue(copy);
    if (!query.exec()) {
        return fail(
            QStringLiteral("The library %1 needs an upgrade, but no copy of it could be saved to %2 "
                           "first (%3). It is left as it was; free some space and start again.")
                .arg(QDir::toNativeSeparators(m_path), QDir::toNativeSeparators(copy), query.lastError().text()));
    }
    qCInfo(catLibrary).noquote() << "Library copied to" << copy << "before its upgrade";
    return true;
}

bool SongLibrary::load()
{
    QSqlQuery query(m_database);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT id, name, artist, bpm, musical_key, length_seconds, tags, notes "
                                   "FROM songs ORDER BY id")))
        return fail(describeFailure(m_path, query.lastError()));
    // Results are gathered in local lists and stored only after all three queries succeed.
    QList<LibrarySong> songs;
    while (query.next())
        songs.append(songFrom(query));
    if (!query.exec(QStringLiteral("SELECT id, name, type FROM setlists ORDER BY id")))
        return fail(describeFailure(m_path, query.lastError()));
    QList<LibrarySetlist> setlists;
    QHash<qint64, qsizetype> setlistIndex;
    while (query.next()) {
        // Maps each setlist id to its place in the list, so the entries read below can be attached
        // to it.
        setlistIndex.insert(query.value(0).toLongLong(), setlists.size());
        setlists.append({query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toInt(), {}});
    }
    // Entries sorted by setlist and position arrive in each setlist's order, so appending them
    // keeps that order.
    if (!query.exec(QStringLiteral("SELECT setlist_id, song_id FROM setlist_entries ORDER BY setlist_id, position")))
        return fail(describeFailure(m_path, query.lastError()));
    while (query.next()) {
        const qsizetype index = setlistIndex.value(query.value(0).toLongLong(), -1);
        // Entries whose setlist id was not loaded are skipped.
        if (index >= 0)
            setlists[index].songIds.append(query.value(1).toLongLong());
    }
    m_songs = songs;
    m_setlists = setlists;
    indexSongs();
    return true;
}

void SongLibrary::indexSongs()
{
    m_songIndex.clear();
    m_songIndex.reserve(m_songs.size());
    m_searchTexts.clear();
    m_searchTexts.reserve(m_songs.size());
    // m_searchTexts is parallel to m_songs: index i holds the folded name, artist and tags of song
    // i, joined by NUL so that a search cannot match across two fields.
    for (qsizetype index = 0; index < m_songs.size(); ++index) {
        const LibrarySong& entry = m_songs.at(index);
        m_songIndex.insert(entry.id, index);
        m_searchTexts.append(folded(entry.name + QChar(0) + entry.artist + QChar(0) + entry.tags));
    }
}

const LibrarySong* SongLibrary::song(qint64 id) const
{
    // The pointer points into m_songs and is valid only until that list next changes.
    const qsizetype index = m_songIndex.value(id, -1);
    return index < 0 ? nullptr : &m_songs.at(index);
}

const LibrarySetlist* SongLibrary::setlist(qint64 id) const
{
    // A linear scan in which the first setlist with the id wins.
    for (const LibrarySetlist& list : m_setlists) {
        if (list.id == id)
            return &list;
    }
    return nullptr;
}

const LibrarySetlist* SongLibrary::setlistNamed(const QString& name) const
{
    for (const LibrarySetlist& list : m_setlists) {
        // Only the argument is trimmed. Names are compared without regard to case, and the first
        // match wins.
        if (list.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &list;
    }
    return nullptr;
}

QString SongLibrary::folded(const QString& text)
{
    QString result;
    // Decomposition splits accented letters into a base letter and marks, the non-spacing marks
    // are dropped, and the rest is case-folded: "Café" and "CAFE" both become "cafe".
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    result.reserve(decomposed.size());
    for (const QChar character : decomposed) {
        if (character.category() != QChar::Mark_NonSpacing)
            result.append(character);
    }
    return result.toCaseFolded();
}

QList<qint64> SongLibrary::search(const QString& text) const
{
    const QString wanted = folded(text.trimmed());
    QList<qint64> found;
    for (qsizetype index = 0; index < m_songs.size(); ++index) {
        // An empty or blank search finds every song, in library order.
        if (wanted.isEmpty() || m_searchTexts.at(index).contains(wanted))
            found.append(m_songs.at(index).id);
    }
    return found;
}

QList<SongLibrary::Duplicate> SongLibrary::duplicatesIn(const QList<LibrarySong>& songs) const
{
    QHash<QString, qint64> known;
    // Seeded with every library song, so a new song can match either the library or an earlier
    // song in the same list.
    for (const LibrarySong& entry : m_songs)
        known.insert(duplicateKey(entry.name, entry.artist), entry.id);
    QList<Duplicate> duplicates;
    for (qsizetype index = 0; index < songs.size(); ++index) {
        const QString key = duplicateKey(songs.at(index).name, songs.at(index).artist);
        const auto found = known.constFind(key);
        if (found != known.cend()) {
            // Records the index in songs and the matching id. A match with an earlier song of the
            // list gives id 0, the value stored for those songs below.
            duplicates.append({static_cast<int>(index), found.value()});
            continue;
        }
        // The first of several equal new songs is not reported; the later ones match it.
        known.insert(key, 0);
    }
    return duplicates;
}

bool SongLibrary::exec(const QString& statement, const QVariantList& values, qint64* insertedId)
{
    // A countdown in m_statementsBeforeFailure. At 0, this statement fails as a full disk would
    // and the countdown is set to -1. Above 0, it drops by one per statement. At -1 it has no
    // effect.
    if (m_statementsBeforeFailure == 0) {
        m_statementsBeforeFailure = -1;
        m_lastError = QStringLiteral("database or disk is full");
        return false;
    }
    if (m_statementsBeforeFailure > 0)
        --m_statementsBeforeFailure;
    // Each statement is prepared once: an import runs one per song.
    auto prepared = m_statements.find(statement);
    // The cache is keyed by the statement text and is cleared whenever the connection closes.
    if (prepared == m_statements.end()) {
        QSqlQuery query(m_database);
        if (!query.prepare(statement)) {
            m_lastError = query.lastError().text();
            return false;
        }
        prepared = m_statements.insert(statement, query);
    }
    QSqlQuery& query = prepared.value();
    for (qsizetype index = 0; index < values.size(); ++index) {
        const QVariant& value = values.at(index);
        // A null text would be bound as NULL; the tables keep empty texts.
        const bool nullText = value.typeId() == QMetaType::QString && value.toString().isNull();
        // Values are bound by position, in the order of the question marks.
        query.bindValue(static_cast<int>(index), nullText ? QVariant(QLatin1String("")) : value);
    }
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return false;
    }
    if (insertedId)
        *insertedId = query.lastInsertId().toLongLong();
    // finish releases the result, so the cached query can run again.
    query.finish();
    return true;
}

bool SongLibrary::change(const std::function<bool()>& work)
{
    // Only an Open or a Closed library takes changes; Closed lets the schema upgrade run during
    // open. Failed and ReadOnly are refused with the stored message.
    if (m_state != State::Open && m_state != State::Closed) {
        m_lastError = m_message.isEmpty() ? QStringLiteral("the library is not open") : m_message;
        return false;
    }
    if (!m_database.transaction()) {
        m_lastError = m_database.lastError().text();
        qCWarning(catLibrary).noquote() << "No change to the library:" << m_lastError;
        return false;
    }
    // Both a false return from work and a failed commit end in a rollback.
    if (work() && m_database.commit())
        return true;
    // An error that exec set inside work is kept; the database's own error is used only when none
    // was set.
    if (m_lastError.isEmpty())
        m_lastError = m_database.lastError().text();
    m_database.rollback();
    qCWarning(catLibrary).noquote() << "Library change undone:" << m_lastError;
    return false;
}

bool SongLibrary::insertSong(LibrarySong& song)
{
    const QString columns = QStringLiteral("name, artist, bpm, musical_key, length_seconds, tags, notes");
    QVariantList values = songValues(song);
    // A song that already has an id is written under that id. Otherwise the database chooses one,
    // and it is written back into song.id.
    if (song.id != 0) {
        values.prepend(song.id);
        return exec(QStringLiteral("INSERT INTO songs (id, %1) VALUES (?, ?, ?, ?, ?, ?, ?, ?)").arg(columns), values);
    }
    return exec(QStringLiteral("INSERT INTO songs (%1) VALUES (?, ?, ?, ?, ?, ?, ?)").arg(columns), values, &song.id);
}

bool SongLibrary::addSongs(QList<LibrarySong>& songs)
{
    m_lastError.clear();
    // Works on a copy, so the new ids reach the caller's list and memory only when the whole
    // transaction commits; a failure leaves both untouched.
    QList<LibrarySong> added = songs;
    const bool done = change([this, &added] {
        for (LibrarySong& entry : added) {
            if (!insertSong(entry))
                return false;
        }
        return true;
    });
    if (!done)
        return false;
    songs = added;
    m_songs.append(added);
    indexSongs();
    emit songsChanged();
    return true;
}

bool SongLibrary::updateSong(const LibrarySong& updated)
{
    m_lastError.clear();
    // An id that is not in memory is refused before any transaction starts.
    const qsizetype index = m_songIndex.value(updated.id, -1);
    if (index < 0) {
        m_lastError = QStringLiteral("no song %1 in the library").arg(updated.id);
        return false;
    }
    const bool done = change([this, &updated] {
        QVariantList values = songValues(updated);
        values.append(updated.id);
        return exec(QStringLiteral("UPDATE songs SET name = ?, artist = ?, bpm = ?, musical_key = ?, "
                                   "length_seconds = ?, tags = ?, notes = ? WHERE id = ?"),
                    values);
    });
    if (!done)
        return false;
    m_songs[index] = updated;
    indexSongs();
    emit songsChanged();
    return true;
}

bool SongLibrary::removeSongs(const QList<qint64>& idList)
{
    m_lastError.clear();
    // Duplicate ids collapse, so each song is deleted once.
    const QSet<qint64> ids(idList.cbegin(), idList.cend());
    const bool done = change([this, &ids] {
        for (const qint64 id : ids) {
            if (!exec(QStringLiteral("DELETE FROM songs WHERE id = ?"), {id}))
                return false;
        }
        // The positions left close up again.
        for (const LibrarySetlist& list : std::as_const(m_setlists)) {
            // Each setlist that held a removed song is rewritten without it in the same
            // transaction, so the deletion and the shortened setlists commit together.
            LibrarySetlist remaining = list;
            if (remaining.songIds.removeIf([&ids](qint64 id) { return ids.contains(id); }) > 0
                && !writeSetlist(remaining, false))
                return false;
        }
        return true;
    });
    if (!done)
        return false;
    // Memory is updated only after the commit, using the same id set as the database.
    m_songs.removeIf([&ids](const LibrarySong& entry) { return ids.contains(entry.id); });
    bool setlistsTouched = false;
    for (LibrarySetlist& list : m_setlists)
        setlistsTouched |= list.songIds.removeIf([&ids](qint64 id) { return ids.contains(id); }) > 0;
    indexSongs();
    emit songsChanged();
    // setlistsChanged is sent only when some setlist lost an entry.
    if (setlistsTouched)
        emit setlistsChanged();
    return true;
}
