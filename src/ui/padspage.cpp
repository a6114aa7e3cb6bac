#include "padspage.h"
#include "ui_padspage.h"

#include "pad.h"
#include "screenstate.h"

#include <QHeaderView>

namespace {
constexpr int PadColumnWidth = 125;
} // namespace

PadsPage::PadsPage(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::PadsPage>())
{
    ui->setupUi(this);
    ui->tableView_pads->setShowGrid(false);
    ui->tableView_pads->verticalHeader()->setDefaultSectionSize(40);
    ui->tableView_pads->verticalHeader()->setFixedWidth(150);
    connect(ui->tabWidget_pad, &QTabWidget::currentChanged, this, &PadsPage::onModeTabChanged);
    connect(ui->tabWidget_pad_2, &QTabWidget::currentChanged, this,
            [this] { emit bankSelected(currentMode(), currentBank()); });
}

PadsPage::~PadsPage() = default;

void PadsPage::onModeTabChanged()
{
    {
        const QSignalBlocker block(ui->tabWidget_pad_2);
        ui->tabWidget_pad_2->setCurrentIndex(0);
    }
    emit bankSelected(currentMode(), currentBank());
}

void PadsPage::setPadView(QAbstractItemModel* model, QAbstractItemDelegate* delegate)
{
    ui->tableView_pads->setModel(model);
    ui->tableView_pads->setItemDelegate(delegate);
}

void PadsPage::show(const ScreenState& screen)
{
    ui->tableView_pads->setEnabled(!screen.readOnly);
    for (QWidget* widget : std::initializer_list<QWidget*> {ui->tabWidget_pad, ui->tabWidget_pad_2, ui->tableView_pads})
        widget->setVisible(!screen.unusable);
}

void PadsPage::fitColumns()
{
    QHeaderView* header = ui->tableView_pads->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    for (int column = 0; column < PadsPerBank && column < header->count(); ++column)
        header->resizeSection(column, PadColumnWidth);
}

int PadsPage::currentMode() const
{
    return ui->tabWidget_pad->currentIndex();
}

int PadsPage::currentBank() const
{
    return ui->tabWidget_pad_2->currentIndex();
}
