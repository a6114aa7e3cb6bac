/*
 * Follows the DFU device and the flash as one state for the user interface, changed through
 * setState, which announces each change with dfuStatusChange. It owns a CubeProgrammerController,
 * launches it and passes on its device, progress and phase signals. A single-shot watchdog,
 * restarted by every progress or phase report, fails a flash that goes quiet for watchdogMs.
 * endFlash then lets the next device event set the state whatever it was. On supported platforms a
 * timer also checks the device's driver and reports a missing one once after two checks in a row.
 */
#include "dfudetecter.h"

#include "cubeprogrammercontroller.h"
#include "logcategories.h"

#include <QTimer>

namespace {

// Consecutive driver checks that must see the device without a driver.
constexpr int noDriverChecksToReport = 2;

} // namespace

DFUdetecter::DFUdetecter(QObject* parent)
    : QObject(parent)
    , controller(new CubeProgrammerController(this))
    , flashWatchdog(new QTimer(this))
    , driverCheckTimer(new QTimer(this))
{
    // Single shot, so each start is one deadline that progress and phase reports push back.
    flashWatchdog->setSingleShot(true);
    driverCheckTimer->setInterval(driverCheckIntervalMs);

    connect(flashWatchdog, &QTimer::timeout, this, &DFUdetecter::onFlashWatchdog);
    connect(driverCheckTimer, &QTimer::timeout, this, &DFUdetecter::onDriverCheck);
    connect(controller, &CubeProgrammerController::deviceAdded, this, &DFUdetecter::onDeviceAdded);
    connect(controller, &CubeProgrammerController::deviceRemoved, this, &DFUdetecter::onDeviceRemoved);
    connect(controller, &CubeProgrammerController::flashComplete, this, &DFUdetecter::onFlashComplete);
    connect(controller, &CubeProgrammerController::flashProgress, this, &DFUdetecter::onFlashProgress);
    connect(controller, &CubeProgrammerController::flashPhase, this, &DFUdetecter::onFlashPhase);
}

bool DFUdetecter::launch()
{
    // A failed initialize leaves the driver check off and emits initializationFailed with the
    // controller's reason or a generic text.
    if (controller->initialize()) {
        controller->start();
        started = true;
        if (WinDriverInstaller::isSupportedPlatform())
            driverCheckTimer->start();
        return true;
    }
    QString reason = controller->lastError();
    if (reason.isEmpty())
        reason = QStringLiteral("CubeProgrammer initialisation failed");
    qCCritical(catDFU).noquote() << "CubeProgrammerController failed to initialize:" << reason;
    started = false;
    emit initializationFailed(reason);
    return false;
}

void DFUdetecter::stop()
{
    driverCheckTimer->stop();
    controller->stop();
}

bool DFUdetecter::isFlashWorkerBusy() const
{
    return controller->isWorkerBusy();
}

QString DFUdetecter::lastWorkerError() const
{
    return controller->lastWorkerError();
}

void DFUdetecter::removeStagedFiles()
{
    controller->removeStagedFiles();
}

void DFUdetecter::launchUpdate(const FirmwarePackage& package, bool massErase)
{
    // The previous flash's error is cleared first. A refused start, as while the worker still ends
    // an aborted flash, fails at once and sets flashEnded so the next device event resets the
    // state.
    m_flashError.clear();
    if (!controller->startFlash(package, massErase)) {
        noteFlashFailure(QStringLiteral("The programmer could not start the flash"));
        flashEnded = true;
        setState(DFU_FLASHING_FAILED);
        return;
    }
    setState(DFU_FLASHING);
    // The watchdog runs only once the flash has been queued.
    flashWatchdog->start(watchdogMs);
}

void DFUdetecter::onDeviceAdded()
{
    followDevice(DISCONNECTED, CONNECTED);
}

// During a flash a vanished device is reported by the controller as a failed flash.
void DFUdetecter::onDeviceRemoved()
{
    followDevice(CONNECTED, DISCONNECTED);
}

// The first device event after a flash sets the state whatever it was.
void DFUdetecter::followDevice(DFU_DEVICE_STATE from, DFU_DEVICE_STATE to)
{
    // flashEnded lets one event through whatever the state, as FAILED to CONNECTED; after that an
    // event counts only when the state matches from.
    if (flashEnded)
        flashEnded = false;
    else if (state != from)
        return;
    setState(to);
}

void DFUdetecter::onFlashComplete(bool success, const QString& errorMessage)
{
    if (!success)
        noteFlashFailure(errorMessage);
    endFlash(success ? DFU_FLASHING_COMPLETED : DFU_FLASHING_FAILED);
}

// The session reports a failed flash by its outcome alone; the reason must
// reach the log that support asks for.
void DFUdetecter::noteFlashFailure(const QString& reason)
{
    m_flashError = reason;
    qCWarning(catDFU).noquote() << "Flash failed:" << reason;
}

void DFUdetecter::onFlashProgress(int written, int total)
{
    flashWatchdog->start(watchdogMs);
    emit flashProgress(written, total);
}

void DFUdetecter::onFlashPhase(const QString& phase)
{
    flashWatchdog->start(watchdogMs);
    emit flashPhase(phase);
}

void DFUdetecter::onFlashWatchdog()
{
    // A timeout outside a flash does nothing.
    if (state != DFU_FLASHING)
        return;
    qCCritical(catDFU) << "Flash made no progress for" << watchdogMs << "ms — declaring it failed";
    // An accepted abort comes back through onFlashComplete.
    if (!controller->abortFlash(QStringLiteral("Flash timed out")))
        endFlash(DFU_FLASHING_FAILED);
}

void DFUdetecter::onDriverCheck()
{
    // No driver checks while flashing.
    if (state == DFU_FLASHING)
        return;
    // Any result but NoDriver resets the count and allows one new report.
    if (driverProbe() != WinDriverInstaller::NoDriver) {
        noDriverCount = 0;
        driverMissingReported = false;
        return;
    }
    if (noDriverCount >= noDriverChecksToReport)
        return;
    // The count stops at noDriverChecksToReport: the first NoDriver makes it 1 and returns, the
    // second makes it 2 and reports, and driverMissingReported keeps it to one report until a
    // driver is seen.
    if (++noDriverCount < noDriverChecksToReport)
        return;
    if (driverMissingReported)
        return;
    driverMissingReported = true;
    qCWarning(catDFU) << "DFU device present but no driver is bound to it";
    emit driverMissing();
}

// The next device event sets the state unconditionally, and a device still
// present is reported again as added.
void DFUdetecter::endFlash(DFU_DEVICE_STATE outcome)
{
    // Stopped first, so a late timeout cannot fail a flash already ended.
    flashWatchdog->stop();
    flashEnded = true;
    setState(outcome);
    // A device still present is then reported as added again, which with flashEnded set moves the
    // state out of the outcome.
    controller->rearmDetection();
}

void DFUdetecter::setState(DFU_DEVICE_STATE newState)
{
    state = newState;
    emit dfuStatusChange();
}
