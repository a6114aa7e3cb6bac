// The window's safeguards around the data: a backup of the unit before it is
// overwritten, the transfer's progress and verification, the status line, and
// the question before unsaved changes of the computer copy are lost.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "checklistdialog.h"
#include "copyfileworkflows.h"
#include "copyhistory.h"
#include "dialogrunner.h"
#include "kestaldata.h"
#include "kestalsetlistmodel.h"
#include "logcategories.h"
#include "padclipboard.h"
#include "padspage.h"
#include "setlistworkflows.h"
#include "stepnames.h"
#include "windowrules.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QUndoStack>

// Builds the box without a parent and with the fixed-size dialog hint, renames the chosen standard
// buttons, applies the window's style sheet and runs it through DialogRunner; the result is the
// clicked standard button as an int.
int MainWindow::popMessageBox(const QString& title, const QString& text, QMessageBox::Icon icon, int buttons,
                              const QMap<int, QString>& buttonTexts)
{
    QMessageBox box(icon, title, text, QMessageBox::StandardButtons(buttons), nullptr,
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // A key whose button the box does not have is skipped, because box.button() gives null for it:
    // a Discard text passed to a Yes|Cancel box changes nothing.
    for (auto named = buttonTexts.cbegin(); named != buttonTexts.cend(); ++named) {
        if (QAbstractButton* button = box.button(QMessageBox::StandardButton(named.key())))
            button->setText(named.value());
    }
    msgBoxApplyStyle(&box, styleSheet);
    return DialogRunner::exec(box);
}

// Backups -------------------------------------------------------------------------

bool MainWindow::backUpUnit(UnitBackup::Occasion occasion)
{
    // An empty reason means a backup file was written; any text here says why there is none and
    // leads to the question below.
    QString reason;
    UnitBackup backup(m_backupFolder);
    // The backup is attempted only once the unit's copy has been read to the end, so a backup
    // never holds part of a copy.
    if (!kestal->copyComplete())
        reason = QStringLiteral("the Kestal's copy has not been read completely yet");
    else if (backup.write(*kestalData, occasion))
        m_lastBackup = backup.path();
    else
        reason = backup.error();
    // The status line shows only the file name, and the full native path goes into the detail.
    if (reason.isEmpty()) {
        showStatus(QStringLiteral("Backup saved: %1").arg(QFileInfo(m_lastBackup).fileName()), QString(),
                   QDir::toNativeSeparators(m_lastBackup));
        return true;
    }
    qCWarning(catWindow).noquote() << "No backup of the unit:" << reason;
    // BeforeTransfer reads as "transfer" in the question, and any other occasion reads as
    // "update".
    const QString what =
        occasion == UnitBackup::Occasion::BeforeTransfer ? QStringLiteral("transfer") : QStringLiteral("update");
    const int answer = popMessageBox(
        QStringLiteral("No backup"),
        centred(QStringLiteral("No backup of the Kestal's copy could be saved: %1.<br>Go on with the %2 without a "
                               "backup?")
                    .arg(reason.toHtmlEscaped(), what)),
        QMessageBox::Warning, QMessageBox::Yes | QMessageBox::Cancel, {{QMessageBox::Yes, QStringLiteral("Go on")}});
    // Any answer but "Go on", including closing the box, returns false and stops the caller before
    // anything is written.
    if (answer != QMessageBox::Yes)
        return false;
    // Clearing the path keeps an older backup out of the line that onTransferFinished shows for
    // this transfer.
    m_lastBackup.clear();
    showStatus(QStringLiteral("No backup saved"), QStringLiteral("warning"), reason);
    return true;
}

// The transfer button ----------------------------------------------------------

void MainWindow::onClick_transfer()
{
    // The three entries have indices 0, 1 and 2 for setlists, pads and configuration, which is how
    // isChecked() is read below.
    CheckListDialog dialog(QStringLiteral("Select information to transfer"),
                           {{CopyParts::Setlists}, {CopyParts::Pads}, {CopyParts::Config}});
    if (DialogRunner::exec(dialog) != QDialog::Accepted)
        return;
    // A copy is taken only from a unit read to the end.
    if (isReadOnly() && !kestal->copyComplete())
        return;
    // In computer mode the computer copy goes to the unit, with backup and verification; in device
    // mode the unit's copy comes into the computer copy as one undoable step.
    if (!isReadOnly()) {
        transferToKestal(dialog.isChecked(0), dialog.isChecked(1), dialog.isChecked(2));
        return;
    }
    recordStep(QStringLiteral("Transfer to Computer"), [this, &dialog] {
        if (dialog.isChecked(0))
            virtualKestal->transferSetlist(kestalData->setlists);
        if (dialog.isChecked(1))
            virtualKestal->transferPads(kestalData->pads);
        if (dialog.isChecked(2))
            virtualKestal->transferConfiguration(kestalData->config);
    });
    // Only when all three parts were taken does the computer copy equal the unit's, so only then
    // is it marked saved; taking setlists alone leaves it modified.
    if (!dialog.checkedStates().contains(false))
        markCopySaved();
}

// Transfer to the Kestal ------------------------------------------------------------

void MainWindow::transferToKestal(bool setlists, bool pads, bool config)
{
    // With nothing checked nothing is sent, and a declined backup also stops here before any
    // write.
    if (!(setlists || pads || config) || !backUpUnit(UnitBackup::Occasion::BeforeTransfer))
        return;
    // sent keeps each part that goes out, for the watch to compare the unit with; setlists are
    // kept in the form Kestal::setlistsAsStored() gives.
    TransferWatch::Sent sent;
    if (setlists) {
        sent.setlists = Kestal::setlistsAsStored(virtualData->setlists);
        kestal->transferSetlist(virtualData->setlists);
    }
    if (pads) {
        sent.pads = virtualData->pads;
        kestal->transferPads(virtualData->pads);
    }
    if (config) {
        sent.config = virtualData->config;
        kestal->transferConfiguration(virtualData->config);
    }
    // These two values let onTransferFinished mark the copy saved only when every part went and
    // the history has not moved since.
    m_transferCarriesAll = setlists && pads && config;
    m_stepAtTransfer = m_undoStack->index();
    m_transferWatch->start(sent);
    // The screen is recomputed once the watch runs, so the caption and the button show the
    // transfer in progress.
    updateUX();
}

void MainWindow::onTransferProgress()
{
    // The caption and the button follow the watch.
    updateTransferDirection();
}

void MainWindow::onTransferFinished(TransferWatch::Outcome outcome)
{
    // The backup path is shown as the detail of every outcome, and left empty when the user went
    // on without one.
    const QString backup = m_lastBackup.isEmpty()
        ? QString()
        : QStringLiteral("Backup before the transfer: %1").arg(QDir::toNativeSeparators(m_lastBackup));
    switch (outcome) {
    case TransferWatch::Outcome::Matches:
        showStatus(QStringLiteral("The Kestal matches the computer copy."), QStringLiteral("good"), backup);
        // If the transfer started at undo index 5 and the user undid to 4 meanwhile, 4 differs
        // from 5, so the copy stays modified although the unit matches what was sent.
        if (m_transferCarriesAll && m_undoStack->index() == m_stepAtTransfer)
            markCopySaved();
        break;
    case TransferWatch::Outcome::Differs:
        showStatus(QStringLiteral("The Kestal differs from the computer copy."), QStringLiteral("warning"), backup);
        // The box opens from the event loop, after the watch's signal has returned.
        popMessageBoxLater(
            QStringLiteral("Transfer differs"),
            QStringLiteral("The Kestal does not hold exactly what was sent:<br>%1<br><br>Accented letters and "
                           "symbols do not travel to the Kestal: change those texts and transfer again.")
                .arg(htmlLines(m_transferWatch->differences())),
            QMessageBox::Warning);
        break;
    case TransferWatch::Outcome::CutShort:
        showStatus(QStringLiteral("The transfer was cut short."), QStringLiteral("warning"), backup);
        popMessageBoxLater(QStringLiteral("Transfer incomplete"), centred(m_transferWatch->cutShortText()),
                           QMessageBox::Warning);
        break;
    }
}

// Status line ------------------------------------------------------------------------

void MainWindow::showStatus(const QString& text, const QString& tone, const QString& detail)
{
    // The top widget keeps the tone, which onCopyStepped reads back.
    ui->topWidget->showStatus(text, tone, detail);
}

// Unsaved changes --------------------------------------------------------------------

// A change of the computer copy that no step recorded becomes one of its own,
// so that undo never jumps over it.
void MainWindow::onComputerCopyChanged()
{
    m_history->capture(QStringLiteral("Change"));
}

void MainWindow::onSetlistCellEdited(const QModelIndex& cell)
{
    // The step is named after the type of the setlist selected in the computer copy's model and
    // the column of the edited cell.
    m_history->capture(
        StepNames::setlistCell(virtualData->setlists.value(virtualSetlistModel->selectedIndex()).type, cell.column()));
}

void MainWindow::onPadCellEdited(const QModelIndex& cell)
{
    // Pad steps are named after the row of the edited cell.
    m_history->capture(StepNames::padCell(cell.row()));
}

void MainWindow::recordStep(const QString& text, const std::function<void()>& change)
{
    m_history->record(text, change);
}

void MainWindow::showRefusal(const QString& title, const QString& text)
{
    // Refusals come from inside drags and menus: the box opens once they have ended.
    popMessageBoxLater(title, text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")),
                       QMessageBox::Warning);
}

// Every step of the history, whether done, undone or redone.
void MainWindow::onCopyStepped()
{
    // The copies may differ now: a claim that they match no longer holds.
    if (ui->topWidget->statusTone() == QLatin1String("good"))
        showStatus(QStringLiteral("The computer copy has changed since the transfer."), QString());
    // Before startRecovery() has made a store, only the status line changes.
    if (!m_recovery)
        return;
    // A clean stack, such as after undoing back to the last export, means the copy equals what was
    // saved, so the store is told so rather than told of a change.
    if (m_undoStack->isClean())
        m_recovery->copySaved();
    else
        m_recovery->copyChanged();
}

// Undo and redo show what they changed, when one of the copy's pages is open:
// the page of the part, and there the setlist or the bank.
void MainWindow::showPutBack(CopyPart part, int index)
{
    const WindowPage page = currentPage();
    // In device mode, or on any other page, undo and redo change nothing on screen.
    if (isReadOnly() || (page != WindowPage::Setlists && page != WindowPage::Pads && page != WindowPage::Configuration))
        return;
    switch (part) {
    case CopyPart::Setlists:
        onClick_setInterfaceMode(WindowPage::Setlists);
        m_setlists->showSetlist(index);
        break;
    case CopyPart::Pads:
        onClick_setInterfaceMode(WindowPage::Pads);
        // index counts pads across modes: index / PadsPerMode picks the mode, and the rest divided
        // by PadsPerBank picks the bank within it.
        ui->tab_pads->showBank(index / PadsPerMode, index % PadsPerMode / PadsPerBank);
        break;
    case CopyPart::Configuration:
        onClick_setInterfaceMode(WindowPage::Configuration);
        break;
    }
}

void MainWindow::markCopySaved()
{
    // The undo stack's current step becomes its clean point, and the recovery store, when there is
    // one, hears that the copy is saved.
    m_undoStack->setClean();
    if (m_recovery)
        m_recovery->copySaved();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!mayClose()) {
        event->ignore();
        return;
    }
    // The recovery store is finished only once the close goes ahead, so a cancelled close keeps
    // autosave running.
    if (m_recovery)
        m_recovery->finish();
    event->accept();
}

bool MainWindow::mayClose()
{
    // Asked again until every changed part is written, discarded, or closing is cancelled.
    QString question = QStringLiteral("The computer copy has changed since it was last imported, exported or "
                                      "transferred.<br>Export it to a file before closing?");
    while (isWindowModified()) {
        const int answer = popMessageBox(
            QStringLiteral("Unsaved changes"), centred(question), QMessageBox::Question,
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
            {{QMessageBox::Save, QStringLiteral("Export")}, {QMessageBox::Discard, QStringLiteral("Discard")}});
        if (answer == QMessageBox::Discard)
            return true;
        // Cancel, or closing the box, returns false and the window stays open.
        if (answer != QMessageBox::Save)
            return false;
        // The export writes the data on screen: the computer copy, then.
        if (isReadOnly())
            showDataSet(DataMode::Computer);
        // When the export returns false, the window stays open.
        if (!m_files->exportCopy())
            return false;
        // An export that left the window modified brings this second question on the next pass of
        // the loop.
        question = QStringLiteral("Not every changed part of the computer copy was exported.<br>Export all of it "
                                  "before closing?");
    }
    return true;
}

// Crash recovery ----------------------------------------------------------------------

void MainWindow::startRecovery()
{
    // A second call does nothing; the store is made once.
    if (m_recovery)
        return;
    m_recovery = new RecoveryStore(m_recoveryFolder, this);
    m_recovery->setSource(virtualData);
    // Failures are connected before acquire(), so any failure the store reports from then on
    // reaches the status line.
    connect(m_recovery, &RecoveryStore::writeFailed, this, [this](const QString& reason) {
        showStatus(QStringLiteral("Autosave failed"), QStringLiteral("warning"), reason);
    });
    // When the file cannot be taken, lockError() says why, and no leftover is offered.
    if (!m_recovery->acquire()) {
        showStatus(QStringLiteral("No autosave in this window"), QStringLiteral("warning"), m_recovery->lockError());
        return;
    }
    // The earlier run's leftover is looked at before this run's changes are reported to the store.
    offerLeftover();
    // Changes made before the store existed are kept too.
    if (isWindowModified())
        m_recovery->copyChanged();
}

void MainWindow::offerLeftover()
{
    const std::optional<RecoveryStore::Leftover> leftover = m_recovery->leftover();
    if (!leftover)
        return;
    const int answer = popMessageBox(
        QStringLiteral("Unsaved work found"),
        centred(
            QStringLiteral("The program did not end as it should. The computer copy as it was at %1 was kept: "
                           "%2.<br>Restore it, or discard it?")
                .arg(QLocale().toString(leftover->savedAt, QLocale::ShortFormat), leftover->summary.toHtmlEscaped())),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::Discard,
        {{QMessageBox::Yes, QStringLiteral("Restore")}, {QMessageBox::Discard, QStringLiteral("Discard")}});
    // Only a clear "Discard" throws the work away.
    if (answer == QMessageBox::Discard) {
        m_recovery->discard();
        return;
    }
    // The sections say which parts the file held; a part it did not hold leaves the computer
    // copy's part as it is.
    DataFileSections sections;
    if (!m_recovery->restore(sections)) {
        showStatus(QStringLiteral("The kept work could not be read"), QStringLiteral("warning"),
                   QDir::toNativeSeparators(m_recovery->filePath()));
        return;
    }
    if (sections.hasSetlists)
        virtualKestal->transferSetlist(sections.setlists);
    if (sections.hasPads)
        virtualKestal->transferPads(sections.pads);
    if (sections.hasConfig)
        virtualKestal->transferConfiguration(sections.config);
    // Restored work is kept nowhere but in the recovery file.
    onComputerCopyChanged();
    // The time shown is the one the leftover was saved at, in the user's locale.
    showStatus(
        QStringLiteral("Restored the work kept at %1").arg(QLocale().toString(leftover->savedAt, QLocale::ShortFormat)),
        QStringLiteral("good"));
}
