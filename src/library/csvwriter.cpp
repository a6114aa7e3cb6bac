/*
 * Joins each record's fields with commas and ends every record with CR LF, quoting only the fields
 * that need it. It returns the text as UTF-8 behind a byte-order mark.
 */
#include "csvwriter.h"

namespace {

QString quotedWhenNeeded(const QString& field)
{
    // Leading or trailing blanks also force quotes, so they survive. For example, say "hi" becomes
    // "say ""hi""", with each inner quote doubled.
    const bool needsQuotes = field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"'))
        || field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r')) || field.trimmed() != field;
    if (!needsQuotes)
        return field;
    QString escaped = field;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

QByteArray CsvWriter::toCsv(const QList<QStringList>& records)
{
    QString text;
    for (const QStringList& record : records) {
        QStringList fields;
        fields.reserve(record.size());
        for (const QString& field : record)
            fields.append(quotedWhenNeeded(field));
        text += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    // With no records, the result is the byte-order mark alone.
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}
