// FileManager's data-file sections and the setlist PDF.
#include "filemanager.h"

#include "nametables.h"
#include "naminghelpers.h"
#include "wholefilewriter.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonValue>
#include <QLocale>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

constexpr int MidiDataModulo = 128;
constexpr int FunctionIdModulo = 256;
constexpr int ConfigKeyCount = 5;
constexpr int MaxBrightness = 100;
constexpr int PdfResolution = 1200;
constexpr qreal PdfMarginMm = 20.0;

// Reads the file at path as a JSON object. False when it cannot be opened (no
// message) or does not hold an object (formatError logged).
bool readRootObject(const QString& path, const char* formatError, QJsonObject& root)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    file.close();
    if (!document.isObject()) {
        qDebug() << formatError;
        return false;
    }
    root = document.object();
    return true;
}

// A section is stored one level down under its own name: root.key.key.
QJsonArray sectionArray(const QJsonObject& root, const QString& key)
{
    return root.value(key).toObject().value(key).toArray();
}

QString cutText(const QJsonObject& object, const QString& key, int maxLength)
{
    return object.value(key).toString().left(maxLength);
}

// A truncating remainder: a negative value keeps its sign.
qint32 intModulo(const QJsonObject& object, const QString& key, int modulo)
{
    return object.value(key).toInt() % modulo;
}

track trackFromJson(const QJsonObject& object)
{
    track entry;
    entry.name = cutText(object, QStringLiteral("name"), MaxTrackNameLength);
    entry.bpm = cutText(object, QStringLiteral("bpm"), MaxBpmLength);
    entry.key = cutText(object, QStringLiteral("key"), MaxKeyLength);
    entry.length = cutText(object, QStringLiteral("length"), MaxLengthDigits);
    entry.note = static_cast<quint8>(object.value(QStringLiteral("note")).toInt());
    return entry;
}

QJsonObject trackToJson(const track& entry)
{
    QJsonObject object;
    object.insert(QStringLiteral("name"), entry.name);
    object.insert(QStringLiteral("bpm"), entry.bpm);
    object.insert(QStringLiteral("key"), entry.key);
    object.insert(QStringLiteral("length"), entry.length);
    object.insert(QStringLiteral("note"), entry.note);
    return object;
}

// Reads the members "<prefix>note", "<prefix>channel" ... into a message.
midiStatusMessage messageFromJson(const QJsonObject& object, const QString& prefix)
{
    midiStatusMessage message;
    message.note = intModulo(object, prefix + QStringLiteral("note"), MidiDataModulo);
    message.value = intModulo(object, prefix + QStringLiteral("value"), MidiDataModulo);
    message.channel = intModulo(object, prefix + QStringLiteral("channel"), MidiDataModulo);
    message.cc = intModulo(object, prefix + QStringLiteral("cc"), MidiDataModulo);
    message.active = intModulo(object, prefix + QStringLiteral("active"), MidiDataModulo);
    return message;
}

void insertMessage(QJsonObject& object, const QString& prefix, const midiStatusMessage& message)
{
    object.insert(prefix + QStringLiteral("note"), message.note);
    object.insert(prefix + QStringLiteral("channel"), message.channel);
    object.insert(prefix + QStringLiteral("value"), message.value);
    object.insert(prefix + QStringLiteral("cc"), message.cc);
    object.insert(prefix + QStringLiteral("active"), message.active);
}

// A negative sub-index still names one of the four slots.
int customMessageSlot(const QJsonObject& object)
{
    const int slotCount = static_cast<int>(std::tuple_size<decltype(pad::midiInNote)>::value);
    const int subIndex = object.value(QStringLiteral("midiInNote_subIndex")).toInt();
    return (subIndex % slotCount + slotCount) % slotCount;
}

pad padFromJson(const QJsonObject& object)
{
    pad imported;
    imported.name = object.value(QStringLiteral("name")).toString();
    imported.color = object.value(QStringLiteral("color")).toInt();
    imported.midiInTrig = messageFromJson(object, QStringLiteral("midiInTrig_"));
    imported.short_fct = intModulo(object, QStringLiteral("short_fct"), FunctionIdModulo);
    imported.double_fct = intModulo(object, QStringLiteral("double_fct"), FunctionIdModulo);
    imported.long_fct = intModulo(object, QStringLiteral("long_fct"), FunctionIdModulo);
    // Slots the file does not list keep the messages a new pad starts with.
    imported.midiInNote.fill(defaultMidiStatusMessage());
    const QJsonArray customMessages = object.value(QStringLiteral("midiInNote")).toArray();
    for (const QJsonValue& element : customMessages) {
        const QJsonObject messageObject = element.toObject();
        imported.midiInNote[customMessageSlot(messageObject)] =
            messageFromJson(messageObject, QStringLiteral("midiInNote_"));
    }
    return imported;
}

QJsonObject padToJson(const pad& exported, int position)
{
    QJsonObject object;
    object.insert(QStringLiteral("btnIndex"), buttonIndexOfPad(position));
    object.insert(QStringLiteral("name"), exported.name);
    object.insert(QStringLiteral("color"), exported.color);
    object.insert(QStringLiteral("short_fct"), exported.short_fct);
    object.insert(QStringLiteral("double_fct"), exported.double_fct);
    object.insert(QStringLiteral("long_fct"), exported.long_fct);
    // Kept for the device's record layout; nothing reads them back.
    object.insert(QStringLiteral("long_release"), 0);
    object.insert(QStringLiteral("alternatve_fct"), 0);
    insertMessage(object, QStringLiteral("midiInTrig_"), exported.midiInTrig);
    QJsonArray customMessages;
    for (int slot = 0; slot < static_cast<int>(exported.midiInNote.size()); ++slot) {
        QJsonObject messageObject;
        messageObject.insert(QStringLiteral("midiInNote_subIndex"), slot);
        insertMessage(messageObject, QStringLiteral("midiInNote_"), exported.midiInNote.at(slot));
        customMessages.append(messageObject);
    }
    object.insert(QStringLiteral("midiInNote"), customMessages);
    return object;
}

// Files in users' hands store "theme" 0 for day and "midiIn" 0 for an enabled
// input; both directions go through these four functions.
int themeToFile(quint32 theme)
{
    return theme != 0 ? 0 : 1;
}

quint32 themeFromFile(int value)
{
    return value == 0 ? 1 : 0;
}

// The values the unit takes for the members it stores as numbers; a value
// outside them would reach the unit as a different number (-5 as 4294967291).
// Members without a range here are read as they always were. A refused value
// is explained in problem.
bool configValueFits(const QString& key, double value, QString* problem)
{
    qint64 highest = -1;
    if (key == QLatin1String("displayMode"))
        highest = DisplayModes_toString.size() - 1;
    else if (key == QLatin1String("brightness"))
        highest = MaxBrightness;
    else if (key == QLatin1String("mode"))
        highest = RunMode_toString.size() - 1;
    if (highest < 0 || (value == std::trunc(value) && value >= 0 && value <= highest))
        return true;
    const QString reason = QStringLiteral("\"%1\" is %2, the unit takes a whole number from 0 to %3")
                               .arg(key, QString::number(value, 'g', QLocale::FloatingPointShortest))
                               .arg(highest);
    qWarning().noquote() << QStringLiteral("Configuration not imported: ") + reason;
    if (problem)
        *problem = reason;
    return false;
}

int midiInToFile(bool enabled)
{
    return enabled ? 0 : 1;
}

bool midiInFromFile(int value)
{
    return value == 0;
}

// Minutes without leading zeros, seconds on two digits: 215 is "3:35".
QString formatPdfLength(const QString& seconds)
{
    const int total = seconds.toInt();
    return QStringLiteral("%1:%2").arg(total / 60).arg(total % 60, 2, 10, QLatin1Char('0'));
}

QString logoBase64()
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(QStringLiteral(":/images/icons/folvar_black.png")).save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

QString headerCell(const QString& title)
{
    return QStringLiteral("<td><strong>") + title + QStringLiteral("</strong></td>");
}

QString centredCell(const QString& text)
{
    return QStringLiteral("<td style=\"text-align: center;\">") + text.toHtmlEscaped() + QStringLiteral("</td>");
}

struct PdfColumns {
    bool bpm;
    bool key;
    bool length;
};

QString pdfHeaderRow(bool trackList, const PdfColumns& columns)
{
    QString row = QStringLiteral("<tr>")
        + headerCell(QStringLiteral("Track name &nbsp; &nbsp; &nbsp;&nbsp; &nbsp; &nbsp; &nbsp;&nbsp; &nbsp; "
                                    "&nbsp; &nbsp;&nbsp;"));
    if (trackList && columns.bpm)
        row += headerCell(QStringLiteral(" &nbsp; &nbsp;BPM &nbsp; &nbsp;"));
    if (trackList && columns.key)
        row += headerCell(QStringLiteral(" &nbsp; &nbsp; Key &nbsp; &nbsp;"));
    if (trackList && columns.length)
        row += headerCell(QStringLiteral(" &nbsp; &nbsp; Length &nbsp; &nbsp;"));
    return row + QStringLiteral("</tr>");
}

// Setlists of type 5 print four extra cells per entry.
constexpr int ExtraCellSetlistType = 5;
constexpr int PrintedExtraCells = 4;

QString pdfEntryRow(const track& entry, int setlistType, const PdfColumns& columns)
{
    const bool trackList = isTrackList(setlistType);
    QString row = QStringLiteral("<tr><td>") + entry.name.toHtmlEscaped() + QStringLiteral("</td>");
    if (trackList && columns.bpm)
        row += centredCell(entry.bpm);
    if (trackList && columns.key)
        row += centredCell(entry.key);
    if (trackList && columns.length)
        row += centredCell(formatPdfLength(entry.length));
    if (setlistType == ExtraCellSetlistType) {
        for (int cell = 0; cell < PrintedExtraCells; ++cell)
            row += centredCell(entry.extraTexts.at(cell));
    }
    return row + QStringLiteral("</tr>");
}

QString setlistHtml(const setlist& list, const PdfColumns& columns)
{
    QString html = QStringLiteral("<p style='color: black; font-size: 28px;'>"
                                  "<div style='overflow: auto;'><div style='float: center;'><img src=\""
                                  "data:image/png;base64,")
        + logoBase64()
        + QStringLiteral("\" height='50' alt='Folvar Image' /></div></p>"
                         "<h2 style='color: black; font-size: 40px;'> Setlist: ")
        + list.name.toHtmlEscaped()
        + QStringLiteral("</h2><table class=\"center\" style='color: black; font-size: 20px;'>");
    html += pdfHeaderRow(isTrackList(list.type), columns);
    for (const track& entry : list.tracks)
        html += pdfEntryRow(entry, list.type, columns);
    return html + QStringLiteral("</table>");
}

// The sheet lies on the stage floor and is read from about two metres: the
// table never prints under MinTablePoints, and the widest content (the table
// as a rule) fills FilledWidthShare of the printable width when that is larger.
constexpr qreal TableCssPixels = 20.0;
constexpr qreal MinTablePoints = 28.0;
constexpr qreal FilledWidthShare = 0.9;

// A heading tag brings a relative size that the layout prefers over the size
// the markup gives it, which prints the heading smaller than the table.
// Drops the relative size wherever an absolute one is given.
void keepAbsoluteFontSizes(QTextDocument& document)
{
    struct Span {
        int start;
        int length;
        QTextCharFormat format;
    };
    QList<Span> spans;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextCharFormat format = it.fragment().charFormat();
            if (!format.hasProperty(QTextFormat::FontPixelSize) || !format.hasProperty(QTextFormat::FontSizeAdjustment))
                continue;
            format.clearProperty(QTextFormat::FontSizeAdjustment);
            spans.append({it.fragment().position(), it.fragment().length(), format});
        }
    }
    QTextCursor cursor(&document);
    for (const Span& span : std::as_const(spans)) {
        cursor.setPosition(span.start);
        cursor.setPosition(span.start + span.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(span.format);
    }
}

// Gives the document a page of its own, in the markup's pixels, that the print
// scales onto the printable area, so the page's size sets the printed sizes.
// Left without a page the print would lay the markup out in the writer's
// 1200 dpi pixels. The unwrapped layout gives the content's natural width.
void fitToPrintableArea(QTextDocument& document, const QSizeF& printablePoints)
{
    document.setTextWidth(-1);
    const qreal naturalWidth = document.idealWidth();
    const qreal filling = printablePoints.width() * FilledWidthShare / naturalWidth;
    const qreal pointsPerPixel = qMax(filling, MinTablePoints / TableCssPixels);
    document.setPageSize(printablePoints / pointsPerPixel);
}

void printToDevice(QTextDocument& document, QIODevice* device)
{
    QPdfWriter writer(device);
    writer.setPageSize(QPageSize(QPageSize::A2));
    writer.setPageMargins(QMarginsF(PdfMarginMm, PdfMarginMm, PdfMarginMm, PdfMarginMm), QPageLayout::Millimeter);
    writer.setResolution(PdfResolution);
    fitToPrintableArea(document, writer.pageLayout().paintRect(QPageLayout::Point).size());
    document.print(&writer);
}

} // namespace

FileManager::FileManager(QObject* parent)
    : QObject(parent)
{
}

QJsonObject FileManager::formatSetlistToJSON(QList<setlist> setlists)
{
    QJsonArray setlistArray;
    for (const setlist& list : std::as_const(setlists)) {
        QJsonArray trackArray;
        for (const track& entry : list.tracks)
            trackArray.append(trackToJson(entry));
        QJsonObject setlistObject;
        setlistObject.insert(QStringLiteral("setlistName"), list.name);
        setlistObject.insert(QStringLiteral("setlistType"), list.type);
        setlistObject.insert(QStringLiteral("tracks"), trackArray);
        setlistArray.append(setlistObject);
    }
    QJsonObject section;
    section.insert(QStringLiteral("setlists"), setlistArray);
    return section;
}

bool FileManager::importSetlistInJSON(QString path, QList<setlist>& setlists)
{
    QJsonObject root;
    if (!readRootObject(path, "File format error 1", root))
        return false;
    int unnamedCount = 0;
    const QJsonArray setlistArray = sectionArray(root, QStringLiteral("setlists"));
    // A unit keeps ten setlists and the import offers each one for choice:
    // a section of thousands would only fill the memory and the dialog.
    if (setlistArray.size() > MaxImportedSetlists)
        qWarning() << "The data file holds" << setlistArray.size() << "setlists; reading the first"
                   << MaxImportedSetlists;
    const qsizetype setlistsKept = std::min<qsizetype>(setlistArray.size(), MaxImportedSetlists);
    for (qsizetype index = 0; index < setlistsKept; ++index) {
        const QJsonObject object = setlistArray.at(index).toObject();
        setlist imported;
        imported.type = object.value(QStringLiteral("setlistType")).toInt();
        imported.name = cutText(object, QStringLiteral("setlistName"), MaxSetlistNameLength);
        if (imported.name.isEmpty())
            imported.name = formatSetlistName(imported.name, imported.type, unnamedCount++);
        // Entries past what a setlist holds would be cut when shown; building
        // them first would let a small file fill the memory.
        const QJsonArray trackArray = object.value(QStringLiteral("tracks")).toArray();
        const qsizetype kept = std::min<qsizetype>(trackArray.size(), trackLimit(imported.type));
        for (qsizetype position = 0; position < kept; ++position)
            imported.tracks.append(trackFromJson(trackArray.at(position).toObject()));
        setlists.append(imported);
    }
    return true;
}

QJsonObject FileManager::formatPadsToJSON(QList<pad> pads)
{
    QJsonArray padArray;
    for (int position = 0; position < pads.size() && position < PadCount; ++position)
        padArray.append(padToJson(pads.at(position), position));
    QJsonObject section;
    section.insert(QStringLiteral("pads"), padArray);
    return section;
}

bool FileManager::importPadsInJSON(QString path, QList<pad>& pads)
{
    QJsonObject root;
    if (!readRootObject(path, "File format error 2", root))
        return false;
    // A section is only taken as a set of exactly PadCount pads: one more than
    // that tells a longer section, and building the rest would only cost memory.
    const QJsonArray padArray = sectionArray(root, QStringLiteral("pads"));
    const qsizetype kept = std::min<qsizetype>(padArray.size(), PadCount + 1);
    for (qsizetype position = 0; position < kept; ++position)
        pads.append(padFromJson(padArray.at(position).toObject()));
    return true;
}

QJsonObject FileManager::formatConfigToJSON(const ConfigParams& config)
{
    QJsonObject section;
    section.insert(QStringLiteral("displayMode"), static_cast<qint64>(config.displayMode));
    section.insert(QStringLiteral("theme"), themeToFile(config.theme));
    section.insert(QStringLiteral("brightness"), static_cast<qint64>(config.brightness));
    section.insert(QStringLiteral("mode"), static_cast<qint64>(config.mode));
    section.insert(QStringLiteral("midiIn"), midiInToFile(config.midiIn));
    return section;
}

bool FileManager::importConfigInJSON(QString path, ConfigParams& config, QString* refusal)
{
    QJsonObject root;
    if (!readRootObject(path, "File format error 3", root))
        return false;
    const QJsonObject section = root.value(QStringLiteral("config")).toObject();
    int numericMembers = 0;
    bool refused = false;
    for (auto member = section.constBegin(); member != section.constEnd(); ++member) {
        const QString key = member.key();
        if (!member.value().isDouble()) {
            qDebug().noquote() << QStringLiteral("Value for key \"%1\" is not an integer and was skipped.").arg(key);
            continue;
        }
        ++numericMembers;
        if (!configValueFits(key, member.value().toDouble(), refusal)) {
            refused = true;
            continue;
        }
        const int value = member.value().toInt();
        if (key == QLatin1String("mode"))
            config.mode = static_cast<quint32>(value);
        else if (key == QLatin1String("displayMode"))
            config.displayMode = static_cast<quint32>(value);
        else if (key == QLatin1String("brightness"))
            config.brightness = static_cast<quint32>(value);
        else if (key == QLatin1String("theme"))
            config.theme = themeFromFile(value);
        else if (key == QLatin1String("midiIn"))
            config.midiIn = midiInFromFile(value);
    }
    return !refused && numericMembers == ConfigKeyCount;
}

bool FileManager::writeDataFile(const QString& path, const QJsonObject& setlistSection, const QJsonObject& padSection,
                                const QJsonObject& configSection, QString* reason)
{
    QJsonObject root;
    root.insert(QStringLiteral("setlists"), setlistSection);
    root.insert(QStringLiteral("pads"), padSection);
    root.insert(QStringLiteral("config"), configSection);
    // Written beside the target and renamed over it, so that a failed write
    // leaves an earlier file as it was. Never written in place: a write error
    // would then truncate the user's file.
    QString why;
    if (!WholeFileWriter::write(path, QJsonDocument(root).toJson(QJsonDocument::Indented), why, QIODevice::Text)) {
        qWarning().noquote() << QStringLiteral("Cannot write the data file %1: %2").arg(path, why);
        if (reason)
            *reason = why;
        return false;
    }
    return true;
}

bool FileManager::exportSetlistToPDF(QString path, setlist list, bool showBpm, bool showKey, bool showLength,
                                     QString* reason)
{
    const auto fail = [&path, reason](const QString& why) {
        qWarning().noquote() << QStringLiteral("Setlist PDF %1: %2").arg(path, why);
        if (reason)
            *reason = why;
        return false;
    };
    QTextDocument document;
    document.setHtml(setlistHtml(list, PdfColumns {showBpm, showKey, showLength}));
    keepAbsoluteFontSizes(document);
    // Printed in memory first: the PDF writer does not check what its device takes.
    QBuffer printed;
    printed.open(QIODevice::WriteOnly);
    printToDevice(document, &printed);
    if (printed.data().isEmpty())
        return fail(QStringLiteral("The PDF writer could not write the document (no output)."));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("The file cannot be opened for writing (%1).").arg(file.errorString()));
    QString why;
    if (!WholeFileWriter::writeAll(file, printed.data(), why) || !WholeFileWriter::commit(file, why)) {
        file.cancelWriting();
        return fail(QStringLiteral("The PDF could not be written completely (%1).").arg(why));
    }
    return true;
}

int manifestVersion(const QJsonDocument& manifest)
{
    return manifest.object().value(QLatin1String("version")).toInt(0);
}
