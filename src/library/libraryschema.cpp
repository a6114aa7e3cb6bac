#include "libraryschema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

// Step 1: songs, setlists and the ordered entries of each setlist.
const QStringList FirstTables = {
    QStringLiteral("CREATE TABLE songs (id INTEGER PRIMARY KEY, name TEXT NOT NULL CHECK (name <> ''), "
                   "artist TEXT NOT NULL DEFAULT '', bpm INTEGER NOT NULL DEFAULT 0, "
                   "musical_key TEXT NOT NULL DEFAULT '', length_seconds INTEGER NOT NULL DEFAULT 0, "
                   "tags TEXT NOT NULL DEFAULT '', notes TEXT NOT NULL DEFAULT '')"),
    QStringLiteral("CREATE TABLE setlists (id INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                   "type INTEGER NOT NULL CHECK (type BETWEEN 0 AND 4))"),
    QStringLiteral("CREATE TABLE setlist_entries (setlist_id INTEGER NOT NULL REFERENCES setlists(id) "
                   "ON DELETE CASCADE, position INTEGER NOT NULL, song_id INTEGER NOT NULL REFERENCES songs(id) "
                   "ON DELETE CASCADE, PRIMARY KEY (setlist_id, position))"),
};

// Step 2: duplicates are looked up by name and artist, and removing a song
// finds its setlist entries, without reading whole tables.
const QStringList LookupIndexes = {
    QStringLiteral("CREATE INDEX songs_by_name_artist ON songs (name COLLATE NOCASE, artist COLLATE NOCASE)"),
    QStringLiteral("CREATE INDEX entries_by_song ON setlist_entries (song_id)"),
};

// Step i brings a database from version i to i + 1, so the list's length matches CurrentVersion.
// Changing an existing step would leave already upgraded databases behind.
const QList<QStringList> Steps = {FirstTables, LookupIndexes};

} // namespace

int LibrarySchema::version(QSqlDatabase& database, QString& error)
{
    QSqlQuery query(database);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        error = query.lastError().text();
        return -1;
    }
    return query.value(0).toInt();
}

bool LibrarySchema::upgrade(QSqlDatabase& database, int fromVersion, int target, QString& error)
{
    QSqlQuery query(database);
    // Example: from 0 to 2 runs both steps, while from 1 to 2 runs only the indexes. A target
    // above the number of steps runs only the steps that exist.
    for (int step = fromVersion; step < target && step < Steps.size(); ++step) {
        for (const QString& statement : Steps.at(step)) {
            // The first failing statement stops the upgrade, and its error text is returned.
            if (!query.exec(statement)) {
                error = query.lastError().text();
                return false;
            }
        }
    }
    if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(target))) {
        error = query.lastError().text();
        return false;
    }
    return true;
}
