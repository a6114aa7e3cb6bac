#pragma once

#include "configparams.h"
#include "pad.h"
#include "setlist.h"

#include <QList>
#include <QString>

// The sections a data file holds, by the window's rules: setlists when there
// is at least one, pads only as a whole set of PadCount, the configuration
// when all of its values are there.
struct DataFileSections {
    bool hasSetlists = false;
    bool hasPads = false;
    bool hasConfig = false;
    QList<setlist> setlists;
    QList<pad> pads;
    ConfigParams config;
    // Why a configuration that is there was refused ("\"brightness\" is -5, ...").
    QString configRefusal;

    // False, with the system's reason in error, when the file cannot be
    // opened; a file that opens but holds no usable section gives true with
    // every flag cleared.
    static bool read(const QString& path, DataFileSections& sections, QString* error = nullptr);

    bool isEmpty() const { return !hasSetlists && !hasPads && !hasConfig; }
    // "3 setlists, 80 pads, configuration"; "nothing" when empty.
    QString summary() const;
};
