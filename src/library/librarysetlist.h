#pragma once

#include <QList>
#include <QString>

// A setlist of the library: songs in order, by id. Its type is one of the
// unit's five kinds (KESTAL_MODE); a song may stand in it more than once.
struct LibrarySetlist {
    qint64 id = 0;
    QString name;
    int type = 0;
    QList<qint64> songIds;
};
