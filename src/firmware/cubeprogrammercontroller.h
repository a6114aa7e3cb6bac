#pragma once

#include "firmwarepackage.h"

#include <QObject>
#include <QString>

#include <atomic>

class CpWorker;
class QThread;

// Runs the programming library on a worker thread of its own, relays its
// results as signals on the GUI thread, turns the library's callbacks into
// byte progress and device-loss detection, and lets a flash be aborted.
class CubeProgrammerController : public QObject {
    Q_OBJECT

public:
    explicit CubeProgrammerController(QObject* parent = nullptr);
    ~CubeProgrammerController() override;

    bool initialize();
    void start();
    void stop();
    void rearmDetection();
    bool startFlash(const FirmwarePackage& package, bool massErase);
    bool abortFlash(const QString& reason);

    QString resolveLoadersPath() const;
    QString lastError() const { return lastErrorText; }
    bool isInitialized() const { return initialized; }
    // True from startFlash until the worker has ended that flash, also one
    // that was already reported as aborted.
    bool isWorkerBusy() const { return workerRunning; }
    // What the worker said when it last ended a flash, also one already
    // reported as aborted; empty after a success.
    QString lastWorkerError() const { return m_workerError; }
    // Deletes the images a flash staged, also while its library call runs.
    void removeStagedFiles();

    static bool reportDeviceLost(const QString& text);

signals:
    void deviceAdded();
    void deviceRemoved();
    void flashProgress(int written, int total);
    void flashComplete(bool success, QString errorMessage);
    void flashPhase(QString phase);

public slots:
    void onWorkerExecuteSucceeded();
    void onWorkerFlashComplete(bool success, const QString& errorMessage);
    void onWorkerDeviceAdded();
    void onWorkerDeviceRemoved();
    void onWorkerFlashPhase(const QString& phase);

private:
    friend class CpWorker;

    // Library callbacks; they carry no context, hence the process-wide state below.
    static void s_initProgressBar();
    static void s_logMessage(int messageType, const wchar_t* text);
    static void s_loadBar(int done, int total);

    static void clearLinkErrors();

    void createWorker();
    static void noteIoError(const QString& text);

    static std::atomic<CubeProgrammerController*> s_currentInstance;
    static std::atomic<bool> s_deviceLost;
    static std::atomic<qint64> s_firstIoErrorMs;

    QThread* thread = nullptr;
    CpWorker* worker = nullptr;
    QString lastErrorText;
    bool initialized = false;
    bool operationInProgress = false;
    bool completionReported = false;
    bool aborted = false;
    bool workerRunning = false;
    QString m_workerError;
};
