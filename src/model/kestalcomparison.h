#pragma once

#include "configparams.h"
#include "datadifference.h"
#include "pad.h"
#include "setlist.h"

#include <QList>

class KestalData;

// Compares two copies of a unit's data section by section, and brings chosen
// differences from one copy into the other.
//
// Setlists are paired by name, then the rest by position; within a pair,
// tracks are paired when they are equal, then by name, then the rest in
// order. A pair out of order with the others is reported as moved. Pads are
// compared by mode, bank and pad; a bank that holds the other copy's bank of
// another number is reported as moved.
class KestalComparison {
public:
    enum class Side { Left, Right };

    // "Ableton bank 2 pad 3" for pad 21 of a list, and "Ableton bank 2" for
    // the bank it begins.
    static QString padLocation(int position);
    static QString bankLocation(int firstPad);

    static QList<DataDifference> compare(const KestalData& left, const KestalData& right);
    static QList<DataDifference> compareConfiguration(const ConfigParams& left, const ConfigParams& right);
    static QList<DataDifference> comparePads(const QList<pad>& left, const QList<pad>& right);
    static QList<DataDifference> compareSetlists(const QList<setlist>& left, const QList<setlist>& right);

    // Brings the chosen differences, found by compare(left, right), from one
    // copy into the other: the target is the copy on `targetSide` and is
    // changed in place; the source is the other one, as it was compared.
    // The other differences are left as they are.
    static void apply(const QList<DataDifference>& chosen, KestalData& target, const KestalData& source,
                      Side targetSide);
    static void applyConfiguration(const QList<DataDifference>& chosen, ConfigParams& target,
                                   const ConfigParams& source);
    static void applyPads(const QList<DataDifference>& chosen, QList<pad>& target, const QList<pad>& source,
                          Side targetSide);
    static void applySetlists(const QList<DataDifference>& chosen, QList<setlist>& target, const QList<setlist>& source,
                              Side targetSide);
};
