/*
 * Builds and runs the main window: two Kestal sessions, one for the connected unit and one for the
 * computer's copy, each with its own configuration, pad and setlist models. Around them sit the
 * song library and the workflow objects that carry out each page's requests. The constructor's
 * steps run in a fixed order, since later ones use what earlier ones made. The data mode picks
 * which copy the pages show and edit, and the unit's copy is read-only. Device, page and mode
 * changes end in updateUX, which builds one ScreenState and hands it to every page and to the top
 * and left bars.
 */
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "comparefeed.h"
#include "comparepage.h"
#include "configurationpage.h"
#include "copyfileworkflows.h"
#include "homepage.h"
#include "leftcolumn.h"
#include "librarypage.h"
#include "padspage.h"
#include "servicepage.h"
#include "setlistspage.h"
#include "topbar.h"
#include "updatepage.h"

#include "accessibleitemtable.h"
#include "copyhistory.h"
#include "dialogrunner.h"
#include "kestalconfigmodel.h"
#include "kestaldata.h"
#include "kestalpaddelegate.h"
#include "kestalpadmodel.h"
#include "kestalsetlistdelegate.h"
#include "kestalsetlistmodel.h"
#include "libraryworkflows.h"
#include "logcategories.h"
#include "midiportbackend.h"
#include "padclipboard.h"
#include "padtableediting.h"
#include "programversion.h"
#include "setlisttabdrop.h"
#include "setlistworkflows.h"
#include "songlibrary.h"
#include "stepnames.h"
#include "stylesheet.h"
#include "tracktableediting.h"
#include "undocontrols.h"
#include "unitlinewatch.h"
#include "updateworkflows.h"
#include "windowrules.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>

namespace {
constexpr auto MakerWebSite = "https://www.folvar.com";
constexpr auto LastDirectoryKey = "lastDirectory";
// The service page's clock is refreshed once a second.
constexpr int EpochIntervalMs = 1000;

// Settings live under these names; the log folder uses the spelled-out ones.
void useSettingsNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("FolvarControllers"));
    QCoreApplication::setApplicationName(QStringLiteral("FolvarConfigurator"));
}

// The box's own icon, drawn in the window's icon set.
QString messageIconPath(QMessageBox::Icon icon)
{
    // Kinds without a picture here, NoIcon among them, give an empty path, and msgBoxApplyStyle
    // then leaves the box's picture as it was.
    switch (icon) {
    case QMessageBox::Information:
        return QStringLiteral(":/icons/information.svg");
    case QMessageBox::Warning:
        return QStringLiteral(":/icons/warning.svg");
    case QMessageBox::Critical:
        return QStringLiteral(":/icons/critical.svg");
    case QMessageBox::Question:
        return QStringLiteral(":/icons/question.svg");
    default:
        return {};
    }
}
} // namespace

void msgBoxApplyStyle(QMessageBox* box, const QString& styleSheet)
{
    box->setStyleSheet(styleSheet);
    for (QAbstractButton* button : box->buttons()) {
        button->setStyleSheet(styleSheet);
        button->setMinimumSize(100, 30);
    }
    // The picture is replaced on the box's own icon label, so that icon() still tells the kind of box.
    const QString iconPath = messageIconPath(box->icon());
    // The label is looked up by its object name inside QMessageBox; when no such label exists the
    // box keeps its own picture.
    if (auto* iconLabel = box->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
        iconLabel && !iconPath.isEmpty())
        iconLabel->setPixmap(QIcon(iconPath).pixmap(40, 40));
    if (box->layout())
        box->layout()->setContentsMargins(24, 24, 24, 24);
}

MainWindow::MainWindow(QWidget* parent)
    : MainWindow(nullptr, parent)
{
}

// With a null backend, createDeviceSession builds the unit's Kestal through its other constructor.
MainWindow::MainWindow(std::unique_ptr<MidiPortBackend> backend, QWidget* parent)
    : QMainWindow(parent)
{
    // Every table's cells are readable and editable from outside, whichever table comes first.
    AccessibleItemTable::install();
    buildForm();
    // "[*]" shows while the computer copy has changes that are nowhere else.
    setWindowTitle(QStringLiteral("Folvar Configurator v") + QLatin1String(ProgramVersion) + QStringLiteral("[*]"));
    setWindowIcon(QIcon(QStringLiteral(":/icon.ico")));
    // The .ico resource is tried first, and the PNG is used only when it gives no image.
    if (windowIcon().isNull())
        setWindowIcon(QIcon(QStringLiteral(":/icons/appicon.png")));
    setFixedSize(920, 600);
    setAcceptDrops(true);

    // Order of these steps: connectSignals makes m_epochTimer and m_files before connectPages uses
    // m_files, and connectPages makes m_setlists before createHistory connects to it. readSettings
    // fills lastDirectory after the workflows already hold its address, so their dialogs open in
    // the stored folder.
    createDeviceSession(std::move(backend));
    createComputerSession();
    createLibrary();
    connectSignals();
    connectPages();
    connectComparePage();
    m_epochTimer->start(EpochIntervalMs);
    setUpViews();
    createHistory();
    updateTransferDirection();
    readSettings();
    applyStyle();

    // The home page's shortcuts greet the user; the update page is one click away.
    ui->mainwindow_tabwidget->setCurrentIndex(int(WindowPage::Home));
    // The start-up refresh: a setlist is chosen, the setlist views are filled with no sending
    // copy, the pad range follows the pads page, and the clock shows at once rather than after the
    // first tick.
    m_setlists->selectSetlist();
    m_setlists->setlistsChanged(nullptr);
    onPadTabChanged();
    onEpochTimerTimeout();
    updateUX();
    // The title starts without the modified mark, whatever the refreshes above did.
    setWindowModified(false);
}

MainWindow::~MainWindow()
{
    // Ended without a close the user agreed to (asked to stop, say): the last edit goes to the recovery file.
    if (m_recovery)
        m_recovery->flush();
    // The last folder is written on every destruction of the window, closed by the user or not.
    writeSettings();
    // The history goes first: clearing it updates the buttons, which are still here now.
    // Its clearing is no saving: the recovery file stays.
    disconnect(m_undoStack, nullptr, this, nullptr);
    delete m_undoStack;
    m_undoStack = nullptr;
}

void MainWindow::buildForm()
{
    ui = std::make_unique<Ui::MainWindow>();
    ui->setupUi(this);
#ifdef Q_OS_WIN
    // On Windows, Qt's plugin search list is replaced by a single folder: plugins, beside the
    // executable's own folder.
    QCoreApplication::setLibraryPaths(
        {QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../plugins")).absolutePath()});
    qCDebug(catWindow) << "Running on Windows";
#endif
}

void MainWindow::createDeviceSession(std::unique_ptr<MidiPortBackend> backend)
{
    // Either way kestalData is taken from the new session, so every model below is bound to that
    // session's data.
    kestal = backend ? new Kestal(std::move(backend), this) : new Kestal(false, 0, this);
    kestalData = kestal->kestalData;
    kestalConfigModel = new KestalConfigModel(kestalData->config, this);
    // The pad models start on the whole first mode, Ableton, and onPadTabChanged later narrows
    // them to one bank.
    kestalPadModel = new KestalPadModel(kestalData->pads, 0, PadsPerMode - 1, MODE_ABLETON, this);
    kestalSetlistModel = new KestalSetlistModel(kestalData->setlists, 0, this);
    kestalPadDelegate = new KestalPadDelegate(MODE_ABLETON, this);
    kestalSetlistDelegate = new KestalSetlistDelegate(this);

    connect(kestal, &Kestal::connectionStatusChange, this, &MainWindow::onKestalConnectionStatusChange);
    // m_update is made here because watchForRestore at the end of this function, and updateUX
    // later, both use it.
    createUpdateWorkflows();
    connect(kestal, &Kestal::configurationChange, this, &MainWindow::onKestalParameterChange);
    connect(kestal, &Kestal::configurationChange, kestalConfigModel, &KestalConfigModel::onParametersChanged);
    connect(kestal, &Kestal::padListChange, kestalPadModel, &KestalPadModel::onParametersChanged);
    connect(kestal, &Kestal::setlistListChange, kestalSetlistModel, &KestalSetlistModel::onParametersChanged);
    connect(kestal, &Kestal::setlistListChange, this, &MainWindow::onSetlistChanged);
    connect(kestal, &Kestal::testParamChange, this, &MainWindow::onTestParamsChanged);
    // "Transfer to Computer" comes on once the last part of the unit's copy is
    // read; queued, since a part counts as read only after its change is announced.
    for (const auto changed : {&Kestal::configurationChange, &Kestal::padListChange, &Kestal::setlistListChange})
        connect(kestal, changed, this, &MainWindow::updateTransferDirection, Qt::QueuedConnection);
    connect(kestal, &Kestal::writeDropped, this, &MainWindow::onWriteDropped);
    // updateTransferDirection and onWriteDropped both read m_transferWatch, so it must exist
    // before either runs.
    m_transferWatch = new TransferWatch(kestal, this);
    connect(m_transferWatch, &TransferWatch::progressChanged, this, &MainWindow::onTransferProgress);
    connect(m_transferWatch, &TransferWatch::finished, this, &MainWindow::onTransferFinished);
    m_update->watchForRestore();
}

void MainWindow::createUpdateWorkflows()
{
    // The backup hook for the update workflows: nullopt when backUpUnit fails, otherwise the path
    // held in m_lastBackup.
    const auto backUp = [this]() -> std::optional<QString> {
        if (!backUpUnit(UnitBackup::Occasion::BeforeUpdate))
            return std::nullopt;
        return m_lastBackup;
    };
    m_update = new UpdateWorkflows(kestal, ui->tab_update, ui->tab_debug, askUser(), backUp, this);
    // Every workflow holds a pointer to the same lastDirectory, so a folder picked in one dialog
    // is where the next dialog, in any workflow, opens.
    m_update->setDirectory(&lastDirectory);
    connect(m_update, &UpdateWorkflows::screenChanged, this, &MainWindow::updateUX);
    connect(m_update, &UpdateWorkflows::status, ui->topWidget, &TopBar::showStatus);
    connect(m_update, &UpdateWorkflows::serviceUnlocked, ui->leftWidget, &LeftColumn::revealServicePage);
}

void MainWindow::createComputerSession()
{
    // The computer's copy mirrors the unit's models and delegates, and currentData starts on it,
    // so the window opens showing the computer copy.
    virtualKestal = new Kestal(true, 1, this);
    virtualData = virtualKestal->kestalData;
    virtualConfigModel = new KestalConfigModel(virtualData->config, this);
    virtualPadModel = new KestalPadModel(virtualData->pads, 0, PadsPerMode - 1, MODE_ABLETON, this);
    virtualSetlistModel = new KestalSetlistModel(virtualData->setlists, 0, this);
    virtualPadDelegate = new KestalPadDelegate(MODE_ABLETON, this);
    virtualSetlistDelegate = new KestalSetlistDelegate(this);
    currentData = virtualData;

    connect(virtualKestal, &Kestal::configurationChange, virtualConfigModel, &KestalConfigModel::onParametersChanged);
    // The configuration widgets show the computer's copy, and an export reads them:
    // an import or a transfer to the computer must reach them at once.
    connect(virtualKestal, &Kestal::configurationChange, this, &MainWindow::onKestalParameterChange);
    connect(virtualKestal, &Kestal::padListChange, virtualPadModel, &KestalPadModel::onParametersChanged);
    connect(virtualKestal, &Kestal::setlistListChange, virtualSetlistModel, &KestalSetlistModel::onParametersChanged);
    connect(virtualKestal, &Kestal::setlistListChange, this, &MainWindow::onSetlistChanged);
    for (auto change : {&Kestal::configurationChange, &Kestal::padListChange, &Kestal::setlistListChange})
        connect(virtualKestal, change, this, &MainWindow::onComputerCopyChanged);
    // Setlist and pad cell edits go to their own handlers, while tracksEdited counts as a change
    // of the copy like the three Kestal signals.
    connect(virtualSetlistModel, &KestalSetlistModel::dataChanged, this, &MainWindow::onSetlistCellEdited);
    connect(virtualSetlistModel, &KestalSetlistModel::tracksEdited, this, &MainWindow::onComputerCopyChanged);
    connect(virtualPadModel, &KestalPadModel::dataChanged, this, &MainWindow::onPadCellEdited);
}

void MainWindow::createHistory()
{
    m_undoStack = new QUndoStack(this);
    // The history records changes of the computer copy only, and both editing helpers below work
    // on it with editing allowed.
    m_history = new CopyHistory(virtualKestal, m_undoStack, this);
    m_undoControls = new UndoControls(m_undoStack, this, ui->topWidget->undoButton(), ui->topWidget->redoButton());
    connect(m_undoStack, &QUndoStack::indexChanged, this, &MainWindow::onCopyStepped);
    connect(m_history, &CopyHistory::tracksRestored, m_setlists, &SetlistWorkflows::tracksRestored);
    connect(m_history, &CopyHistory::stepPutBack, this, &MainWindow::showPutBack);
    m_trackEditing = new TrackTableEditing(ui->tab_setlists->trackView(), m_history, this);
    m_trackEditing->setModel(virtualSetlistModel, true);
    m_padEditing = new PadTableEditing(ui->tab_pads->padView(), m_history, this);
    m_padEditing->setModel(virtualPadModel, true);
    // The tab drop only reports the dropped tracks; the track editing makes the change.
    m_setlistTabDrop = new SetlistTabDrop(ui->tab_setlists->setlistTabBar());
    connect(m_setlistTabDrop, &SetlistTabDrop::tracksDropped, m_trackEditing, &TrackTableEditing::dropOnSetlist);
    connect(m_trackEditing, &TrackTableEditing::refused, this, &MainWindow::showRefusal);
    connect(m_padEditing, &PadTableEditing::refused, this, &MainWindow::showRefusal);
}

void MainWindow::createLibrary()
{
    m_library = new SongLibrary(this);
    // A library that fails to open is only logged, and the page and its workflows are still made
    // on it.
    if (!m_library->open(SongLibrary::defaultPath()))
        qCWarning(catWindow).noquote() << "Running without the song library:" << m_library->message();
    m_libraryPage = new LibraryPage(m_library, this);
    // The page goes in at the Library position, so tab indexes keep matching WindowPage values.
    ui->mainwindow_tabwidget->insertTab(int(WindowPage::Library), m_libraryPage, QStringLiteral("Library"));
    // The workflows are parented to the page in their constructor, so this pointer need not be
    // kept.
    auto* workflows = new LibraryWorkflows(m_library, m_libraryPage, virtualKestal, kestal, askUser(), this);
    workflows->setDirectory(&lastDirectory);
    // A setlist sent from the library goes on the window's history like any other change of the
    // computer copy.
    workflows->setStepRecorder(recorder());
}

void MainWindow::connectSignals()
{
    m_epochTimer = new QTimer(this);
    connect(m_epochTimer, &QTimer::timeout, this, &MainWindow::onEpochTimerTimeout);

    TopBar* top = ui->topWidget;
    connect(top, &TopBar::transferClicked, this, &MainWindow::onClick_transfer);
    connect(top, &TopBar::dataModeRequested, this, &MainWindow::onClick_switchDataMode);
    m_files = new CopyFileWorkflows(
        virtualKestal, [this] { return currentData; }, ui->tab_config, askUser(), recorder(), this);
    m_files->setDirectory(&lastDirectory);
    // m_backupFolder is passed on as it stands now; setBackupFolder passes on later changes.
    m_files->setBackupFolder(m_backupFolder);
    connect(m_files, &CopyFileWorkflows::copySaved, this, &MainWindow::markCopySaved);
    connect(top, &TopBar::exportClicked, m_files, &CopyFileWorkflows::exportCopy);
    connect(top, &TopBar::importClicked, m_files, &CopyFileWorkflows::importFile);
    connect(ui->leftWidget, &LeftColumn::helpClicked, this, &MainWindow::onClick_help);
    connect(ui->leftWidget, &LeftColumn::pageRequested, this, &MainWindow::onClick_setInterfaceMode);
}

void MainWindow::connectPages()
{
    connect(ui->tab_homepage, &HomePage::pageRequested, this, &MainWindow::onClick_setInterfaceMode);
    auto* unitLine = new UnitLineWatch(kestal, this);
    connect(unitLine, &UnitLineWatch::changed, ui->tab_homepage, &HomePage::showUnitLine);
    // The home page gets the unit line at once; later changes come through the signal.
    ui->tab_homepage->showUnitLine(unitLine->line(), unitLine->details());

    // Update starts at most once per click: the button comes back after a pause.
    connect(ui->tab_update, &UpdatePage::flashClicked, this, [this] {
        ui->tab_update->holdFlashButton();
        QTimer::singleShot(m_flashButtonPauseMs, this, &MainWindow::updateUX);
    });

    // The setlist workflows get both sessions, each with its model and delegate, the unit's first.
    m_setlists =
        new SetlistWorkflows(ui->tab_setlists, {kestal, kestalSetlistModel, kestalSetlistDelegate},
                             {virtualKestal, virtualSetlistModel, virtualSetlistDelegate}, askUser(), recorder(), this);
    connect(m_setlists, &SetlistWorkflows::screenChanged, this, &MainWindow::updateUX);
    connect(ui->tab_setlists, &SetlistsPage::exportPdfClicked, m_files,
            [this] { m_files->exportSetlistToPdf(ui->tab_setlists->currentSetlist()); });

    connect(ui->tab_pads, &PadsPage::bankSelected, this, &MainWindow::onPadTabChanged);
    connect(ui->tab_config, &ConfigurationPage::configEdited, this, &MainWindow::onParamChange);

    connect(ui->tab_debug, &ServicePage::testModeClicked, this, &MainWindow::onClick_startTestMode);
}

void MainWindow::connectComparePage()
{
    m_compareFeed = new CompareFeed(ui->tab_compare, kestal, virtualKestal, this);
    m_compareFeed->setBackupFolder(m_backupFolder);
    // All chosen differences are applied as a single undo step, with the list captured by value in
    // the step.
    connect(ui->tab_compare, &ComparePage::applyRequested, this, [this](const QList<DataDifference>& chosen) {
        recordStep(QStringLiteral("Apply differences"), [this, chosen] { m_compareFeed->apply(chosen); });
    });
    // Unreadable files are reported through popMessageBoxLater, with name and reason escaped
    // because the box shows HTML.
    connect(m_compareFeed, &CompareFeed::fileUnreadable, this, [this](const QString& path, const QString& reason) {
        popMessageBoxLater(QStringLiteral("Cannot compare"),
                           QStringLiteral("%1 cannot be read: %2.")
                               .arg(QFileInfo(path).fileName().toHtmlEscaped(), reason.toHtmlEscaped()),
                           QMessageBox::Warning);
    });
}

AskUser MainWindow::askUser()
{
    // Each call returns a new function bound to this window, so every workflow's questions open as
    // this window's message boxes.
    return [this](const QString& title, const QString& text, QMessageBox::Icon icon, int buttons,
                  const QMap<int, QString>& buttonTexts) {
        return popMessageBox(title, text, icon, buttons, buttonTexts);
    };
}

RecordStep MainWindow::recorder()
{
    return [this](const QString& text, const std::function<void()>& change) { recordStep(text, change); };
}

void MainWindow::onSetlistChanged()
{
    // Connected to both sessions' setlistListChange, so sender() tells which copy changed; a
    // direct call passes null.
    m_setlists->setlistsChanged(qobject_cast<Kestal*>(sender()));
}

void MainWindow::setBackupFolder(const QString& folder)
{
    // Only usable after construction, once m_compareFeed and m_files exist.
    m_backupFolder = folder;
    m_compareFeed->setBackupFolder(folder);
    m_files->setBackupFolder(folder);
}

void MainWindow::setUpViews()
{
    ui->tab_pads->setPadView(virtualPadModel, virtualPadDelegate);
    ui->tab_setlists->setTrackModel(virtualSetlistModel);
    ui->tab_setlists->setTrackDelegate(virtualSetlistDelegate);
    setTableViewColumnWidth();
    // Enter presses a focused button, as Space does.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(true);
    // With the tab bar hidden, pages change only through the left column and the home page's
    // shortcuts.
    ui->mainwindow_tabwidget->tabBar()->hide();
}

void MainWindow::readSettings()
{
    useSettingsNames();
    // useSettingsNames runs before QSettings is built, because the default QSettings takes its
    // location from those names.
    lastDirectory = QSettings().value(QLatin1String(LastDirectoryKey)).toString();
    // An empty or missing folder falls back to the user's documents folder.
    if (lastDirectory.isEmpty() || !QDir(lastDirectory).exists())
        lastDirectory = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void MainWindow::writeSettings() const
{
    useSettingsNames();
    QSettings settings;
    settings.setValue(QLatin1String(LastDirectoryKey), lastDirectory);
    // sync writes at once, since this runs from the destructor.
    settings.sync();
}

void MainWindow::applyStyle()
{
    styleSheet = applicationStyleSheet();
    setStyleSheet(styleSheet);
}

int MainWindow::popMessageBox(QString title, QString text, QMessageBox::Icon icon, int buttons)
{
    // The same box, with the buttons' own texts.
    return popMessageBox(title, text, icon, buttons, {});
}

bool MainWindow::loadFile(QString path)
{
    return m_update->loadFile(path);
}

void MainWindow::onClick_updateDevice()
{
    m_update->updateDevice();
}

void MainWindow::onDFUFlashProgress(int written, int total)
{
    m_update->showFlashProgress(written, total);
}

void MainWindow::setDriverInstaller(DriverInstallerCalls calls)
{
    m_update->setDriverInstaller(std::move(calls));
}

void MainWindow::popMessageBoxLater(const QString& title, const QString& text, QMessageBox::Icon icon)
{
    askLater(this, askUser(), title, text, icon);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drops carrying URLs are accepted; what they point to is judged by the update workflows.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    for (const QUrl& url : event->mimeData()->urls())
        m_update->takeDroppedFile(url.toLocalFile());
}

WindowPage MainWindow::currentPage() const
{
    // The cast holds because each page sits at its WindowPage position in the tab widget.
    return WindowPage(ui->mainwindow_tabwidget->currentIndex());
}

// Navigation -----------------------------------------------------------------

void MainWindow::onClick_setInterfaceMode(WindowPage page)
{
    ui->mainwindow_tabwidget->setCurrentIndex(int(page));
    updateUX();
}

void MainWindow::onKestalConnectionStatusChange()
{
    updateUX();
}

void MainWindow::onKestalParameterChange()
{
    updateUX();
}

void MainWindow::onTestParamsChanged()
{
    updateUX();
}

void MainWindow::onWriteDropped(const QString& what)
{
    // A transfer's dropped writes are part of its own report.
    if (m_transferWatch->isRunning())
        return;
    popMessageBoxLater(QStringLiteral("Transfer incomplete"),
                       QStringLiteral("<p align='center'>The %1 were not written completely: the Kestal may hold only "
                                      "part of them.<br>Connect it and transfer again.</p>")
                           .arg(what.toHtmlEscaped()),
                       QMessageBox::Warning);
}

void MainWindow::onPadTabChanged()
{
    const int mode = ui->tab_pads->currentMode();
    // Pads are laid out by mode, then by bank: mode 1, bank 2 gives first = PadsPerMode + 2 ×
    // PadsPerBank.
    const int first = PadsPerMode * mode + PadsPerBank * ui->tab_pads->currentBank();
    // Both copies' models and delegates follow the same tab, so a data mode switch shows the same
    // bank.
    for (KestalPadModel* model : {kestalPadModel, virtualPadModel}) {
        model->setRange(first, first + PadsPerBank);
        model->mode = KESTAL_MODE(mode);
    }
    kestalPadDelegate->mode = mode;
    virtualPadDelegate->mode = mode;
}

void MainWindow::onParamChange(const ConfigParams& config)
{
    // In read-only mode a configuration edit records nothing.
    if (isReadOnly())
        return;
    // The step's name comes from comparing the copy's current configuration with the new one,
    // before the change is made.
    recordStep(StepNames::configuration(virtualData->config, config),
               [this, &config] { virtualKestal->transferConfiguration(config); });
}

void MainWindow::onEpochTimerTimeout()
{
    // Seconds since the epoch, cut to 32 bits.
    epochTime = quint32(QDateTime::currentMSecsSinceEpoch() / 1000);
    ui->tab_debug->showClock(epochTime);
}

void MainWindow::onClick_help()
{
    QDesktopServices::openUrl(QUrl(QLatin1String(MakerWebSite)));
}

void MainWindow::onClick_startTestMode()
{
    kestal->startTestMode();
}

void MainWindow::setTableViewColumnWidth()
{
    ui->tab_pads->fitColumns();
    ui->tab_setlists->fitColumns();
}

// Data mode --------------------------------------------------------------------

void MainWindow::onClick_switchDataMode(DataMode mode)
{
    showDataSet(mode);
}

void MainWindow::showDataSet(DataMode mode)
{
    // The mode is stored first, and computer is then read from isReadOnly().
    dataMode = mode;
    const bool computer = !isReadOnly();
    // currentData, the pad view, both editing helpers and the tab drop switch together, so no page
    // edits a copy other than the one shown.
    currentData = computer ? virtualData : kestalData;
    ui->tab_pads->setPadView(computer ? virtualPadModel : kestalPadModel,
                             computer ? virtualPadDelegate : kestalPadDelegate);
    m_setlists->showCopy(mode);
    // The unit's copy can be copied from, never pasted into or dragged.
    m_trackEditing->setModel(m_setlists->shownModel(), computer);
    m_padEditing->setModel(computer ? virtualPadModel : kestalPadModel, computer);
    m_setlistTabDrop->setEnabled(computer);
    m_setlists->selectSetlist();
    // The same refresh as at start-up, now for the copy shown.
    m_setlists->setlistsChanged(nullptr);
    onPadTabChanged();
    updateUX();
}

// The screen from state --------------------------------------------------------

void MainWindow::updateUX()
{
    // One ScreenState serves every page, so all show the same device, page and mode; column widths
    // are refit last, after the pages have changed what they show.
    const ScreenState screen = screenState();
    ui->tab_update->show(screen, m_update->loadedFileName());
    ui->tab_setlists->show(screen, !currentData->setlists.isEmpty(), m_setlists->moveArrowsShown());
    ui->tab_pads->show(screen);
    ui->tab_config->show(screen, currentData->config);
    ui->tab_debug->show(screen);
    m_update->restoreIdentityIfDue();
    updateChrome(screen);
    setTableViewColumnWidth();
}

ScreenState MainWindow::screenState() const
{
    WindowFacts facts;
    facts.dataMode = dataMode;
    facts.page = currentPage();
    // The update workflows add their own facts, and the device's state is then combined with all
    // of them.
    m_update->describe(facts);
    return screenStateOf(*kestal, facts);
}

void MainWindow::updateChrome(const ScreenState& screen)
{
    ui->leftWidget->showConnection(screen.status);
    ui->topWidget->show(screen);
    // m_undoControls stays null until createHistory has made it.
    if (m_undoControls)
        m_undoControls->setAvailable(ui->topWidget->undoShown());
    updateTransferDirection();
    // The notice stands over a data page in device mode when the unit cannot be shown.
    ui->label_configuratorIncompatibility->setText(incompatibilityText(screen.device));
    ui->label_configuratorIncompatibility->setVisible(screen.unusable && screen.dataPage);
    ui->leftWidget->showPage(screen.page, screen.updating);
}

void MainWindow::updateTransferDirection()
{
    TransferControls transfer;
    transfer.mode = dataMode;
    // Compatibility comes from the unit's state and firmware version, whichever copy is shown.
    transfer.compatible = compatibilityOf(kestal->state, kestalData->fwVersion).compatible;
    transfer.running = m_transferWatch->isRunning();
    if (transfer.running)
        transfer.progress = m_transferWatch->progressText();
    // The unit's copy is taken only once it is read to the end.
    transfer.readPending = isReadOnly() && transfer.compatible && !kestal->copyComplete();
    ui->topWidget->showTransfer(transfer);
}
