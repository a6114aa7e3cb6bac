#include "padspage.h"
#include "ui_padspage.h"

#include "pad.h"
#include "screenstate.h"

#include <QHeaderView>

namespace {
// Wide enough for a trigger in words on one line ("CC 20 = 127, channel 10").
constexpr int PadColumnWidth = 132;
constexpr int PadRowHeaderWidth = 118;
} // namespace

PadsPage::PadsPage(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::PadsPage>())
{
    ui->setupUi(this);
    ui->tableView_pads->setShowGrid(false);
    ui->tableView_pads->verticalHeader()->setDefaultSectionSize(40);
    ui->tableView_pads->verticalHeader()->setFixedWidth(PadRowHeaderWidth);
    // Tab leaves the table; arrows move between its cells.
    ui->tableView_pads->setTabKeyNavigation(false);
    m_editTriggers = ui->tableView_pads->editTriggers();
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

QTableView* PadsPage::padView() const
{
    return ui->tableView_pads;
}

void PadsPage::setPadView(QAbstractItemModel* model, QAbstractItemDelegate* delegate)
{
    QTableView* view = ui->tableView_pads;
    // The other copy replaces the open editor: what was typed goes into the copy it was typed in first.
    QWidget* editor = view->indexWidget(view->currentIndex());
    if (editor && view->itemDelegate())
        emit view->itemDelegate()->commitData(editor);
    view->setModel(model);
    view->setItemDelegate(delegate);
}

void PadsPage::show(const ScreenState& screen)
{
    // The unit's copy is read-only, not disabled: it still scrolls, selects and copies.
    ui->tableView_pads->setEditTriggers(screen.readOnly ? QAbstractItemView::NoEditTriggers : m_editTriggers);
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

void PadsPage::showBank(int mode, int bank)
{
    ui->tabWidget_pad->setCurrentIndex(mode);
    ui->tabWidget_pad_2->setCurrentIndex(bank);
}

int PadsPage::currentMode() const
{
    return ui->tabWidget_pad->currentIndex();
}

int PadsPage::currentBank() const
{
    return ui->tabWidget_pad_2->currentIndex();
}
