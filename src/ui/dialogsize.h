#pragma once

#include <QSize>

class QWidget;

// Fixes a dialog at the given size, or larger where its styled contents need
// more room, so that a style sheet with taller controls never clips them.
void setFixedSizeToFit(QWidget* dialog, QSize size);

// The room between a dialog's edge and its contents.
inline constexpr int DialogMargin = 20;
