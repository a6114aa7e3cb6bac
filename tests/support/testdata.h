#pragma once

// Setlists, tracks, configurations and byte patterns for the suites.

#include "configparams.h"
#include "setlist.h"
#include "track.h"

#include <QByteArray>
#include <QString>

inline track makeTrack(const QString& name, const QString& bpm, const QString& key, const QString& length, int note = 0)
{
    track entry;
    entry.name = name;
    entry.bpm = bpm;
    entry.key = key;
    entry.length = length;
    entry.note = static_cast<quint8>(note);
    return entry;
}

// A setlist of generated tracks. Track i is named trackName.arg(firstNumber + i), has the marker
// i + 1, and its other fields differ from its neighbours' while staying within what the unit
// keeps, however many tracks there are: bpm 100 + i % 50, key "K" + i % 10, length 60 + i.
inline setlist makeSetlist(int type, int trackCount, const QString& name = QStringLiteral("Set"),
                           const QString& trackName = QStringLiteral("T%1"), int firstNumber = 0)
{
    setlist list;
    list.type = type;
    list.name = name;
    for (int i = 0; i < trackCount; ++i)
        list.tracks.append(makeTrack(trackName.arg(firstNumber + i), QString::number(100 + i % 50),
                                     QStringLiteral("K%1").arg(i % 10), QString::number(60 + i), i + 1));
    return list;
}

// A configuration away from the defaults in every field.
inline ConfigParams makeConfig(quint32 displayMode = 2, quint32 theme = 1, quint32 brightness = 55, quint32 mode = 7,
                               bool midiIn = true)
{
    ConfigParams config;
    config.displayMode = displayMode;
    config.theme = theme;
    config.brightness = brightness;
    config.mode = mode;
    config.midiIn = midiIn;
    return config;
}

// Bytes that repeat only every 256, so that a shifted or swapped block shows.
inline QByteArray patternBytes(int size, char seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i * 7);
    return bytes;
}
