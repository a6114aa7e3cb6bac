/*
 * Carries out the Library page's requests that reach beyond the library, answering the page's
 * signals with the computer copy, the unit's copy, file dialogs and the clipboard. Setlists go to
 * the computer copy as one recorded step through m_recordStep. They come into the library from
 * either copy or from a data file, chosen in a checklist dialog. Song imports, from a file or the
 * clipboard, are read into a table and previewed before the page adds the accepted songs as one
 * step. Exports write the whole library, or one setlist's songs, as CSV. Every file dialog opens
 * in the shared folder when one is set, and moves it to the folder last picked.
 */
#include "libraryworkflows.h"

#include "checklistdialog.h"
#include "csvreader.h"
#include "dialogrunner.h"
#include "filedialogrunner.h"
#include "filemanager.h"
#include "kestal.h"
#include "kestaldata.h"
#include "librarypage.h"
#include "logcategories.h"
#include "setlistlimits.h"
#include "setlistrules.h"
#include "songexport.h"
#include "songimportdialog.h"
#include "songlibrary.h"
#include "wholefilewriter.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

namespace {
const QString CsvFilter = QStringLiteral("Song lists (*.csv *.tsv *.txt);;All files (*)");
const QString DataFileFilter = QStringLiteral("Kestal data file (*.kcf)");
} // namespace

// The page is the QObject parent, so this object is deleted with the page; dialogParent only
// places the dialogs.
LibraryWorkflows::LibraryWorkflows(SongLibrary* library, LibraryPage* page, Kestal* computerCopy, Kestal* unit,
                                   AskUser ask, QWidget* dialogParent)
    : QObject(page)
    , m_library(library)
    , m_page(page)
    , m_computerCopy(computerCopy)
    , m_unit(unit)
    , m_ask(std::move(ask))
    , m_dialogParent(dialogParent)
{
    connect(page, &LibraryPage::sendToComputerCopyRequested, this, &LibraryWorkflows::sendToComputerCopy);
    connect(page, &LibraryPage::addToLibraryRequested, this, &LibraryWorkflows::addToLibrary);
    connect(page, &LibraryPage::importSongsRequested, this, &LibraryWorkflows::importSongs);
    connect(page, &LibraryPage::pasteSongsRequested, this, &LibraryWorkflows::pasteSongs);
    connect(page, &LibraryPage::exportSongsRequested, this, &LibraryWorkflows::exportSongs);
    connect(computerCopy, &Kestal::setlistListChange, this, &LibraryWorkflows::showComputerCopySetlists);
    // Fills the page's target list at once, since the copy's signal reports only later changes.
    showComputerCopySetlists();
}

void LibraryWorkflows::showComputerCopySetlists()
{
    // Only the names go to the page, which names a target by its index in this list;
    // sendToComputerCopy reads that index against the copy's current list.
    QStringList names;
    for (const setlist& list : m_computerCopy->kestalData->setlists)
        names.append(list.name);
    m_page->setComputerCopySetlists(names);
}

void LibraryWorkflows::sendToComputerCopy(qint64 librarySetlistId, int replacedIndex)
{
    const LibrarySetlist* list = m_library->setlist(librarySetlistId);
    // A copy of the computer copy's setlists is edited and written back whole, so nothing changes
    // there until the user has agreed to every step below.
    QList<setlist> setlists = m_computerCopy->kestalData->setlists;
    // An unknown library setlist, or an index past the end of the current list, ends the request
    // without a message.
    if (!list || replacedIndex >= setlists.size())
        return;
    // A new setlist is refused once the copy holds more than MaxSetlistsBeforeNew, but replacing
    // one is still allowed.
    if (replacedIndex < 0 && setlists.size() > MaxSetlistsBeforeNew) {
        m_page->showMessage(QStringLiteral("The computer copy holds %1 setlists, as many as the Kestal keeps: choose "
                                           "one to replace.")
                                .arg(setlists.size()),
                            true);
        return;
    }
    // The library setlist is turned into the unit's form first, and measuring and cutting both
    // work on that form.
    setlist sent = SetlistLimits::unitSetlist(*list, *m_library);
    const SetlistOverage overage = SetlistLimits::measure(sent);
    if (!overage.withinLimits()) {
        const int answer = m_ask(QStringLiteral("Over the Kestal's limits"),
                                 QStringLiteral("<p>Setlist \"%1\" holds more than the Kestal keeps:</p><p>%2</p>"
                                                "<p>Send it cut to fit? Nothing is sent otherwise.</p>")
                                     .arg(list->name.toHtmlEscaped(), overage.describe().toHtmlEscaped()),
                                 QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel,
                                 {{QMessageBox::Ok, QStringLiteral("Cut and send")}});
        // Any answer but the Cut and send button, Cancel or a closed box included, sends nothing.
        if (answer != QMessageBox::Ok)
            return;
        sent = SetlistLimits::cut(sent);
    }
    // replacedIndex -1 appends the setlist; 0 replaces the first one, 1 the second, and so on.
    if (replacedIndex < 0)
        setlists.append(sent);
    else
        setlists[replacedIndex] = sent;
    // One write of the whole list: one change of the computer copy.
    m_recordStep(QStringLiteral("Send \"%1\" from the library").arg(sent.name),
                 [this, &setlists] { m_computerCopy->transferSetlist(setlists); });
    qCInfo(catLibrary).noquote() << "Library setlist" << list->name << "sent to the computer copy";
    // The message uses the converted setlist's name, which is the name the computer copy now
    // shows.
    m_page->showMessage(QStringLiteral("Setlist \"%1\" is in the computer copy.").arg(sent.name));
}

void LibraryWorkflows::addToLibrary()
{
    // Checkbox rows match positions in offered: with two computer-copy setlists and three of the
    // unit, rows 0 to 4 are setlists and row 5 is the data-file entry.
    QList<setlist> offered = m_computerCopy->kestalData->setlists;
    QList<CheckItem> items;
    for (const setlist& list : offered)
        items.append({QStringLiteral("Computer copy: %1").arg(list.name), false});
    // The unit's setlists are offered only once its copy has been read completely.
    if (m_unit->copyComplete()) {
        for (const setlist& list : m_unit->kestalData->setlists) {
            offered.append(list);
            items.append({QStringLiteral("Kestal: %1").arg(list.name), false});
        }
    }
    // The data-file row comes last and starts checked when there are no setlists to offer.
    items.append({QStringLiteral("Setlists of a data file (.kcf)..."), offered.isEmpty()});
    CheckListShape shape;
    shape.size = {360, 110};
    shape.heightPerItem = 25;
    shape.closeButton = false;
    shape.acceptText = QStringLiteral("Add");
    CheckListDialog dialog(QStringLiteral("Add setlists to the library"), items, shape, m_dialogParent);
    if (DialogRunner::exec(dialog) != QDialog::Accepted)
        return;
    QList<setlist> chosen;
    for (qsizetype index = 0; index < offered.size(); ++index) {
        if (dialog.isChecked(int(index)))
            chosen.append(offered.at(index));
    }
    // The row after the last setlist is the data-file entry; its setlists follow those chosen from
    // the copies.
    if (dialog.isChecked(int(offered.size())))
        chosen.append(setlistsOfDataFile());
    // When nothing was chosen, or the data file gave no setlists, no count is shown.
    if (!chosen.isEmpty())
        m_page->showMessage(QStringLiteral("%1 setlist(s) added to the library.").arg(addUnitSetlists(chosen)));
}

int LibraryWorkflows::addUnitSetlists(const QList<setlist>& setlists)
{
    int added = 0;
    for (const setlist& list : setlists) {
        LibrarySetlist made;
        // The first setlist the library refuses ends the loop: its error is shown, later ones are
        // not tried, and the count covers only those already added.
        if (!m_library->addUnitSetlist(list, made)) {
            m_page->showMessage(
                QStringLiteral("Setlist \"%1\" was not added: %2.").arg(list.name, m_library->lastError()), true);
            return added;
        }
        // Each added setlist is selected in turn, so the last one added stays selected.
        m_page->selectSetlist(made.id);
        ++added;
    }
    return added;
}

QList<setlist> LibraryWorkflows::setlistsOfDataFile()
{
    const QString path = askPath(false, QStringLiteral("Add setlists of a data file"), DataFileFilter);
    QList<setlist> setlists;
    // A cancelled dialog gives an empty path and an empty list with no message; an unreadable file
    // gives the warning and the list as the reader left it.
    if (!path.isEmpty() && !FileManager().importSetlistInJSON(path, setlists))
        m_page->showMessage(QStringLiteral("%1 holds no setlists that could be read.").arg(QFileInfo(path).fileName()),
                            true);
    return setlists;
}

void LibraryWorkflows::importSongs()
{
    const QString path = askPath(false, QStringLiteral("Import songs"), CsvFilter);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_page->showMessage(QStringLiteral("Cannot read %1: %2.").arg(QFileInfo(path).fileName(), file.errorString()),
                            true);
        return;
    }
    // The whole file is read at once; its file name, not its path, names the source in messages
    // and in the undo step.
    previewImport(CsvReader::read(file.readAll()), QFileInfo(path).fileName());
}

void LibraryWorkflows::pasteSongs()
{
    const QString text = QGuiApplication::clipboard()->text();
    // Text of only whitespace counts as no text.
    if (text.trimmed().isEmpty()) {
        m_page->showMessage(QStringLiteral("The clipboard holds no text: copy the songs' rows first."), true);
        return;
    }
    previewImport(CsvReader::readText(text), QStringLiteral("the clipboard"));
}

void LibraryWorkflows::previewImport(const CsvTable& table, const QString& source)
{
    if (!table.problem.isEmpty()) {
        m_page->showMessage(
            QStringLiteral("Nothing imported: line %1 of %2: %3.").arg(table.problemLine).arg(source, table.problem),
            true);
        return;
    }
    SongImportDialog dialog(table, *m_library, m_dialogParent);
    if (DialogRunner::exec(dialog) != QDialog::Accepted)
        return;
    const QList<LibrarySong> songs = dialog.songs();
    // A preview accepted with no songs adds nothing and records no step.
    if (!songs.isEmpty())
        m_page->addSongs(songs, QStringLiteral("Import %1 song(s) from %2").arg(songs.size()).arg(source));
}

void LibraryWorkflows::exportSongs(qint64 librarySetlistId)
{
    const LibrarySetlist* list = m_library->setlist(librarySetlistId);
    // When the library returns no setlist for the id, the whole library is exported.
    const QList<LibrarySong> songs = list ? m_library->songsOf(*list) : m_library->songs();
    const QString path = askPath(true, QStringLiteral("Export songs"), CsvFilter);
    if (path.isEmpty())
        return;
    QString reason;
    if (!WholeFileWriter::write(path, SongExport::toCsv(songs), reason)) {
        m_page->showMessage(QStringLiteral("Cannot write %1: %2.").arg(QFileInfo(path).fileName(), reason), true);
        return;
    }
    m_page->showMessage(QStringLiteral("%1 song(s) written to %2.").arg(songs.size()).arg(QFileInfo(path).fileName()));
}

QString LibraryWorkflows::askPath(bool save, const QString& caption, const QString& filter)
{
    // Without a shared folder the dialog opens with an empty directory, and the folder picked is
    // not remembered.
    const QString directory = m_directory ? *m_directory : QString();
    const QString path = save ? FileDialogRunner::getSaveFileName(m_dialogParent, caption, directory, filter)
                              : FileDialogRunner::getOpenFileName(m_dialogParent, caption, directory, filter);
    // A cancelled dialog leaves the shared folder as it was.
    if (!path.isEmpty() && m_directory)
        *m_directory = QFileInfo(path).absolutePath();
    return path;
}
