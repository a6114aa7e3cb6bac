#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "dialogrunner.h"
#include "imagehelpers.h"
#include "kestalconfigmodel.h"
#include "kestaldata.h"
#include "kestalpaddelegate.h"
#include "kestalpadmodel.h"
#include "kestalsetlistdelegate.h"
#include "kestalsetlistmodel.h"
#include "logcategories.h"
#include "midiportbackend.h"
#include "nametables.h"
#include "stylesheet.h"
#include "windowrules.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QUrl>

namespace {
constexpr auto ApplicationVersion = "2.4.1";
constexpr auto MakerWebSite = "https://www.folvar.com";
constexpr auto LastDirectoryKey = "lastDirectory";
constexpr int EpochIntervalMs = 1000;
constexpr int PadsPerMode = 16;
constexpr int PadColumnWidth = 125;
constexpr std::array<int, 5> SETLIST_COLUMN_SIZES = {50, 250, 65, 65, 65};

enum Page { HomePage = 0, UpdatePage, SetlistsPage, PadsPage, ConfigurationPage, DebugPage };
enum TransferDirection { ToKestal = 0, ToComputer = 1 };

// Settings live under these names; the log folder uses the spelled-out ones.
void useSettingsNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("FolvarControllers"));
    QCoreApplication::setApplicationName(QStringLiteral("FolvarConfigurator"));
}

// The box's own icon, drawn in the window's icon set.
QString messageIconPath(QMessageBox::Icon icon)
{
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

MainWindow::MainWindow(std::unique_ptr<MidiPortBackend> backend, QWidget* parent)
    : QMainWindow(parent)
{
    buildForm();
    // "[*]" shows while the computer copy has changes that are nowhere else.
    setWindowTitle(QStringLiteral("Folvar Configurator v") + QLatin1String(ApplicationVersion) + QStringLiteral("[*]"));
    setWindowIcon(QIcon(QStringLiteral(":/icon.ico")));
    if (windowIcon().isNull())
        setWindowIcon(QIcon(QStringLiteral(":/icons/appicon.png")));
    setFixedSize(920, 600);
    setAcceptDrops(true);

    createDeviceSession(std::move(backend));
    createComputerSession();
    connectSignals();
    m_epochTimer->start(EpochIntervalMs);
    setUpViews();
    loadImages();
    hideTransientWidgets();
    fillConfigurationCombos();
    readSettings();
    applyStyle();

    ui->push_debug->hide();
    // The home page's shortcuts greet the user; the update page is one click away.
    ui->mainwindow_tabwidget->setCurrentIndex(HomePage);
    onSetlistTabChanged();
    onSetlistChanged();
    onPadTabChanged();
    onEpochTimerTimeout();
    updateUX();
    setWindowModified(false);
}

MainWindow::~MainWindow()
{
    writeSettings();
    delete ui;
}

void MainWindow::buildForm()
{
    ui = new Ui::MainWindow;
    ui->setupUi(this);
#ifdef Q_OS_WIN
    QCoreApplication::setLibraryPaths(
        {QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../plugins")).absolutePath()});
    qCDebug(catWindow) << "Running on Windows";
#endif
}

void MainWindow::createDeviceSession(std::unique_ptr<MidiPortBackend> backend)
{
    kestal = backend ? new Kestal(std::move(backend), this) : new Kestal(false, 0, this);
    kestalData = kestal->kestalData;
    kestalConfigModel = new KestalConfigModel(kestalData->config, this);
    kestalPadModel = new KestalPadModel(kestalData->pads, 0, PadsPerMode - 1, MODE_ABLETON, this);
    kestalSetlistModel = new KestalSetlistModel(kestalData->setlists, 0, this);
    kestalPadDelegate = new KestalPadDelegate(MODE_ABLETON, this);
    kestalSetlistDelegate = new KestalSetlistDelegate(this);

    connect(kestal, &Kestal::connectionStatusChange, this, &MainWindow::onKestalConnectionStatusChange);
    connect(kestal, &Kestal::dfuFlashingChange, this, &MainWindow::onDFUupdate);
    connect(kestal, &Kestal::updateFailed, this, &MainWindow::onUpdateFailed);
    connect(kestal, &Kestal::dfuUnavailable, this, &MainWindow::onDFUUnavailable);
    connect(kestal, &Kestal::dfuDriverMissing, this, &MainWindow::onDfuDriverMissing);
    connect(kestal, &Kestal::configurationChange, this, &MainWindow::onKestalParameterChange);
    connect(kestal, &Kestal::configurationChange, kestalConfigModel, &KestalConfigModel::onParametersChanged);
    connect(kestal, &Kestal::dfuFlashProgress, this, &MainWindow::onDFUFlashProgress);
    connect(kestal, &Kestal::padListChange, kestalPadModel, &KestalPadModel::onParametersChanged);
    connect(kestal, &Kestal::setlistListChange, kestalSetlistModel, &KestalSetlistModel::onParametersChanged);
    connect(kestal, &Kestal::setlistListChange, this, &MainWindow::onSetlistChanged);
    connect(kestal, &Kestal::testParamChange, this, &MainWindow::onTestParamsChanged);
    connect(kestal, &Kestal::writeDropped, this, &MainWindow::onWriteDropped);
    m_transferWatch = new TransferWatch(kestal, this);
    connect(m_transferWatch, &TransferWatch::progressChanged, this, &MainWindow::onTransferProgress);
    connect(m_transferWatch, &TransferWatch::finished, this, &MainWindow::onTransferFinished);
}

void MainWindow::createComputerSession()
{
    virtualKestal = new Kestal(true, 1, this);
    virtualData = virtualKestal->kestalData;
    virtualConfigModel = new KestalConfigModel(virtualData->config, this);
    virtualPadModel = new KestalPadModel(virtualData->pads, 0, PadsPerMode - 1, MODE_ABLETON, this);
    virtualSetlistModel = new KestalSetlistModel(virtualData->setlists, 0, this);
    virtualPadDelegate = new KestalPadDelegate(MODE_ABLETON, this);
    virtualSetlistDelegate = new KestalSetlistDelegate(this);
    currentData = virtualData;
    currentKestal = virtualKestal;
    currentSetlistModel = virtualSetlistModel;

    connect(virtualKestal, &Kestal::configurationChange, virtualConfigModel, &KestalConfigModel::onParametersChanged);
    // The configuration widgets show the computer's copy, and an export reads them:
    // an import or a transfer to the computer must reach them at once.
    connect(virtualKestal, &Kestal::configurationChange, this, &MainWindow::onKestalParameterChange);
    connect(virtualKestal, &Kestal::padListChange, virtualPadModel, &KestalPadModel::onParametersChanged);
    connect(virtualKestal, &Kestal::setlistListChange, virtualSetlistModel, &KestalSetlistModel::onParametersChanged);
    connect(virtualKestal, &Kestal::setlistListChange, this, &MainWindow::onSetlistChanged);
    for (auto change : {&Kestal::configurationChange, &Kestal::padListChange, &Kestal::setlistListChange})
        connect(virtualKestal, change, this, &MainWindow::onComputerCopyChanged);
    connect(virtualSetlistModel, &KestalSetlistModel::dataChanged, this, &MainWindow::onComputerCopyChanged);
    connect(virtualSetlistModel, &KestalSetlistModel::tracksEdited, this, &MainWindow::onComputerCopyChanged);
    connect(virtualPadModel, &KestalPadModel::dataChanged, this, &MainWindow::onComputerCopyChanged);
}

void MainWindow::connectSignals()
{
    connect(ui->tabWidget_setlist, &QTabWidget::currentChanged, this, &MainWindow::onSetlistTabChanged);
    connect(ui->tabWidget_pad, &QTabWidget::currentChanged, this, &MainWindow::onPadTabChanged);
    connect(ui->tabWidget_pad_2, &QTabWidget::currentChanged, this, &MainWindow::onPadTabChanged);
    connect(ui->push_addSetlist, &QPushButton::clicked, this, &MainWindow::onClick_newSetlist);
    connect(ui->tabWidget_setlist, &TabWidget::doubleClickOnTab, this, &MainWindow::onClick_tabUpdateSetlist);
    connect(ui->push_updateSetlist, &QPushButton::clicked, this, &MainWindow::onClick_pushUpdateSetlist);

    m_epochTimer = new QTimer(this);
    connect(m_epochTimer, &QTimer::timeout, this, &MainWindow::onEpochTimerTimeout);

    connect(ui->tableView_setlist, &HoverButtonTableView::rowToAdd, currentSetlistModel,
            &KestalSetlistModel::onAddTrack);
    connect(ui->tableView_setlist, &HoverButtonTableView::rowToRemove, currentSetlistModel,
            &KestalSetlistModel::onRemoveTrack);
    connect(currentSetlistModel, &KestalSetlistModel::rowNumberChanged, this, &MainWindow::onSetlistRowChanged);

    connect(ui->push_transfer, &QPushButton::clicked, this, &MainWindow::onClick_transfer);
    connect(ui->push_switchToComputer, &QPushButton::clicked, this, &MainWindow::onClick_switchDataMode);
    connect(ui->push_switchToKestal, &QPushButton::clicked, this, &MainWindow::onClick_switchDataMode);
    connect(ui->push_browse, &QPushButton::clicked, this, &MainWindow::onClick_browseFile);
    connect(ui->push_flash, &QPushButton::clicked, this, &MainWindow::onClick_updateDevice);
    connect(ui->push_folvarLogo, &QPushButton::clicked, this, &MainWindow::onClick_help);
    for (QPushButton* button :
         {ui->push_update, ui->push_setlists, ui->push_pads, ui->push_configuration, ui->push_debug, ui->push_setlist_2,
          ui->push_update_2, ui->push_pads_2, ui->push_configuration_2})
        connect(button, &QPushButton::clicked, this, &MainWindow::onClick_setInterfaceMode);
    connect(ui->push_exportSetlistToPDF, &QPushButton::clicked, this, &MainWindow::onClick_exportSetlistToPDF);
    connect(ui->push_moveUp, &QPushButton::clicked, this, &MainWindow::onClick_moveUp);
    connect(ui->push_moveDown, &QPushButton::clicked, this, &MainWindow::onClick_moveDown);
    connect(ui->push_sn, &QPushButton::clicked, this, &MainWindow::onClick_setSNAndCode);
    connect(ui->push_export, &QPushButton::clicked, this, &MainWindow::onClick_exportJson);
    connect(ui->push_import, &QPushButton::clicked, this, &MainWindow::onClick_importJson);
    connect(ui->push_merge, &QPushButton::clicked, this, &MainWindow::onClick_mergeBinary);
    connect(ui->push_unmerge, &QPushButton::clicked, this, &MainWindow::onClick_unmergeBinary);
    connect(ui->push_test_mode, &QPushButton::clicked, this, &MainWindow::onClick_startTestMode);
    connectConfigurationEditors();

    // Update starts at most once per click: the button comes back after a pause.
    connect(ui->push_flash, &QPushButton::clicked, this, [this] {
        ui->push_flash->setEnabled(false);
        QTimer::singleShot(m_flashButtonPauseMs, this, &MainWindow::updateUX);
    });
}

void MainWindow::connectConfigurationEditors()
{
    const auto edited = [this](const QVariant& value) {
        if (dataMode == 0)
            onParamChange(value);
    };
    connect(ui->spinbox_brightness, &QSpinBox::valueChanged, this, edited);
    connect(ui->combo_altDisplay, &QComboBox::currentIndexChanged, this, edited);
    connect(ui->combo_mode, &QComboBox::currentIndexChanged, this, edited);
    connect(ui->radio_day, &QRadioButton::toggled, this, edited);
    connect(ui->radio_night, &QRadioButton::toggled, this, edited);
    connect(ui->check_midiIn, &QCheckBox::toggled, this, edited);
}

void MainWindow::setUpViews()
{
    ui->tableView_pads->setModel(virtualPadModel);
    ui->tableView_pads->setItemDelegate(virtualPadDelegate);
    ui->tableView_setlist->setModel(virtualSetlistModel);
    ui->tableView_setlist->setItemDelegate(virtualSetlistDelegate);
    setTableViewColumnWidth();
    ui->tableView_setlist->verticalHeader()->hide();
    for (QTableView* table : {static_cast<QTableView*>(ui->tableView_setlist), ui->tableView_pads})
        table->setShowGrid(false);
    QFont titleFont = ui->label_top->font();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    ui->label_top->setFont(titleFont);
    ui->tableView_setlist->verticalHeader()->setDefaultSectionSize(30);
    ui->tableView_pads->verticalHeader()->setDefaultSectionSize(40);
    ui->tableView_pads->verticalHeader()->setFixedWidth(150);
    for (QPushButton* button :
         {ui->push_update, ui->push_setlists, ui->push_pads, ui->push_configuration, ui->push_debug})
        button->setCheckable(true);
}

void MainWindow::loadImages()
{
    loadSvg(QStringLiteral(":/icons/not connected.svg"), ui->label_status_connected);
    ui->label_status_connection->setText(QStringLiteral("Disconnected"));
    loadSvg(QStringLiteral(":/icons/configuration.svg"), ui->label_logo_config);
    loadSvg(QStringLiteral(":/icons/setlist.svg"), ui->label_logo_setlist);
    loadSvg(QStringLiteral(":/icons/pads.svg"), ui->label_logo_pads);
    loadSvg(QStringLiteral(":/icons/update.svg"), ui->label_logo_update);
    loadSvg(QStringLiteral(":/icons/kestal.svg"), ui->label_kestal);
    loadSvg(QStringLiteral(":/icons/importExport.svg"), ui->label_importExport);
    loadIcon(ui->push_updateSetlist, QStringLiteral(":/icons/configuration.png"), 8);
    loadIcon(ui->push_addSetlist, QStringLiteral(":/icons/add_setlist.png"), 8);
    loadIcon(ui->push_folvarLogo, QStringLiteral(":/icons/folvar.png"), 0);
    loadIcon(ui->push_moveUp, QStringLiteral(":/icons/up.png"), 10);
    loadIcon(ui->push_moveDown, QStringLiteral(":/icons/down.png"), 10);
    loadIcon(ui->push_import, QStringLiteral(":/icons/import.svg"), 16);
    loadIcon(ui->push_export, QStringLiteral(":/icons/export.svg"), 16);
    loadIcon(ui->label_readOnly, QStringLiteral(":/icons/readOnly.png"), 0);
    ui->push_update->setIcon(QIcon(QStringLiteral(":/icons/update.svg")));
    ui->push_setlists->setIcon(QIcon(QStringLiteral(":/icons/setlist.svg")));
    ui->push_pads->setIcon(QIcon(QStringLiteral(":/icons/pads.svg")));
    ui->push_configuration->setIcon(QIcon(QStringLiteral(":/icons/configuration.svg")));
    ui->push_debug->setIcon(QIcon(QStringLiteral(":/icons/debug.svg")));
    // The home tiles' pictures sit over the buttons; clicks go to the buttons.
    for (QLabel* picture : {ui->label_logo_config, ui->label_logo_update, ui->label_logo_setlist, ui->label_logo_pads,
                            ui->label_noSetlist})
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    updateTransferDirection();
}

void MainWindow::hideTransientWidgets()
{
    for (QWidget* widget : std::initializer_list<QWidget*> {ui->progressBar, ui->label_flashPercent,
                                                            ui->label_connect_usbb, ui->push_moveUp, ui->push_moveDown,
                                                            ui->label_readOnly, ui->label_doNotDisconnect})
        widget->hide();
    ui->progressBar->setTextVisible(false);
    ui->label_versionLoaded->clear();
    ui->mainwindow_tabwidget->tabBar()->hide();
}

void MainWindow::fillConfigurationCombos()
{
    const QSignalBlocker blockDisplay(ui->combo_altDisplay);
    const QSignalBlocker blockMode(ui->combo_mode);
    ui->combo_altDisplay->addItems(DisplayModes_toString);
    ui->combo_mode->addItems(RunMode_toString);
}

void MainWindow::readSettings()
{
    useSettingsNames();
    lastDirectory = QSettings().value(QLatin1String(LastDirectoryKey)).toString();
    if (lastDirectory.isEmpty() || !QDir(lastDirectory).exists())
        lastDirectory = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void MainWindow::writeSettings() const
{
    useSettingsNames();
    QSettings settings;
    settings.setValue(QLatin1String(LastDirectoryKey), lastDirectory);
    settings.sync();
}

void MainWindow::applyStyle()
{
    styleSheet = applicationStyleSheet();
    setStyleSheet(styleSheet);
    setTransferClass(QStringLiteral("disconnected"));
    ui->push_transfer->setEnabled(false);
}

void MainWindow::setTransferClass(const QString& value)
{
    if (ui->push_transfer->property("class").toString() == value)
        return;
    ui->push_transfer->setProperty("class", value);
    ui->push_transfer->style()->unpolish(ui->push_transfer);
    ui->push_transfer->style()->polish(ui->push_transfer);
    ui->push_transfer->update();
}

int MainWindow::popMessageBox(QString title, QString text, QMessageBox::Icon icon, int buttons)
{
    return popMessageBox(title, text, icon, buttons, {});
}

bool MainWindow::isDataPage() const
{
    const int page = ui->mainwindow_tabwidget->currentIndex();
    return page == SetlistsPage || page == PadsPage || page == ConfigurationPage;
}

// Navigation -----------------------------------------------------------------

void MainWindow::onClick_setInterfaceMode()
{
    const QObject* button = sender();
    int page = -1;
    if (button == ui->push_update || button == ui->push_update_2)
        page = UpdatePage;
    else if (button == ui->push_setlists || button == ui->push_setlist_2)
        page = SetlistsPage;
    else if (button == ui->push_pads || button == ui->push_pads_2)
        page = PadsPage;
    else if (button == ui->push_configuration || button == ui->push_configuration_2)
        page = ConfigurationPage;
    else if (button == ui->push_debug)
        page = DebugPage;
    if (page >= 0)
        ui->mainwindow_tabwidget->setCurrentIndex(page);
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
    if (sender() == ui->tabWidget_pad) {
        const QSignalBlocker block(ui->tabWidget_pad_2);
        ui->tabWidget_pad_2->setCurrentIndex(0);
    }
    const int mode = ui->tabWidget_pad->currentIndex();
    const int first = PadsPerMode * mode + PadsPerBank * ui->tabWidget_pad_2->currentIndex();
    for (KestalPadModel* model : {kestalPadModel, virtualPadModel}) {
        model->setRange(first, first + PadsPerBank);
        model->mode = KESTAL_MODE(mode);
    }
    kestalPadDelegate->mode = mode;
    virtualPadDelegate->mode = mode;
}

void MainWindow::onSetlistTabChanged()
{
    const int index = ui->tabWidget_setlist->currentIndex();
    if (index < 0)
        return;
    // A model already on this setlist has been reset by the list's own change signal.
    for (KestalSetlistModel* model : {kestalSetlistModel, virtualSetlistModel}) {
        if (model->selectedIndex() != index)
            model->setIndex(index);
    }
    if (index < currentData->setlists.size()) {
        const auto type = KESTAL_MODE(currentData->setlists.at(index).type);
        kestalSetlistDelegate->setMode(type);
        virtualSetlistDelegate->setMode(type);
    }
    updateUX();
}

ConfigParams MainWindow::configurationFromWidgets() const
{
    ConfigParams config;
    config.displayMode = quint32(qMax(0, ui->combo_altDisplay->currentIndex()));
    config.theme = ui->radio_day->isChecked() ? 1 : 0;
    config.brightness = quint32(ui->spinbox_brightness->value());
    config.mode = quint32(qMax(0, ui->combo_mode->currentIndex()));
    config.midiIn = ui->check_midiIn->isChecked();
    return config;
}

void MainWindow::onParamChange(const QVariant& /*value*/)
{
    if (dataMode != 0)
        return;
    virtualKestal->transferConfiguration(configurationFromWidgets());
}

void MainWindow::onEpochTimerTimeout()
{
    epochTime = quint32(QDateTime::currentMSecsSinceEpoch() / 1000);
    ui->label_unix_time->setText(QString::number(epochTime));
}

void MainWindow::onClick_help()
{
    QDesktopServices::openUrl(QUrl(QLatin1String(MakerWebSite)));
}

void MainWindow::onClick_startTestMode()
{
    kestal->startTestMode();
}

void MainWindow::moveArrowsUXUpdate()
{
    const int index = ui->tabWidget_setlist->currentIndex();
    const bool show = dataMode == 0 && index >= 0 && index < currentData->setlists.size()
        && currentData->setlists.at(index).tracks.size() > 1;
    ui->push_moveUp->setVisible(show);
    ui->push_moveDown->setVisible(show);
}

void MainWindow::setTableViewColumnWidth()
{
    QHeaderView* padHeader = ui->tableView_pads->horizontalHeader();
    padHeader->setSectionResizeMode(QHeaderView::Fixed);
    for (int column = 0; column < PadsPerBank && column < padHeader->count(); ++column)
        padHeader->resizeSection(column, PadColumnWidth);

    QHeaderView* setlistHeader = ui->tableView_setlist->horizontalHeader();
    setlistHeader->setSectionResizeMode(QHeaderView::Fixed);
    for (int column = 0; column < int(SETLIST_COLUMN_SIZES.size()) && column < setlistHeader->count(); ++column)
        setlistHeader->resizeSection(column, SETLIST_COLUMN_SIZES[size_t(column)]);
}

// The screen from state --------------------------------------------------------

void MainWindow::updateUX()
{
    updateEditability();
    updateUpdatePage();
    updateConnectionStatus();
    updateConfigurationWidgets();
    updateDeviceInfo();
    moveArrowsUXUpdate();
    updatePageTitle();
    updateUpdatePageButtons();
    updateReadOnlyNotice();
    updateTransferDirection();
    updateIncompatibilityNotice();
    updateNavigationButtons();
    updateVersionLoaded();
    updateTestReadings();
    setTableViewColumnWidth();
}

void MainWindow::updateEditability()
{
    const bool editable = !isReadOnly();
    for (QWidget* widget : std::initializer_list<QWidget*> {ui->combo_altDisplay, ui->combo_mode, ui->radio_day,
                                                            ui->radio_night, ui->spinbox_brightness, ui->check_midiIn,
                                                            ui->tableView_pads, ui->tableView_setlist})
        widget->setEnabled(editable);
    ui->push_addSetlist->setVisible(editable);
    ui->push_updateSetlist->setVisible(editable && ui->tabWidget_setlist->count() > 0);
}

void MainWindow::updateUpdatePage()
{
    ui->label_filename->setText(loadedFileName);
    const bool canFlash = kestal->state == Kestal::SPARE || kestal->state == Kestal::DFU;
    ui->push_flash->setEnabled(firmwareLoaded && canFlash);
    const bool flashing = kestal->state == Kestal::DFU_FLASHING;
    ui->progressBar->setVisible(flashing);
    ui->label_flashPercent->setVisible(flashing);
    ui->label_doNotDisconnect->setVisible(flashing);
    if (!flashing) {
        ui->progressBar->setValue(0);
        ui->label_flashPercent->setText(QStringLiteral("0%"));
    }
}

void MainWindow::updateConnectionStatus()
{
    // The page, not the update button: the buttons' checked states are set later in updateUX,
    // so the button would still tell the page that was left.
    const bool onUpdatePage = ui->mainwindow_tabwidget->currentIndex() == UpdatePage;
    const std::optional<StatusDisplay> status = statusDisplayFor(kestal->state, onUpdatePage);
    if (!status) {
        qCCritical(catWindow) << "Kestal connection state unknown";
        return;
    }
    if (ui->label_status_connection->text() != status->text) {
        loadSvg(status->icon, ui->label_status_connected);
        ui->label_status_connection->setText(status->text);
    }
    switch (kestal->state) {
    case Kestal::DFU_FLASHING:
        ui->label_doNotDisconnect->show();
        // The bar starts from 0 when flashing starts; later redraws keep the progress shown.
        if (m_shownState != Kestal::DFU_FLASHING) {
            ui->progressBar->setValue(0);
            ui->label_flashPercent->setText(QStringLiteral("0%"));
            qCDebug(catWindow) << "launching progressBar";
        }
        break;
    case Kestal::DISCONNECTED:
        ui->label_doNotDisconnect->hide();
        ui->label_test->setText(QStringLiteral("Test mode inactivated"));
        break;
    case Kestal::DFU_WAIT:
        ui->label_test->setText(QStringLiteral("Test mode inactivated"));
        break;
    default:
        break;
    }
    ui->label_connect_usbb->setVisible(status->showConnectUsbB);
    m_shownState = kestal->state;
}

void MainWindow::updateConfigurationWidgets()
{
    // Written with signals blocked: only a user's edit reaches onParamChange.
    const ConfigParams& config = currentData->config;
    const QSignalBlocker blockDisplay(ui->combo_altDisplay);
    const QSignalBlocker blockMode(ui->combo_mode);
    const QSignalBlocker blockBrightness(ui->spinbox_brightness);
    const QSignalBlocker blockDay(ui->radio_day);
    const QSignalBlocker blockNight(ui->radio_night);
    const QSignalBlocker blockMidiIn(ui->check_midiIn);
    ui->combo_altDisplay->setCurrentIndex(int(config.displayMode));
    ui->combo_mode->setCurrentIndex(int(config.mode));
    ui->spinbox_brightness->setValue(int(config.brightness));
    if (config.theme != 0)
        ui->radio_day->setChecked(true);
    else
        ui->radio_night->setChecked(true);
    ui->check_midiIn->setChecked(config.midiIn);
}

void MainWindow::updateDeviceInfo()
{
    const bool present = kestal->state == Kestal::MASTER || kestal->state == Kestal::SPARE;
    for (QLabel* label : {ui->label_SN, ui->label_datecode, ui->label_FW_version, ui->label_HW_version})
        label->setVisible(present);
    if (!present)
        return;
    ui->label_SN->setText(QStringLiteral("Serial number: %1").arg(kestalData->serialNumber));
    ui->label_datecode->setText(QStringLiteral("Date code: %1").arg(kestalData->dateCode));
    ui->label_FW_version->setText(QStringLiteral("FW version: %1").arg(kestalData->fwVersion));
    ui->label_HW_version->setText(QStringLiteral("HW version: %1").arg(kestalData->hwVersion));
    if (kestalData->hwVersion == 0)
        return;
    if (restoreIdentity) {
        restoreIdentity = false;
        if (pendingSerialNumber != kestalData->serialNumber) {
            kestal->setSerialNumber(pendingSerialNumber);
            kestal->setDateCode(pendingDateCode);
        }
    } else {
        pendingSerialNumber = 0;
        pendingDateCode = 0;
    }
}

void MainWindow::updatePageTitle()
{
    static const QStringList titles = {QStringLiteral("HOME"),          QStringLiteral("UPDATE"),
                                       QStringLiteral("SETLISTS"),      QStringLiteral("PADS"),
                                       QStringLiteral("CONFIGURATION"), QStringLiteral("DEBUG")};
    const int page = ui->mainwindow_tabwidget->currentIndex();
    ui->label_top->setText(titles.value(page));
    if (page == SetlistsPage)
        ui->push_exportSetlistToPDF->setVisible(!currentData->setlists.isEmpty());
}

void MainWindow::updateUpdatePageButtons()
{
    const bool onUpdatePage = ui->mainwindow_tabwidget->currentIndex() == UpdatePage;
    for (QWidget* widget :
         std::initializer_list<QWidget*> {ui->push_switchToComputer, ui->push_transfer, ui->label_transfer,
                                          ui->push_switchToKestal, ui->frame_switch})
        widget->setVisible(!onUpdatePage);
    // The way back from the update page stays open, except while an update runs.
    const bool updating = kestal->state == Kestal::DFU_WAIT || kestal->state == Kestal::DFU_FLASHING;
    for (QWidget* widget : std::initializer_list<QWidget*> {ui->push_setlists, ui->push_pads, ui->push_configuration})
        widget->setVisible(!(onUpdatePage && updating));
}

void MainWindow::updateReadOnlyNotice()
{
    const bool dataPage = isDataPage();
    ui->label_readOnly->setVisible(dataPage && isReadOnly());
    for (QWidget* widget : std::initializer_list<QWidget*> {ui->push_export, ui->push_import, ui->label_importExport})
        widget->setVisible(dataPage && !isReadOnly());
}

void MainWindow::updateTransferDirection()
{
    const int direction = dataMode == 0 ? ToKestal : ToComputer;
    const bool toKestal = direction == ToKestal;
    const QString caption = toKestal ? QStringLiteral("Transfer to Kestal") : QStringLiteral("Transfer to Computer");
    // While a transfer runs, its caption tells how far it has got.
    ui->label_transfer->setText(m_transferWatch->isRunning() ? m_transferWatch->progressText() : caption);
    if (direction != m_shownTransferDirection) {
        m_shownTransferDirection = direction;
        loadIcon(ui->push_transfer,
                 toKestal ? QStringLiteral(":/icons/transferRight.png") : QStringLiteral(":/icons/transferLeft.png"),
                 8);
        loadIcon(ui->push_switchToComputer,
                 toKestal ? QStringLiteral(":/icons/laptopLogoGreen.png") : QStringLiteral(":/icons/laptopLogo.png"),
                 8);
        loadIcon(ui->push_switchToKestal,
                 toKestal ? QStringLiteral(":/icons/kestalLogo.png") : QStringLiteral(":/icons/kestalLogoGreen.png"),
                 8);
        ui->push_transfer->setToolTip(caption);
        ui->push_transfer->setAccessibleName(caption);
    }
    const DeviceCompatibility device = compatibilityOf(kestal->state, kestalData->fwVersion);
    ui->push_sn->setEnabled(kestalData->fwVersion != 0);
    const bool busy = m_transferWatch->isRunning();
    ui->push_transfer->setEnabled(device.compatible && !busy);
    if (busy)
        setTransferClass(QStringLiteral("busy"));
    else
        setTransferClass(device.compatible ? QStringLiteral("connected") : QStringLiteral("disconnected"));
}

void MainWindow::updateIncompatibilityNotice()
{
    const DeviceCompatibility device = compatibilityOf(kestal->state, kestalData->fwVersion);
    const bool unusable = isReadOnly() && !device.compatible;
    ui->label_configuratorIncompatibility->setText(incompatibilityText(device));
    ui->label_configuratorIncompatibility->setVisible(unusable && isDataPage());
    for (QWidget* widget :
         std::initializer_list<QWidget*> {ui->tabWidget_setlist, ui->tabWidget_pad, ui->tabWidget_pad_2,
                                          ui->tableView_setlist, ui->tableView_pads, ui->groupBox_param})
        widget->setVisible(!unusable);
    // An empty setlist page says how to fill it.
    ui->label_noSetlist->setVisible(!unusable && currentData->setlists.isEmpty());
}

void MainWindow::updateNavigationButtons()
{
    const int page = ui->mainwindow_tabwidget->currentIndex();
    ui->push_update->setChecked(page == UpdatePage);
    ui->push_setlists->setChecked(page == SetlistsPage);
    ui->push_pads->setChecked(page == PadsPage);
    ui->push_configuration->setChecked(page == ConfigurationPage);
    ui->push_debug->setChecked(page == DebugPage);
}

void MainWindow::updateVersionLoaded()
{
    if (!DfuUnavailableBoxAtStart && !m_dfuUnavailableReason.isEmpty())
        ui->label_versionLoaded->setText(dfuUnavailableText(m_dfuUnavailableReason));
    else
        ui->label_versionLoaded->setText(
            versionLoadedText(firmwareLoaded, loadedFirmwareVersion, kestalData->fwVersion));
}

void MainWindow::updateTestReadings()
{
    // Without a unit the page keeps saying that test mode is off.
    if (kestal->state == Kestal::DISCONNECTED || kestal->state == Kestal::DFU_WAIT)
        return;
    ui->label_test->setText(testReadingsText(kestalData->testCounters, kestalData->testMidiIn));
}
