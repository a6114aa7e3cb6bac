#pragma once

#include "colors.h"

#include <QColor>
#include <array>

// How each pad colour is drawn on screen, indexed by COLORS.
inline constexpr std::array<QColor, 10> COLOR_TABLE = {
    QColor(100, 149, 237), // BLUE
    QColor(205, 92, 92),   // RED
    QColor(144, 238, 144), // GREEN
    QColor(255, 255, 224), // YELLOW
    QColor(138, 43, 226),  // MAGENTA
    QColor(175, 238, 238), // CYAN
    QColor(255, 165, 0),   // ORANGE
    QColor(245, 245, 245), // WHITE
    QColor(105, 105, 105), // BLACK
    QColor(169, 169, 169), // GREY
};
static_assert(COLOR_TABLE.size() == GREY + 1, "one display colour per pad colour");
