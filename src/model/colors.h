#pragma once

#include <QtGlobal>

// Pad colours; Colors_toString holds their display names.
enum COLORS : qint32 {
    BLUE = 0,
    RED = 1,
    GREEN = 2,
    YELLOW = 3,
    MAGENTA = 4,
    CYAN = 5,
    ORANGE = 6,
    WHITE = 7,
    BLACK = 8,
    GREY = 9,
};
