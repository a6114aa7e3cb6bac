#pragma once

#include "configparams.h"
#include "pad.h"
#include "setlist.h"

#include <QList>

class KestalData;

// The data the user edits on the computer: held by value, and cheap to keep
// as a snapshot since the lists share their storage until one of them changes.
struct ComputerCopy {
    QList<setlist> setlists;
    QList<pad> pads;
    ConfigParams config;

    static ComputerCopy of(const KestalData& data);
};

inline bool operator==(const ComputerCopy& a, const ComputerCopy& b)
{
    return a.config == b.config && a.setlists == b.setlists && a.pads == b.pads;
}
inline bool operator!=(const ComputerCopy& a, const ComputerCopy& b)
{
    return !(a == b);
}
