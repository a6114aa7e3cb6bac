/*
 * Turns CSV or TSV bytes into records. decode strips a UTF-8 byte-order mark and falls back to
 * Latin-1, detectSeparator picks tab, semicolon or comma from the first line, and Parser walks the
 * text once. Parser keeps its position, the current line and the line of the last opened quote, so
 * the table can name where each record starts and where an unclosed quote began. readRecord hands
 * a field to readQuoted when it begins with a quote and calls skipLineEnd at each line end; blank
 * records are dropped.
 */
#include "csvreader.h"

#include <QStringDecoder>

#include <array>

namespace {

constexpr QChar Quote = QLatin1Char('"');
constexpr QChar LineFeed = QLatin1Char('\n');
constexpr QChar CarriageReturn = QLatin1Char('\r');
// Checked on the raw bytes before decoding, so the mark never reaches the first field.
const QByteArray Utf8ByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

bool isLineEnd(QChar character)
{
    return character == LineFeed || character == CarriageReturn;
}

bool isBlank(const QStringList& fields)
{
    // A blank line parses as one empty or whitespace-only field; a line such as ",," gives three
    // fields and is kept.
    return fields.size() == 1 && fields.first().trimmed().isEmpty();
}

// Walks the text once, field by field; a record may span lines inside quotes.
class Parser {
public:
    Parser(const QString& text, QChar separator)
        : m_text(text)
        , m_separator(separator)
    {
    }

    void run(CsvTable& table)
    {
        while (m_position < m_text.size()) {
            // The start line is taken before reading, because a quoted field may carry the record
            // over several lines.
            const int firstLine = m_line;
            QStringList fields;
            if (!readRecord(fields)) {
                // Reading stops at the first unclosed quote; records read before it stay in the
                // table.
                table.problem = QStringLiteral("a quote opened on line %1 is never closed").arg(m_quoteLine);
                table.problemLine = m_quoteLine;
                return;
            }
            if (!isBlank(fields))
                table.records.append({firstLine, fields});
        }
    }

private:
    // False when the text ends inside quotes.
    bool readRecord(QStringList& fields)
    {
        QString field;
        while (m_position < m_text.size()) {
            const QChar character = m_text.at(m_position);
            // A quote opens a quoted field only when nothing but whitespace came before it in the
            // field, and that whitespace is dropped; in ab"c the quote stays as text.
            if (character == Quote && field.trimmed().isEmpty()) {
                field.clear();
                if (!readQuoted(field))
                    return false;
            } else if (character == m_separator) {
                fields.append(field);
                field.clear();
                ++m_position;
            } else if (isLineEnd(character)) {
                skipLineEnd();
                break;
            } else {
                field.append(character);
                ++m_position;
            }
        }
        // The last field is appended even when empty, so "a,b," gives three fields.
        fields.append(field);
        return true;
    }

    // From the opening quote to the closing one; what follows the closing
    // quote up to the separator is kept, as spreadsheets do.
    bool readQuoted(QString& field)
    {
        m_quoteLine = m_line;
        ++m_position;
        while (m_position < m_text.size()) {
            const QChar character = m_text.at(m_position);
            if (character == Quote) {
                // A doubled quote inside quotes stands for one quote character: "say ""hi""" reads
                // as say "hi".
                if (m_position + 1 < m_text.size() && m_text.at(m_position + 1) == Quote) {
                    field.append(Quote);
                    m_position += 2;
                    continue;
                }
                ++m_position;
                return true;
            }
            if (isLineEnd(character)) {
                skipLineEnd();
                // Every line end inside quotes becomes a single LF, whether it was CR LF, LF or
                // CR.
                field.append(LineFeed);
                continue;
            }
            field.append(character);
            ++m_position;
        }
        return false;
    }

    void skipLineEnd()
    {
        // CR LF counts as one line end; a lone CR or LF advances the line count once.
        if (m_text.at(m_position) == CarriageReturn && m_position + 1 < m_text.size()
            && m_text.at(m_position + 1) == LineFeed)
            ++m_position;
        ++m_position;
        ++m_line;
    }

    const QString& m_text;
    const QChar m_separator;
    qsizetype m_position = 0;
    int m_line = 1;
    int m_quoteLine = 0;
};

} // namespace

QString CsvReader::decode(const QByteArray& bytes)
{
    const QByteArray body = bytes.startsWith(Utf8ByteOrderMark) ? bytes.mid(Utf8ByteOrderMark.size()) : bytes;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    // Any invalid UTF-8 sequence makes the whole text read as Latin-1, which decodes every byte.
    if (utf8.hasError())
        return QString::fromLatin1(body);
    return text;
}

QChar CsvReader::detectSeparator(const QString& text)
{
    // In order of preference when two occur equally often.
    const std::array<QChar, 3> candidates = {QLatin1Char('\t'), QLatin1Char(';'), QLatin1Char(',')};
    std::array<int, 3> counts = {0, 0, 0};
    bool quoted = false;
    // Each quote toggles the quoted state, so a doubled quote leaves it unchanged. Scanning stops
    // at the first line end outside quotes.
    for (const QChar character : text) {
        if (character == Quote)
            quoted = !quoted;
        else if (!quoted && isLineEnd(character))
            break;
        for (std::size_t index = 0; index < candidates.size(); ++index) {
            if (!quoted && character == candidates.at(index))
                ++counts.at(index);
        }
    }
    // Starting from the comma and replacing only on a strictly higher count gives the comma when
    // no candidate occurs. With counts tab 2, semicolon 2, comma 0: tab beats comma, then
    // semicolon only ties and does not replace it, so tab wins.
    std::size_t best = candidates.size() - 1;
    for (std::size_t index = 0; index < candidates.size(); ++index) {
        if (counts.at(index) > counts.at(best))
            best = index;
    }
    return candidates.at(best);
}

CsvTable CsvReader::read(const QByteArray& bytes, QChar separator)
{
    return readText(decode(bytes), separator);
}

CsvTable CsvReader::readText(const QString& text, QChar separator)
{
    CsvTable table;
    // A null QChar asks for detection; any other character is used as given.
    table.separator = separator.isNull() ? detectSeparator(text) : separator;
    Parser(text, table.separator).run(table);
    return table;
}
