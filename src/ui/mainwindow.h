#pragma once

#include "askuser.h"
#include "configparams.h"
#include "driverinstallercalls.h"
#include "kestal.h"
#include "recoverystore.h"
#include "screenstate.h"
#include "transferwatch.h"
#include "unitbackup.h"

#include <QList>
#include <QMainWindow>
#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CopyFileWorkflows;
enum class CopyPart;
class CopyHistory;
class CompareFeed;
class KestalConfigModel;
class KestalData;
class KestalPadDelegate;
class KestalPadModel;
class KestalSetlistDelegate;
class KestalSetlistModel;
class LibraryPage;
class MidiPortBackend;
class PadTableEditing;
class QModelIndex;
class QTimer;
class QUndoStack;
class SetlistTabDrop;
class SetlistWorkflows;
class TrackTableEditing;
class UndoControls;
class UpdateWorkflows;
class SongLibrary;

namespace Ui {
class MainWindow;
}

// How long the flash button stays disabled after a click before the screen is recomputed.
inline constexpr int FlashButtonPauseMs = 2000;

// Styles a message box and its buttons; every box of the program goes through it.
void msgBoxApplyStyle(QMessageBox* box, const QString& styleSheet);

// The application's only top-level window. It owns the two sessions: the device
// session, which talks to the connected Kestal, and the virtual session, which
// holds the computer's working copy. One of the two data sets is on screen at a
// time (the data mode); updateUX() maps every change of state to the screen.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    // A window whose device session talks through the given ports (tests, tools).
    explicit MainWindow(std::unique_ptr<MidiPortBackend> backend, QWidget* parent = nullptr);
    ~MainWindow() override;

    Kestal* deviceSession() const { return kestal; }
    Kestal* computerSession() const { return virtualKestal; }
    // Every change of the computer copy is a step here; the unit's copy never is.
    QUndoStack* undoStack() const { return m_undoStack; }
    CopyHistory* copyHistory() const { return m_history; }
    int currentDataMode() const { return int(dataMode); }
    // The song library, opened at start on its default path.
    SongLibrary* songLibrary() const { return m_library; }

    // Builds, styles and runs a message box modally; returns the clicked button.
    int popMessageBox(QString title, QString text, QMessageBox::Icon icon, int buttons);
    void setDriverInstaller(DriverInstallerCalls calls);
    // For tests; the default is FlashButtonPauseMs.
    void setFlashButtonPause(int milliseconds) { m_flashButtonPauseMs = milliseconds; }
    // For tests; the default is UnitBackup::defaultFolder().
    void setBackupFolder(const QString& folder);
    // For tests, before startRecovery(); the default is RecoveryStore::defaultFolder().
    void setRecoveryFolder(const QString& folder) { m_recoveryFolder = folder; }
    // Takes the recovery file for this window, offers what an earlier run
    // left there, then keeps the computer copy's changes in it. Once, after show().
    void startRecovery();
    RecoveryStore* recoveryStore() const { return m_recovery; }
    bool transferRunning() const { return m_transferWatch->isRunning(); }

public slots:
    void updateUX();

    // Navigation and status.
    void onClick_setInterfaceMode(WindowPage page);
    void onKestalConnectionStatusChange();
    void onKestalParameterChange();
    void onTestParamsChanged();
    // A write the unit did not confirm to the end: the user must know the unit may hold part of it.
    void onWriteDropped(const QString& what);
    void onPadTabChanged();
    void showPutBack(CopyPart part, int index);
    void onParamChange(const ConfigParams& config);
    void onEpochTimerTimeout();
    void onClick_help();
    void onClick_startTestMode();
    void setTableViewColumnWidth();

    // Data workflows.
    void onClick_switchDataMode(DataMode mode);
    void onClick_transfer();

    // The firmware update, which the update workflows run.
    bool loadFile(QString path);
    void onClick_updateDevice();
    void onDFUFlashProgress(int written, int total);

protected:
    // Asks before the computer copy's changes are lost.
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildForm();
    void createDeviceSession(std::unique_ptr<MidiPortBackend> backend);
    void createUpdateWorkflows();
    void createComputerSession();
    // Opens the song library and puts its page in the stack; a library that
    // cannot be opened leaves the page telling why.
    void createLibrary();
    void connectSignals();
    void connectPages();
    void connectComparePage();
    void setUpViews();
    void readSettings();
    void writeSettings() const;
    void applyStyle();
    void showDataSet(DataMode mode);
    // A copy's setlists changed; the session that says so is the sender.
    void onSetlistChanged();
    AskUser askUser();
    RecordStep recorder();
    // Opens a box from the event loop, outside the signal that asks for it.
    void popMessageBoxLater(const QString& title, const QString& text, QMessageBox::Icon icon);
    int popMessageBox(const QString& title, const QString& text, QMessageBox::Icon icon, int buttons,
                      const QMap<int, QString>& buttonTexts);

    // Safe transfers: backups, progress, verification and the modified mark.
    void transferToKestal(bool setlists, bool pads, bool config);
    // Saves the unit's copy before it is overwritten; false when the user
    // would rather not go on without a backup.
    bool backUpUnit(UnitBackup::Occasion occasion);
    void onTransferProgress();
    void onTransferFinished(TransferWatch::Outcome outcome);
    // The status line under the page title; tone is "", "good" or "warning".
    void showStatus(const QString& text, const QString& tone, const QString& detail = QString());
    // The history: edits made in the tables become steps named for the user.
    void createHistory();
    void onComputerCopyChanged();
    void onCopyStepped();
    void onSetlistCellEdited(const QModelIndex& cell);
    void onPadCellEdited(const QModelIndex& cell);
    // Every change of the computer copy made as one step runs through here.
    void recordStep(const QString& text, const std::function<void()>& change);
    void showRefusal(const QString& title, const QString& text);
    // The computer copy as it stands is kept in a file or on the unit.
    void markCopySaved();
    bool mayClose();
    void offerLeftover();
    // The steps of updateUX, in order.
    ScreenState screenState() const;
    void updateChrome(const ScreenState& screen);
    void updateTransferDirection();
    WindowPage currentPage() const;
    bool isReadOnly() const { return dataMode == DataMode::Device; }

    std::unique_ptr<Ui::MainWindow> ui;
    QString lastDirectory;
    QString styleSheet;

    Kestal* kestal = nullptr;
    KestalData* kestalData = nullptr;
    KestalConfigModel* kestalConfigModel = nullptr;
    KestalPadModel* kestalPadModel = nullptr;
    KestalPadDelegate* kestalPadDelegate = nullptr;
    KestalSetlistModel* kestalSetlistModel = nullptr;
    KestalSetlistDelegate* kestalSetlistDelegate = nullptr;

    Kestal* virtualKestal = nullptr;
    KestalData* virtualData = nullptr;
    KestalConfigModel* virtualConfigModel = nullptr;
    KestalPadModel* virtualPadModel = nullptr;
    KestalPadDelegate* virtualPadDelegate = nullptr;
    KestalSetlistModel* virtualSetlistModel = nullptr;
    KestalSetlistDelegate* virtualSetlistDelegate = nullptr;

    quint32 epochTime = 0;
    DataMode dataMode = DataMode::Computer;
    KestalData* currentData = nullptr;

    QTimer* m_epochTimer = nullptr;
    int m_flashButtonPauseMs = FlashButtonPauseMs;
    TransferWatch* m_transferWatch = nullptr;
    SongLibrary* m_library = nullptr;
    LibraryPage* m_libraryPage = nullptr;
    CompareFeed* m_compareFeed = nullptr;
    QString m_backupFolder = UnitBackup::defaultFolder();
    QString m_recoveryFolder = RecoveryStore::defaultFolder();
    RecoveryStore* m_recovery = nullptr; // made by startRecovery()
    QString m_lastBackup;                // the backup made before the running or last transfer
    QUndoStack* m_undoStack = nullptr;
    CopyHistory* m_history = nullptr;
    UndoControls* m_undoControls = nullptr;
    TrackTableEditing* m_trackEditing = nullptr;
    PadTableEditing* m_padEditing = nullptr;
    SetlistTabDrop* m_setlistTabDrop = nullptr;
    SetlistWorkflows* m_setlists = nullptr;
    CopyFileWorkflows* m_files = nullptr;
    UpdateWorkflows* m_update = nullptr;
    int m_stepAtTransfer = -1;         // the history's place when the running transfer started
    bool m_transferCarriesAll = false; // the running transfer sends setlists, pads and configuration
};
