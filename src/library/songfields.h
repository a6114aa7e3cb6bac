#pragma once

#include "songlength.h"

#include <QString>

// How the library reads and shows a song's fields, shared by the import, the
// page's editors and the command line.

// The longest BPM a song may carry: the unit keeps three digits.
inline constexpr int MaxSongBpm = 999;

// A whole BPM from 1 to MaxSongBpm (decimals are rounded); empty text is 0
// (unknown). -1 when the text is not such a number.
int parseSongBpm(const QString& text);
// Why a song cannot take this name, or an empty text when it can: it must
// not be empty and must fit the unit's 40 characters as sent to it.
QString songNameProblem(const QString& name);
