#pragma once

#include "librarysetlist.h"
#include "librarysong.h"
#include "setlist.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>

// The library: every song and every library setlist, kept in an SQLite
// database and held in memory for the page and the command line. Every change
// is one transaction: it is in the file whole or not at all, and the memory
// follows only what was committed. The setlists' changes are in
// songlibrarysetlists.cpp.
class SongLibrary : public QObject {
    Q_OBJECT

public:
    enum class State { Closed, Open, ReadOnly, Failed };

    // A song that an import would make twice: same name and artist, ignoring case.
    struct Duplicate {
        int index = 0;         // in the list that was checked
        qint64 existingId = 0; // the library's song, or 0 when the list holds it earlier
    };

    explicit SongLibrary(QObject* parent = nullptr);
    ~SongLibrary() override;

    // "<data folder>/library.sqlite", beside the backups.
    static QString defaultPath();

    // Opens or creates the database and reads it. A database of a newer
    // program is opened read-only; a damaged or locked one leaves the library
    // Failed. The reason is in message() in both cases. True when readable.
    bool open(const QString& path);
    void close();
    State state() const { return m_state; }
    bool isWritable() const { return m_state == State::Open; }
    // Why the library is read-only or could not be opened.
    QString message() const { return m_message; }
    // The reason of the last change that failed.
    QString lastError() const { return m_lastError; }
    QString path() const { return m_path; }

    const QList<LibrarySong>& songs() const { return m_songs; }
    const LibrarySong* song(qint64 id) const;
    const QList<LibrarySetlist>& setlists() const { return m_setlists; }
    const LibrarySetlist* setlist(qint64 id) const;
    // The setlist's songs in its order, a song as often as it stands in it.
    QList<LibrarySong> songsOf(const LibrarySetlist& list) const;
    // The setlist of that name (ignoring case), else nullptr.
    const LibrarySetlist* setlistNamed(const QString& name) const;

    // Songs whose name, artist or tags hold the text, ignoring case and accents.
    QList<qint64> search(const QString& text) const;
    // The text as search compares it: lower case, without accents.
    static QString folded(const QString& text);
    QList<Duplicate> duplicatesIn(const QList<LibrarySong>& songs) const;

    // Changes. A song or setlist with id 0 gets a new id; one with an id keeps
    // it (undo puts removed ones back so). False, with lastError(), when the
    // change was not made; the library is then as before.
    bool addSongs(QList<LibrarySong>& songs);
    bool updateSong(const LibrarySong& song);
    // Also takes the songs out of every setlist.
    bool removeSongs(const QList<qint64>& ids);
    bool addSetlist(LibrarySetlist& list);
    bool updateSetlist(const LibrarySetlist& list);
    bool removeSetlist(qint64 id);
    // Puts songs and setlists back as they were, ids included: the undo of a removal.
    bool restore(const QList<LibrarySong>& songs, const QList<LibrarySetlist>& setlists);
    // A unit's setlist as a library setlist: its entries become songs, or the
    // library's songs of the same name when there are. One change.
    bool addUnitSetlist(const ::setlist& unitSetlist, LibrarySetlist& added);

    // For tests: the statement this many statements on fails, as on a full disk.
    void failAfterStatements(int count) { m_statementsBeforeFailure = count; }

signals:
    void songsChanged();
    void setlistsChanged();

private:
    bool openDatabase(const QString& path, bool readOnly);
    bool prepareSchema();
    bool backUpBeforeUpgrade(int fromVersion);
    bool load();
    bool fail(const QString& message);
    // Runs the work in one transaction; false, rolled back, when any statement fails.
    bool change(const std::function<bool()>& work);
    // Runs a statement, prepared once per connection; the new row's id when asked.
    bool exec(const QString& statement, const QVariantList& values = {}, qint64* insertedId = nullptr);
    bool insertSong(LibrarySong& song);
    bool writeSetlist(LibrarySetlist& list, bool isNew);
    void indexSongs();

    QSqlDatabase m_database;
    QHash<QString, QSqlQuery> m_statements;
    QString m_connection;
    QString m_path;
    State m_state = State::Closed;
    QString m_message;
    QString m_lastError;
    QList<LibrarySong> m_songs;
    QHash<qint64, qsizetype> m_songIndex;
    QStringList m_searchTexts; // folded name, artist and tags of each song
    QList<LibrarySetlist> m_setlists;
    int m_statementsBeforeFailure = -1;
};
