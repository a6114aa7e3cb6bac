/*
 * Builds the left column from its form, loads its icons and makes each page button a checkable
 * toggle that emits pageRequested. navigation() is the one list that pairs buttons with pages, and
 * both the constructor and showPage read it. showPage checks the open page's button with signals
 * blocked, so showing a page does not request it again. During an update it also hides the other
 * page buttons.
 */
#include "leftcolumn.h"
#include "ui_leftcolumn.h"

#include "imagehelpers.h"
#include "logcategories.h"

#include <QIcon>

LeftColumn::LeftColumn(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::LeftColumn>())
{
    ui->setupUi(this);
    // The style sheet paints the column's background only on widgets that ask for it.
    setAttribute(Qt::WA_StyledBackground);
    loadSvg(QStringLiteral(":/icons/not connected.svg"), ui->label_status_connected);
    ui->label_status_connection->setText(QStringLiteral("Disconnected"));
    loadSvg(QStringLiteral(":/icons/kestal.svg"), ui->label_kestal);
    loadIcon(ui->push_folvarLogo, QStringLiteral(":/icons/folvar.png"), 0);
    ui->push_update->setIcon(QIcon(QStringLiteral(":/icons/update.svg")));
    ui->push_setlists->setIcon(QIcon(QStringLiteral(":/icons/setlist.svg")));
    ui->push_pads->setIcon(QIcon(QStringLiteral(":/icons/pads.svg")));
    ui->push_configuration->setIcon(QIcon(QStringLiteral(":/icons/configuration.svg")));
    ui->push_library->setIcon(QIcon(QStringLiteral(":/icons/library.svg")));
    ui->push_compare->setIcon(QIcon(QStringLiteral(":/icons/compare.svg")));
    ui->push_debug->setIcon(QIcon(QStringLiteral(":/icons/debug.svg")));
    // Stays hidden until revealServicePage; showPage never changes its visibility.
    ui->push_debug->hide();

    connect(ui->push_folvarLogo, &QPushButton::clicked, this, &LeftColumn::helpClicked);
    // On toggled, not clicked: a screen reader's default action on a checkable
    // button toggles it without a click, and must open the page all the same.
    for (const auto& [button, page] : navigation()) {
        button->setCheckable(true);
        // The page is copied into the lambda by init-capture, since a C++17 lambda cannot capture
        // a structured binding.
        connect(button, &QPushButton::toggled, this, [this, page = page] { emit pageRequested(page); });
    }
}

LeftColumn::~LeftColumn() = default;

std::array<std::pair<QPushButton*, WindowPage>, 7> LeftColumn::navigation() const
{
    return {{{ui->push_update, WindowPage::Update},
             {ui->push_setlists, WindowPage::Setlists},
             {ui->push_pads, WindowPage::Pads},
             {ui->push_configuration, WindowPage::Configuration},
             {ui->push_library, WindowPage::Library},
             {ui->push_compare, WindowPage::Compare},
             {ui->push_debug, WindowPage::Service}}};
}

void LeftColumn::showPage(WindowPage page, bool updating)
{
    // The way back from the update page stays open, except while an update runs.
    const bool locked = page == WindowPage::Update && updating;
    for (const auto& [button, opens] : navigation()) {
        const QSignalBlocker quiet(button);
        button->setChecked(page == opens);
        // The update and service buttons keep their visibility; only the others hide while locked.
        if (opens != WindowPage::Update && opens != WindowPage::Service)
            button->setVisible(!locked);
    }
}

void LeftColumn::showConnection(const std::optional<StatusDisplay>& status)
{
    if (!status) {
        // An empty status leaves the row showing its last state.
        qCCritical(catWindow) << "Kestal connection state unknown";
        return;
    }
    // A status whose text is already shown reloads no icon.
    if (ui->label_status_connection->text() != status->text) {
        loadSvg(status->icon, ui->label_status_connected);
        ui->label_status_connection->setText(status->text);
    }
}

void LeftColumn::revealServicePage()
{
    ui->push_debug->show();
}
