#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

// One line of pasted text split into fields, with its line number counted from 1.
struct DelimitedRow {
    int line = 0;
    QStringList fields;
};

// Rows pasted from a spreadsheet or a text editor: tab, semicolon or comma
// separated, the separator being the one the first line uses most. A field in
// double quotes may hold the separator and doubled quotes. Empty lines are
// skipped; CR LF and LF end a line.
class DelimitedText {
public:
    static QList<DelimitedRow> read(const QString& text);
    static QChar detectSeparator(const QString& firstLine);
    static QStringList splitLine(const QString& line, QChar separator);
};
