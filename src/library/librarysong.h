#pragma once

#include <QString>

// A song of the library. Its id stays when it is renamed, so that the
// setlists that hold it follow. Zero marks an unknown BPM or length.
struct LibrarySong {
    qint64 id = 0;
    QString name;
    QString artist;
    int bpm = 0;
    QString key;
    int lengthSeconds = 0;
    QString tags; // free text, usually words joined by commas
    QString notes;
};
