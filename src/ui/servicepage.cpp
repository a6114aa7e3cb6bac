/*
 * Forwards the service page's buttons as signals and shows the values it is given: file paths, a
 * checksum, a clock reading and test text. The serial-number button moves the spin box on by one
 * and emits the value from before the step. It sends that value with a date code parsed from
 * whatever the clock label currently shows.
 */
#include "servicepage.h"
#include "ui_servicepage.h"

#include "screenstate.h"
#include "setlistrules.h"

ServicePage::ServicePage(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::ServicePage>())
{
    ui->setupUi(this);
    connect(ui->push_sn, &QPushButton::clicked, this, &ServicePage::takeSerialNumber);
    connect(ui->push_test_mode, &QPushButton::clicked, this, &ServicePage::testModeClicked);
    // Merge and unmerge send the paths as the labels show them, which are the paths from the last
    // show calls.
    connect(ui->push_merge, &QPushButton::clicked, this,
            [this] { emit mergeClicked(ui->label_binary_filename->text(), ui->label_json_filename->text()); });
    connect(ui->push_unmerge, &QPushButton::clicked, this,
            [this] { emit unmergeClicked(ui->label_kbf_filename->text()); });
}

ServicePage::~ServicePage() = default;

void ServicePage::show(const ScreenState& screen)
{
    // Serial numbers can be set only once a nonzero firmware version is known.
    ui->push_sn->setEnabled(screen.identity.fwVersion != 0);
    ui->label_test->setText(screen.testText);
}

void ServicePage::showClock(quint32 epochSeconds)
{
    ui->label_unix_time->setText(QString::number(epochSeconds));
}

void ServicePage::showBinaryFile(const QString& path, quint32 crc)
{
    ui->label_binary_filename->setText(path);
    ui->line_crc32->setText(QString::number(crc));
}

void ServicePage::showManifestFile(const QString& path)
{
    ui->label_json_filename->setText(path);
}

void ServicePage::showContainerFile(const QString& path)
{
    ui->label_kbf_filename->setText(path);
}

void ServicePage::takeSerialNumber()
{
    const int value = ui->spinbox_sn->value();
    // At the box's maximum there is no next number to step to: refused, so no number is given twice.
    if (value >= ui->spinbox_sn->maximum()) {
        emit serialNumberAtMaximum(value);
        return;
    }
    // The box steps before the signal goes out, so with the box at 41 the signal carries 41 and
    // the box shows 42.
    ui->spinbox_sn->setValue(value + 1);
    emit identityClicked(quint32(value), dateCodeFromText(ui->label_unix_time->text()));
}
