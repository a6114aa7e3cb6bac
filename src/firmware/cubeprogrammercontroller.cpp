/*
 * Binds the programming library once, hands its calls to a CpWorker on a thread of its own, and
 * turns the worker's queued signals into the controller's own signals on the controller's thread.
 * The library's callbacks carry no context, so they reach the controller through the atomic
 * s_currentInstance and keep their link-error state in two more atomics, which startFlash clears.
 * A flash is tracked by operationInProgress until its result is reported and by workerRunning
 * until the worker itself ends it. The aborted and completionReported flags make the worker's
 * later flashComplete be recorded rather than reported twice. initialize must succeed before
 * start, startFlash or rearmDetection do anything.
 */
#include "cubeprogrammercontroller.h"

#include "cpworker.h"
#include "cubeprogrammerloader.h"
#include "logcategories.h"

#include <QDateTime>
#include <QDir>
#include <QThread>

namespace {

// IO errors that keep coming this long without progress mean the device is gone.
constexpr qint64 ioErrorGraceMs = 3000;

} // namespace

// Set by initialize; stop clears it only while it still points at the controller being stopped, so
// a newer controller's registration survives.
std::atomic<CubeProgrammerController*> CubeProgrammerController::s_currentInstance {nullptr};
// Latched by reportDeviceLost so a flash reports the loss once; only clearLinkErrors, called by
// startFlash, resets it.
std::atomic<bool> CubeProgrammerController::s_deviceLost {false};
// Time of the first LIBUSB_ERROR_IO of an unbroken run, or 0 when no run is pending.
std::atomic<qint64> CubeProgrammerController::s_firstIoErrorMs {0};

CubeProgrammerController::CubeProgrammerController(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<FirmwarePackage>();
}

CubeProgrammerController::~CubeProgrammerController()
{
    // stop returns at once when initialize never succeeded; otherwise it waits for the worker
    // thread to end.
    stop();
}

bool CubeProgrammerController::initialize()
{
    // A second call after success does nothing, so the worker and its thread are created once.
    if (initialized)
        return true;

    // The loader tries again on each call while loading fails, so a later initialize can still
    // succeed.
    if (!cubeprogrammer_dynload_init()) {
        lastErrorText = QStringLiteral("Could not load %1 (%2)")
                            .arg(cubeprogrammer_dynload_library_name(), cubeprogrammer_dynload_failure_reason());
        qCCritical(catCubeProg).noquote() << lastErrorText;
        return false;
    }
    // A missing FlashLoader folder fails initialisation before anything is handed to the library.
    const QString loadersPath = resolveLoadersPath();
    if (!QDir(loadersPath).exists()) {
        lastErrorText = QStringLiteral("FlashLoader directory not found: %1").arg(loadersPath);
        qCCritical(catCubeProg).noquote() << lastErrorText;
        return false;
    }

    CubeProgrammerApi::setLoadersPath(loadersPath.toUtf8().constData());
    // The instance is published before the callbacks are registered, so a callback arriving at
    // once already finds it.
    s_currentInstance = this;
    CubeProgrammerApi::setDisplayCallbacks({&s_initProgressBar, &s_logMessage, &s_loadBar});
    createWorker();

    lastErrorText.clear();
    initialized = true;
    qCInfo(catCubeProg).noquote() << "CubeProgrammerController initialised. Loaders:" << loadersPath;
    return true;
}

void CubeProgrammerController::createWorker()
{
    // The worker has no parent, as moveToThread requires; deleteLater removes it when the thread's
    // event loop finishes.
    thread = new QThread(this);
    worker = new CpWorker;
    worker->moveToThread(thread);
    // Every worker signal crosses threads, so each is queued and its slot runs on the controller's
    // thread.
    connect(worker, &CpWorker::executeSucceeded, this, &CubeProgrammerController::onWorkerExecuteSucceeded,
            Qt::QueuedConnection);
    connect(worker, &CpWorker::flashComplete, this, &CubeProgrammerController::onWorkerFlashComplete,
            Qt::QueuedConnection);
    connect(worker, &CpWorker::deviceAdded, this, &CubeProgrammerController::onWorkerDeviceAdded, Qt::QueuedConnection);
    connect(worker, &CpWorker::deviceRemoved, this, &CubeProgrammerController::onWorkerDeviceRemoved,
            Qt::QueuedConnection);
    connect(worker, &CpWorker::flashPhase, this, &CubeProgrammerController::onWorkerFlashPhase, Qt::QueuedConnection);
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
}

void CubeProgrammerController::start()
{
    if (initialized)
        QMetaObject::invokeMethod(worker, &CpWorker::startPolling, Qt::QueuedConnection);
}

void CubeProgrammerController::stop()
{
    if (!initialized)
        return;
    QMetaObject::invokeMethod(worker, &CpWorker::stopPolling, Qt::QueuedConnection);
    thread->quit();
    // Blocks until the worker thread has left its event loop, including any library call still
    // running there.
    thread->wait();
    delete thread;
    thread = nullptr;
    worker = nullptr; // deleted by the thread's finished signal
    initialized = false;
    // All flash state is dropped, so a controller initialised again starts with no flash pending.
    operationInProgress = false;
    workerRunning = false;
    CubeProgrammerController* self = this;
    s_currentInstance.compare_exchange_strong(self, nullptr);
}

void CubeProgrammerController::rearmDetection()
{
    // Queues forgetDevices on the worker's thread; endFlash relies on this to have a device still
    // present reported as added again.
    if (initialized && worker)
        QMetaObject::invokeMethod(worker, &CpWorker::forgetDevices, Qt::QueuedConnection);
}

bool CubeProgrammerController::startFlash(const FirmwarePackage& package, bool massErase)
{
    if (!initialized) {
        qCCritical(catCubeProg) << "startFlash refused: controller not initialised";
        return false;
    }
    if (operationInProgress) {
        qCCritical(catCubeProg) << "startFlash refused: a flash is already running";
        return false;
    }
    // An aborted flash may still be blocked in the library; a new one queued
    // behind it would be credited with the old one's late result.
    if (workerRunning) {
        qCCritical(catCubeProg) << "startFlash refused: the previous flash has not ended yet";
        return false;
    }

    // The per-flash flags and link-error state start fresh before the worker can call back.
    aborted = false;
    completionReported = false;
    operationInProgress = true;
    clearLinkErrors();

    // The lambda holds a copy of the package and runs on the worker's thread because worker is its
    // context object.
    CpWorker* target = worker;
    const bool queued = QMetaObject::invokeMethod(
        worker, [target, package, massErase] { target->doFlash(package, massErase); }, Qt::QueuedConnection);
    // When queuing fails no flash runs, so operationInProgress is undone and workerRunning is
    // never set.
    if (!queued) {
        qCCritical(catCubeProg) << "startFlash failed: could not queue doFlash";
        operationInProgress = false;
        return false;
    }
    workerRunning = true;
    return true;
}

void CubeProgrammerController::removeStagedFiles()
{
    // Called directly rather than queued, so the staged images go even while doFlash blocks the
    // worker's thread.
    if (worker)
        worker->removeStagedFiles();
}

bool CubeProgrammerController::abortFlash(const QString& reason)
{
    // Only an unreported flash can be aborted; the result tells the caller whether flashComplete
    // was emitted.
    if (!operationInProgress)
        return false;
    qCWarning(catCubeProg).noquote() << "Aborting flash:" << reason;
    operationInProgress = false;
    // aborted makes onWorkerFlashComplete record the worker's late result without reporting it;
    // workerRunning stays true until then, so startFlash keeps refusing.
    aborted = true;
    emit flashComplete(false, reason);
    return true;
}

QString CubeProgrammerController::resolveLoadersPath() const
{
    return cubeprogrammer_dynload_folder() + QStringLiteral("/FlashLoader");
}

bool CubeProgrammerController::reportDeviceLost(const QString& text)
{
    // exchange lets only the first report of a flash count; later ones, from any thread, return
    // false.
    if (s_deviceLost.exchange(true))
        return false;
    qCWarning(catCubeProg).noquote() << "Device lost during operation:" << text.trimmed();
    // This runs on the worker's thread inside a library callback, so the removal is queued to the
    // controller's thread, where it fails a running flash.
    if (CubeProgrammerController* instance = s_currentInstance.load())
        QMetaObject::invokeMethod(instance, &CubeProgrammerController::onWorkerDeviceRemoved, Qt::QueuedConnection);
    return true;
}

void CubeProgrammerController::onWorkerExecuteSucceeded()
{
    // Execute success ends the flash for the caller at once; completionReported makes the worker's
    // later flashComplete only record its outcome.
    operationInProgress = false;
    completionReported = true;
    emit flashComplete(true, QString());
}

void CubeProgrammerController::onWorkerFlashComplete(bool success, const QString& errorMessage)
{
    // workerRunning and the worker's error are recorded whatever happened, before deciding whether
    // the result still needs reporting; only a failure is emitted here.
    workerRunning = false;
    m_workerError = success ? QString() : errorMessage;
    if (completionReported) {
        completionReported = false;
        return;
    }
    if (aborted) {
        aborted = false;
        if (!success)
            qCWarning(catCubeProg).noquote() << "The flash given up earlier has ended:" << errorMessage;
        return;
    }
    // With no flash pending, as after stop, the result is dropped.
    if (!operationInProgress)
        return;
    operationInProgress = false;
    if (!success)
        emit flashComplete(false, errorMessage);
}

void CubeProgrammerController::onWorkerDeviceAdded()
{
    emit deviceAdded();
}

void CubeProgrammerController::onWorkerDeviceRemoved()
{
    // A device gone mid-flash fails the flash as abortFlash does, before the removal itself is
    // passed on.
    if (operationInProgress) {
        qCWarning(catCubeProg) << "Device disconnected during flash — aborting";
        operationInProgress = false;
        aborted = true;
        emit flashComplete(false, QStringLiteral("Device disconnected during flashing"));
    }
    emit deviceRemoved();
}

void CubeProgrammerController::onWorkerFlashPhase(const QString& phase)
{
    emit flashPhase(phase);
}

// Progress comes only through s_loadBar, so the reset is ignored.
void CubeProgrammerController::s_initProgressBar()
{
}

void CubeProgrammerController::s_logMessage(int /*messageType*/, const wchar_t* text)
{
    // A null text becomes an empty message and counts as an ordinary line, ending any pending
    // IO-error run.
    const QString message = text ? QString::fromWCharArray(text) : QString();
    if (message.contains(QLatin1String("LIBUSB_ERROR_NO_DEVICE")))
        reportDeviceLost(message);
    else if (message.contains(QLatin1String("LIBUSB_ERROR_IO")))
        noteIoError(message);
    else {
        s_firstIoErrorMs = 0;
        qCDebug(catCubeProg).noquote() << message;
    }
}

// A transient IO error is forgiven by progress or another log line; only
// errors that keep coming for three seconds count as a lost device.
void CubeProgrammerController::noteIoError(const QString& text)
{
    // Once the loss is reported, further IO errors change nothing.
    if (s_deviceLost)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 pending = 0;
    // The first error of a run stores its time; for a later one the exchange fails and leaves the
    // stored time in pending. Example: first error at 10000 ms, one at 12500 only waits, one at
    // 13000 reports the loss since 13000 − 10000 = 3000.
    if (s_firstIoErrorMs.compare_exchange_strong(pending, now)) {
        qCWarning(catCubeProg).noquote() << "Transient USB IO error, waiting for progress:" << text.trimmed();
        return;
    }
    if (now - pending >= ioErrorGraceMs)
        reportDeviceLost(text);
}

void CubeProgrammerController::s_loadBar(int done, int total)
{
    // Progress forgives a pending IO-error run.
    s_firstIoErrorMs = 0;
    CubeProgrammerController* instance = s_currentInstance.load();
    // A total below 1, or no controller or worker, gives no progress signal.
    if (total < 1 || !instance || !instance->worker)
        return;
    // The library calls back on the worker's thread, inside the worker's download.
    const auto [written, size] = instance->worker->progress().written(done, total);
    // Emitted on the worker's thread; a receiver on another thread gets it through an automatic,
    // hence queued, connection.
    emit instance->flashProgress(static_cast<int>(written), static_cast<int>(size));
}

void CubeProgrammerController::clearLinkErrors()
{
    // Keeps a loss or IO run of an earlier flash from ending the new one.
    s_deviceLost = false;
    s_firstIoErrorMs = 0;
}
