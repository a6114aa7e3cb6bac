// The firmware update of the device session: asking the unit to restart in DFU
// mode, waiting for the DFU device, the version rule and the flash itself.
#include "kestal.h"

#include "dfudetecter.h"
#include "kestaldata.h"
#include "logcategories.h"
#include "midimanager.h"

#include <QMetaEnum>
#include <QTimer>

namespace {

const QString NoPackageText = QStringLiteral("No valid firmware package is loaded.");
const QString NoDfuSupportText = QStringLiteral(
    "USB/DFU support failed to start, so the firmware cannot be updated. Please send the log file to support.");
const QString NoKestalText = QStringLiteral("No Kestal is connected. Connect it over USB-B and try again.");
const QString DfuTimeoutText = QStringLiteral(
    "The Kestal did not appear in DFU mode within %1 seconds.\n"
    "If the device is showing DFU on screen, its USB driver is most likely not usable by this computer.");
const QString BootloaderRequiredText = QStringLiteral(
    "This firmware package cannot be used to update from the version currently on the device. A full image "
    "including the bootloader is required.");

const char* detectorStateName(DFUdetecter::DFU_DEVICE_STATE state)
{
    return QMetaEnum::fromType<DFUdetecter::DFU_DEVICE_STATE>().valueToKey(state);
}

} // namespace

void Kestal::startDfuDetector()
{
    dfuDetecter = new DFUdetecter(this);
    connect(dfuDetecter, &DFUdetecter::dfuStatusChange, this, &Kestal::onDfuStatusChanged);
    connect(dfuDetecter, &DFUdetecter::flashProgress, this, &Kestal::dfuFlashProgress);
    connect(dfuDetecter, &DFUdetecter::flashPhase, this, &Kestal::dfuFlashPhase);
    connect(dfuDetecter, &DFUdetecter::initializationFailed, this, &Kestal::dfuUnavailable);
    connect(dfuDetecter, &DFUdetecter::driverMissing, this, &Kestal::dfuDriverMissing);

    dfuWaitTimer = new QTimer(this);
    connect(dfuWaitTimer, &QTimer::timeout, this, &Kestal::onDfuWaitPoll);

    // Started from the event loop, so that whoever built the session is
    // connected to its signals before a start-up failure is reported.
    DFUdetecter* detector = dfuDetecter;
    QMetaObject::invokeMethod(
        detector, [detector] { detector->launch(); }, Qt::QueuedConnection);
}

Kestal::DfuView Kestal::dfuDetectorState() const
{
    if (!dfuDetecter)
        return DfuView::NoDevice;
    switch (dfuDetecter->getState()) {
    case DFUdetecter::DFU_FLASHING:
        return DfuView::Flashing;
    case DFUdetecter::CONNECTED:
        return DfuView::Present;
    default:
        return DfuView::NoDevice;
    }
}

void Kestal::setDFUPackage(const FirmwarePackage& package)
{
    firmwarePackage = package;
}

void Kestal::setDFUBinary(QByteArray binary)
{
    FirmwareSegment segment;
    segment.address = FlashBaseAddress;
    segment.data = binary;
    firmwarePackage = FirmwarePackage();
    firmwarePackage.type = QStringLiteral("official");
    firmwarePackage.segments.append(segment);
    firmwarePackage.valid = true;
}

void Kestal::setDeviceInDFUMode()
{
    if (midiManagerObject)
        midiManagerObject->sendMidiMessage(updateModeRequest());
}

void Kestal::updateKestal(bool force)
{
    if (inUpdateStep) {
        qCDebug(catKestal) << "updateKestal() re-entered — ignoring nested call";
        return;
    }
    inUpdateStep = true;
    updateKestalStep(force);
    inUpdateStep = false;
}

void Kestal::updateKestalStep(bool force)
{
    // A second Update while the image is being written must not end the
    // update under way: its outcome still comes from the detector.
    if (dfuDetecter && dfuDetecter->getState() == DFUdetecter::DFU_FLASHING) {
        qCDebug(catKestal) << "Update step ignored: a flash is running";
        return;
    }
    // An image without a byte would be flashed as nothing after a full erase,
    // leaving a unit without firmware: it counts as no package at all.
    if (!firmwarePackage.valid || firmwarePackage.totalSize() == 0) {
        abortUpdate(NoPackageText);
        return;
    }
    if (!dfuDetecter || !dfuDetecter->isStarted()) {
        abortUpdate(NoDfuSupportText);
        return;
    }
    if (refuseUnfitPackage())
        return;
    updateRequested = true;

    if ((portType == SPARE || force) && !dfuRequested) {
        dfuRequested = true;
        forceRequest = force;
        if (!dfuWaitClock.isValid())
            dfuWaitClock.start();
        if (!dfuWaitTimer->isActive())
            dfuWaitTimer->start(DfuWaitPollMs);
        if (versionOnDevice() != 0)
            versionBeforeUpdate = versionOnDevice();
        qCInfo(catKestal) << "Requesting DFU mode over MIDI";
        setDeviceInDFUMode();
    }
    if (dfuDetecter->getState() == DFUdetecter::CONNECTED) {
        launchFlash();
        return;
    }
    if (!dfuRequested) {
        abortUpdate(NoKestalText);
        return;
    }
    waitForDfuDevice();
}

void Kestal::waitForDfuDevice()
{
    if (dfuWaitClock.isValid() && dfuWaitClock.elapsed() > dfuWaitLimitMs) {
        abortUpdate(DfuTimeoutText.arg(dfuWaitLimitMs / 1000));
        return;
    }
    if (!dfuWaitTimer->isActive())
        dfuWaitTimer->start(DfuWaitPollMs);
    qCDebug(catKestal).noquote() << QStringLiteral("Waiting for DFU mode (detected: %1, elapsed: %2 ms / %3 ms)")
                                        .arg(dfuDetecter->isDetected() ? 1 : 0)
                                        .arg(dfuWaitClock.isValid() ? dfuWaitClock.elapsed() : 0)
                                        .arg(dfuWaitLimitMs);
    recomputeState(false);
}

bool Kestal::updateWaitWithinLimit() const
{
    return dfuWaitClock.isValid() && dfuWaitClock.elapsed() <= dfuWaitLimitMs;
}

// The unit came back on MIDI before it showed up in DFU mode (it was replugged,
// say): ask again. The time limit keeps counting from the first request.
void Kestal::requestDfuModeAgain()
{
    recomputeState(true);
    qCDebug(catKestal) << "Device back on MIDI mid-update — re-requesting DFU";
    dfuRequested = false;
    updateKestal(forceRequest);
}

quint32 Kestal::versionOnDevice() const
{
    const quint32 reported = static_cast<quint32>(deviceFirmwareVersion);
    if (reported != 0xFFFFFFFFu)
        return reported;
    return kestalData->fwVersion != 0 ? kestalData->fwVersion : versionBeforeUpdate;
}

bool Kestal::failedFlashNeedsFullImage() const
{
    return !firmwarePackage.hasBootloaderAt(FlashBaseAddress);
}

bool Kestal::erasesWholeChip(quint32 onDevice, quint32 packaged)
{
    const bool sameSide = (onDevice < FlashLayoutChangeVersion) == (packaged < FlashLayoutChangeVersion);
    return onDevice == 0 || !sameSide;
}

bool Kestal::needsMassErase() const
{
    return erasesWholeChip(versionOnDevice(), static_cast<quint32>(firmwarePackage.version));
}

// After a full erase the chip holds nothing, so the package must bring the
// bootloader. Checked before the unit is asked to restart, so that a package
// that can never be used does not leave the unit waiting in DFU mode.
bool Kestal::refuseUnfitPackage()
{
    if (!needsMassErase() || firmwarePackage.hasBootloaderAt(FlashBaseAddress))
        return false;
    qCCritical(catKestal) << "Cross-boundary flash refused: BIN_MULTI image with bootloader segment required. Use a "
                             "full BIN_MULTI image to cross 6.0.0.";
    abortUpdate(BootloaderRequiredText);
    return true;
}

void Kestal::launchFlash()
{
    const bool massErase = needsMassErase();
    stopDfuWait();
    dfuDetecter->launchUpdate(firmwarePackage, massErase);
}

void Kestal::onDfuWaitPoll()
{
    if (!updateRequested) {
        stopDfuWait();
        return;
    }
    updateKestal(forceRequest);
}

void Kestal::onDfuStatusChanged()
{
    if (!dfuDetecter)
        return;
    const DFUdetecter::DFU_DEVICE_STATE detected = dfuDetecter->getState();
    qCDebug(catKestal) << "DFU status changed:" << detectorStateName(detected);
    if (detected == DFUdetecter::DFU_FLASHING_COMPLETED || detected == DFUdetecter::DFU_FLASHING_FAILED) {
        finishFlash(detected == DFUdetecter::DFU_FLASHING_COMPLETED);
        return;
    }
    recomputeState(true);
    // The DFU device has appeared: the step starts the flash.
    if (detected == DFUdetecter::CONNECTED && updateRequested)
        updateKestal(forceRequest);
}

void Kestal::finishFlash(bool success)
{
    qCInfo(catKestal) << (success ? "Event = DFU_FLASHING_COMPLETED" : "Event = DFU_FLASHING_FAILED");
    if (success)
        versionBeforeUpdate = 0;
    endUpdate();
    emit dfuFlashingChange(success);
    recomputeState(true);
}

void Kestal::abortUpdate(const QString& reason)
{
    qCCritical(catKestal).noquote() << "Firmware update aborted:" << reason;
    endUpdate();
    emit updateFailed(reason);
    recomputeState(true);
}

void Kestal::stopDfuWait()
{
    if (dfuWaitTimer)
        dfuWaitTimer->stop();
    dfuWaitClock.invalidate();
    dfuRequested = false;
}

void Kestal::endUpdate()
{
    stopDfuWait();
    forceRequest = false;
    updateRequested = false;
}
