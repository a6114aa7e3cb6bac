/*
 * Carries setlist entries between this program, other programs and setlists. write puts the
 * entries on the data twice: as compact JSON under the program's own MIME type, with origin,
 * setlist index and rows, and as tab-separated text. read prefers that JSON and otherwise hands
 * the text to CsvReader::readText, taking each record's fields in the order name, BPM, key,
 * length. Every entry that arrives passes checkEntry, which upper-cases and normalises it for the
 * target setlist's type or says why it cannot go there. insert and take edit a setlist's rows and
 * renumber its markers, and moveToSetlist combines them.
 */
#include "trackclipboard.h"

#include "csvreader.h"
#include "songlength.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

constexpr int SecondsPerMinute = 60;
// Four length digits on the unit allow at most 9999 seconds; parseLength refuses anything longer.
constexpr int MaxLengthSeconds = 9999; // four digits on the unit

const QStringList& headerNames()
{
    // A first text row whose first field is one of these words, trimmed and in any case, is taken
    // as a spreadsheet header and skipped.
    static const QStringList names = {QStringLiteral("name"), QStringLiteral("title"), QStringLiteral("song"),
                                      QStringLiteral("track")};
    return names;
}

bool holdsTrackText(const QString& text)
{
    // Built once; anchoredPattern makes the character class cover the whole text, so a single
    // stray character anywhere fails the match.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QString::fromLatin1(TrackTextCharacters)));
    return pattern.match(text).hasMatch();
}

void renumberMarkers(setlist& list)
{
    // Track lists keep their note fields as they are. In marker lists the note is the marker
    // number, rewritten to row plus one after every insertion or removal, so the numbers run 1, 2,
    // 3 without gaps.
    if (isTrackList(list.type))
        return;
    for (int row = 0; row < list.tracks.size(); ++row)
        list.tracks[row].note = static_cast<quint8>(row + 1);
}

QJsonObject trackObject(const track& entry)
{
    // Only name, BPM, key and length travel in the JSON; note and the extra texts are left out.
    return {{QStringLiteral("name"), entry.name},
            {QStringLiteral("bpm"), entry.bpm},
            {QStringLiteral("key"), entry.key},
            {QStringLiteral("length"), entry.length}};
}

track trackFromObject(const QJsonObject& object)
{
    track entry;
    // A missing or non-string key reads as an empty string, so a partial object still gives an
    // entry for checkEntry to judge; note comes back as 0 and the extra texts empty.
    entry.name = object.value(QStringLiteral("name")).toString();
    entry.bpm = object.value(QStringLiteral("bpm")).toString();
    entry.key = object.value(QStringLiteral("key")).toString();
    entry.length = object.value(QStringLiteral("length")).toString();
    return entry;
}

// A whole BPM from a number with or without decimals; -1 when the text is not one.
int parseBpm(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return -1;
    // Decimals round to the nearest whole number, with halves going away from zero: "119.5" gives
    // 120 and "119.4" gives 119. NaN and infinities are refused first.
    return static_cast<int>(std::lround(value));
}

} // namespace

void TrackClipboard::write(QMimeData& data, const TrackTransfer& transfer, int setlistType)
{
    QJsonArray tracks;
    for (const track& entry : transfer.tracks)
        tracks.append(trackObject(entry));
    QJsonArray rows;
    for (int row : transfer.rows)
        rows.append(row);
    const QJsonObject root = {{QStringLiteral("origin"), transfer.origin},
                              {QStringLiteral("setlist"), transfer.setlistIndex},
                              {QStringLiteral("rows"), rows},
                              {QStringLiteral("tracks"), tracks}};
    // Both formats go on the same data: this program reads the JSON, and other programs see the
    // text from toText.
    data.setData(TrackMimeType, QJsonDocument(root).toJson(QJsonDocument::Compact));
    data.setText(toText(transfer.tracks, setlistType));
}

bool TrackClipboard::canRead(const QMimeData& data)
{
    // Text of whitespace only is not offered; any other text counts, even if no row later passes
    // checking.
    return data.hasFormat(TrackMimeType) || (data.hasText() && !data.text().trimmed().isEmpty());
}

TrackTransfer TrackClipboard::transferOf(const QMimeData& data)
{
    TrackTransfer transfer;
    // Data without the program's type gives an empty object, so the transfer ends up with an empty
    // origin, setlistIndex -1, and no rows or tracks.
    const QJsonObject root = QJsonDocument::fromJson(data.data(TrackMimeType)).object();
    transfer.origin = root.value(QStringLiteral("origin")).toString();
    transfer.setlistIndex = root.value(QStringLiteral("setlist")).toInt(-1);
    for (const QJsonValue row : root.value(QStringLiteral("rows")).toArray())
        transfer.rows.append(row.toInt());
    for (const QJsonValue entry : root.value(QStringLiteral("tracks")).toArray())
        transfer.tracks.append(trackFromObject(entry.toObject()));
    return transfer;
}

TrackRows TrackClipboard::read(const QMimeData& data, int setlistType)
{
    // Data in the program's own type wins over any text on the same clipboard; only foreign data
    // goes through the text parser.
    if (!data.hasFormat(TrackMimeType))
        return fromText(data.text(), setlistType);
    TrackRows result;
    const QList<track> tracks = transferOf(data).tracks;
    for (int position = 0; position < tracks.size(); ++position) {
        track entry = tracks.at(position);
        // checkEntry rewrites the copy (upper case, rounded BPM), so the entry kept is the
        // normalised one. Positions in the messages count from 1.
        const QString problem = checkEntry(entry, setlistType);
        if (problem.isEmpty())
            result.tracks.append(entry);
        else
            result.problems.append(QStringLiteral("Track %1 \"%2\": %3").arg(position + 1).arg(entry.name, problem));
    }
    return result;
}

TrackRows TrackClipboard::fromText(const QString& text, int setlistType)
{
    TrackRows result;
    const CsvTable table = CsvReader::readText(text);
    const QList<CsvRecord>& rows = table.records;
    for (int position = 0; position < rows.size(); ++position) {
        const CsvRecord& row = rows.at(position);
        // Only the first record can be a header: "Name,BPM" on the first line is skipped, but the
        // same row further down is read as a track.
        if (position == 0 && headerNames().contains(row.fields.first().trimmed().toLower()))
            continue;
        QString problem;
        const track entry = entryFromFields(row.fields, setlistType, problem);
        if (problem.isEmpty())
            result.tracks.append(entry);
        else
            result.problems.append(QStringLiteral("Line %1: %2").arg(row.line).arg(problem));
    }
    // The reader's own problem is listed after the row problems, with the line it names; the
    // records the reader returned are still used above.
    if (!table.problem.isEmpty())
        result.problems.append(QStringLiteral("Line %1: %2").arg(table.problemLine).arg(table.problem));
    return result;
}

track TrackClipboard::entryFromFields(const QStringList& fields, int setlistType, QString& problem)
{
    track entry;
    // A missing field reads as empty, so a row holding just a name gives a track with no BPM, key
    // or length.
    entry.name = fields.value(0).trimmed();
    if (isTrackList(setlistType)) {
        entry.bpm = fields.value(1).trimmed();
        entry.key = fields.value(2).trimmed();
        const QString length = fields.value(3).trimmed();
        // The length is turned into plain seconds here, before checkEntry, which then sees digits
        // only: "3:25" is stored as "205".
        const int seconds = parseLength(length);
        if (seconds < 0) {
            problem = QStringLiteral("the length \"%1\" is not minutes:seconds").arg(length);
            return entry;
        }
        // An empty length stays empty, meaning unknown, instead of becoming "0".
        entry.length = length.isEmpty() ? QString() : QString::number(seconds);
    }
    problem = checkEntry(entry, setlistType);
    return entry;
}

QString TrackClipboard::checkEntry(track& entry, int setlistType)
{
    // The name is upper-cased before it is checked, so the length and character tests see the
    // stored form. The entry stays changed even when a problem is returned.
    entry.name = entry.name.toUpper();
    const int nameLimit = isTrackList(setlistType) ? MaxTrackNameLength : MaxMarkerNameChars;
    if (entry.name.isEmpty())
        return QStringLiteral("the name is empty");
    if (entry.name.size() > nameLimit)
        return QStringLiteral("the name is longer than %1 characters").arg(nameLimit);
    if (!holdsTrackText(entry.name))
        return QStringLiteral("the name \"%1\" holds a character a name cannot have (letters, digits, spaces and "
                              "( ) [ ] # & + / only)")
            .arg(entry.name);
    // Marker lists carry names only, so BPM, key and length are cleared here instead of being
    // refused.
    if (!isTrackList(setlistType)) {
        entry.bpm.clear();
        entry.key.clear();
        entry.length.clear();
        return QString();
    }
    if (!entry.bpm.isEmpty()) {
        const int bpm = parseBpm(entry.bpm);
        if (bpm < LowestTrackBpm || bpm > HighestTrackBpm)
            return QStringLiteral("the BPM \"%1\" is not a number from %2 to %3")
                .arg(entry.bpm)
                .arg(LowestTrackBpm)
                .arg(HighestTrackBpm);
        // The BPM is stored as the rounded whole number, so "120.0" becomes "120".
        entry.bpm = QString::number(bpm);
    }
    entry.key = entry.key.toUpper();
    if (!entry.key.isEmpty() && (entry.key.size() > MaxKeyLength || !holdsTrackText(entry.key)))
        return QStringLiteral("the key \"%1\" is not a key of at most %2 characters").arg(entry.key).arg(MaxKeyLength);
    // The length is seconds as text at this point. parseLength also accepts m:ss and refuses
    // anything over 9999.
    if (!entry.length.isEmpty() && parseLength(entry.length) < 0)
        return QStringLiteral("the length \"%1\" is not a number of seconds").arg(entry.length);
    return QString();
}

QString TrackClipboard::toText(const QList<track>& tracks, int setlistType)
{
    QStringList lines;
    for (const track& entry : tracks) {
        if (isTrackList(setlistType))
            lines.append(
                QStringList {entry.name, entry.bpm, entry.key, lengthText(entry.length)}.join(QLatin1Char('\t')));
        else
            lines.append(entry.name);
    }
    // Every line, the last one included, ends in a newline; an empty list of tracks gives an empty
    // text.
    return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString TrackClipboard::lengthText(const QString& seconds)
{
    if (seconds.isEmpty())
        return QString();
    const int total = seconds.toInt();
    // Minutes are not wrapped into hours: 3723 seconds gives "62:03", where formatSongLength gives
    // "1:02:03".
    return QStringLiteral("%1:%2").arg(total / SecondsPerMinute).arg(total % SecondsPerMinute, 2, 10, QLatin1Char('0'));
}

int TrackClipboard::parseLength(const QString& text)
{
    const int seconds = parseSongLength(text);
    return seconds > MaxLengthSeconds ? -1 : seconds;
}

QString TrackClipboard::roomProblem(const setlist& target, int count)
{
    const int limit = trackLimit(target.type);
    // A Logic setlist (limit 20) holding 18 entries takes 2 more but not 3.
    if (target.tracks.size() + count <= limit)
        return QString();
    return QStringLiteral("The setlist \"%1\" holds at most %2 entries. It has %3, so the %4 added do not fit.")
        .arg(target.name)
        .arg(limit)
        .arg(target.tracks.size())
        .arg(count);
}

void TrackClipboard::insert(setlist& target, int row, const QList<track>& tracks)
{
    // A row below 0 inserts at the start and one past the end appends. Successive positions keep
    // the inserted tracks in their given order.
    const qsizetype at = std::clamp<qsizetype>(row, 0, target.tracks.size());
    for (qsizetype i = 0; i < tracks.size(); ++i)
        target.tracks.insert(at + i, tracks.at(i));
    renumberMarkers(target);
}

QList<track> TrackClipboard::take(setlist& source, const QList<int>& rows)
{
    QList<track> taken;
    // Rows outside the setlist are skipped here and again when removing.
    for (int row : rows) {
        if (row >= 0 && row < source.tracks.size())
            taken.append(source.tracks.at(row));
    }
    // Removal runs from the last row back, so the indices still to be removed stay valid; this
    // depends on the rows being ascending. Rows [1, 3] remove index 3 first, then index 1.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
        if (*row >= 0 && *row < source.tracks.size())
            source.tracks.removeAt(*row);
    }
    renumberMarkers(source);
    return taken;
}

QString TrackClipboard::moveToSetlist(QList<setlist>& setlists, int from, const QList<int>& rows, int to)
{
    if (from < 0 || to < 0 || from >= setlists.size() || to >= setlists.size() || from == to)
        return QStringLiteral("The tracks can only go to another setlist.");
    // Source and target are copies, and setlists is written only at the end, so a refusal leaves
    // both setlists as they were.
    setlist source = setlists.at(from);
    QList<track> moving = take(source, rows);
    if (moving.isEmpty())
        return QStringLiteral("No track is selected.");
    setlist target = setlists.at(to);
    QStringList problems;
    for (int position = 0; position < moving.size(); ++position) {
        // Each moving entry is normalised for the target's type; moving into a marker list, for
        // example, clears BPM, key and length.
        const QString problem = checkEntry(moving[position], target.type);
        if (!problem.isEmpty())
            problems.append(QStringLiteral("Track \"%1\": %2").arg(moving.at(position).name, problem));
    }
    // Room is checked only when every entry has passed. An empty answer from roomProblem is
    // removed below, so it does not count as a problem.
    if (problems.isEmpty())
        problems.append(roomProblem(target, moving.size()));
    problems.removeAll(QString());
    if (!problems.isEmpty())
        return problems.join(QLatin1Char('\n'));
    // Appending renumbers the target's markers, just as take already renumbered the source's.
    insert(target, target.tracks.size(), moving);
    setlists[from] = source;
    setlists[to] = target;
    return QString();
}
