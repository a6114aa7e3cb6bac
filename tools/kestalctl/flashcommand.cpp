#include "flashcommand.h"

#include "backupcommand.h"
#include "commandarguments.h"
#include "console.h"
#include "containercommand.h"
#include "devicelink.h"
#include "dfudetecter.h"
#include "exitcode.h"
#include "firmwarepackage.h"
#include "kestal.h"
#include "kestaldata.h"
#include "rtmidiportbackend.h"
#include "transferwatch.h"
#include "unitbackup.h"
#include "updaterestore.h"
#include "updatetexts.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// The unit answers its version within one answer time-out.
constexpr int VersionReadMs = AnswerTimeoutMs + 1000;
// A flashed unit restarts and is found again by the port poll.
constexpr int BackOnMidiMs = 30000;
// A full unit reads in a few seconds; the answer time-out ends a stalled read sooner.
constexpr int BackupReadMs = 60000;
// Writing a full unit back and reading it again takes a little longer.
constexpr int RestoreMs = 2 * BackupReadMs;
// Outcome of the update sequence: the flash was given up (watchdog, lost
// device) while the programmer library still writes.
constexpr int ProgrammerStillBusy = -1;

const QString FlashFailedAdvice = QStringLiteral(
    "Check for the recommended configuration on our website. Resume your Kestal operation by plugging out/in the USB");
const QString MasterUnitText =
    QStringLiteral("The Kestal on %1 is connected as a master unit; its firmware cannot be updated that way. Connect "
                   "it over USB-B and try again.");
const QString FullImageNeededText =
    QStringLiteral("If the Kestal stays in DFU mode, this package holds no bootloader and cannot update it from "
                   "there: flash a full image that includes the bootloader.");
const QString DfuUnavailableText =
    QStringLiteral("The USB update system could not be started, so firmware updates are disabled. %1");

bool onMidi(const Kestal& kestal)
{
    return kestal.state == Kestal::MASTER || kestal.state == Kestal::SPARE;
}

// Turns the event loop until the condition holds; false when the time ran out first.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer check;
    QElapsedTimer clock;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition() || clock.hasExpired(timeoutMs))
            loop.quit();
    });
    clock.start();
    check.start(IdleCheckMs);
    loop.exec();
    return condition();
}

// Waits for a unit on MIDI (with its firmware version read) or in DFU mode.
// No unit at all is left to the update sequence, which refuses with the
// window's text. False, with the message printed, when the unit stopped
// answering or USB/DFU support could not start.
bool findUnit(Kestal& kestal, const QString& unavailableReason)
{
    const auto settled = [&] {
        const bool detectorKnown = kestal.dfuDetector()->isStarted() || !unavailableReason.isEmpty();
        return detectorKnown && (onMidi(kestal) || kestal.state == Kestal::DFU);
    };
    waitUntil(settled, UnitSearchMs);
    if (!unavailableReason.isEmpty()) {
        Console::printError(DfuUnavailableText.arg(unavailableReason));
        return false;
    }
    if (kestal.state == Kestal::DFU) {
        Console::printNote(QStringLiteral("Kestal found in DFU mode."));
        return true;
    }
    if (!onMidi(kestal))
        return true;
    // A master unit is updated only through the port that shows it as a spare.
    if (kestal.state == Kestal::MASTER) {
        Console::printError(MasterUnitText.arg(kestal.portName));
        return false;
    }
    kestal.retrieveConfiguration();
    if (!waitUntil([&] { return kestal.deviceFirmwareVersion != -1 || !onMidi(kestal); }, VersionReadMs)
        || !onMidi(kestal)) {
        Console::printError(QStringLiteral("The Kestal did not tell its firmware version. Unplug it, plug it in "
                                           "again and retry."));
        return false;
    }
    Console::printNote(QStringLiteral("Kestal found on %1 (%2 unit), firmware %3.")
                           .arg(kestal.portName, DeviceLink::unitKind(kestal.state == Kestal::MASTER),
                                QString::number(kestal.deviceFirmwareVersion)));
    return true;
}

// Saves the unit's copy before the update wipes it, and arms the restore
// with it; a unit already in DFU mode has none to give.
bool backUpUnit(Kestal& kestal, UpdateRestore& restore)
{
    if (!onMidi(kestal))
        return true;
    Console::printProgress(QStringLiteral("Reading the unit for its backup..."));
    kestal.retrievePads();
    kestal.retrieveSetlists();
    if (!waitUntil([&kestal] { return kestal.copyComplete() || !onMidi(kestal); }, BackupReadMs) || !onMidi(kestal)) {
        Console::printError(BackupCommand::noBackupText(QStringLiteral("it could not be read completely. Retry")));
        return false;
    }
    UnitBackup backup;
    if (!backup.write(*kestal.kestalData, UnitBackup::Occasion::BeforeUpdate)) {
        Console::printError(BackupCommand::noBackupText(backup.error() + QStringLiteral(". Free the folder")));
        return false;
    }
    Console::printNote(QStringLiteral("Backup of the unit saved to %1.").arg(backup.path()));
    restore.arm(*kestal.kestalData, backup.path());
    return true;
}

// The window's failure text with the reason in front, which the window leaves
// to the log. The window can retry an application-only package in the same
// session; a later run of kestalctl finds the unit in DFU mode with no
// version to go by, so that is said at once.
void printFailure(const Kestal& kestal, const QString& reason)
{
    if (reason.isEmpty())
        Console::printError(QStringLiteral("Firmware update failed! %1").arg(FlashFailedAdvice));
    else
        Console::printError(QStringLiteral("Firmware update failed: %1. %2").arg(reason, FlashFailedAdvice));
    if (kestal.failedFlashNeedsFullImage())
        Console::printError(FullImageNeededText);
}

void showState(const Kestal& kestal)
{
    if (kestal.state == Kestal::DFU_WAIT)
        Console::printNote(QStringLiteral("Waiting for the Kestal to restart in DFU mode..."));
    else if (kestal.state == Kestal::DFU_FLASHING)
        Console::printNote(QStringLiteral("Flashing; do not disconnect the Kestal."));
}

void showProgress(int written, int total)
{
    if (total <= 0)
        return;
    const qint64 percent = static_cast<qint64>(written) * 100 / total;
    Console::printProgress(QStringLiteral("%1/%2 bytes (%3%)").arg(written).arg(total).arg(percent));
}

// Runs the update sequence to its end; the exit code says how it went.
int runUpdate(Kestal& kestal, const FirmwarePackage& package)
{
    kestal.setDFUPackage(package);
    QEventLoop loop;
    Kestal::KESTAL_STATE shownState = kestal.state;
    QObject::connect(&kestal, &Kestal::connectionStatusChange, &loop, [&] {
        if (kestal.state != shownState)
            showState(kestal);
        shownState = kestal.state;
    });
    QObject::connect(&kestal, &Kestal::dfuFlashProgress, &loop, &showProgress);
    QObject::connect(&kestal, &Kestal::dfuFlashPhase, &loop, [](const QString& phase) { Console::printNote(phase); });
    QObject::connect(&kestal, &Kestal::updateFailed, &loop, [&loop](const QString& reason) {
        Console::printError(reason);
        loop.exit(ExitFailure);
    });
    QObject::connect(&kestal, &Kestal::dfuUnavailable, &loop, [&loop](const QString& reason) {
        Console::printError(DfuUnavailableText.arg(reason));
        loop.exit(ExitFailure);
    });
    QObject::connect(&kestal, &Kestal::dfuFlashingChange, &loop, [&loop, &kestal](bool success) {
        if (success) {
            Console::printNote(QStringLiteral("Firmware update succeeded"));
            loop.exit(ExitSuccess);
        } else if (kestal.dfuDetector()->isFlashWorkerBusy()) {
            loop.exit(ProgrammerStillBusy);
        } else {
            printFailure(kestal, kestal.dfuDetector()->lastFlashError());
            loop.exit(ExitFailure);
        }
    });
    // From inside the loop: a refusal is signalled at once.
    QTimer::singleShot(0, &loop, [&kestal] { kestal.updateKestal(false); });
    return loop.exec();
}

// The library call of a given-up flash cannot be interrupted, so its real
// outcome is awaited for a while; meanwhile nobody is told to unplug the unit.
int awaitGivenUpFlash(const Kestal& kestal, const bool& flashSucceeded, const QString& path, int boundMs)
{
    const DFUdetecter* detector = kestal.dfuDetector();
    Console::printNote(QStringLiteral("%1. The programmer is still writing; waiting up to %2 seconds for it to "
                                      "finish. Do not disconnect the Kestal.")
                           .arg(detector->lastFlashError())
                           .arg(boundMs / 1000));
    waitUntil([&] { return flashSucceeded || !detector->isFlashWorkerBusy(); }, boundMs);
    if (flashSucceeded) {
        Console::printNote(QStringLiteral("The programmer finished after all: firmware update succeeded"));
        return ExitSuccess;
    }
    if (!detector->isFlashWorkerBusy()) {
        printFailure(kestal, detector->lastWorkerError());
        return ExitFailure;
    }
    Console::printError(QStringLiteral("The programmer is still busy after %1 seconds; kestalctl stops without "
                                       "waiting for it. The Kestal may still be in DFU mode: run \"kestalctl "
                                       "flash %2\" again to finish the update.")
                            .arg(boundMs / 1000)
                            .arg(path));
    return ProgrammerStillBusy;
}

// Ending the session would wait for the busy library call without a limit;
// ending the process is the only way to keep the bound. The staged images
// would outlive it, so they go first.
[[noreturn]] void leaveWithoutWaitingForTheProgrammer(Kestal& kestal)
{
    kestal.dfuDetector()->removeStagedFiles();
    std::fflush(nullptr);
    std::_Exit(ExitFailure);
}

// The detector's no-progress watchdog, which also bounds the wait for a
// given-up flash. Tests shorten it through the environment.
int flashWatchdogMs()
{
    bool ok = false;
    const int milliseconds = qEnvironmentVariableIntValue("KESTALCTL_FLASH_WATCHDOG_MS", &ok);
    return ok && milliseconds > 0 ? milliseconds : DFUdetecter::defaultWatchdogMs;
}

int waitForUnitBack(const Kestal& kestal, const FirmwarePackage& package)
{
    Console::printNote(QStringLiteral("Waiting for the Kestal to restart..."));
    if (!waitUntil([&] { return onMidi(kestal) && kestal.kestalData->fwVersion != 0; }, BackOnMidiMs)) {
        Console::printError(QStringLiteral("The firmware was written, but the Kestal did not come back on MIDI "
                                           "within %1 seconds. Unplug it and plug it in again.")
                                .arg(BackOnMidiMs / 1000));
        return ExitFailure;
    }
    const quint32 running = kestal.kestalData->fwVersion;
    if (package.version != 0 && running != static_cast<quint32>(package.version)) {
        Console::printError(QStringLiteral("The Kestal came back with firmware %1, but the container holds %2. "
                                           "Check the container and flash it again.")
                                .arg(running)
                                .arg(package.version));
        return ExitFailure;
    }
    Console::printResult(QStringLiteral("Kestal updated: firmware %1.").arg(running));
    return ExitSuccess;
}

// Writes back what the update reset and reports how the unit ended.
int restoreFromBackup(UpdateRestore& restore)
{
    const QString backup = restore.backupPath();
    Console::printNote(
        QStringLiteral("Restoring the Kestal's %1 from %2...").arg(listedParts(restore.missingParts()), backup));
    QString failure;
    bool cannotHold = false;
    QObject::connect(&restore, &UpdateRestore::progressChanged, &restore, &Console::printProgress);
    QObject::connect(&restore, &UpdateRestore::restoreFailed, &restore,
                     [&failure](const QStringList& missing, const QString& reason) {
                         failure = UpdateTexts::restoreFailedText(missing, reason);
                     });
    QObject::connect(&restore, &UpdateRestore::unitCannotHold, &restore, [&cannotHold] { cannotHold = true; });
    restore.restore();
    waitUntil([&] { return restore.phase() == UpdateRestore::Phase::Idle || !failure.isEmpty(); }, RestoreMs);
    if (!failure.isEmpty() || restore.phase() != UpdateRestore::Phase::Idle) {
        if (failure.isEmpty())
            failure = UpdateTexts::restoreFailedText(restore.missingParts(), QStringLiteral("it took too long"));
        Console::printError(failure + QStringLiteral(" To try again: kestalctl restore \"%1\"").arg(backup));
        return ExitFailure;
    }
    if (cannotHold) {
        Console::printError(UpdateTexts::cannotHoldText());
        for (const QString& difference : restore.differences())
            Console::printError(difference);
        return ExitFailure;
    }
    Console::printResult(UpdateTexts::restoredText(backup));
    Console::printResult(UpdateTexts::matchesText());
    return ExitSuccess;
}

// Reads the updated unit whole, compares it with the backup made before the
// update and, unless told not to, restores what differs.
int compareWithBackup(UpdateRestore& restore, bool restoreDifferences)
{
    Console::printProgress(QStringLiteral("Reading the Kestal to compare it with the backup..."));
    if (!waitUntil([&restore] { return restore.phase() != UpdateRestore::Phase::AwaitingUnit; }, BackupReadMs)) {
        Console::printError(QStringLiteral("The Kestal could not be read completely to compare it with the backup "
                                           "%1. To restore it: kestalctl restore \"%1\"")
                                .arg(restore.backupPath()));
        return ExitFailure;
    }
    if (restore.phase() != UpdateRestore::Phase::Asking) {
        Console::printResult(UpdateTexts::matchesText());
        return ExitSuccess;
    }
    if (restoreDifferences)
        return restoreFromBackup(restore);
    Console::printNote(UpdateTexts::notRestoredText(restore.missingParts())
                       + QStringLiteral(" To restore them: kestalctl restore \"%1\"").arg(restore.backupPath()));
    return ExitSuccess;
}

} // namespace

int FlashCommand::run(const CommandArguments& arguments)
{
    const QString path = arguments.operand(0);
    FirmwarePackage package;
    QString manifestText;
    QString reason;
    if (!ContainerCommand::readContainer(path, package, manifestText, reason)) {
        Console::printError(
            QStringLiteral("Cannot flash %1: it is not a valid firmware container: %2").arg(path, reason));
        return ExitFailure;
    }
    Console::printNote(QStringLiteral("Firmware %1 loaded from %2 (%3 bytes).")
                           .arg(QString::number(package.version), path, QString::number(package.totalSize())));

    QString unavailableReason;
    bool flashSucceeded = false;
    Kestal kestal(std::make_unique<RtMidiPortBackend>());
    const int watchdogMs = flashWatchdogMs();
    kestal.dfuDetector()->setFlashWatchdogInterval(watchdogMs);
    QObject::connect(&kestal, &Kestal::dfuUnavailable, &kestal,
                     [&unavailableReason](const QString& text) { unavailableReason = text; });
    QObject::connect(&kestal, &Kestal::dfuFlashingChange, &kestal,
                     [&flashSucceeded](bool success) { flashSucceeded = flashSucceeded || success; });
    UpdateRestore restore(&kestal);
    if (!findUnit(kestal, unavailableReason))
        return ExitFailure;
    if (!arguments.hasFlag(QStringLiteral("no-backup")) && !backUpUnit(kestal, restore))
        return ExitFailure;
    const bool backedUp = restore.phase() != UpdateRestore::Phase::Idle;
    int outcome = runUpdate(kestal, package);
    if (outcome == ProgrammerStillBusy)
        outcome = awaitGivenUpFlash(kestal, flashSucceeded, path, watchdogMs);
    if (outcome == ProgrammerStillBusy)
        leaveWithoutWaitingForTheProgrammer(kestal);
    if (outcome == ExitSuccess)
        outcome = waitForUnitBack(kestal, package);
    // Without a backup (none asked for, or the unit was found in DFU mode) there is nothing to compare.
    if (outcome != ExitSuccess || !backedUp)
        return outcome;
    return compareWithBackup(restore, !arguments.hasFlag(QStringLiteral("no-restore")));
}
