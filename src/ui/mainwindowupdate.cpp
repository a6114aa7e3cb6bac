// The firmware update page, file drops and the service page's container tools.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "dialogrunner.h"
#include "servicepage.h"
#include "updatepage.h"

#include "filedialogrunner.h"
#include "filemanager.h"
#include "kestaldata.h"
#include "logcategories.h"
#include "screenstate.h"
#include "updaterestore.h"
#include "updatetexts.h"
#include "wholefilewriter.h"
#include "windowrules.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMimeData>

DriverInstallerCalls DriverInstallerCalls::system()
{
    return {&WinDriverInstaller::isSupportedPlatform, &WinDriverInstaller::driverPackagePath,
            &WinDriverInstaller::installDriver};
}

void MainWindow::setDriverInstaller(DriverInstallerCalls calls)
{
    m_driverInstaller = std::move(calls);
}

// Posts the box through the event loop, so it opens after the current slot returns and does not
// block it; the DFU result slots below report this way.
void MainWindow::popMessageBoxLater(const QString& title, const QString& text, QMessageBox::Icon icon)
{
    QMetaObject::invokeMethod(
        this, [this, title, text, icon] { popMessageBox(title, text, icon, QMessageBox::Ok); }, Qt::QueuedConnection);
}

// Loading firmware ---------------------------------------------------------------

void MainWindow::onClick_browseFile()
{
    // explainDfuUnavailable returns true only when a DFU start failure is on record and its box is
    // not configured for start-up, so only then is browsing stopped.
    if (explainDfuUnavailable())
        return;
    const QString path =
        FileDialogRunner::getOpenFileName(this, tr("Open Binary"), lastDirectory, tr("Kestal Binary File (*.kbf)"));
    if (path.isEmpty())
        return;
    // Kept so the next open or save dialog starts in this folder.
    lastDirectory = QFileInfo(path).absolutePath();
    loadFile(path);
}

// A .kbf container is split into manifest and package; any other suffix is read whole as a raw
// binary. On a read or unpack failure it returns false and leaves the loaded firmware and its name
// and version as they were.
bool MainWindow::loadFile(QString path)
{
    const QFileInfo info(path);
    // Stays 0 for a raw binary, which has no manifest to give a version.
    int version = 0;
    if (info.suffix() == QLatin1String("kbf")) {
        QJsonDocument manifest;
        FirmwarePackage package;
        if (!FileManager().unmergeFiles(path, manifest, package))
            return false;
        version = manifestVersion(manifest);
        kestal->setDFUPackage(package);
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(catWindow) << "Cannot open file:" << path;
            return false;
        }
        kestal->setDFUBinary(file.readAll());
    }
    // These fields feed updateUX, so they are set before it runs.
    firmwareLoaded = true;
    loadedFileName = info.fileName();
    loadedFirmwareVersion = version;
    updateUX();
    return true;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Any drag carrying URLs is accepted so that dropEvent receives them; takeDroppedFile sorts
    // out the kinds.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    // Each URL is handled on its own, so a drop of several loadable files leaves the last one that
    // loaded successfully as the loaded firmware.
    for (const QUrl& url : event->mimeData()->urls())
        takeDroppedFile(url.toLocalFile());
}

void MainWindow::takeDroppedFile(const QString& path)
{
    // The classification depends on serviceUnlocked, so the same file can be treated differently
    // before and after a service key is dropped.
    switch (droppedFileKind(path, serviceUnlocked)) {
    case DroppedFile::Binary:
        // Shown with its CRC32 on the debug tab but not loaded for updating.
        ui->tab_debug->showBinaryFile(path, calculateCRC32(path));
        break;
    case DroppedFile::LoadedBinary:
        ui->tab_debug->showBinaryFile(path, calculateCRC32(path));
        loadFile(path);
        break;
    case DroppedFile::Manifest:
        ui->tab_debug->showManifestFile(path);
        break;
    case DroppedFile::Container:
        // The container is shown even when DFU is unavailable; only loading it is gated.
        ui->tab_debug->showContainerFile(path);
        if (!explainDfuUnavailable())
            loadFile(path);
        break;
    case DroppedFile::ServiceKey:
        // Nothing in these files clears the flag again, so the service page stays revealed for the
        // window's life.
        serviceUnlocked = true;
        ui->leftWidget->revealServicePage();
        break;
    case DroppedFile::Ignored:
        break;
    }
}

// Updating ---------------------------------------------------------------------------

void MainWindow::onClick_updateDevice()
{
    if (explainDfuUnavailable())
        return;
    // A unit already in DFU mode has no copy to give.
    const bool onMidi = kestal->state == Kestal::MASTER || kestal->state == Kestal::SPARE;
    // The user is asked before any backup is taken, so Cancel leaves the unit untouched.
    if (!confirmUpdate(onMidi))
        return;
    // A failed backup stops the update before anything is flashed.
    if (onMidi && !backUpUnit(UnitBackup::Occasion::BeforeUpdate))
        return;
    // Without a backup there is nothing to restore from.
    if (onMidi && !m_lastBackup.isEmpty())
        m_updateRestore->arm(*kestalData, m_lastBackup);
    // The identity is saved before flashing; restoreIdentity marks it as still valid, and the
    // failure slots clear it.
    pendingSerialNumber = kestalData->serialNumber;
    pendingDateCode = kestalData->dateCode;
    restoreIdentity = true;
    // Starts the flash; progress and the result come back through onDFUFlashProgress, onDFUupdate
    // and onUpdateFailed.
    kestal->updateKestal(false);
}

// An older firmware, or one that erases the unit, is installed only once the user agreed.
bool MainWindow::confirmUpdate(bool onMidi)
{
    // Each UpdateTexts question is empty when it does not apply, and an empty text skips its box.
    const quint32 onDevice = kestal->versionOnDevice();
    const quint32 packaged = quint32(kestal->dfuPackage().version);
    const QString older = UpdateTexts::olderFirmwareQuestion(onDevice, packaged);
    // Cancel on the older-firmware box returns false before the erase warning is even built.
    if (!older.isEmpty()
        && popMessageBox(QStringLiteral("Install older firmware"), centred(older.toHtmlEscaped()),
                         QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel,
                         {{QMessageBox::Ok, QStringLiteral("Install")}})
            != QMessageBox::Ok)
        return false;
    // The erase text also depends on onMidi; the button map renames Ok to "Update" in this box, as
    // to "Install" in the one above.
    const QString erase = UpdateTexts::wholeChipEraseText(onDevice, packaged, onMidi);
    return erase.isEmpty()
        || popMessageBox(QStringLiteral("Update erases the Kestal"), centred(erase.toHtmlEscaped()),
                         QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel,
                         {{QMessageBox::Ok, QStringLiteral("Update")}})
        == QMessageBox::Ok;
}

void MainWindow::onDFUFlashProgress(int written, int total)
{
    // A zero or negative total would divide by zero, so such reports are dropped.
    if (total <= 0)
        return;
    // Widened to 64 bits so written * 100 cannot overflow int; for example 150000 of 600000 bytes
    // gives 15000000 / 600000 = 25 percent.
    ui->tab_update->showFlashProgress(int(qint64(written) * 100 / total));
}

void MainWindow::onDFUupdate(bool success)
{
    // On success restoreIdentity is left as onClick_updateDevice set it.
    if (success) {
        popMessageBoxLater(QStringLiteral("Success"), QStringLiteral("Firmware update succeeded"),
                           QMessageBox::Information);
        return;
    }
    // The unit may stay in update mode; whichever unit comes next must not be
    // given this one's serial number and date code.
    restoreIdentity = false;
    popMessageBoxLater(QStringLiteral("Firmware update failed"),
                       centred(QStringLiteral("Firmware update failed! <br>Check for the recommended configuration on "
                                              "our website. <br>Resume your Kestal operation by plugging out/in the "
                                              "USB")),
                       QMessageBox::Warning);
}

// Any failure reason clears restoreIdentity, just as a failed flash does, so no later unit
// inherits the saved identity.
void MainWindow::onUpdateFailed(QString reason)
{
    restoreIdentity = false;
    // Escaped because centred text is shown as HTML.
    popMessageBoxLater(QStringLiteral("Firmware update failed"), centred(reason.toHtmlEscaped()), QMessageBox::Warning);
}

void MainWindow::onDFUUnavailable(QString reason)
{
    // Only the first reason is kept; any later one, or one arriving after the box was shown, is
    // ignored.
    if (!m_dfuUnavailableReason.isEmpty() || dfuUnavailableShown)
        return;
    qCCritical(catWindow) << "DFU support unavailable:" << reason;
    m_dfuUnavailableReason = reason;
    // DfuUnavailableBoxAtStart chooses between showing the box now and only refreshing the page,
    // leaving the box to the first DFU action.
    if (DfuUnavailableBoxAtStart)
        explainDfuUnavailable();
    else
        updateUX();
}

// Returns whether the caller must stop; false when no failure is recorded.
bool MainWindow::explainDfuUnavailable()
{
    if (m_dfuUnavailableReason.isEmpty())
        return false;
    // The box is shown at most once per window, whichever caller triggers it.
    if (!dfuUnavailableShown) {
        dfuUnavailableShown = true;
        popMessageBoxLater(QStringLiteral("Firmware update unavailable"),
                           centred(QStringLiteral("The USB update system could not be started, so firmware updates "
                                                  "are disabled.<br>%1")
                                       .arg(m_dfuUnavailableReason.toHtmlEscaped())),
                           QMessageBox::Warning);
    }
    // Where the box appears at start, the page stays usable as before.
    return !DfuUnavailableBoxAtStart;
}

void MainWindow::onDfuDriverMissing()
{
    // With no supported platform, or with a prompt already handled, the signal is ignored.
    if (!m_driverInstaller.isSupportedPlatform() || driverPromptShown)
        return;
    driverPromptShown = true;
    // The flag stays set here, so the missing-package box is not repeated on later signals.
    if (m_driverInstaller.driverPackagePath().isEmpty()) {
        qCCritical(catWindow) << "DFU driver missing and no bundled package to install";
        popMessageBox(QStringLiteral("Driver missing"),
                      centred(QStringLiteral("The Kestal is in update mode but the USB driver it needs is not "
                                             "installed, and the bundled driver could not be found.<br>Please "
                                             "reinstall the Configurator, then plug the Kestal back in.")),
                      QMessageBox::Warning, QMessageBox::Ok);
        return;
    }
    const int answer =
        popMessageBox(QStringLiteral("Driver required"),
                      centred(QStringLiteral("The Kestal is in update mode but Windows has no driver for it yet, so "
                                             "the firmware cannot be updated.<br>Install it now?<br>Windows will ask "
                                             "you for administrator rights.")),
                      QMessageBox::Question, QMessageBox::Yes | QMessageBox::No);
    // Declining clears the flag, so the next driver-missing signal asks again.
    if (answer != QMessageBox::Yes) {
        driverPromptShown = false;
        return;
    }
    QString error;
    // installDriver fills error only for the caller to log and show on failure.
    switch (m_driverInstaller.installDriver(error)) {
    // After either successful install the flag stays set, so no further prompt appears.
    case WinDriverInstaller::Installed:
        popMessageBox(QStringLiteral("Driver installed"),
                      centred(QStringLiteral("The driver has been installed.<br>If the Kestal is still not detected, "
                                             "unplug it and plug it back in.")),
                      QMessageBox::Information, QMessageBox::Ok);
        break;
    case WinDriverInstaller::InstalledRebootRequired:
        popMessageBox(QStringLiteral("Driver installed"),
                      centred(QStringLiteral("The driver has been installed.<br>Please restart your computer to "
                                             "complete the installation.")),
                      QMessageBox::Information, QMessageBox::Ok);
        break;
    case WinDriverInstaller::Cancelled:
        // A cancelled install clears the flag so the user is asked again next time.
        driverPromptShown = false;
        break;
    // Both failure results share one message and keep the flag set.
    case WinDriverInstaller::PackageMissing:
    case WinDriverInstaller::Failed:
        qCCritical(catWindow) << "DFU driver installation failed:" << error;
        popMessageBox(QStringLiteral("Driver installation failed"),
                      centred(QStringLiteral("The driver could not be installed.<br>%1").arg(error.toHtmlEscaped())),
                      QMessageBox::Warning, QMessageBox::Ok);
        break;
    }
}

// Container tools of the service page ----------------------------------------------

void MainWindow::onClick_mergeBinary(const QString& binaryPath, const QString& manifestPath)
{
    const QString output =
        FileDialogRunner::getSaveFileName(this, tr("Create merged file"), lastDirectory, tr("KBF File (*.kbf)"));
    if (output.isEmpty())
        return;
    // Only a failure is reported; a successful merge is silent.
    if (!FileManager().mergeFiles(binaryPath, manifestPath, output))
        popMessageBox(QStringLiteral("Merge failed"),
                      centred(QStringLiteral("The firmware and its manifest could not be packed into<br>%1")
                                  .arg(output.toHtmlEscaped())),
                      QMessageBox::Warning, QMessageBox::Ok);
}

void MainWindow::onClick_unmergeBinary(const QString& containerPath)
{
    QJsonDocument manifest;
    QByteArray binary;
    // Here the package is unpacked into raw bytes rather than into a FirmwarePackage as in
    // loadFile.
    if (!FileManager().unmergeFiles(containerPath, manifest, binary)) {
        popMessageBox(QStringLiteral("Unpacking failed"),
                      centred(QStringLiteral("The file is not a firmware package that can be unpacked:<br>%1")
                                  .arg(containerPath.toHtmlEscaped())),
                      QMessageBox::Warning, QMessageBox::Ok);
        return;
    }
    // The unpacked pair goes to fixed names, whatever the container was called.
    saveBinaryAndManifest(binary, manifest);
}

bool MainWindow::saveBinaryAndManifest(const QByteArray& binary, const QJsonDocument& manifest)
{
    // Both files go into the process's current directory, not lastDirectory.
    const QString manifestPath = QDir::currentPath() + QStringLiteral("/manifest.json");
    const QString binaryPath = QDir::currentPath() + QStringLiteral("/binary.bin");
    QString failedPath;
    QString reason;
    // On failure writePair names the file that failed in failedPath and the cause in reason.
    if (WholeFileWriter::writePair(manifestPath, manifest.toJson(QJsonDocument::Indented), binaryPath, binary,
                                   failedPath, reason))
        return true;
    qCWarning(catWindow).noquote() << "Cannot write" << failedPath << reason;
    reportUnwritableFile(askUser(), failedPath, QStringLiteral("Unpacking failed"),
                         centred(QStringLiteral("The unpacked file could not be written:<br>%1<br>%2")
                                     .arg(failedPath.toHtmlEscaped(), reason.toHtmlEscaped())));
    return false;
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
