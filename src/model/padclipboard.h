#pragma once

#include "kestalmode.h"
#include "pad.h"

#include <QList>
#include <QString>
#include <QStringList>

class QMimeData;

// The clipboard's type for pads: one pad, a bank of four or a whole mode.
inline const QString PadMimeType = QStringLiteral("application/x-folvar-kestal-pads");
inline constexpr int PadsPerMode = 16;

// Pads on the clipboard, with the mode whose function table their ids belong to.
struct PadCopy {
    KESTAL_MODE mode = UNKNOWN_MODE;
    int first = -1; // where they were copied from
    QList<pad> pads;
};

// Copying, pasting and swapping pads in the list of 80 (ordered by mode, bank
// and position). Function ids differ between modes, so pads that change mode
// take their functions by name; a function the new mode lacks refuses the
// whole paste or swap, naming it, rather than turning into no function.
class PadClipboard {
public:
    // Copies `count` pads (1, 4 or 16) from `first`.
    static void write(QMimeData& data, const QList<pad>& pads, int first, int count);
    static bool canRead(const QMimeData& data);
    static PadCopy read(const QMimeData& data);

    static KESTAL_MODE modeOf(int position) { return static_cast<KESTAL_MODE>(position / PadsPerMode); }
    // "pad", "bank" or "mode" for 1, 4 or 16 pads.
    static QString scopeName(int count);
    // Where `count` pads from `first` lie, as the window names them:
    // "pad 3 of bank 2, Ableton", "bank 2, Ableton" or "Ableton".
    static QString placeName(int first, int count);
    // Where `count` pads pasted at `position` start: the pad itself, its
    // bank's first pad or its mode's first pad; -1 for another count.
    static int scopeStart(int count, int position);

    // Rewrites the pads' function ids from one mode's table to another's; one
    // line per function the target mode lacks.
    static QStringList translate(QList<pad>& pads, KESTAL_MODE from, KESTAL_MODE to);
    // Pastes onto the pad, bank or mode at `position`; changes nothing and
    // returns the problems when a function does not exist there.
    static QStringList paste(QList<pad>& pads, const PadCopy& copy, int position);
    // Exchanges `count` pads at `first` with as many at `second`.
    static QStringList swap(QList<pad>& pads, int first, int second, int count);
};
