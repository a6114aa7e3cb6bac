/*
 * Shows the firmware page from a ScreenState and the loaded file name, and passes on the browse
 * and update button clicks as signals. The progress widgets appear only while flashing. m_flashing
 * remembers the last state, so the bar is reset once when flashing starts and kept on later shows.
 */
#include "updatepage.h"
#include "ui_updatepage.h"

#include "logcategories.h"
#include "screenstate.h"

UpdatePage::UpdatePage(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::UpdatePage>())
{
    ui->setupUi(this);
    // The progress widgets and the USB-B hint start hidden until show decides their visibility.
    for (QWidget* widget : std::initializer_list<QWidget*> {ui->progressBar, ui->label_flashPercent,
                                                            ui->label_connect_usbb, ui->label_doNotDisconnect})
        widget->hide();
    ui->progressBar->setTextVisible(false);
    ui->label_versionLoaded->clear();
    connect(ui->push_browse, &QPushButton::clicked, this, &UpdatePage::browseClicked);
    connect(ui->push_flash, &QPushButton::clicked, this, &UpdatePage::flashClicked);
}

UpdatePage::~UpdatePage() = default;

void UpdatePage::show(const ScreenState& screen, const QString& fileName)
{
    ui->label_filename->setText(fileName);
    ui->push_flash->setEnabled(screen.flashEnabled);
    for (QWidget* widget :
         std::initializer_list<QWidget*> {ui->progressBar, ui->label_flashPercent, ui->label_doNotDisconnect})
        widget->setVisible(screen.flashing);
    // The bar starts from 0 when flashing starts; later redraws keep the progress shown.
    if (!screen.flashing)
        resetProgress();
    else if (!m_flashing) {
        resetProgress();
        qCDebug(catWindow) << "launching progressBar";
    }
    m_flashing = screen.flashing;
    // Without a status the USB-B hint keeps its last visibility.
    if (screen.status)
        ui->label_connect_usbb->setVisible(screen.status->showConnectUsbB);
    ui->label_versionLoaded->setText(screen.versionText);
}

void UpdatePage::showFlashProgress(int percent)
{
    ui->progressBar->setValue(percent);
    // A value of 42 shows as "42%" beside the bar.
    ui->label_flashPercent->setText(QString::number(percent) + QLatin1Char('%'));
}

void UpdatePage::holdFlashButton()
{
    // Only the next show sets the button again, from flashEnabled.
    ui->push_flash->setEnabled(false);
}

void UpdatePage::resetProgress()
{
    showFlashProgress(0);
}
