/*
 * Builds the compare tree: one top-level row per section, in the order of Sections, holding that
 * section's differences as tickable rows and, when both copies were given, greyed equal rows that
 * the "only differences" box hides. Each difference row stores its index into m_differences under
 * DifferenceRole, and equal rows store -1; chosenDifferences, applyFilter and onItemChanged tell
 * the two kinds apart by that sign alone. The source combos hold source ids as item data. A user's
 * pick goes out as a signal, while setSources, setChosen and setChosenFile change the combos with
 * signals blocked. Every rebuild goes through showComparison, which ends by refreshing the filter
 * and the Apply button.
 */
#include "comparepage.h"
#include "ui_comparepage.h"

#include "differencewording.h"
#include "filedialogrunner.h"
#include "kestaldata.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QMimeData>
#include <QSet>
#include <QSignalBlocker>
#include <QTreeWidgetItem>

#include <algorithm>

namespace {

using Section = DataDifference::Section;
using Kind = DataDifference::Kind;

// The window's palette (resources/stylesheet.css): what changed in the
// accent, what only one side holds in the connected green or the warning
// colour, what is equal in the secondary text colour.
const QColor ChangedColour(0xc0, 0x84, 0xfc);
const QColor HeldOnlyHereColour(0x22, 0xc5, 0x5e);
const QColor MissingHereColour(0xf5, 0x9e, 0x0b);
const QColor EqualColour(0x94, 0xa3, 0xb8);

// Compared with QFileInfo::suffix(), which has no leading dot and is compared case-sensitively, so
// "x.KCF" is refused.
const QString DataFileSuffix = QStringLiteral("kcf");
// Backups and chosen files share this id form, so choosing a backup's path as a file finds the
// backup's existing combo entry instead of adding a second one.
const QString FileIdPrefix = QStringLiteral("file:");

// Starting widths for the Where and left columns; the right column stretches over the rest.
constexpr int WhereColumnWidth = 320;
constexpr int ValueColumnWidth = 170;
constexpr int LeftColumn = 1;
constexpr int RightColumn = 2;
constexpr int DifferenceRole = Qt::UserRole + 1; // index into the differences; -1 for an equal item

// Fixes the order of section rows in the tree and of the per-section counts in the summary line.
const Section Sections[] = {Section::Configuration, Section::Pads, Section::Setlists};

QComboBox* sourceCombo(Ui::ComparePage& ui, ComparePage::Side side)
{
    return side == ComparePage::Side::Left ? ui.combo_compareLeft : ui.combo_compareRight;
}

QString sectionTitle(Section section)
{
    const QString name = DataDifference::sectionName(section);
    // Capitalises only the first letter, e.g. "pads" gives "Pads"; an empty name stays empty.
    return name.left(1).toUpper() + name.mid(1);
}

QString differenceCount(qsizetype count)
{
    // Zero takes the plural: "0 differences".
    return count == 1 ? QStringLiteral("1 difference") : QStringLiteral("%1 differences").arg(count);
}

// How each side's cell of a difference is marked: its text and colour.
void markCells(QTreeWidgetItem* item, const DataDifference& difference)
{
    // Both cells first get the difference's own values; Added and Removed then replace the side
    // that lacks the item with a dash.
    item->setText(LeftColumn, difference.left);
    item->setText(RightColumn, difference.right);
    // Copied from the item's current font, so only the weight changes and family and size stay.
    QFont marked = item->font(LeftColumn);
    marked.setWeight(QFont::DemiBold);
    switch (difference.kind) {
    case Kind::Added:
        item->setText(LeftColumn, QStringLiteral("—"));
        item->setForeground(LeftColumn, MissingHereColour);
        item->setForeground(RightColumn, HeldOnlyHereColour);
        item->setFont(RightColumn, marked);
        break;
    case Kind::Removed:
        item->setText(RightColumn, QStringLiteral("—"));
        item->setForeground(LeftColumn, HeldOnlyHereColour);
        item->setForeground(RightColumn, MissingHereColour);
        item->setFont(LeftColumn, marked);
        break;
    case Kind::Changed:
    // A move is marked like a change: both cells in the accent and bold.
    case Kind::Moved:
        for (int column : {LeftColumn, RightColumn}) {
            item->setForeground(column, ChangedColour);
            item->setFont(column, marked);
        }
        break;
    }
}

QString padNames(const QList<pad>& pads, int first)
{
    QStringList names;
    // Needs first + PadsPerBank entries in pads; equalItems only passes banks lying wholly inside
    // the shorter pad list.
    for (int offset = 0; offset < PadsPerBank; ++offset)
        names.append(pads.at(first + offset).name);
    return names.join(QStringLiteral(" · "));
}

QString trackCount(const setlist& list)
{
    return list.tracks.size() == 1 ? QStringLiteral("1 track") : QStringLiteral("%1 tracks").arg(list.tracks.size());
}

} // namespace

ComparePage::ComparePage(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::ComparePage>())
{
    ui->setupUi(this);
    QHeaderView* header = ui->tree_compare->header();
    header->setStretchLastSection(true);
    // Columns can be dragged wider or narrower; the last section still stretches to fill the
    // header.
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->resizeSection(0, WhereColumnWidth);
    header->resizeSection(LeftColumn, ValueColumnWidth);
    for (Side side : {Side::Left, Side::Right}) {
        QComboBox* combo = sourceCombo(*ui, side);
        // activated fires only on a user's choice, not on setCurrentIndex, so the window's own
        // changes are not echoed back; the id comes from item data, not from the label.
        connect(combo, &QComboBox::activated, this,
                [this, combo, side](int index) { emit sourceChosen(side, combo->itemData(index).toString()); });
    }
    connect(ui->push_compareLeftFile, &QPushButton::clicked, this, [this] { chooseFile(Side::Left); });
    connect(ui->push_compareRightFile, &QPushButton::clicked, this, [this] { chooseFile(Side::Right); });
    // Toggling only hides or shows equal rows; nothing is compared again.
    connect(ui->check_compareOnlyDifferences, &QCheckBox::toggled, this, &ComparePage::applyFilter);
    connect(ui->tree_compare, &QTreeWidget::itemChanged, this, &ComparePage::onItemChanged);
    // The ticked differences are read from the tree at the moment of the click.
    connect(ui->push_compareApply, &QPushButton::clicked, this, [this] { emit applyRequested(chosenDifferences()); });
    // Starts with three section rows at "0 differences", the summary "The two copies are equal."
    // and Apply disabled.
    showComparison({}, {});
}

ComparePage::~ComparePage() = default;

QList<ComparePage::Source> ComparePage::backupSources(const QList<UnitBackup::Entry>& backups)
{
    QList<Source> sources;
    // A default QLocale, so the date follows the application's locale in its short form.
    const QLocale locale;
    for (const UnitBackup::Entry& backup : backups) {
        const QString occasion = backup.occasion == UnitBackup::Occasion::BeforeUpdate
            ? QStringLiteral("before an update")
            : QStringLiteral("before a transfer");
        sources.append(
            {FileIdPrefix + backup.path,
             QStringLiteral("Backup %1 · %2").arg(locale.toString(backup.when, QLocale::ShortFormat), occasion)});
    }
    return sources;
}

void ComparePage::setSources(const QList<Source>& sources)
{
    for (Side side : {Side::Left, Side::Right}) {
        QComboBox* combo = sourceCombo(*ui, side);
        const QSignalBlocker blocker(combo);
        // The id is saved before clear(), so the side keeps its choice across relisting; 214 falls
        // back to index 0 (the first source) when findData gives -1 for an id no longer listed.
        const QString chosen = combo->currentData().toString();
        combo->clear();
        for (const Source& source : sources)
            combo->addItem(source.label, source.id);
        combo->setCurrentIndex(std::max(0, combo->findData(chosen)));
    }
}

void ComparePage::setChosen(Side side, const QString& id)
{
    QComboBox* combo = sourceCombo(*ui, side);
    const QSignalBlocker blocker(combo);
    // An id not in the list gives findData -1, which leaves the combo with no current entry.
    combo->setCurrentIndex(combo->findData(id));
}

void ComparePage::setChosenFile(Side side, const QString& path)
{
    QComboBox* combo = sourceCombo(*ui, side);
    const QSignalBlocker blocker(combo);
    const QString id = FileIdPrefix + path;
    // A new path is added once, labelled by its file name alone; choosing the same path again
    // reuses that entry.
    if (combo->findData(id) < 0)
        combo->addItem(QFileInfo(path).fileName(), id);
    combo->setCurrentIndex(combo->findData(id));
}

void ComparePage::setCopies(const KestalData& left, const KestalData& right)
{
    // Computes both the differences and the equal items; setDifferences passes no equal items, so
    // the filter then has nothing to hide.
    const QList<DataDifference> found = KestalComparison::compare(left, right);
    showComparison(found, equalItems(left, right, found));
}

void ComparePage::setDifferences(const QList<DataDifference>& differences)
{
    showComparison(differences, {});
}

void ComparePage::setApplyAllowed(bool allowed)
{
    m_applyAllowed = allowed;
    updateApply();
}

QList<DataDifference> ComparePage::chosenDifferences() const
{
    QList<DataDifference> chosen;
    // Walks sections in tree order and rows in list order, so the result follows Sections and,
    // within each section, the order of m_differences. Only rows with index ≥ 0 can count.
    for (int top = 0; top < ui->tree_compare->topLevelItemCount(); ++top) {
        const QTreeWidgetItem* section = ui->tree_compare->topLevelItem(top);
        for (int row = 0; row < section->childCount(); ++row) {
            const QTreeWidgetItem* item = section->child(row);
            const int index = item->data(0, DifferenceRole).toInt();
            if (index >= 0 && item->checkState(0) == Qt::Checked)
                chosen.append(m_differences.at(index));
        }
    }
    return chosen;
}

void ComparePage::chooseFile(Side side)
{
    const QString path = FileDialogRunner::getOpenFileName(this, QStringLiteral("Compare a data file"), QString(),
                                                           QStringLiteral("Kestal data (*.kcf)"));
    // An empty path means the dialog was cancelled; nothing is emitted.
    if (!path.isEmpty())
        emit fileChosen(side, path);
}

void ComparePage::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only a drag of exactly one local .kcf file is accepted; any other drag is left unaccepted
    // and cannot be dropped.
    if (urls.size() == 1 && QFileInfo(urls.first().toLocalFile()).suffix() == DataFileSuffix)
        event->acceptProposedAction();
}

// A file dropped on the left half becomes the left copy, on the right half the right one.
void ComparePage::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Checked again because the drop carries its own mime data.
    if (urls.size() != 1 || QFileInfo(urls.first().toLocalFile()).suffix() != DataFileSuffix)
        return;
    // Splits at half the page's width: on an 800-pixel page, x 399 gives the left side and x 400
    // the right.
    const Side side = event->position().x() < width() / 2.0 ? Side::Left : Side::Right;
    event->acceptProposedAction();
    emit fileChosen(side, urls.first().toLocalFile());
}

void ComparePage::showComparison(const QList<DataDifference>& differences, const QList<EqualItem>& equal)
{
    // Stored first, because addDifference reads the difference back from m_differences by its
    // index.
    m_differences = differences;
    QTreeWidget* tree = ui->tree_compare;
    // Without the blocker, each new check state would fire itemChanged and run onItemChanged while
    // the tree is half built.
    const QSignalBlocker blocker(tree);
    tree->clear();
    // Headers take the combo labels as they are now; a later change of choice retitles them only
    // at the next rebuild.
    tree->setHeaderLabels(
        {QStringLiteral("Where"), ui->combo_compareLeft->currentText(), ui->combo_compareRight->currentText()});
    QStringList counts;
    for (Section section : Sections) {
        auto* sectionItem = new QTreeWidgetItem(tree);
        sectionItem->setData(0, DifferenceRole, -1);
        qsizetype count = 0;
        for (int index = 0; index < differences.size(); ++index) {
            if (differences.at(index).section == section) {
                addDifference(sectionItem, index);
                ++count;
            }
        }
        for (const EqualItem& item : equal) {
            if (item.section == section)
                addEqual(sectionItem, item);
        }
        sectionItem->setText(0, QStringLiteral("%1 · %2").arg(sectionTitle(section), differenceCount(count)));
        // Only a section with differences gets a tick box and a place in the summary. With 2 pad
        // differences and 1 setlist difference the summary reads "3 differences: 2 in the …, 1 in
        // the …." with the two section names.
        if (count > 0) {
            sectionItem->setFlags(sectionItem->flags() | Qt::ItemIsUserCheckable);
            sectionItem->setCheckState(0, Qt::Unchecked);
            counts.append(QStringLiteral("%1 in the %2").arg(count).arg(DataDifference::sectionName(section)));
        }
        // Expanded so the section's rows show without a click.
        sectionItem->setExpanded(true);
    }
    ui->label_compareSummary->setText(
        differences.isEmpty()
            ? QStringLiteral("The two copies are equal.")
            : QStringLiteral("%1: %2.").arg(differenceCount(differences.size()), counts.join(QStringLiteral(", "))));
    // New rows start visible and unticked, so the filter must hide equal rows again and Apply goes
    // disabled.
    applyFilter();
    updateApply();
}

QTreeWidgetItem* ComparePage::addDifference(QTreeWidgetItem* section, int index)
{
    const DataDifference& difference = m_differences.at(index);
    auto* item = new QTreeWidgetItem(section);
    // Lets a ticked row be mapped back to its DataDifference in chosenDifferences.
    item->setData(0, DifferenceRole, index);
    item->setText(0, difference.where());
    item->setToolTip(0, DifferenceWording::sideBySide().describe(difference));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    markCells(item, difference);
    return item;
}

void ComparePage::addEqual(QTreeWidgetItem* section, const EqualItem& equal)
{
    // Equal rows get no checkable flag, so they never carry a tick.
    auto* item = new QTreeWidgetItem(section, {equal.location, equal.left, equal.right});
    item->setData(0, DifferenceRole, -1);
    for (int column = 0; column <= RightColumn; ++column)
        item->setForeground(column, EqualColour);
}

// A section's tick ticks its differences; a difference's tick shows in its
// section's. Equal items have no tick, so Qt's own tristate does not serve.
void ComparePage::onItemChanged(QTreeWidgetItem* item)
{
    // The state changes made here would otherwise fire itemChanged again and re-enter this method.
    const QSignalBlocker blocker(ui->tree_compare);
    // A row without a parent is itself a section row.
    QTreeWidgetItem* section = item->parent() ? item->parent() : item;
    int ticked = 0;
    int tickable = 0;
    for (int row = 0; row < section->childCount(); ++row) {
        QTreeWidgetItem* child = section->child(row);
        if (child->data(0, DifferenceRole).toInt() < 0)
            continue;
        // A section's tick is pushed to every difference row below it; equal rows were skipped
        // above.
        if (item == section)
            child->setCheckState(0, section->checkState(0));
        ++tickable;
        ticked += child->checkState(0) == Qt::Checked ? 1 : 0;
    }
    // E.g. 3 differences with 1 ticked gives PartiallyChecked, all 3 Checked, none Unchecked.
    section->setCheckState(0, ticked == 0 ? Qt::Unchecked : ticked == tickable ? Qt::Checked : Qt::PartiallyChecked);
    updateApply();
}

void ComparePage::applyFilter()
{
    const bool onlyDifferences = ui->check_compareOnlyDifferences->isChecked();
    for (int top = 0; top < ui->tree_compare->topLevelItemCount(); ++top) {
        QTreeWidgetItem* section = ui->tree_compare->topLevelItem(top);
        for (int row = 0; row < section->childCount(); ++row) {
            QTreeWidgetItem* item = section->child(row);
            // Only equal rows are hidden; section rows and difference rows always show.
            item->setHidden(onlyDifferences && item->data(0, DifferenceRole).toInt() < 0);
        }
    }
}

void ComparePage::updateApply()
{
    // Apply needs both the window's permission and at least one ticked difference.
    ui->push_compareApply->setEnabled(m_applyAllowed && !chosenDifferences().isEmpty());
}

// What the comparison does not list: the configuration as a whole, each pad
// bank and each setlist without a difference.
QList<ComparePage::EqualItem> ComparePage::equalItems(const KestalData& left, const KestalData& right,
                                                      const QList<DataDifference>& differences)
{
    QSet<int> touchedBanks;
    QSet<int> touchedSetlists;
    bool configDiffers = false;
    // Collects the pad banks and setlist indexes that have a difference; everything else is listed
    // as equal.
    for (const DataDifference& difference : differences) {
        if (difference.section == Section::Configuration)
            configDiffers = true;
        else if (difference.section == Section::Pads)
            touchedBanks << difference.leftItem / PadsPerBank << difference.rightItem / PadsPerBank;
        else
            touchedSetlists << difference.leftItem;
    }
    QList<EqualItem> equal;
    if (!configDiffers)
        equal.append({Section::Configuration, QStringLiteral("configuration"), QStringLiteral("equal"),
                      QStringLiteral("equal")});
    // Only whole banks within the shorter pad list are listed: with 32 and 30 pads and 8 per bank,
    // banks start at 0, 8 and 16, and the bank at 24 is skipped.
    const qsizetype pads = std::min(left.pads.size(), right.pads.size());
    for (int first = 0; first + PadsPerBank <= pads; first += PadsPerBank) {
        if (!touchedBanks.contains(first / PadsPerBank))
            equal.append({Section::Pads, KestalComparison::bankLocation(first), padNames(left.pads, first),
                          padNames(right.pads, first)});
    }
    // Setlists are taken from the left copy and numbered from 1 in the label.
    for (int list = 0; list < left.setlists.size(); ++list) {
        if (touchedSetlists.contains(list))
            continue;
        const setlist& mine = left.setlists.at(list);
        equal.append({Section::Setlists, QStringLiteral("setlist %1 \"%2\"").arg(list + 1).arg(mine.name),
                      trackCount(mine), trackCount(mine)});
    }
    return equal;
}
