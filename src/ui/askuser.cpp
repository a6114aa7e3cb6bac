/*
 * Helpers that route warnings through an AskUser callback: telling the user a file could not be
 * written, putting a message box off until the event loop runs, and escaping lines of text for a
 * box.
 */
#include "askuser.h"

#include "logcategories.h"

#include <QFileInfo>

void reportUnwritableFile(const AskUser& ask, const QString& path, const QString& title, const QString& text)
{
    qCWarning(catWindow) << "Cannot write" << path;
    // The folder is the file's absolute parent, so for /a/b/c.txt it is /a/b.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isWritable()) {
        // An unwritable folder replaces the caller's title and text; the path is escaped before it
        // goes into the HTML.
        ask(QStringLiteral("Cannot write the file"),
            QStringLiteral("<p align='center'>The folder cannot be written:<br>%1<br>Choose another folder "
                           "and retry.</p>")
                .arg(path.toHtmlEscaped()),
            QMessageBox::Warning, QMessageBox::Ok, {});
        return;
    }
    ask(title, text, QMessageBox::Warning, QMessageBox::Ok, {});
}

void askLater(QObject* context, const AskUser& ask, const QString& title, const QString& text, QMessageBox::Icon icon)
{
    // The lambda keeps its own copies of the callback and texts, and the queued call is dropped if
    // the context object is destroyed first.
    QMetaObject::invokeMethod(
        context, [ask, title, text, icon] { ask(title, text, icon, QMessageBox::Ok, {}); }, Qt::QueuedConnection);
}

QString htmlLines(const QStringList& lines)
{
    QStringList escaped;
    for (const QString& line : lines)
        escaped.append(line.toHtmlEscaped());
    // For the lines "a<b" and "c" the result is "a&lt;b<br>c"; an empty list gives an empty
    // string.
    return escaped.join(QStringLiteral("<br>"));
}
