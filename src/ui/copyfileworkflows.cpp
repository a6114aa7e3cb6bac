/*
 * Runs the file side of the computer copy: exporting parts of the shown copy to a .kcf file,
 * importing parts of a .kcf file into the computer copy, and printing one setlist to PDF. Each
 * workflow asks through CheckListDialog which parts to take, then for a path, then hands reading
 * or writing to FileManager. Changes to the computer copy go through the record callback as one
 * named step. m_directory keeps the folder of the last path chosen, and the next dialog opens
 * there. copySaved is emitted only when file and computer copy hold the same whole data: a full
 * export from the computer copy, or an import that replaced every part.
 */
#include "copyfileworkflows.h"

#include "checklistdialog.h"
#include "configurationpage.h"
#include "dialogrunner.h"
#include "filedialogrunner.h"
#include "filemanager.h"
#include "kestal.h"
#include "kestaldata.h"
#include "logcategories.h"
#include "setlistrules.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

// "Import setlists", "Import pads and configuration", ...
QString importStep(bool setlists, bool pads, bool config)
{
    // E.g. all three give "Import setlists, pads and configuration", only pads "Import pads".
    QStringList parts;
    if (setlists)
        parts << QStringLiteral("setlists");
    if (pads)
        parts << QStringLiteral("pads");
    if (config)
        parts << QStringLiteral("configuration");
    // The last part is taken out so the others join with commas and it follows "and".
    const QString last = parts.isEmpty() ? QString() : parts.takeLast();
    return QStringLiteral("Import %1")
        .arg(parts.isEmpty() ? last : parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last);
}

} // namespace

CopyFileWorkflows::CopyFileWorkflows(Kestal* computer, std::function<KestalData*()> shown,
                                     ConfigurationPage* configPage, AskUser ask, RecordStep record,
                                     QWidget* dialogParent)
    : QObject(dialogParent)
    , m_computer(computer)
    , m_shown(std::move(shown))
    , m_configPage(configPage)
    , m_ask(std::move(ask))
    , m_record(std::move(record))
    , m_dialogParent(dialogParent)
{
}

void CopyFileWorkflows::keepFolder(const QString& path)
{
    *m_directory = QFileInfo(path).absolutePath();
}

std::optional<QList<setlist>> CopyFileWorkflows::selectSetlists(const QList<setlist>& setlists, bool importMode)
{
    // Nothing to choose from: an empty list, with no dialog and no nullopt.
    if (setlists.isEmpty())
        return QList<setlist>();
    QList<CheckItem> items;
    for (const setlist& list : setlists)
        items.append({list.name});
    CheckListDialog dialog(QStringLiteral("Select setlist"), items, CheckListDialog::setlistSelection(importMode));
    const int answer = DialogRunner::exec(dialog);
    // Closing an import's selection is no answer: only Append and Replace import.
    if (importMode && answer == QDialog::Rejected)
        return std::nullopt;
    const bool accepted = answer == QDialog::Accepted;
    // Read by importFile: setlists added to ones already in the computer copy leave it unlike the
    // file, so no copySaved.
    m_setlistsAppended = importMode && accepted && !m_computer->kestalData->setlists.isEmpty();
    return selectedSetlists(m_computer->kestalData->setlists, setlists, dialog.checkedStates(), importMode, accepted);
}

bool CopyFileWorkflows::exportCopy()
{
    const bool hasSetlists = !m_computer->kestalData->setlists.isEmpty();
    CheckListDialog dialog(QStringLiteral("Select information to export"),
                           {{CopyParts::Setlists, hasSetlists, hasSetlists}, {CopyParts::Pads}, {CopyParts::Config}});
    if (DialogRunner::exec(dialog) != QDialog::Accepted)
        return false;
    const QList<bool> parts = dialog.checkedStates();
    // Nothing ticked returns false before any file dialog; the three states are in row order:
    // setlists, pads, configuration.
    return parts.contains(true) && exportParts(parts.at(0), parts.at(1), parts.at(2));
}

bool CopyFileWorkflows::exportParts(bool setlists, bool pads, bool config)
{
    const KestalData* currentData = m_shown();
    if (!currentData) {
        qCCritical(catWindow) << "Kestal Data pointer null";
        return false;
    }
    FileManager files;
    QJsonObject setlistSection;
    // Every setlist of the copy goes into the file (or it has none).
    bool allSetlists = currentData->setlists.isEmpty();
    if (setlists) {
        if (currentData->setlists.isEmpty()) {
            m_ask(QStringLiteral("No setlist"), QStringLiteral("Empty setlist will not be exported"),
                  QMessageBox::Warning, QMessageBox::Ok, {});
        } else {
            // In export mode a nullopt becomes an empty list, which is reported and leaves the
            // setlist section empty.
            const QList<setlist> chosen = selectSetlists(currentData->setlists, false).value_or(QList<setlist>());
            if (chosen.isEmpty())
                m_ask(QStringLiteral("No setlist to export"), QStringLiteral("Setlist export discarded."),
                      QMessageBox::Warning, QMessageBox::Ok, {});
            else
                setlistSection = files.formatSetlistToJSON(chosen);
            // Choosing 2 of 3 setlists makes this false, so the file is not the whole copy.
            allSetlists = chosen.size() == currentData->setlists.size();
        }
    }
    const QJsonObject padSection = pads ? files.formatPadsToJSON(currentData->pads) : QJsonObject();
    // Unticked parts stay empty JSON objects; the configuration is read from the page's editors,
    // not from the data object.
    const QJsonObject configSection = config ? files.formatConfigToJSON(m_configPage->config()) : QJsonObject();

    const QString path = FileDialogRunner::getSaveFileName(m_dialogParent, QStringLiteral("Export"), *m_directory,
                                                           QStringLiteral("KCF Files (*.kcf)"));
    if (path.isEmpty())
        return false;
    // The folder is kept even if writing then fails.
    keepFolder(path);
    if (!files.writeDataFile(path, setlistSection, padSection, configSection)) {
        reportUnwritableFile(m_ask, path, QStringLiteral("Fail opening the file"),
                             QStringLiteral("The file won't open. Free the resource and retry."));
        return false;
    }
    // copySaved only for the computer copy itself, with all three parts and every setlist.
    if (currentData == m_computer->kestalData && allSetlists && pads && config)
        emit copySaved();
    return true;
}

void CopyFileWorkflows::importFile()
{
    // The backups folder is offered among the places: restoring a backup is an import and a transfer.
    const QString path =
        FileDialogRunner::getOpenFileName(m_dialogParent, QStringLiteral("Import"), *m_directory,
                                          QStringLiteral("KCF Files (*.kcf)"), {QUrl::fromLocalFile(m_backupFolder)});
    if (path.isEmpty())
        return;
    keepFolder(path);
    // Opened only to check that the file can be read; each importer below reads it again by path.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(catWindow) << "Cannot open the data file" << path << file.errorString();
        return;
    }
    file.close();

    FileManager files;
    QList<setlist> setlists;
    QList<pad> pads;
    ConfigParams config;
    const bool hasSetlists = files.importSetlistInJSON(path, setlists) && !setlists.isEmpty();
    // Pads count only as a full set of PadCount entries.
    const bool hasPads = files.importPadsInJSON(path, pads) && pads.size() == PadCount;
    const bool hasConfig = files.importConfigInJSON(path, config);
    if (!hasSetlists && !hasPads && !hasConfig) {
        m_ask(QStringLiteral("Invalid file"), QStringLiteral("File does not contain setlists, pads or config"),
              QMessageBox::Warning, QMessageBox::Ok, {});
        return;
    }
    // Each row's state follows whether the file holds that part.
    CheckListDialog dialog(QStringLiteral("Select information to export"),
                           {{CopyParts::Setlists, hasSetlists, hasSetlists},
                            {CopyParts::Pads, hasPads, hasPads},
                            {CopyParts::Config, hasConfig, hasConfig}});
    if (DialogRunner::exec(dialog) != QDialog::Accepted)
        return;
    // Reset so an earlier import's append does not carry over; selectSetlists sets it again.
    m_setlistsAppended = false;
    std::optional<QList<setlist>> chosen;
    if (dialog.isChecked(0) && hasSetlists) {
        chosen = selectSetlists(setlists, true);
        // A closed setlist selection abandons the whole import before anything is recorded.
        if (!chosen)
            return;
    }
    // The step is named after what is actually applied. The lambda captures locals by reference,
    // so it is valid only while importFile runs. Transfers go setlists, pads, configuration.
    m_record(importStep(chosen.has_value(), dialog.isChecked(1) && hasPads, dialog.isChecked(2) && hasConfig), [&] {
        if (chosen)
            m_computer->transferSetlist(*chosen);
        if (dialog.isChecked(1) && hasPads)
            m_computer->transferPads(pads);
        if (dialog.isChecked(2) && hasConfig)
            m_computer->transferConfiguration(config);
    });
    // The copy is the file's only when the file replaced all of it.
    if (!dialog.checkedStates().contains(false) && !m_setlistsAppended)
        emit copySaved();
}

QList<bool> CopyFileWorkflows::selectPdfColumns(const setlist& list)
{
    // Only track lists get the column choice; other setlists, or a cancelled dialog, export with
    // every column off.
    if (!isTrackList(list.type))
        return {false, false, false};
    CheckListDialog dialog(QStringLiteral("Select information to export"),
                           {{QStringLiteral("BPM")}, {QStringLiteral("Key")}, {QStringLiteral("Length")}});
    if (DialogRunner::exec(dialog) != QDialog::Accepted)
        return {false, false, false};
    return dialog.checkedStates();
}

void CopyFileWorkflows::exportSetlistToPdf(int index)
{
    const KestalData* currentData = m_shown();
    if (currentData->setlists.isEmpty() || index < 0 || index >= currentData->setlists.size())
        return;
    const setlist chosen = currentData->setlists.at(index);
    qCDebug(catWindow) << "Exporting setlist" << chosen.name << "to PDF";
    if (chosen.tracks.isEmpty()) {
        m_ask(QStringLiteral("Empty setlist"), QStringLiteral("The setlist does not contains tracks"),
              QMessageBox::Warning, QMessageBox::Ok, {});
        return;
    }
    const QList<bool> columns = selectPdfColumns(chosen);
    // Suggests the last folder with the setlist's name as the file name.
    const QString path = FileDialogRunner::getSaveFileName(m_dialogParent, QStringLiteral("Export setlist"),
                                                           *m_directory + QLatin1Char('/') + chosen.name,
                                                           QStringLiteral("PDF File (*.pdf)"));
    if (path.isEmpty())
        return;
    keepFolder(path);
    QFile probe(path);
    const bool existed = probe.exists();
    // Opening in Append mode tests that the path can be written without truncating an existing
    // file; a file created only by this probe is removed again.
    const bool opened = probe.open(QIODevice::Append);
    probe.close();
    if (opened && !existed)
        probe.remove();
    if (!opened) {
        reportUnwritableFile(m_ask, path, QStringLiteral("File already opened by another application"),
                             QStringLiteral("Close the file first and retry."));
        return;
    }
    QString reason;
    // value() gives false for a missing column; the reason is HTML-escaped before it is shown.
    if (!FileManager().exportSetlistToPDF(path, chosen, columns.value(0), columns.value(1), columns.value(2), &reason))
        reportUnwritableFile(m_ask, path, QStringLiteral("PDF not written"), reason.toHtmlEscaped());
}
