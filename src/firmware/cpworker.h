#pragma once

#include "firmwarepackage.h"

#include "flashprogress.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

// Lives on the flash thread: polls the programming library for DFU devices
// and runs the flash sequence with its blocking calls.
class CpWorker : public QObject {
    Q_OBJECT

public:
    explicit CpWorker(QObject* parent = nullptr);

    // Where the running flash stands; read by the library's progress callback.
    const FlashProgress& progress() const { return m_progress; }

    // Empty when no folder takes the file; whyNot then says why.
    QString writeFirmwareToTempFile(const QByteArray& bytes, QString* whyNot = nullptr);

    // Deletes the images staged for the running flash. Safe from any thread:
    // a program that gives up a flash the library still runs removes them
    // before it leaves.
    void removeStagedFiles();

signals:
    void deviceAdded();
    void deviceRemoved();
    void executeSucceeded();
    void flashComplete(bool success, QString errorMessage);
    void flashPhase(QString phase);

public slots:
    void startPolling();
    void stopPolling();
    void forgetDevices();
    void doFlash(const FirmwarePackage& package, bool massErase);
    void onPollTimer();

private:
    QStringList listDevices();
    QString stageSegments(const FirmwarePackage& package, QStringList& stagedFiles);
    QString runFlashSequence(const FirmwarePackage& package, const QStringList& stagedFiles, bool massErase);
    int connectWithRetries(const QString& usbIndex);
    int downloadSegment(const FirmwareSegment& segment, const QString& stagedFile);
    static QString writeFirmwareToFolder(const QString& folder, const QByteArray& bytes);

    QTimer* pollTimer = nullptr;
    QStringList knownDevices;
    mutable QMutex stagedGuard;
    QStringList staged;
    bool busy = false;
    FlashProgress m_progress;
};
