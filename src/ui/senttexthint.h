#pragma once

#include <QString>

class QLineEdit;

// Keeps the editor's tooltip telling how the unit will receive its text when a
// typed character will change on the way (an accent dropped, a "<" removed):
// "Sent to the Kestal as: CAFE". Otherwise the tooltip is the given text.
void showSentTextInTooltip(QLineEdit* editor, const QString& tooltip);
