/*
 * Writes library setlists and their ordered entries to the database, then mirrors each committed
 * change in the in-memory lists. Each public method clears lastError and runs its statements
 * through change() as one transaction. It touches m_setlists, m_songs or the song index only after
 * that transaction succeeds, so a failure leaves memory as it was. writeSetlist is the shared
 * writer: it inserts or updates the setlist row, then writes every entry row by position. restore
 * and addUnitSetlist insert songs in the same transaction as the setlist, so songs and the setlist
 * that refers to them are stored together.
 */
#include "songlibrary.h"

#include "songfields.h"

#include <algorithm>

// The setlist half of the library: setlists written, removed and put back,
// and a unit's setlist taken in.

bool SongLibrary::writeSetlist(LibrarySetlist& list, bool isNew)
{
    // A setlist that carries an id is inserted with that id, as restore does for an undone
    // removal. One with id 0 gets the database's new id written back into list.id, which the entry
    // rows below then use.
    if (isNew) {
        const bool inserted = list.id != 0
            ? exec(QStringLiteral("INSERT INTO setlists (id, name, type) VALUES (?, ?, ?)"),
                   {list.id, list.name, list.type})
            : exec(QStringLiteral("INSERT INTO setlists (name, type) VALUES (?, ?)"), {list.name, list.type}, &list.id);
        if (!inserted)
            return false;
    } else if (!exec(QStringLiteral("UPDATE setlists SET name = ?, type = ? WHERE id = ?"),
                     {list.name, list.type, list.id})
               || !exec(QStringLiteral("DELETE FROM setlist_entries WHERE setlist_id = ?"), {list.id})) {
        return false;
    }
    // Positions count from 0 in list order, and a song id may stand more than once, each at its
    // own position. An existing setlist's old entries were deleted above, so a reordered or
    // shortened list leaves no stale rows.
    for (qsizetype position = 0; position < list.songIds.size(); ++position) {
        if (!exec(QStringLiteral("INSERT INTO setlist_entries (setlist_id, position, song_id) VALUES (?, ?, ?)"),
                  {list.id, position, list.songIds.at(position)}))
            return false;
    }
    return true;
}

bool SongLibrary::addSetlist(LibrarySetlist& list)
{
    m_lastError.clear();
    // Works on a copy, so the caller's list receives the new id only when the transaction commits.
    LibrarySetlist added = list;
    if (!change([this, &added] { return writeSetlist(added, true); }))
        return false;
    list = added;
    m_setlists.append(added);
    emit setlistsChanged();
    return true;
}

bool SongLibrary::updateSetlist(const LibrarySetlist& list)
{
    m_lastError.clear();
    // Checked before any statement runs, so an unknown id fails without touching the database:
    // updating id 7 when no setlist 7 is loaded sets lastError and returns false.
    const auto found = std::find_if(m_setlists.begin(), m_setlists.end(),
                                    [&list](const LibrarySetlist& entry) { return entry.id == list.id; });
    if (found == m_setlists.end()) {
        m_lastError = QStringLiteral("no setlist %1 in the library").arg(list.id);
        return false;
    }
    LibrarySetlist written = list;
    if (!change([this, &written] { return writeSetlist(written, false); }))
        return false;
    *found = written;
    emit setlistsChanged();
    return true;
}

bool SongLibrary::removeSetlist(qint64 id)
{
    m_lastError.clear();
    // Entries go first, then the setlist row, in one transaction, so neither is left without the
    // other.
    const bool done = change([this, id] {
        return exec(QStringLiteral("DELETE FROM setlist_entries WHERE setlist_id = ?"), {id})
            && exec(QStringLiteral("DELETE FROM setlists WHERE id = ?"), {id});
    });
    if (!done)
        return false;
    m_setlists.removeIf([id](const LibrarySetlist& entry) { return entry.id == id; });
    emit setlistsChanged();
    return true;
}

bool SongLibrary::restore(const QList<LibrarySong>& songs, const QList<LibrarySetlist>& setlists)
{
    m_lastError.clear();
    QList<LibrarySong> restoredSongs = songs;
    QList<LibrarySetlist> restoredSetlists = setlists;
    const bool done = change([this, &restoredSongs, &restoredSetlists] {
        for (LibrarySong& entry : restoredSongs) {
            if (!insertSong(entry))
                return false;
        }
        for (LibrarySetlist& list : restoredSetlists) {
            // A setlist still held in memory is updated in place; one no longer there is inserted
            // again with its old id.
            if (!writeSetlist(list, setlist(list.id) == nullptr))
                return false;
        }
        return true;
    });
    if (!done)
        return false;
    m_songs.append(restoredSongs);
    // Sorting by id puts restored songs back among the others: ids 1 and 4 plus a restored 2
    // become 1, 2, 4.
    std::sort(m_songs.begin(), m_songs.end(),
              [](const LibrarySong& left, const LibrarySong& right) { return left.id < right.id; });
    for (const LibrarySetlist& list : restoredSetlists) {
        const auto found = std::find_if(m_setlists.begin(), m_setlists.end(),
                                        [&list](const LibrarySetlist& entry) { return entry.id == list.id; });
        if (found == m_setlists.end())
            m_setlists.append(list);
        else
            *found = list;
    }
    std::sort(m_setlists.begin(), m_setlists.end(),
              [](const LibrarySetlist& left, const LibrarySetlist& right) { return left.id < right.id; });
    // Song positions in m_songs changed, so the index is rebuilt after the sort.
    indexSongs();
    emit songsChanged();
    emit setlistsChanged();
    return true;
}

bool SongLibrary::addUnitSetlist(const ::setlist& unitSetlist, LibrarySetlist& added)
{
    m_lastError.clear();
    // Library songs are matched by trimmed, case-folded name only. When two share a name, the
    // later one in m_songs holds the key.
    QHash<QString, qint64> byName;
    for (const LibrarySong& entry : m_songs)
        byName.insert(entry.name.trimmed().toCaseFolded(), entry.id);
    QList<LibrarySong> newSongs;
    LibrarySetlist list {0, unitSetlist.name, unitSetlist.type, {}};
    const bool done = change([this, &unitSetlist, &byName, &newSongs, &list] {
        for (const track& entry : unitSetlist.tracks) {
            const QString key = entry.name.trimmed().toCaseFolded();
            // Tracks with blank names are skipped, so the setlist can be shorter than the unit's.
            if (key.isEmpty())
                continue;
            qint64 id = byName.value(key, 0);
            if (id == 0) {
                LibrarySong made;
                made.name = entry.name.trimmed();
                // Only track lists bring tempo, key and length; a negative parsed bpm is stored as
                // 0.
                if (isTrackList(unitSetlist.type)) {
                    made.bpm = std::max(0, parseSongBpm(entry.bpm));
                    made.key = entry.key;
                    made.lengthSeconds = entry.length.toInt();
                }
                if (!insertSong(made))
                    return false;
                newSongs.append(made);
                // Adding the new song to byName makes a repeated name in the same unit setlist
                // reuse it instead of creating a second song.
                byName.insert(key, made.id);
                id = made.id;
            }
            list.songIds.append(id);
        }
        return writeSetlist(list, true);
    });
    if (!done)
        return false;
    m_songs.append(newSongs);
    m_setlists.append(list);
    indexSongs();
    added = list;
    // songsChanged is emitted only when songs were made; otherwise the song list is unchanged.
    if (!newSongs.isEmpty())
        emit songsChanged();
    emit setlistsChanged();
    return true;
}
