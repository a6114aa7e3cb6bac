#pragma once

#include "askuser.h"
#include "driverinstallercalls.h"
#include "screenstate.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Kestal;
class QJsonDocument;
class ServicePage;
class UpdatePage;
class UpdateRestore;

// The firmware update and the service page's tools: loading a firmware file
// (chosen or dropped), the questions before an update, the backup before it
// and the restore after it, the unit's identity kept across it, the USB driver
// on systems that need one, and packing and unpacking firmware packages.
class UpdateWorkflows : public QObject {
    Q_OBJECT

public:
    // Saves the unit's copy before it is overwritten: the backup's path, empty
    // when the user goes on without one, nothing when the user would rather not go on.
    using BackUp = std::function<std::optional<QString>()>;

    UpdateWorkflows(Kestal* unit, UpdatePage* updatePage, ServicePage* servicePage, AskUser ask, BackUp backUp,
                    QWidget* dialogParent);

    // The folder the file dialogs open in, shared with the window's.
    void setDirectory(QString* directory) { m_directory = directory; }
    void setDriverInstaller(DriverInstallerCalls calls) { m_driverInstaller = std::move(calls); }
    // Starts watching for the unit's return after an update, to offer the backup back.
    void watchForRestore();

    // What the screen state needs to know of the update.
    void describe(WindowFacts& facts) const;
    QString loadedFileName() const { return m_loadedFileName; }
    // After an update the unit comes back with its serial number and date code of before.
    void restoreIdentityIfDue();

    bool loadFile(const QString& path);
    void browseFile();
    void updateDevice();
    void showFlashProgress(int written, int total);
    void takeDroppedFile(const QString& path);
    void setIdentity(quint32 serialNumber, quint32 dateCode);

signals:
    // What the window shows must be built again.
    void screenChanged();
    // For the status line under the page title; tone is "", "good" or "warning".
    void status(const QString& text, const QString& tone, const QString& detail);
    // The service key was dropped: the service page may be shown.
    void serviceUnlocked();

private:
    // Tells the user once why updates are off; true when the update asked for must not start.
    bool explainUnavailable();
    // An older firmware, or one that erases the unit, is installed only once the user agreed.
    bool confirmUpdate(bool onMidi);
    void onFlashed(bool success);
    void onFailed(const QString& reason);
    void onUnavailable(const QString& reason);
    void onDriverMissing();
    void askToRestore(const QStringList& parts);
    void onRestored();
    void onRestoreFailed(const QStringList& missing, const QString& reason);
    void onUnitCannotHold(const QStringList& differences);
    QString backupDetail() const;
    void merge(const QString& binaryPath, const QString& manifestPath);
    void unmerge(const QString& containerPath);
    // False, after telling the user, when a file could not be written.
    bool saveBinaryAndManifest(const QByteArray& binary, const QJsonDocument& manifest);
    void serialNumberAtMaximum(int maximum);

    Kestal* m_unit;
    UpdatePage* m_updatePage;
    ServicePage* m_servicePage;
    AskUser m_ask;
    BackUp m_backUp;
    QWidget* m_dialogParent;
    QString* m_directory = nullptr;
    DriverInstallerCalls m_driverInstaller = DriverInstallerCalls::system();
    UpdateRestore* m_restore = nullptr;

    bool m_firmwareLoaded = false;
    int m_loadedVersion = 0;
    QString m_loadedFileName;
    QString m_unavailableReason; // why the update system could not start; empty when it runs
    bool m_unavailableShown = false;
    bool m_driverPromptShown = false;
    bool m_serviceUnlocked = false;
    // The identity to give back to the unit once it returns from the update.
    quint32 m_pendingSerialNumber = 0;
    quint32 m_pendingDateCode = 0;
    bool m_restoreIdentity = false;
};
