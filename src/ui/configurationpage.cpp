/*
 * Fills the configuration form from a ConfigParams and reads it back. show() writes every editor
 * with its signals blocked, while config() rebuilds a whole ConfigParams from the editors, so
 * configEdited follows only a user's edit and always carries the full settings. Each combo entry's
 * index is the numeric value stored in the params, both when shown and when read back. The screen
 * state decides whether the editors can be edited, whether the identity labels appear and whether
 * the settings group shows at all.
 */
#include "configurationpage.h"
#include "ui_configurationpage.h"

#include "nametables.h"
#include "screenstate.h"

ConfigurationPage::ConfigurationPage(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::ConfigurationPage>())
{
    ui->setupUi(this);
    // Screen readers announce each box with its label.
    ui->label_brightness->setBuddy(ui->spinbox_brightness);
    ui->label_altDisplay->setBuddy(ui->combo_altDisplay);
    ui->label_mode->setBuddy(ui->combo_mode);
    // The table's order must follow the numbering of the params' values, since the combo index is
    // written and read as that value.
    ui->combo_altDisplay->addItems(DisplayModes_toString);
    ui->combo_mode->addItems(RunMode_toString);
    // Every editor reports the whole configuration, not only the field it changed.
    const auto edited = [this] { emit configEdited(config()); };
    connect(ui->spinbox_brightness, &QSpinBox::valueChanged, this, edited);
    connect(ui->combo_altDisplay, &QComboBox::currentIndexChanged, this, edited);
    connect(ui->combo_mode, &QComboBox::currentIndexChanged, this, edited);
    connect(ui->radio_day, &QRadioButton::toggled, this, edited);
    connect(ui->radio_night, &QRadioButton::toggled, this, edited);
    connect(ui->check_midiIn, &QCheckBox::toggled, this, edited);
}

ConfigurationPage::~ConfigurationPage() = default;

void ConfigurationPage::show(const ScreenState& screen, const ConfigParams& config)
{
    // One blocker per editor, each held until show() returns, so the writes below emit nothing.
    const QSignalBlocker blockDisplay(ui->combo_altDisplay);
    const QSignalBlocker blockMode(ui->combo_mode);
    const QSignalBlocker blockBrightness(ui->spinbox_brightness);
    const QSignalBlocker blockDay(ui->radio_day);
    const QSignalBlocker blockNight(ui->radio_night);
    const QSignalBlocker blockMidiIn(ui->check_midiIn);
    for (QWidget* widget : std::initializer_list<QWidget*> {ui->combo_altDisplay, ui->combo_mode, ui->radio_day,
                                                            ui->radio_night, ui->spinbox_brightness, ui->check_midiIn})
        widget->setEnabled(!screen.readOnly);
    ui->combo_altDisplay->setCurrentIndex(int(config.displayMode));
    ui->combo_mode->setCurrentIndex(int(config.mode));
    ui->spinbox_brightness->setValue(int(config.brightness));
    // Any nonzero theme shows day, and config() writes day back as 1, so a theme of 2 comes back
    // as 1.
    if (config.theme != 0)
        ui->radio_day->setChecked(true);
    else
        ui->radio_night->setChecked(true);
    ui->check_midiIn->setChecked(config.midiIn);
    showIdentity(screen);
    // Hidden when the unit is unusable; the editors were still written above.
    ui->groupBox_param->setVisible(!screen.unusable);
}

void ConfigurationPage::showIdentity(const ScreenState& screen)
{
    const bool present = screen.device.present;
    // Without a device the labels are hidden and keep their earlier text.
    for (QLabel* label : {ui->label_SN, ui->label_datecode, ui->label_FW_version, ui->label_HW_version})
        label->setVisible(present);
    if (!present)
        return;
    const UnitIdentity& identity = screen.identity;
    ui->label_SN->setText(QStringLiteral("Serial number: %1").arg(identity.serialNumber));
    ui->label_datecode->setText(QStringLiteral("Date code: %1").arg(identity.dateCode));
    ui->label_FW_version->setText(QStringLiteral("FW version: %1").arg(identity.fwVersion));
    ui->label_HW_version->setText(QStringLiteral("HW version: %1").arg(identity.hwVersion));
}

ConfigParams ConfigurationPage::config() const
{
    ConfigParams config;
    // qMax turns the -1 of a combo with no current entry into 0.
    config.displayMode = quint32(qMax(0, ui->combo_altDisplay->currentIndex()));
    config.theme = ui->radio_day->isChecked() ? 1 : 0;
    config.brightness = quint32(ui->spinbox_brightness->value());
    config.mode = quint32(qMax(0, ui->combo_mode->currentIndex()));
    config.midiIn = ui->check_midiIn->isChecked();
    return config;
}
