#pragma once

#include <QString>

// A song's or a track's length as people type it and as lists show it.

// Seconds from "m:ss", "h:mm:ss" or plain seconds; an empty text is 0
// (unknown). -1 when the text is none of these.
int parseSongLength(const QString& text);
// "m:ss", or "h:mm:ss" from an hour on; empty for 0 (unknown).
QString formatSongLength(int seconds);
