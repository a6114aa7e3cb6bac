#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

// One record of a CSV or TSV text: its fields and the line it starts on,
// counted from 1, so that a rejected row can be named to the user.
struct CsvRecord {
    int line = 0;
    QStringList fields;
};

// A text read as records: the separator found or given, every non-empty
// record, and what could not be read (a quote never closed), with its line.
struct CsvTable {
    QChar separator = QLatin1Char(',');
    QList<CsvRecord> records;
    QString problem;
    int problemLine = 0;
};

// Reads comma, semicolon or tab separated text, as spreadsheets write it and
// as users paste it: fields in double quotes may hold separators, line ends
// and doubled quotes; a UTF-8 byte-order mark is skipped; CR LF, LF and CR
// end a line. Text that is not UTF-8 is read as Latin-1, as older
// spreadsheets on Windows write it. Empty lines are skipped.
class CsvReader {
public:
    // The separator is detected from the first line unless one is given.
    static CsvTable read(const QByteArray& bytes, QChar separator = QChar());
    static CsvTable readText(const QString& text, QChar separator = QChar());
    // The candidate that occurs most often outside quotes in the first line;
    // a comma when there is none.
    static QChar detectSeparator(const QString& text);
    static QString decode(const QByteArray& bytes);
};
