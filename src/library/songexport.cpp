/*
 * Writes songs as CSV. The header holds the import's field names without Ignore, and each song
 * follows as one record in the same Name, Artist, BPM, Key, Length, Tags, Notes order. An unknown
 * BPM of 0 is written as an empty field.
 */
#include "songexport.h"

#include "csvwriter.h"
#include "songfields.h"
#include "songimport.h"

QByteArray SongExport::toCsv(const QList<LibrarySong>& songs)
{
    QList<QStringList> records;
    records.reserve(songs.size() + 1);
    QStringList header;
    for (const SongField field : SongImport::allFields()) {
        if (field != SongField::Ignore)
            header.append(SongImport::fieldName(field));
    }
    records.append(header);
    for (const LibrarySong& song : songs) {
        records.append({song.name, song.artist, song.bpm > 0 ? QString::number(song.bpm) : QString(), song.key,
                        formatSongLength(song.lengthSeconds), song.tags, song.notes});
    }
    return CsvWriter::toCsv(records);
}
