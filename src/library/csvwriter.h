#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Writes records as CSV that spreadsheets open as they are: comma separated,
// UTF-8 with a byte-order mark, CR LF line ends, a field quoted when it holds
// a comma, a quote, a line end or blanks at its ends.
class CsvWriter {
public:
    static QByteArray toCsv(const QList<QStringList>& records);
};
