#pragma once

#include "datadifference.h"

#include <QList>
#include <QString>
#include <QStringList>

// How a list of differences reads for one use: the two copies' words and the
// sentence of each kind.
struct DifferenceWording {
    QString changed; // %1 where, %2 left value, %3 right value
    QString added;   // %1 where, %2 right value
    QString removed; // %1 where, %2 left value
    QString moved;   // %1 where, %2 left place, %3 right place

    // What was sent against what the unit gave back, for example
    //   setlist 3 track 17 name: sent "Café" read back "Cafe"
    static const DifferenceWording& readBack();
    // Two copies A and B compared, for example
    //   setlist 3 track 17 name: "Café" in A, "Cafe" in B
    static const DifferenceWording& twoCopies();
    // Two copies shown side by side: "... "Café" on the left, "Cafe" on the right".
    static const DifferenceWording& sideBySide();

    QString describe(const DataDifference& difference) const;
    // One line per difference; beyond `limit` lines, "and N more" for the rest.
    QStringList lines(const QList<DataDifference>& differences, int limit) const;
};
