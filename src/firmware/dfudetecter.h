#pragma once

#include "firmwarepackage.h"
#include "windriverinstaller.h"

#include <QObject>
#include <QString>

#include <functional>

class CubeProgrammerController;
class QTimer;

// Turns the flash controller's device and flash events into one state,
// guards a running flash with a no-progress watchdog and watches for a DFU
// device that Windows lists without a usable driver.
class DFUdetecter : public QObject {
    Q_OBJECT

public:
    enum DFU_DEVICE_STATE {
        DISCONNECTED = 0,
        CONNECTED = 1,
        DFU_FLASHING = 2,
        DFU_FLASHING_COMPLETED = 3,
        DFU_FLASHING_FAILED = 4,
    };
    Q_ENUM(DFU_DEVICE_STATE)

    static constexpr int defaultWatchdogMs = 60000;
    static constexpr int driverCheckIntervalMs = 2000;

    explicit DFUdetecter(QObject* parent = nullptr);

    bool launch();
    void stop();
    bool isDetected() const { return state != DISCONNECTED; }
    void launchUpdate(const FirmwarePackage& package, bool massErase);

    DFU_DEVICE_STATE getState() const { return state; }
    bool isStarted() const { return started; }
    // Why the last flash failed, as the worker, the watchdog or a refusal put it.
    QString lastFlashError() const { return m_flashError; }
    // An aborted flash whose library call still runs, and what the worker
    // said when it ended its last flash.
    bool isFlashWorkerBusy() const;
    QString lastWorkerError() const;
    // For a program that leaves while the given-up flash still runs.
    void removeStagedFiles();

    // For tests: a shorter watchdog, and a stand-in for the Windows driver query.
    void setFlashWatchdogInterval(int milliseconds) { watchdogMs = milliseconds; }
    void setDriverProbe(std::function<WinDriverInstaller::DfuPresence()> probe) { driverProbe = std::move(probe); }

signals:
    void dfuStatusChange();
    void flashProgress(int written, int total);
    void flashPhase(QString phase);
    void initializationFailed(QString reason);
    void driverMissing();

public slots:
    void onDeviceAdded();
    void onDeviceRemoved();
    void onFlashComplete(bool success, const QString& errorMessage);
    void onFlashProgress(int written, int total);
    void onFlashPhase(const QString& phase);
    void onFlashWatchdog();
    void onDriverCheck();

private:
    void setState(DFU_DEVICE_STATE newState);
    void followDevice(DFU_DEVICE_STATE from, DFU_DEVICE_STATE to);
    void endFlash(DFU_DEVICE_STATE outcome);
    void noteFlashFailure(const QString& reason);

    CubeProgrammerController* controller = nullptr;
    QTimer* flashWatchdog = nullptr;
    QTimer* driverCheckTimer = nullptr;
    int noDriverCount = 0;
    bool driverMissingReported = false;
    DFU_DEVICE_STATE state = DISCONNECTED;
    bool flashEnded = false;
    bool started = false;
    QString m_flashError;
    int watchdogMs = defaultWatchdogMs;
    std::function<WinDriverInstaller::DfuPresence()> driverProbe = &WinDriverInstaller::dfuDeviceState;
};
