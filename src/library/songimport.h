#pragma once

#include "csvreader.h"
#include "librarysong.h"

#include <QList>
#include <QString>
#include <QStringList>

// The fields a column of an import may fill.
enum class SongField { Ignore, Name, Artist, Bpm, Key, Length, Tags, Notes };

// A row of an import that does not become a song, and why.
struct RejectedRow {
    int line = 0;
    QString reason;
};

// Turns a read CSV table into songs: which column fills which field (guessed
// from the header, changeable), and every row that cannot be read with its
// line and reason. Nothing is dropped without being listed.
class SongImport {
public:
    struct Result {
        QList<LibrarySong> songs;
        QList<int> lines; // the line of each song
        QList<RejectedRow> rejected;
    };

    explicit SongImport(CsvTable table);

    // Whether the first record names the columns; guessed from its texts.
    bool hasHeader() const { return m_hasHeader; }
    void setHasHeader(bool hasHeader);
    int columnCount() const;
    // The header's texts, or "Column 1".. without a header.
    QStringList columnTitles() const;
    QList<SongField> mapping() const { return m_mapping; }
    void setField(int column, SongField field);
    const CsvTable& table() const { return m_table; }

    Result result() const;

    static SongField guessField(const QString& header);
    static QString fieldName(SongField field);
    static QList<SongField> allFields();

private:
    void guessMapping();
    // Fills the song from the record; the reason when a field cannot be read.
    QString readRecord(const CsvRecord& record, LibrarySong& song) const;
    QString fieldOf(const CsvRecord& record, SongField field) const;

    CsvTable m_table;
    bool m_hasHeader = false;
    QList<SongField> m_mapping;
};
