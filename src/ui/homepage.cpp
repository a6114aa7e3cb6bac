/*
 * Sets up the home page's tiles and the unit line under them. The constructor draws the tile
 * pictures and turns each tile button's click into pageRequested with that tile's page. It also
 * ties the Details button to the visibility of the details text. showUnitLine then keeps the hint,
 * its tooltip, the Details button and the text in step with each other.
 */
#include "homepage.h"
#include "ui_homepage.h"

#include "imagehelpers.h"

#include <QPlainTextEdit>
#include <QPushButton>

HomePage::HomePage(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::HomePage>())
{
    ui->setupUi(this);
    loadSvg(QStringLiteral(":/icons/configuration.svg"), ui->label_logo_config);
    loadSvg(QStringLiteral(":/icons/setlist.svg"), ui->label_logo_setlist);
    loadSvg(QStringLiteral(":/icons/pads.svg"), ui->label_logo_pads);
    loadSvg(QStringLiteral(":/icons/update.svg"), ui->label_logo_update);
    // The tiles' pictures sit over the buttons; clicks go to the buttons.
    for (QLabel* picture : {ui->label_logo_config, ui->label_logo_update, ui->label_logo_setlist, ui->label_logo_pads})
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    const std::pair<QPushButton*, WindowPage> tiles[] = {{ui->push_update_2, WindowPage::Update},
                                                         {ui->push_setlist_2, WindowPage::Setlists},
                                                         {ui->push_pads_2, WindowPage::Pads},
                                                         {ui->push_configuration_2, WindowPage::Configuration}};
    for (const auto& [button, page] : tiles)
        connect(button, &QPushButton::clicked, this, [this, page = page] { emit pageRequested(page); });
    connect(ui->push_homeDetails, &QPushButton::toggled, ui->text_homeDetails, &QWidget::setVisible);
    // Starts with the hint text from the form and no details, which hides Details and its text.
    showUnitLine(ui->label_homeHint->text(), QString());
}

HomePage::~HomePage() = default;

void HomePage::showUnitLine(const QString& line, const QString& details)
{
    ui->label_homeHint->setText(line);
    ui->label_homeHint->setToolTip(line);
    // Rewritten only on a change, so that a reader's scroll position survives the periodic look.
    if (ui->text_homeDetails->toPlainText() != details)
        ui->text_homeDetails->setPlainText(details);
    ui->push_homeDetails->setVisible(!details.isEmpty());
    // Unchecks Details once there is nothing to show, so details that arrive later start
    // collapsed.
    if (details.isEmpty())
        ui->push_homeDetails->setChecked(false);
    // Runs on every call as well as through the toggled connection, so the text follows the
    // button's state even when that state did not change.
    ui->text_homeDetails->setVisible(ui->push_homeDetails->isChecked());
}
