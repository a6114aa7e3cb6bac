/*
 * Maps the columns of a read CSV table to song fields and reads each data row into a song. The
 * constructor guesses whether the first record is a header and then guesses the mapping.
 * setHasHeader makes that guess again, while setField changes one column and keeps each field on
 * at most one column. result applies the current mapping to every row after the header, so it can
 * be called again after the mapping changes.
 */
#include "songimport.h"

#include "songfields.h"

#include <QHash>

#include <algorithm>

namespace {

// Header words as spreadsheets and setlist tools name their columns.
const QHash<QString, SongField>& headerWords()
{
    // Keys are lower case with no surrounding spaces, which matches how guessField normalises a
    // header: "  Title " finds Name. Several words lead to the same field; guessMapping gives that
    // field to the first column that names it.
    static const QHash<QString, SongField> words = {
        {QStringLiteral("name"), SongField::Name},       {QStringLiteral("song"), SongField::Name},
        {QStringLiteral("title"), SongField::Name},      {QStringLiteral("track"), SongField::Name},
        {QStringLiteral("song name"), SongField::Name},  {QStringLiteral("artist"), SongField::Artist},
        {QStringLiteral("band"), SongField::Artist},     {QStringLiteral("performer"), SongField::Artist},
        {QStringLiteral("composer"), SongField::Artist}, {QStringLiteral("bpm"), SongField::Bpm},
        {QStringLiteral("tempo"), SongField::Bpm},       {QStringLiteral("key"), SongField::Key},
        {QStringLiteral("length"), SongField::Length},   {QStringLiteral("duration"), SongField::Length},
        {QStringLiteral("time"), SongField::Length},     {QStringLiteral("tags"), SongField::Tags},
        {QStringLiteral("tag"), SongField::Tags},        {QStringLiteral("genre"), SongField::Tags},
        {QStringLiteral("notes"), SongField::Notes},     {QStringLiteral("note"), SongField::Notes},
        {QStringLiteral("comment"), SongField::Notes},   {QStringLiteral("comments"), SongField::Notes},
    };
    return words;
}

// The order columns are taken in when the file has no header.
const QList<SongField> PlainOrder = {SongField::Name,   SongField::Artist, SongField::Bpm,  SongField::Key,
                                     SongField::Length, SongField::Tags,   SongField::Notes};

} // namespace

SongImport::SongImport(CsvTable table)
    : m_table(std::move(table))
{
    // An empty table has no header. Otherwise the first record counts as a header when any one of
    // its texts is a known word, so "Song,x,y" counts as a header even though two of its texts are
    // unknown.
    if (!m_table.records.isEmpty()) {
        const QStringList& first = m_table.records.first().fields;
        m_hasHeader = std::any_of(first.cbegin(), first.cend(),
                                  [](const QString& text) { return guessField(text) != SongField::Ignore; });
    }
    // The mapping is guessed only after the header decision, because with a header it comes from
    // the first record's texts.
    guessMapping();
}

SongField SongImport::guessField(const QString& header)
{
    // Unknown words give Ignore, which the header guess reads as "not a header word".
    return headerWords().value(header.trimmed().toLower(), SongField::Ignore);
}

QString SongImport::fieldName(SongField field)
{
    switch (field) {
    case SongField::Ignore:
        return QStringLiteral("(not imported)");
    case SongField::Name:
        return QStringLiteral("Name");
    case SongField::Artist:
        return QStringLiteral("Artist");
    case SongField::Bpm:
        return QStringLiteral("BPM");
    case SongField::Key:
        return QStringLiteral("Key");
    case SongField::Length:
        return QStringLiteral("Length");
    case SongField::Tags:
        return QStringLiteral("Tags");
    case SongField::Notes:
        return QStringLiteral("Notes");
    }
    // Reached only for a value outside the enum.
    return QString();
}

QList<SongField> SongImport::allFields()
{
    return {SongField::Ignore, SongField::Name,   SongField::Artist, SongField::Bpm,
            SongField::Key,    SongField::Length, SongField::Tags,   SongField::Notes};
}

void SongImport::setHasHeader(bool hasHeader)
{
    // Changing the header choice throws away columns that were set by hand, because the mapping is
    // guessed afresh.
    m_hasHeader = hasHeader;
    guessMapping();
}

int SongImport::columnCount() const
{
    // The widest record sets the column count, so a row with more fields than the header adds
    // columns too.
    int count = 0;
    for (const CsvRecord& record : m_table.records)
        count = std::max(count, static_cast<int>(record.fields.size()));
    return count;
}

QStringList SongImport::columnTitles() const
{
    QStringList titles;
    // With a header, titles come from the first record. Blank or missing texts fall back to
    // "Column n", numbered from 1.
    const QStringList header = m_hasHeader ? m_table.records.first().fields : QStringList();
    for (int column = 0; column < columnCount(); ++column) {
        const QString text = header.value(column).trimmed();
        titles.append(text.isEmpty() ? QStringLiteral("Column %1").arg(column + 1) : text);
    }
    return titles;
}

void SongImport::setField(int column, SongField field)
{
    // A column outside the mapping is ignored without any report.
    if (column < 0 || column >= m_mapping.size())
        return;
    // A field comes from one column: the column that had it gives it up.
    if (field != SongField::Ignore)
        std::replace(m_mapping.begin(), m_mapping.end(), field, SongField::Ignore);
    m_mapping[column] = field;
}

void SongImport::guessMapping()
{
    const int columns = columnCount();
    // Every column starts as ignored; the guesses below only fill columns in.
    m_mapping = QList<SongField>(columns, SongField::Ignore);
    for (int column = 0; column < columns; ++column) {
        if (m_hasHeader) {
            const SongField field = guessField(m_table.records.first().fields.value(column));
            // A field already given to an earlier column is not given again. With the headers
            // "Title, Song", the first column becomes Name and the second stays ignored.
            if (field != SongField::Ignore && !m_mapping.contains(field))
                m_mapping[column] = field;
        } else {
            // Without a header, columns follow the plain order, and columns past the seventh are
            // ignored.
            m_mapping[column] = PlainOrder.value(column, SongField::Ignore);
        }
    }
}

QString SongImport::fieldOf(const CsvRecord& record, SongField field) const
{
    // The field's column is its position in the mapping. An unmapped field, or a record too short
    // to reach that column, gives an empty text. Texts are trimmed.
    const qsizetype column = m_mapping.indexOf(field);
    return column < 0 ? QString() : record.fields.value(column).trimmed();
}

QString SongImport::readRecord(const CsvRecord& record, LibrarySong& song) const
{
    // Fields are checked in a fixed order: name, then length, then BPM. The first one that fails
    // is the row's only reason; the remaining fields cannot fail.
    song.name = fieldOf(record, SongField::Name);
    const QString nameProblem = songNameProblem(song.name);
    if (!nameProblem.isEmpty())
        return nameProblem;
    const QString lengthText = fieldOf(record, SongField::Length);
    song.lengthSeconds = parseSongLength(lengthText);
    // A negative length means that the text could not be read.
    if (song.lengthSeconds < 0)
        return QStringLiteral("the length \"%1\" is not m:ss, h:mm:ss or seconds").arg(lengthText);
    const QString bpmText = fieldOf(record, SongField::Bpm);
    song.bpm = parseSongBpm(bpmText);
    if (song.bpm < 0)
        return QStringLiteral("the BPM \"%1\" is not a number from 1 to %2").arg(bpmText).arg(MaxSongBpm);
    song.artist = fieldOf(record, SongField::Artist);
    song.key = fieldOf(record, SongField::Key);
    song.tags = fieldOf(record, SongField::Tags);
    song.notes = fieldOf(record, SongField::Notes);
    return QString();
}

SongImport::Result SongImport::result() const
{
    Result result;
    // Without a name column no row can become a song, so every row after the header is rejected
    // with the same reason.
    if (!m_mapping.contains(SongField::Name)) {
        for (const CsvRecord& record : m_table.records.mid(m_hasHeader ? 1 : 0))
            result.rejected.append({record.line, QStringLiteral("no column is imported as the name")});
        return result;
    }
    // The header's width is the expected width only when there is a header; 0 turns the check
    // below off.
    const qsizetype expectedFields = m_hasHeader ? m_table.records.first().fields.size() : 0;
    // A row is refused only when its extra fields hold text, so trailing empty fields, as a
    // trailing separator gives, still pass.
    for (const CsvRecord& record : m_table.records.mid(m_hasHeader ? 1 : 0)) {
        // Fields beyond the header's usually mean an unquoted separator inside a text.
        if (expectedFields > 0 && record.fields.size() > expectedFields
            && !record.fields.mid(expectedFields).join(QString()).trimmed().isEmpty()) {
            result.rejected.append(
                {record.line,
                 QStringLiteral("%1 fields where the header has %2").arg(record.fields.size()).arg(expectedFields)});
            continue;
        }
        LibrarySong song;
        const QString problem = readRecord(record, song);
        if (!problem.isEmpty()) {
            result.rejected.append({record.line, problem});
            continue;
        }
        result.songs.append(song);
        // lines stays parallel to songs: the song at index i came from line lines[i].
        result.lines.append(record.line);
    }
    // A reading problem of the table is listed last, at its own line, because the records after it
    // were never read.
    if (!m_table.problem.isEmpty())
        result.rejected.append({m_table.problemLine, m_table.problem + QStringLiteral("; the rest is not read")});
    return result;
}
