/*
 * Runs the window's firmware and service workflows: loading a firmware file, updating the unit,
 * reporting the outcome, installing a missing USB driver, packing and unpacking containers, and
 * putting data and identity back after an update. It listens to the session's update signals and
 * to both pages' buttons, and asks the user through m_ask. watchForRestore must run before an
 * update with a backup or any restore signal, since those paths use m_restore. updateDevice stores
 * the serial number and date code, and restoreIdentityIfDue writes them back once the unit
 * returns.
 */
#include "updateworkflows.h"

#include "filedialogrunner.h"
#include "filemanager.h"
#include "kestal.h"
#include "kestaldata.h"
#include "logcategories.h"
#include "servicepage.h"
#include "updatepage.h"
#include "updaterestore.h"
#include "updatetexts.h"
#include "wholefilewriter.h"
#include "windowrules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

UpdateWorkflows::UpdateWorkflows(Kestal* unit, UpdatePage* updatePage, ServicePage* servicePage, AskUser ask,
                                 BackUp backUp, QWidget* dialogParent)
    : QObject(dialogParent)
    , m_unit(unit)
    , m_updatePage(updatePage)
    , m_servicePage(servicePage)
    , m_ask(std::move(ask))
    , m_backUp(std::move(backUp))
    , m_dialogParent(dialogParent)
{
    connect(unit, &Kestal::dfuFlashingChange, this, &UpdateWorkflows::onFlashed);
    connect(unit, &Kestal::updateFailed, this, &UpdateWorkflows::onFailed);
    connect(unit, &Kestal::dfuUnavailable, this, &UpdateWorkflows::onUnavailable);
    connect(unit, &Kestal::dfuDriverMissing, this, &UpdateWorkflows::onDriverMissing);
    connect(unit, &Kestal::dfuFlashProgress, this, &UpdateWorkflows::showFlashProgress);
    connect(updatePage, &UpdatePage::browseClicked, this, &UpdateWorkflows::browseFile);
    connect(updatePage, &UpdatePage::flashClicked, this, &UpdateWorkflows::updateDevice);
    connect(servicePage, &ServicePage::identityClicked, this, &UpdateWorkflows::setIdentity);
    connect(servicePage, &ServicePage::serialNumberAtMaximum, this, &UpdateWorkflows::serialNumberAtMaximum);
    connect(servicePage, &ServicePage::mergeClicked, this, &UpdateWorkflows::merge);
    connect(servicePage, &ServicePage::unmergeClicked, this, &UpdateWorkflows::unmerge);
}

// Fills only the three firmware fields of the caller's facts and leaves the others as they are.
void UpdateWorkflows::describe(WindowFacts& facts) const
{
    facts.firmwareLoaded = m_firmwareLoaded;
    facts.loadedFirmwareVersion = m_loadedVersion;
    facts.dfuUnavailableReason = m_unavailableReason;
}

// Loading firmware ---------------------------------------------------------------

void UpdateWorkflows::browseFile()
{
    // While DFU is unavailable the dialog does not open, unless the box is shown at start (see
    // explainUnavailable). m_directory is shared, so the next dialog opens in the folder of the
    // file chosen here.
    if (explainUnavailable())
        return;
    const QString path = FileDialogRunner::getOpenFileName(m_dialogParent, tr("Open Binary"), *m_directory,
                                                           tr("Kestal Binary File (*.kbf)"));
    if (path.isEmpty())
        return;
    *m_directory = QFileInfo(path).absolutePath();
    loadFile(path);
}

bool UpdateWorkflows::loadFile(const QString& path)
{
    const QFileInfo info(path);
    int version = 0;
    // A .kbf container is unpacked into a manifest and a package, and the version comes from the
    // manifest. Any other file is loaded as a raw binary with version 0. A failed unpack or open
    // returns false and keeps the earlier firmware facts.
    if (info.suffix() == QLatin1String("kbf")) {
        QJsonDocument manifest;
        FirmwarePackage package;
        if (!FileManager().unmergeFiles(path, manifest, package))
            return false;
        version = manifestVersion(manifest);
        m_unit->setDFUPackage(package);
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(catWindow) << "Cannot open file:" << path;
            return false;
        }
        m_unit->setDFUBinary(file.readAll());
    }
    m_firmwareLoaded = true;
    m_loadedFileName = info.fileName();
    m_loadedVersion = version;
    emit screenChanged();
    return true;
}

void UpdateWorkflows::takeDroppedFile(const QString& path)
{
    // What a dropped file does depends on its kind and on whether a service key has unlocked the
    // page. A plain binary is only shown with its CRC32, a loadable binary is shown and loaded,
    // and a container is shown and loaded when DFU is available. A service key sets the unlock for
    // the rest of this object's life.
    switch (droppedFileKind(path, m_serviceUnlocked)) {
    case DroppedFile::Binary:
        m_servicePage->showBinaryFile(path, calculateCRC32(path));
        break;
    case DroppedFile::LoadedBinary:
        m_servicePage->showBinaryFile(path, calculateCRC32(path));
        loadFile(path);
        break;
    case DroppedFile::Manifest:
        m_servicePage->showManifestFile(path);
        break;
    case DroppedFile::Container:
        m_servicePage->showContainerFile(path);
        if (!explainUnavailable())
            loadFile(path);
        break;
    case DroppedFile::ServiceKey:
        m_serviceUnlocked = true;
        emit serviceUnlocked();
        break;
    case DroppedFile::Ignored:
        break;
    }
}

// Updating ---------------------------------------------------------------------------

void UpdateWorkflows::updateDevice()
{
    if (explainUnavailable())
        return;
    // A unit already in DFU mode has no copy to give.
    const bool onMidi = m_unit->state == Kestal::MASTER || m_unit->state == Kestal::SPARE;
    if (!confirmUpdate(onMidi))
        return;
    // nullopt from m_backUp stops the update. An empty string, which is always the case in DFU
    // mode, means there is no backup and nothing to arm for restore.
    const std::optional<QString> backup = onMidi ? m_backUp() : QString();
    if (!backup)
        return;
    // Without a backup there is nothing to restore from.
    if (!backup->isEmpty())
        m_restore->arm(*m_unit->kestalData, *backup);
    // The identity is kept even without a backup, so restoreIdentityIfDue can write the same
    // serial number and date code back after the flash.
    m_pendingSerialNumber = m_unit->kestalData->serialNumber;
    m_pendingDateCode = m_unit->kestalData->dateCode;
    m_restoreIdentity = true;
    m_unit->updateKestal(false);
}

// An older firmware, or one that erases the unit, is installed only once the user agreed.
bool UpdateWorkflows::confirmUpdate(bool onMidi)
{
    // Each question is asked only when UpdateTexts gives it a text. An empty text skips it, and
    // any answer but Ok to either one stops the update.
    const quint32 onDevice = m_unit->versionOnDevice();
    const quint32 packaged = quint32(m_unit->dfuPackage().version);
    const QString older = UpdateTexts::olderFirmwareQuestion(onDevice, packaged);
    if (!older.isEmpty()
        && m_ask(QStringLiteral("Install older firmware"), centred(older.toHtmlEscaped()), QMessageBox::Question,
                 QMessageBox::Ok | QMessageBox::Cancel, {{QMessageBox::Ok, QStringLiteral("Install")}})
            != QMessageBox::Ok)
        return false;
    const QString erase = UpdateTexts::wholeChipEraseText(onDevice, packaged, onMidi);
    return erase.isEmpty()
        || m_ask(QStringLiteral("Update erases the Kestal"), centred(erase.toHtmlEscaped()), QMessageBox::Warning,
                 QMessageBox::Ok | QMessageBox::Cancel, {{QMessageBox::Ok, QStringLiteral("Update")}})
        == QMessageBox::Ok;
}

void UpdateWorkflows::showFlashProgress(int written, int total)
{
    // A zero or negative total shows nothing rather than dividing by it.
    if (total <= 0)
        return;
    // The product is taken in 64 bits because 30000000 bytes times 100 would exceed int; 300000
    // written of 1200000 gives 25.
    m_updatePage->showFlashProgress(int(qint64(written) * 100 / total));
}

void UpdateWorkflows::onFlashed(bool success)
{
    if (success) {
        // Success leaves m_restoreIdentity set, so restoreIdentityIfDue writes the identity back
        // when the unit returns.
        askLater(this, m_ask, QStringLiteral("Success"), QStringLiteral("Firmware update succeeded"),
                 QMessageBox::Information);
        return;
    }
    // The unit may stay in update mode; whichever unit comes next must not be
    // given this one's serial number and date code.
    m_restoreIdentity = false;
    askLater(this, m_ask, QStringLiteral("Firmware update failed"),
             centred(QStringLiteral("Firmware update failed! <br>Check for the recommended configuration on "
                                    "our website. <br>Resume your Kestal operation by plugging out/in the "
                                    "USB")),
             QMessageBox::Warning);
}

void UpdateWorkflows::onFailed(const QString& reason)
{
    // As on a failed flash, the pending identity is dropped so no later unit receives it.
    m_restoreIdentity = false;
    askLater(this, m_ask, QStringLiteral("Firmware update failed"), centred(reason.toHtmlEscaped()),
             QMessageBox::Warning);
}

void UpdateWorkflows::onUnavailable(const QString& reason)
{
    // Only the first reason is kept, and none is kept once the box has been shown.
    if (!m_unavailableReason.isEmpty() || m_unavailableShown)
        return;
    qCCritical(catWindow) << "DFU support unavailable:" << reason;
    m_unavailableReason = reason;
    // DfuUnavailableBoxAtStart chooses between telling the user at once and only refreshing the
    // page. In the second case the box waits for the first browse, container drop or update.
    if (DfuUnavailableBoxAtStart)
        explainUnavailable();
    else
        emit screenChanged();
}

bool UpdateWorkflows::explainUnavailable()
{
    if (m_unavailableReason.isEmpty())
        return false;
    // The box appears once for this object; later calls only return whether the action is blocked.
    if (!m_unavailableShown) {
        m_unavailableShown = true;
        askLater(this, m_ask, QStringLiteral("Firmware update unavailable"),
                 centred(QStringLiteral("The USB update system could not be started, so firmware updates "
                                        "are disabled.<br>%1")
                             .arg(m_unavailableReason.toHtmlEscaped())),
                 QMessageBox::Warning);
    }
    // Where the box appears at start, the page stays usable as before.
    return !DfuUnavailableBoxAtStart;
}

void UpdateWorkflows::onDriverMissing()
{
    // Unsupported platforms are skipped. The prompt is not repeated once it has led to an install
    // or to the missing-package box.
    if (!m_driverInstaller.isSupportedPlatform() || m_driverPromptShown)
        return;
    m_driverPromptShown = true;
    // An empty package path leaves nothing to install, so the user is told to reinstall and
    // m_driverPromptShown stays set.
    if (m_driverInstaller.driverPackagePath().isEmpty()) {
        qCCritical(catWindow) << "DFU driver missing and no bundled package to install";
        m_ask(QStringLiteral("Driver missing"),
              centred(QStringLiteral("The Kestal is in update mode but the USB driver it needs is not "
                                     "installed, and the bundled driver could not be found.<br>Please "
                                     "reinstall the Configurator, then plug the Kestal back in.")),
              QMessageBox::Warning, QMessageBox::Ok, {});
        return;
    }
    const int answer =
        m_ask(QStringLiteral("Driver required"),
              centred(QStringLiteral("The Kestal is in update mode but Windows has no driver for it yet, so "
                                     "the firmware cannot be updated.<br>Install it now?<br>Windows will ask "
                                     "you for administrator rights.")),
              QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, {});
    if (answer != QMessageBox::Yes) {
        // Declining clears the flag, so the next dfuDriverMissing asks again; a cancelled install
        // below does the same.
        m_driverPromptShown = false;
        return;
    }
    QString error;
    switch (m_driverInstaller.installDriver(error)) {
    case WinDriverInstaller::Installed:
        m_ask(QStringLiteral("Driver installed"),
              centred(QStringLiteral("The driver has been installed.<br>If the Kestal is still not detected, "
                                     "unplug it and plug it back in.")),
              QMessageBox::Information, QMessageBox::Ok, {});
        break;
    case WinDriverInstaller::InstalledRebootRequired:
        m_ask(QStringLiteral("Driver installed"),
              centred(QStringLiteral("The driver has been installed.<br>Please restart your computer to "
                                     "complete the installation.")),
              QMessageBox::Information, QMessageBox::Ok, {});
        break;
    case WinDriverInstaller::Cancelled:
        m_driverPromptShown = false;
        break;
    case WinDriverInstaller::PackageMissing:
    case WinDriverInstaller::Failed:
        qCCritical(catWindow) << "DFU driver installation failed:" << error;
        m_ask(QStringLiteral("Driver installation failed"),
              centred(QStringLiteral("The driver could not be installed.<br>%1").arg(error.toHtmlEscaped())),
              QMessageBox::Warning, QMessageBox::Ok, {});
        break;
    }
}

// Container tools of the service page ----------------------------------------------

void UpdateWorkflows::merge(const QString& binaryPath, const QString& manifestPath)
{
    // The container is saved where the user picks, starting in the shared directory, and a
    // cancelled dialog writes nothing. m_directory is not changed by this choice.
    const QString output = FileDialogRunner::getSaveFileName(m_dialogParent, tr("Create merged file"), *m_directory,
                                                             tr("KBF File (*.kbf)"));
    if (output.isEmpty())
        return;
    if (!FileManager().mergeFiles(binaryPath, manifestPath, output))
        m_ask(QStringLiteral("Merge failed"),
              centred(QStringLiteral("The firmware and its manifest could not be packed into<br>%1")
                          .arg(output.toHtmlEscaped())),
              QMessageBox::Warning, QMessageBox::Ok, {});
}

void UpdateWorkflows::unmerge(const QString& containerPath)
{
    QJsonDocument manifest;
    QByteArray binary;
    if (!FileManager().unmergeFiles(containerPath, manifest, binary)) {
        m_ask(QStringLiteral("Unpacking failed"),
              centred(QStringLiteral("The file is not a firmware package that can be unpacked:<br>%1")
                          .arg(containerPath.toHtmlEscaped())),
              QMessageBox::Warning, QMessageBox::Ok, {});
        return;
    }
    saveBinaryAndManifest(binary, manifest);
}

bool UpdateWorkflows::saveBinaryAndManifest(const QByteArray& binary, const QJsonDocument& manifest)
{
    // Both files go to the process's current directory under fixed names. On failure, writePair
    // names the path that failed and why.
    const QString manifestPath = QDir::currentPath() + QStringLiteral("/manifest.json");
    const QString binaryPath = QDir::currentPath() + QStringLiteral("/binary.bin");
    QString failedPath;
    QString reason;
    if (WholeFileWriter::writePair(manifestPath, manifest.toJson(QJsonDocument::Indented), binaryPath, binary,
                                   failedPath, reason))
        return true;
    qCWarning(catWindow).noquote() << "Cannot write" << failedPath << reason;
    reportUnwritableFile(m_ask, failedPath, QStringLiteral("Unpacking failed"),
                         centred(QStringLiteral("The unpacked file could not be written:<br>%1<br>%2")
                                     .arg(failedPath.toHtmlEscaped(), reason.toHtmlEscaped())));
    return false;
}

// Service page -------------------------------------------------------------------------

void UpdateWorkflows::serialNumberAtMaximum(int maximum)
{
    m_ask(QStringLiteral("Serial number"),
          centred(QStringLiteral("%1 is the highest serial number: there is no next one to give.<br>Enter "
                                 "a lower serial number.")
                      .arg(maximum)),
          QMessageBox::Warning, QMessageBox::Ok, {});
}

void UpdateWorkflows::setIdentity(quint32 serialNumber, quint32 dateCode)
{
    m_unit->setSerialNumber(serialNumber);
    m_unit->setDateCode(dateCode);
}

// Restore after an update -------------------------------------------------------------

void UpdateWorkflows::watchForRestore()
{
    // This object is created only here, and every later use of m_restore in this class depends on
    // it.
    m_restore = new UpdateRestore(m_unit, this);
    // The questions open from the event loop, outside the session's signal handling.
    connect(m_restore, &UpdateRestore::restoreNeeded, this, &UpdateWorkflows::askToRestore, Qt::QueuedConnection);
    connect(m_restore, &UpdateRestore::restoreFailed, this, &UpdateWorkflows::onRestoreFailed, Qt::QueuedConnection);
    connect(m_restore, &UpdateRestore::unitCannotHold, this, &UpdateWorkflows::onUnitCannotHold, Qt::QueuedConnection);
    // restored is connected directly because onRestored only emits status and calls askLater.
    connect(m_restore, &UpdateRestore::restored, this, &UpdateWorkflows::onRestored);
    connect(m_restore, &UpdateRestore::unitMatches, this,
            [this] { emit status(UpdateTexts::matchesText(), QStringLiteral("good"), backupDetail()); });
    connect(m_restore, &UpdateRestore::progressChanged, this,
            [this](const QString& text) { emit status(text, QString(), backupDetail()); });
}

QString UpdateWorkflows::backupDetail() const
{
    // The backup path is shown with the platform's separators, for example backslashes on Windows.
    return QStringLiteral("Backup before the update: %1").arg(QDir::toNativeSeparators(m_restore->backupPath()));
}

void UpdateWorkflows::askToRestore(const QStringList& parts)
{
    const int answer =
        m_ask(QStringLiteral("Restore the Kestal"), centred(UpdateTexts::restoreQuestion(parts).toHtmlEscaped()),
              QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
              {{QMessageBox::Yes, UpdateTexts::restoreButton()}, {QMessageBox::No, UpdateTexts::notNowButton()}});
    // Yes starts the restore. Any other answer dismisses it and leaves a warning line naming the
    // parts not restored and the backup's file name.
    if (answer == QMessageBox::Yes) {
        m_restore->restore();
        return;
    }
    m_restore->dismiss();
    emit status(QStringLiteral("%1 Backup: %2")
                    .arg(UpdateTexts::notRestoredText(parts), QFileInfo(m_restore->backupPath()).fileName()),
                QStringLiteral("warning"), backupDetail());
}

void UpdateWorkflows::onRestored()
{
    emit status(UpdateTexts::matchesText(), QStringLiteral("good"), backupDetail());
    askLater(
        this, m_ask, QStringLiteral("Kestal restored"),
        centred(QStringLiteral("%1.<br>%2.")
                    .arg(UpdateTexts::restoredText(QDir::toNativeSeparators(m_restore->backupPath())).toHtmlEscaped(),
                         UpdateTexts::matchesText())),
        QMessageBox::Information);
}

void UpdateWorkflows::onRestoreFailed(const QStringList& missing, const QString& reason)
{
    const QString text = UpdateTexts::restoreFailedText(missing, reason);
    emit status(text, QStringLiteral("warning"), backupDetail());
    const int answer =
        m_ask(QStringLiteral("Restore incomplete"), centred(text.toHtmlEscaped()), QMessageBox::Warning,
              QMessageBox::Retry | QMessageBox::No,
              {{QMessageBox::Retry, UpdateTexts::tryAgainButton()}, {QMessageBox::No, UpdateTexts::notNowButton()}});
    // Retry runs the whole restore again, which may lead back here; any other answer dismisses it.
    if (answer == QMessageBox::Retry)
        m_restore->restore();
    else
        m_restore->dismiss();
}

void UpdateWorkflows::onUnitCannotHold(const QStringList& differences)
{
    emit status(QStringLiteral("The Kestal differs from the backup."), QStringLiteral("warning"), backupDetail());
    // The fixed text is escaped, while the differences are turned into lines by htmlLines.
    m_ask(QStringLiteral("Restore differs"),
          QStringLiteral("%1<br>%2").arg(UpdateTexts::cannotHoldText().toHtmlEscaped(), htmlLines(differences)),
          QMessageBox::Warning, QMessageBox::Ok, {});
}

void UpdateWorkflows::restoreIdentityIfDue()
{
    // After an update the unit comes back with its serial number and date code of before.
    const bool present = m_unit->state == Kestal::MASTER || m_unit->state == Kestal::SPARE;
    // Nothing happens until the unit is master or spare and reports a nonzero hardware version, so
    // calls before then keep the pending identity.
    if (!present || m_unit->kestalData->hwVersion == 0)
        return;
    // The flag clears on first use, so the identity is written back at most once per update. The
    // serial number and date code are written only when the returned serial number differs.
    if (m_restoreIdentity) {
        m_restoreIdentity = false;
        if (m_pendingSerialNumber != m_unit->kestalData->serialNumber) {
            m_unit->setSerialNumber(m_pendingSerialNumber);
            m_unit->setDateCode(m_pendingDateCode);
        }
    } else {
        // With no restore due, the stored values are cleared, as after a failed update.
        m_pendingSerialNumber = 0;
        m_pendingDateCode = 0;
    }
}
