/*
 * Shows setlists as tabs above a track table and turns the page's buttons, tab double-clicks, the
 * table's row buttons and two shortcuts into signals for the page's owner. The owner supplies the
 * track model and delegate. It calls showTabs to mirror its list of setlists into tabs, and show
 * to match buttons and visibility to the screen state. Tab changes reach the owner as
 * setlistSelected, while signals are blocked during a showTabs rebuild. Positions on the page,
 * such as the current setlist and the selected cell, are read back through the getters.
 */
#include "setlistspage.h"
#include "ui_setlistspage.h"

#include "imagehelpers.h"
#include "naminghelpers.h"
#include "screenstate.h"
#include "setlistrules.h"

#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QShortcut>
#include <QTabBar>

#include <array>
#include <utility>

namespace {

// Fixed widths for the first five track columns, in header order.
constexpr std::array<int, 5> SetlistColumnWidths = {50, 250, 65, 65, 65};

// A setlist tab's mode logo, decoded once per mode.
QIcon modeIcon(int mode)
{
    // The static cache lives for the whole program. Returning copies of one stored QIcon also
    // keeps its cacheKey the same, which showTabs compares to skip unchanged icons.
    static QHash<int, QIcon> icons;
    auto found = icons.find(mode);
    if (found == icons.end())
        found = icons.insert(mode, QIcon(modeLogo(mode)));
    return found.value();
}

} // namespace

SetlistsPage::SetlistsPage(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::SetlistsPage>())
{
    ui->setupUi(this);
    loadIcon(ui->push_updateSetlist, QStringLiteral(":/icons/configuration.png"), 8);
    loadIcon(ui->push_addSetlist, QStringLiteral(":/icons/add_setlist.png"), 8);
    loadIcon(ui->push_moveUp, QStringLiteral(":/icons/up.png"), 10);
    loadIcon(ui->push_moveDown, QStringLiteral(":/icons/down.png"), 10);
    // The empty-page hint lets mouse events through to the widgets under it.
    ui->label_noSetlist->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The move arrows stay hidden until showMoveArrows shows them.
    ui->push_moveUp->hide();
    ui->push_moveDown->hide();
    ui->tableView_setlist->verticalHeader()->hide();
    ui->tableView_setlist->setShowGrid(false);
    ui->tableView_setlist->verticalHeader()->setDefaultSectionSize(30);

    connect(ui->tabWidget_setlist, &QTabWidget::currentChanged, this, &SetlistsPage::setlistSelected);
    // Ctrl+Tab and Ctrl+Shift+Tab move between the setlists from anywhere on the page.
    for (const auto& [keys, step] : {std::pair {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                                     std::pair {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1}}) {
        auto* shortcut = new QShortcut(keys, this);
        // The shortcuts work while the focus is anywhere inside this page, not only on the tabs.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // step is captured by an init-capture because the structured binding is captured as a copy
        // of its value.
        connect(shortcut, &QShortcut::activated, this, [this, step = step] { stepSetlist(step); });
    }
    // Double-clicking a tab asks for that setlist to be edited.
    connect(ui->tabWidget_setlist, &TabWidget::doubleClickOnTab, this, &SetlistsPage::setlistEditRequested);
    connect(ui->push_updateSetlist, &QPushButton::clicked, this, &SetlistsPage::editClicked);
    connect(ui->push_addSetlist, &QPushButton::clicked, this, &SetlistsPage::addClicked);
    connect(ui->push_exportSetlistToPDF, &QPushButton::clicked, this, &SetlistsPage::exportPdfClicked);
    connect(ui->push_moveUp, &QPushButton::clicked, this, &SetlistsPage::moveUpClicked);
    connect(ui->push_moveDown, &QPushButton::clicked, this, &SetlistsPage::moveDownClicked);
    connect(ui->tableView_setlist, &HoverButtonTableView::rowToAdd, this, &SetlistsPage::trackAddRequested);
    connect(ui->tableView_setlist, &HoverButtonTableView::rowToRemove, this, &SetlistsPage::trackRemoveRequested);
}

SetlistsPage::~SetlistsPage() = default;

QTableView* SetlistsPage::trackView() const
{
    return ui->tableView_setlist;
}

QTabBar* SetlistsPage::setlistTabBar() const
{
    return ui->tabWidget_setlist->tabBar();
}

void SetlistsPage::setTrackModel(QAbstractItemModel* model)
{
    ui->tableView_setlist->setModel(model);
}

void SetlistsPage::setTrackDelegate(QAbstractItemDelegate* delegate)
{
    ui->tableView_setlist->setItemDelegate(delegate);
}

void SetlistsPage::showTabs(const QList<setlist>& setlists, int select)
{
    TabWidget* tabs = ui->tabWidget_setlist;
    // One tab-change reaction after the rebuild, not one per changed tab;
    // and a hidden tab bar lays itself out once when shown, not per tab.
    const QSignalBlocker block(tabs);
    // The bar's earlier hidden state is saved so it can be restored at the end.
    const bool barHidden = tabs->tabBar()->isHidden();
    tabs->tabBar()->setHidden(true);
    // Tabs carry empty pages, so the ones that stay are relabelled rather than rebuilt.
    while (tabs->count() > setlists.size()) {
        // Extra tabs are removed from the end. removeTab does not delete the page widget, so it is
        // deleted here.
        QWidget* page = tabs->widget(tabs->count() - 1);
        tabs->removeTab(tabs->count() - 1);
        delete page;
    }
    for (int index = 0; index < setlists.size(); ++index) {
        const setlist& list = setlists.at(index);
        const QIcon icon = modeIcon(list.type);
        // index equals the count only when the list has grown past the existing tabs. The new tab
        // is added with its name and icon, so the checks below find nothing to change.
        if (index == tabs->count())
            tabs->addTab(new QWidget, icon, list.name);
        if (tabs->tabText(index) != list.name)
            tabs->setTabText(index, list.name);
        if (tabs->tabIcon(index).cacheKey() != icon.cacheKey())
            tabs->setTabIcon(index, icon);
    }
    // An out-of-range select, such as -1, leaves the current tab wherever the rebuild left it.
    if (select >= 0 && select < tabs->count())
        tabs->setCurrentIndex(select);
    tabs->tabBar()->setHidden(barHidden);
}

void SetlistsPage::show(const ScreenState& screen, bool hasSetlists, bool moveArrows)
{
    const bool editable = !screen.readOnly;
    // The unit's copy is read-only, not disabled: it still scrolls, selects and copies.
    ui->tableView_setlist->setReadOnly(!editable);
    // The add button is hidden for the read-only copy.
    ui->push_addSetlist->setVisible(editable);
    // A page with MaxSetlistsBeforeNew tabs can still add one more. At one more than that, the
    // button is disabled and its tooltip explains why.
    const bool roomForOne = ui->tabWidget_setlist->count() <= MaxSetlistsBeforeNew;
    ui->push_addSetlist->setEnabled(roomForOne);
    ui->push_addSetlist->setToolTip(roomForOne ? QStringLiteral("New setlist")
                                               : QStringLiteral("The Kestal holds at most %1 setlists: delete one "
                                                                "to make room for a new one.")
                                                     .arg(MaxSetlistsBeforeNew + 1));
    // Edit is offered only when the copy is editable and at least one setlist exists.
    ui->push_updateSetlist->setVisible(editable && ui->tabWidget_setlist->count() > 0);
    showMoveArrows(moveArrows);
    // The export button changes only while the Setlists page is on screen, and otherwise keeps its
    // last state.
    if (screen.page == WindowPage::Setlists)
        ui->push_exportSetlistToPDF->setVisible(hasSetlists);
    ui->tabWidget_setlist->setVisible(!screen.unusable);
    ui->tableView_setlist->setVisible(!screen.unusable);
    // An empty page says how to fill it.
    ui->label_noSetlist->setVisible(!screen.unusable && !hasSetlists);
}

void SetlistsPage::showMoveArrows(bool shown)
{
    ui->push_moveUp->setVisible(shown);
    ui->push_moveDown->setVisible(shown);
}

void SetlistsPage::fitColumns()
{
    QHeaderView* header = ui->tableView_setlist->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    // Every column is fixed, but only the first five, where they exist, get widths from the table.
    for (int column = 0; column < int(SetlistColumnWidths.size()) && column < header->count(); ++column)
        header->resizeSection(column, SetlistColumnWidths[size_t(column)]);
}

void SetlistsPage::stepSetlist(int step)
{
    TabWidget* tabs = ui->tabWidget_setlist;
    if (tabs->count() > 0)
        tabs->setCurrentIndex((tabs->currentIndex() + step + tabs->count()) % tabs->count());
}

int SetlistsPage::currentSetlist() const
{
    return ui->tabWidget_setlist->currentIndex();
}

int SetlistsPage::setlistCount() const
{
    return ui->tabWidget_setlist->count();
}

QModelIndex SetlistsPage::selectedCell() const
{
    const QModelIndexList selection = ui->tableView_setlist->selectionModel()->selectedIndexes();
    // Returns the first entry of the selection, or an invalid index when nothing is selected.
    return selection.isEmpty() ? QModelIndex() : selection.first();
}

void SetlistsPage::selectCell(const QModelIndex& cell)
{
    // The selection is replaced by the cell, and it also becomes current, so keyboard moves
    // continue from it.
    ui->tableView_setlist->selectionModel()->select(cell, QItemSelectionModel::ClearAndSelect);
    ui->tableView_setlist->setCurrentIndex(cell);
}
