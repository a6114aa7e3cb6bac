#pragma once

#include "setlist.h"

#include <QList>
#include <QString>
#include <QStringList>

class QMimeData;

// The clipboard's and drag's own type for tracks; other programs get text.
inline const QString TrackMimeType = QStringLiteral("application/x-folvar-kestal-tracks");

// Tracks on their way through the clipboard or a drag, and where they came from.
struct TrackTransfer {
    QList<track> tracks;
    QString origin; // the table that wrote them; empty when they came as text
    int setlistIndex = -1;
    QList<int> rows; // their rows in that setlist, ascending
};

// Tracks read for a setlist, and one line per entry that could not be read.
struct TrackRows {
    QList<track> tracks;
    QStringList problems;
};

// Tracks as the clipboard carries them: our own type for this program, and
// tab-separated text (name, BPM, key, length as m:ss) for spreadsheets and
// text editors. Reading takes either, and spreadsheet rows separated by tabs,
// semicolons or commas.
class TrackClipboard {
public:
    static void write(QMimeData& data, const TrackTransfer& transfer, int setlistType);
    // Our type, or text that may hold rows.
    static bool canRead(const QMimeData& data);
    // Our type only; no tracks when the data is not ours.
    static TrackTransfer transferOf(const QMimeData& data);
    // What the data holds, checked against a setlist of this type.
    static TrackRows read(const QMimeData& data, int setlistType);
    static TrackRows fromText(const QString& text, int setlistType);
    static QString toText(const QList<track>& tracks, int setlistType);

    // Why `count` more entries do not fit into the setlist; empty when they do.
    static QString roomProblem(const setlist& target, int count);
    // Inserts the tracks before `row` (the end when past it) and numbers the markers again.
    static void insert(setlist& target, int row, const QList<track>& tracks);
    // Removes the rows (ascending) and numbers the markers again; returns what was removed.
    static QList<track> take(setlist& source, const QList<int>& rows);

    // Moves the rows of setlist `from` to the end of setlist `to`, made fit
    // for its type; changes nothing and returns why when they cannot go there.
    static QString moveToSetlist(QList<setlist>& setlists, int from, const QList<int>& rows, int to);

    // "m:ss" from seconds held as text; empty for an empty text.
    static QString lengthText(const QString& seconds);
    // Seconds from "m:ss", "h:mm:ss" or plain seconds; -1 when the text is none of these.
    static int parseLength(const QString& text);

private:
    // The entry made fit for a setlist of this type, or why it cannot be.
    static QString checkEntry(track& entry, int setlistType);
    static track entryFromFields(const QStringList& fields, int setlistType, QString& problem);
};
