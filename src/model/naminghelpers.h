#pragma once

#include <QString>

// The name itself, or "SL" and the number when the name is empty.
QString formatSetlistName(const QString& name, int type, int number);
// Resource path of a mode's logo; ":/icons/" alone for a value outside the modes.
QString modeLogo(int mode);
// The text inside the first non-empty pair of parentheses, or the text itself.
QString extractTextInParentheses(const QString& text);
// Seconds as minutes and seconds, each at least two digits: 605 is "10:05".
QString minutesAndSeconds(int seconds);
