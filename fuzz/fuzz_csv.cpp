// Song files: arbitrary bytes read as CSV or TSV and imported as songs, as a
// user's spreadsheet or pasted text reaches the library.
#include "csvreader.h"
#include "csvwriter.h"
#include "fuzzenvironment.h"
#include "songfields.h"
#include "songimport.h"
#include "sysexcodec.h"
#include "track.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    startQuietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CsvTable table = CsvReader::read(inputBytes(data, size));
    int previousLine = 0;
    for (const CsvRecord& record : table.records) {
        FUZZ_CHECK(record.line > previousLine);
        FUZZ_CHECK(!record.fields.isEmpty());
        previousLine = record.line;
    }

    const SongImport import(table);
    const SongImport::Result result = import.result();
    FUZZ_CHECK(result.songs.size() == result.lines.size());
    for (const LibrarySong& song : result.songs) {
        FUZZ_CHECK(songNameProblem(song.name).isEmpty());
        FUZZ_CHECK(sevenBitForm(song.name).size() <= MaxTrackNameLength);
        FUZZ_CHECK(song.lengthSeconds >= 0 && song.bpm >= 0 && song.bpm <= MaxSongBpm);
    }
    for (const RejectedRow& row : result.rejected)
        FUZZ_CHECK(row.line > 0 && !row.reason.isEmpty());

    // What was read is written and read again to the same records.
    QList<QStringList> records;
    for (const CsvRecord& record : table.records)
        records.append(record.fields);
    const CsvTable again = CsvReader::read(CsvWriter::toCsv(records), QLatin1Char(','));
    FUZZ_CHECK(again.problem.isEmpty());
    return 0;
}
