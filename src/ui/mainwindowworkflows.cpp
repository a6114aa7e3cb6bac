// The window's data workflows: data mode, transfer, setlist tabs and edits,
// data files, the setlist PDF and the unit's identity.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "configurationpage.h"
#include "padspage.h"
#include "setlistspage.h"

#include "checklistdialog.h"
#include "dialogrunner.h"
#include "filedialogrunner.h"
#include "filemanager.h"
#include "kestaldata.h"
#include "kestalpaddelegate.h"
#include "kestalpadmodel.h"
#include "kestalsetlistdelegate.h"
#include "kestalsetlistmodel.h"
#include "logcategories.h"
#include "nametables.h"
#include "padtableediting.h"
#include "setlistrules.h"
#include "setlisttabdrop.h"
#include "setlistworkflows.h"
#include "tracktableediting.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QUrl>

namespace {

// Item labels for the check dialogs; every dialog built from them keeps the order setlists, pads,
// config, so isChecked indexes 0, 1 and 2 read them back.
const QString SetlistsItem = QStringLiteral("Setlists");
const QString PadsItem = QStringLiteral("Pads");
const QString ConfigItem = QStringLiteral("Config");

// One state per item, in the dialog's order.
QList<bool> checkedStates(const CheckListDialog& dialog)
{
    QList<bool> states;
    for (int i = 0; i < dialog.count(); ++i)
        states.append(dialog.isChecked(i));
    return states;
}

// "Import setlists", "Import pads and configuration", ...
QString importStep(bool setlists, bool pads, bool config)
{
    // With setlists and config checked, parts becomes setlists and configuration, last takes
    // configuration, and the result is "Import setlists and configuration"; with nothing checked
    // it is "Import " followed by an empty argument.
    QStringList parts;
    if (setlists)
        parts << QStringLiteral("setlists");
    if (pads)
        parts << QStringLiteral("pads");
    if (config)
        parts << QStringLiteral("configuration");
    const QString last = parts.isEmpty() ? QString() : parts.takeLast();
    return QStringLiteral("Import %1")
        .arg(parts.isEmpty() ? last : parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last);
}

QString folderOf(const QString& path)
{
    // The absolute folder, used to update lastDirectory and to test writability.
    return QFileInfo(path).absolutePath();
}

} // namespace

// Data mode --------------------------------------------------------------------

void MainWindow::onClick_switchDataMode(DataMode mode)
{
    showDataSet(mode);
}

void MainWindow::showDataSet(DataMode mode)
{
    dataMode = mode;
    // Not read-only means the computer's copy is shown and edited; otherwise the unit's copy is
    // shown, read-only.
    const bool computer = !isReadOnly();
    currentData = computer ? virtualData : kestalData;
    currentKestal = computer ? virtualKestal : kestal;
    ui->tab_pads->setPadView(computer ? virtualPadModel : kestalPadModel,
                             computer ? virtualPadDelegate : kestalPadDelegate);
    m_setlists->showCopy(mode);
    // The unit's copy can be copied from, never pasted into or dragged.
    m_trackEditing->setModel(m_setlists->shownModel(), computer);
    m_padEditing->setModel(computer ? virtualPadModel : kestalPadModel, computer);
    m_setlistTabDrop->setEnabled(computer);
    // Once the models are swapped, the views are refreshed: a setlist is reselected, change is
    // signalled with nullptr, then the pad tab and the whole page.
    m_setlists->selectSetlist();
    m_setlists->setlistsChanged(nullptr);
    onPadTabChanged();
    updateUX();
}

// Transfer ---------------------------------------------------------------------

void MainWindow::onClick_transfer()
{
    CheckListDialog dialog(QStringLiteral("Select information to transfer"),
                           {{SetlistsItem}, {PadsItem}, {ConfigItem}});
    if (DialogRunner::exec(dialog) != QDialog::Accepted)
        return;
    // A copy is taken only from a unit read to the end.
    if (isReadOnly() && !kestal->copyComplete())
        return;
    // From the computer's view the checked parts go to the unit; from the unit's view they are
    // copied into the computer's copy.
    if (!isReadOnly()) {
        transferToKestal(dialog.isChecked(0), dialog.isChecked(1), dialog.isChecked(2));
        return;
    }
    // The three copies are grouped under one step name; the lambda captures the dialog by
    // reference.
    recordStep(QStringLiteral("Transfer to Computer"), [this, &dialog] {
        if (dialog.isChecked(0))
            virtualKestal->transferSetlist(kestalData->setlists);
        if (dialog.isChecked(1))
            virtualKestal->transferPads(kestalData->pads);
        if (dialog.isChecked(2))
            virtualKestal->transferConfiguration(kestalData->config);
    });
    // Only when all three parts were copied does the computer's copy match the unit, so only then
    // is it marked saved.
    if (!checkedStates(dialog).contains(false))
        markCopySaved();
}

std::optional<QList<setlist>> MainWindow::selectSetlistDialog(QList<setlist> setlists, bool importMode)
{
    // An empty input gives an empty list at once, with no dialog, and not nullopt.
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
    // Set only when an accepted import goes into a non-empty list of setlists; onClick_importJson
    // reads it to know the file did not replace everything.
    m_setlistsAppended = importMode && accepted && !virtualData->setlists.isEmpty();
    // selectedSetlists builds the result from the existing setlists, the offered ones, the check
    // states and the answer.
    return selectedSetlists(virtualData->setlists, setlists, checkedStates(dialog), importMode, accepted);
}

// Data files -------------------------------------------------------------------------

bool MainWindow::onClick_exportJson()
{
    const bool hasSetlists = !virtualData->setlists.isEmpty();
    CheckListDialog dialog(QStringLiteral("Select information to export"),
                           {{SetlistsItem, hasSetlists, hasSetlists}, {PadsItem}, {ConfigItem}});
    if (DialogRunner::exec(dialog) != QDialog::Accepted)
        return false;
    const QList<bool> parts = checkedStates(dialog);
    // With nothing checked it returns false without asking for a file.
    return parts.contains(true) && exportAllInJson(parts.at(0), parts.at(1), parts.at(2));
}

bool MainWindow::exportAllInJson(bool setlists, bool pads, bool config)
{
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
            popMessageBox(QStringLiteral("No setlist"), QStringLiteral("Empty setlist will not be exported"),
                          QMessageBox::Warning, QMessageBox::Ok);
        } else {
            // nullopt from the dialog is treated like an empty choice.
            const QList<setlist> chosen = selectSetlistDialog(currentData->setlists, false).value_or(QList<setlist>());
            // An empty choice writes the file without a setlist section.
            if (chosen.isEmpty())
                popMessageBox(QStringLiteral("No setlist to export"), QStringLiteral("Setlist export discarded."),
                              QMessageBox::Warning, QMessageBox::Ok);
            else
                setlistSection = files.formatSetlistToJSON(chosen);
            // For example 3 chosen of 5 gives false, so the copy is not marked saved.
            allSetlists = chosen.size() == currentData->setlists.size();
        }
    }
    const QJsonObject padSection = pads ? files.formatPadsToJSON(currentData->pads) : QJsonObject();
    // The configuration comes from the config tab, not from currentData.
    const QJsonObject configSection = config ? files.formatConfigToJSON(ui->tab_config->config()) : QJsonObject();

    const QString path = FileDialogRunner::getSaveFileName(this, QStringLiteral("Export"), lastDirectory,
                                                           QStringLiteral("KCF Files (*.kcf)"));
    // Cancelling the file dialog discards the choices made above.
    if (path.isEmpty())
        return false;
    lastDirectory = folderOf(path);
    if (!files.writeDataFile(path, setlistSection, padSection, configSection)) {
        reportUnwritableFile(path, QStringLiteral("Fail opening the file"),
                             QStringLiteral("The file won't open. Free the resource and retry."));
        return false;
    }
    // Marked saved only when the computer's copy was exported whole: every setlist, the pads and
    // the configuration.
    if (currentData == virtualData && allSetlists && pads && config)
        markCopySaved();
    return true;
}

void MainWindow::onClick_importJson()
{
    // The backups folder is offered among the places: restoring a backup is an import and a transfer.
    const QString path =
        FileDialogRunner::getOpenFileName(this, QStringLiteral("Import"), lastDirectory,
                                          QStringLiteral("KCF Files (*.kcf)"), {QUrl::fromLocalFile(m_backupFolder)});
    if (path.isEmpty())
        return;
    lastDirectory = folderOf(path);
    // Opened only to check readability; FileManager reads the file again by path.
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
    // Each section is parsed separately; pads count only with exactly PadCount entries and
    // setlists only when there is at least one.
    const bool hasSetlists = files.importSetlistInJSON(path, setlists) && !setlists.isEmpty();
    const bool hasPads = files.importPadsInJSON(path, pads) && pads.size() == PadCount;
    const bool hasConfig = files.importConfigInJSON(path, config);
    if (!hasSetlists && !hasPads && !hasConfig) {
        popMessageBox(QStringLiteral("Invalid file"), QStringLiteral("File does not contain setlists, pads or config"),
                      QMessageBox::Warning, QMessageBox::Ok);
        return;
    }
    // Each item's two flags take its section's presence, as in onClick_exportJson.
    CheckListDialog dialog(
        QStringLiteral("Select information to export"),
        {{SetlistsItem, hasSetlists, hasSetlists}, {PadsItem, hasPads, hasPads}, {ConfigItem, hasConfig, hasConfig}});
    if (DialogRunner::exec(dialog) != QDialog::Accepted)
        return;
    // Reset before selectSetlistDialog may set it for this import.
    m_setlistsAppended = false;
    std::optional<QList<setlist>> chosen;
    if (dialog.isChecked(0) && hasSetlists) {
        chosen = selectSetlistDialog(setlists, true);
        // nullopt means the selection was closed, which cancels the whole import.
        if (!chosen)
            return;
    }
    // chosen has a value only when setlists were checked and a selection was answered, so the step
    // name and the transfers agree.
    recordStep(importStep(chosen.has_value(), dialog.isChecked(1) && hasPads, dialog.isChecked(2) && hasConfig), [&] {
        if (chosen)
            virtualKestal->transferSetlist(*chosen);
        if (dialog.isChecked(1) && hasPads)
            virtualKestal->transferPads(pads);
        if (dialog.isChecked(2) && hasConfig)
            virtualKestal->transferConfiguration(config);
    });
    // The copy is the file's only when the file replaced all of it.
    if (!checkedStates(dialog).contains(false) && !m_setlistsAppended)
        markCopySaved();
}

void MainWindow::reportUnwritableFile(const QString& path, const QString& title, const QString& text)
{
    qCWarning(catWindow) << "Cannot write" << path;
    const QFileInfo folder(folderOf(path));
    // An unwritable folder gets its own message; otherwise the caller's title and text are shown.
    if (!folder.isWritable()) {
        popMessageBox(QStringLiteral("Cannot write the file"),
                      QStringLiteral("<p align='center'>The folder cannot be written:<br>%1<br>Choose another folder "
                                     "and retry.</p>")
                          .arg(path.toHtmlEscaped()),
                      QMessageBox::Warning, QMessageBox::Ok);
        return;
    }
    popMessageBox(title, text, QMessageBox::Warning, QMessageBox::Ok);
}

// Setlist PDF ----------------------------------------------------------------------------

QList<bool> MainWindow::selectSetlistInformation(setlist sl)
{
    // A setlist that is not a track list gets no columns and no dialog.
    if (!isTrackList(sl.type))
        return {false, false, false};
    CheckListDialog dialog(QStringLiteral("Select information to export"),
                           {{QStringLiteral("BPM")}, {QStringLiteral("Key")}, {QStringLiteral("Length")}});
    if (DialogRunner::exec(dialog) != QDialog::Accepted)
        return {false, false, false};
    // In the order BPM, Key, Length.
    return checkedStates(dialog);
}

void MainWindow::onClick_exportSetlistToPDF()
{
    const int index = ui->tab_setlists->currentSetlist();
    // Guards against no setlists and an out-of-range tab index.
    if (currentData->setlists.isEmpty() || index < 0 || index >= currentData->setlists.size())
        return;
    const setlist chosen = currentData->setlists.at(index);
    qCDebug(catWindow) << "Exporting setlist" << chosen.name << "to PDF";
    if (chosen.tracks.isEmpty()) {
        popMessageBox(QStringLiteral("Empty setlist"), QStringLiteral("The setlist does not contains tracks"),
                      QMessageBox::Warning, QMessageBox::Ok);
        return;
    }
    const QList<bool> columns = selectSetlistInformation(chosen);
    // The suggested name is the setlist's name inside lastDirectory.
    const QString path = FileDialogRunner::getSaveFileName(this, QStringLiteral("Export setlist"),
                                                           lastDirectory + QLatin1Char('/') + chosen.name,
                                                           QStringLiteral("PDF File (*.pdf)"));
    if (path.isEmpty())
        return;
    lastDirectory = folderOf(path);
    // Opening in Append mode tests writability without truncating an existing file; a file that
    // the probe alone created is removed again.
    QFile probe(path);
    const bool existed = probe.exists();
    const bool opened = probe.open(QIODevice::Append);
    probe.close();
    if (opened && !existed)
        probe.remove();
    if (!opened) {
        reportUnwritableFile(path, QStringLiteral("File already opened by another application"),
                             QStringLiteral("Close the file first and retry."));
        return;
    }
    QString reason;
    // value() yields false for a missing index; reason is filled on failure.
    if (!FileManager().exportSetlistToPDF(path, chosen, columns.value(0), columns.value(1), columns.value(2), &reason))
        reportUnwritableFile(path, QStringLiteral("PDF not written"), reason.toHtmlEscaped());
}

// Service page -------------------------------------------------------------------------

void MainWindow::onSerialNumberAtMaximum(int maximum)
{
    // The empty button map leaves Ok with its standard label.
    popMessageBox(QStringLiteral("Serial number"),
                  centred(QStringLiteral("%1 is the highest serial number: there is no next one to give.<br>Enter "
                                         "a lower serial number.")
                              .arg(maximum)),
                  QMessageBox::Warning, QMessageBox::Ok, {});
}

void MainWindow::onClick_setSNAndCode(quint32 serialNumber, quint32 dateCode)
{
    // The serial number is sent before the date code.
    kestal->setSerialNumber(serialNumber);
    kestal->setDateCode(dateCode);
}
