/*
 * Turns pasted text into numbered rows of fields. read splits at LF, drops a trailing CR and skips
 * blank lines, picks the separator once from the first non-blank line through detectSeparator,
 * then splits that line and each later one with splitLine, which handles double-quoted fields.
 */
#include "delimitedtext.h"

namespace {

const QChar Quote = QLatin1Char('"');

} // namespace

QChar DelimitedText::detectSeparator(const QString& firstLine)
{
    QChar best = QLatin1Char(',');
    qsizetype bestCount = 0;
    for (const QChar candidate : {QLatin1Char('\t'), QLatin1Char(';'), QLatin1Char(',')}) {
        // Counts separators outside quotes; a tie keeps the earlier candidate, so a line with one
        // tab and one comma picks tab, and a line with none falls back to comma.
        const qsizetype count = splitLine(firstLine, candidate).size() - 1;
        if (count > bestCount) {
            best = candidate;
            bestCount = count;
        }
    }
    return best;
}

QStringList DelimitedText::splitLine(const QString& line, QChar separator)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c != Quote)
                field.append(c);
            else if (i + 1 < line.size() && line.at(i + 1) == Quote)
                field.append(line.at(++i));
            else
                quoted = false;
        } else if (c == Quote && field.trimmed().isEmpty()) {
            // A quote opens a quoted field only before any non-blank text, and leading spaces are
            // dropped; a quote later in a field is kept as text.
            field.clear();
            quoted = true;
        } else if (c == separator) {
            fields.append(field);
            field.clear();
        } else {
            field.append(c);
        }
    }
    // The last field is added after the loop, so "a,b," yields three fields, the third empty.
    fields.append(field);
    return fields;
}

QList<DelimitedRow> DelimitedText::read(const QString& text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    QList<DelimitedRow> rows;
    QChar separator;
    for (int number = 0; number < lines.size(); ++number) {
        QString line = lines.at(number);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        if (separator.isNull())
            separator = detectSeparator(line);
        rows.append({number + 1, splitLine(line, separator)});
    }
    return rows;
}
