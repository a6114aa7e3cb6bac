#pragma once

#include "librarysong.h"

#include <QByteArray>
#include <QList>

// Songs as a CSV file with a header that the import maps back by itself:
// Name, Artist, BPM, Key, Length (m:ss), Tags, Notes.
class SongExport {
public:
    static QByteArray toCsv(const QList<LibrarySong>& songs);
};
