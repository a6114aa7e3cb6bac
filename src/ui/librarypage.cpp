/*
 * Edits a SongLibrary through a filtered, sorted table of its songs and a list of the songs in the
 * setlist chosen in a combo box. Every change goes through pushEdit as a LibraryUndoCommand with a
 * forward and a backward library call. Each edit can therefore be undone, and a failed call is
 * reported in the message label. The library's signals drive refreshSetlists and
 * refreshSetlistDetails, which end in refreshState. There each control's enabled state follows the
 * library's state, the selections and whether a setlist is chosen. Import, export, sending and
 * adding to the library leave the page as signals.
 */
#include "librarypage.h"
#include "ui_librarypage.h"

#include "librarysetlistmodel.h"
#include "librarysongfilter.h"
#include "librarysongmodel.h"
#include "libraryundocommand.h"
#include "logcategories.h"
#include "nametables.h"
#include "setlistlimits.h"
#include "songfields.h"
#include "songlibrary.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMenu>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QUndoStack>

#include <algorithm>
#include <memory>

namespace {

// The number of unit modes offered as setlist types; a type is its index in combo_setlistType.
constexpr int UnitModeCount = 5;
const QString NewSongName = QStringLiteral("New song");
constexpr int NumberColumnWidth = 64;
// A cell's padding on both sides, with a little room to spare.
constexpr int CellPadding = 24;
// A note longer than this is read in its tooltip.
constexpr int WidestTextColumn = 400;
// Only the texts with the most characters are measured: measuring every song
// of a large library would slow the page down.
constexpr qsizetype MeasuredTexts = 8;
// A popup entry's padding and frame, and room for a scroll bar.
constexpr int PopupPadding = 48;
constexpr int IconSize = 20;

// Takes the list by value, because partial_sort reorders it. With 20 texts only the 8 with the
// most characters are measured, and an empty list gives 0. Character count picks them, so a
// shorter text of wider glyphs may be skipped.
int widestText(const QFontMetrics& metrics, QList<const QString*> texts)
{
    const qsizetype measured = std::min(texts.size(), MeasuredTexts);
    std::partial_sort(texts.begin(), texts.begin() + measured, texts.end(),
                      [](const QString* left, const QString* right) { return left->size() > right->size(); });
    int widest = 0;
    for (qsizetype index = 0; index < measured; ++index)
        widest = std::max(widest, metrics.horizontalAdvance(*texts.at(index)));
    return widest;
}

// Selected indexes can name a row more than once; the rows come back ascending without repeats, so
// 3, 1, 3 gives 1, 3.
QList<int> sortedRows(const QModelIndexList& indexes)
{
    QList<int> rows;
    for (const QModelIndex& index : indexes)
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// "Setlist 3" when "Setlist 1" and "Setlist 2" are taken.
QString freeSetlistName(const SongLibrary& library)
{
    // Starts at the count plus one: with two setlists it tries "Setlist 3", then "Setlist 4" if
    // that is taken, and so on until a name is free.
    for (int number = library.setlists().size() + 1;; ++number) {
        const QString name = QStringLiteral("Setlist %1").arg(number);
        if (!library.setlistNamed(name))
            return name;
    }
}

} // namespace

LibraryPage::LibraryPage(SongLibrary* library, QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::LibraryPage)
    , m_library(library)
    , m_undoStack(new QUndoStack(this))
    , m_songModel(new LibrarySongModel(library, this))
    , m_songFilter(new LibrarySongFilter(library, this))
    , m_setlistModel(new LibrarySetlistModel(library, this))
{
    // connectButtons must run before the first refresh: through setUpFileMenus it creates
    // m_exportSetlistAction, which refreshState uses.
    ui->setupUi(this);
    setUpSongTable();
    setUpSetlistPanel();
    connectButtons();
    connect(m_library, &SongLibrary::setlistsChanged, this, &LibraryPage::refreshSetlists);
    connect(m_library, &SongLibrary::songsChanged, this, &LibraryPage::refreshSetlistDetails);
    // An empty list leaves only the new-setlist target in the send combo.
    setComputerCopySetlists({});
    refreshSetlists();
    refreshState();
}

LibraryPage::~LibraryPage()
{
    delete ui;
}

void LibraryPage::setUpSongTable()
{
    // Table rows are rows of the filter, so song ids are read through IdRole and never taken from
    // the row number.
    m_songFilter->setSourceModel(m_songModel);
    QTableView* table = ui->tableView_librarySongs;
    table->setModel(m_songFilter);
    table->sortByColumn(LibrarySongModel::NameColumn, Qt::AscendingOrder);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    fitSongColumns();
    connect(m_library, &SongLibrary::songsChanged, this, &LibraryPage::fitSongColumns);
    connect(ui->lineEdit_librarySearch, &QLineEdit::textChanged, m_songFilter, &LibrarySongFilter::setSearchText);
    connect(m_songModel, &LibrarySongModel::songEdited, this, &LibraryPage::editSong);
    connect(m_songModel, &LibrarySongModel::editRefused, this,
            [this](const QString& reason) { showMessage(QStringLiteral("Not changed: %1.").arg(reason), true); });
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        // As a WidgetShortcut, Enter adds the selected songs only while the table has the focus.
        auto* shortcut = new QShortcut(key, table, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, &LibraryPage::addSelectedSongsToSetlist);
    }
    // The table's selection model exists only after setModel, so this connection comes after it.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &LibraryPage::refreshState);
}

void LibraryPage::showEvent(QShowEvent* event)
{
    // The table's font comes with the style sheet, which the page may not have had before.
    fitSongColumns();
    QWidget::showEvent(event);
}

void LibraryPage::fitSongColumns()
{
    QTableView* table = ui->tableView_librarySongs;
    // Polishing first gives the table the style sheet's font before any text is measured.
    table->ensurePolished();
    const QFontMetrics metrics(table->font());
    const QHeaderView* header = table->horizontalHeader();
    const struct {
        int column;
        // A pointer to member lets one loop read the same text field of every song.
        QString LibrarySong::*field;
    } textColumns[] = {
        {LibrarySongModel::NameColumn, &LibrarySong::name},   {LibrarySongModel::ArtistColumn, &LibrarySong::artist},
        {LibrarySongModel::KeyColumn, &LibrarySong::key},     {LibrarySongModel::TagsColumn, &LibrarySong::tags},
        {LibrarySongModel::NotesColumn, &LibrarySong::notes},
    };
    for (const auto& [column, field] : textColumns) {
        QList<const QString*> texts;
        texts.reserve(m_library->songs().size());
        for (const LibrarySong& song : m_library->songs())
            texts.append(&(song.*field));
        // For example a header hint of 80 and a widest text of 300 give 324, which is then capped
        // at 400.
        const int width = std::max(header->sectionSizeHint(column), widestText(metrics, texts) + CellPadding);
        table->setColumnWidth(column, std::min(width, WidestTextColumn));
    }
    for (const int column : {LibrarySongModel::BpmColumn, LibrarySongModel::LengthColumn})
        table->setColumnWidth(column, std::max(header->sectionSizeHint(column), NumberColumnWidth));
}

void LibraryPage::setUpSetlistPanel()
{
    ui->push_newSetlist->setIcon(QIcon(QStringLiteral(":/icons/add_setlist.png")));
    ui->push_removeSetlist->setIcon(QIcon(QStringLiteral(":/icons/remove_setlist.png")));
    for (QPushButton* button : {ui->push_newSetlist, ui->push_removeSetlist})
        button->setIconSize(QSize(IconSize, IconSize));
    for (int type = 0; type < UnitModeCount; ++type)
        ui->combo_setlistType->addItem(Modes_toString.at(type));
    QListView* entries = ui->listView_setlistSongs;
    entries->setModel(m_setlistModel);
    connect(m_setlistModel, &LibrarySetlistModel::orderRequested, this, &LibraryPage::changeOrder);
    const struct {
        QKeySequence key;
        std::function<void()> action;
    } shortcuts[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Up), [this] { moveSelectedEntries(-1); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Down), [this] { moveSelectedEntries(1); }},
        {QKeySequence(QKeySequence::Delete), [this] { removeSelectedEntries(); }},
    };
    for (const auto& entry : shortcuts) {
        // As WidgetShortcuts, Ctrl+Up, Ctrl+Down and Delete act only while the setlist list has
        // the focus.
        auto* shortcut = new QShortcut(entry.key, entries, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, entry.action);
    }
    connect(entries->selectionModel(), &QItemSelectionModel::selectionChanged, this, &LibraryPage::refreshState);
    // When the user picks a setlist, the list model is pointed at it; refreshSetlists blocks this
    // signal and does the same itself.
    connect(ui->combo_librarySetlist, &QComboBox::currentIndexChanged, this, [this] {
        m_setlistModel->setSetlist(currentSetlistId());
        refreshSetlistDetails();
    });
    connect(ui->lineEdit_setlistName, &QLineEdit::editingFinished, this, &LibraryPage::renameSetlist);
    // activated fires only on the user's choice, not when refreshSetlistDetails sets the index.
    connect(ui->combo_setlistType, &QComboBox::activated, this, &LibraryPage::changeSetlistType);
}

void LibraryPage::connectButtons()
{
    const struct {
        QPushButton* button;
        std::function<void()> action;
    } buttons[] = {
        {ui->push_newSong, [this] { newSong(); }},
        {ui->push_removeSongs, [this] { removeSelectedSongs(); }},
        {ui->push_addToSetlist, [this] { addSelectedSongsToSetlist(); }},
        {ui->push_newSetlist, [this] { newSetlist(); }},
        {ui->push_removeSetlist, [this] { removeCurrentSetlist(); }},
        {ui->push_moveEntryUp, [this] { moveSelectedEntries(-1); }},
        {ui->push_moveEntryDown, [this] { moveSelectedEntries(1); }},
        {ui->push_removeFromSetlist, [this] { removeSelectedEntries(); }},
        {ui->push_libraryUndo, [this] { m_undoStack->undo(); }},
        {ui->push_libraryRedo, [this] { m_undoStack->redo(); }},
        {ui->push_sendToComputerCopy, [this] { requestSend(); }},
        {ui->push_addToLibrary, [this] { emit addToLibraryRequested(); }},
    };
    for (const auto& entry : buttons)
        connect(entry.button, &QPushButton::clicked, this, entry.action);
    setUpFileMenus();
    // The buttons follow the stack at once; refreshState also requires a writable library.
    connect(m_undoStack, &QUndoStack::canUndoChanged, ui->push_libraryUndo, &QWidget::setEnabled);
    connect(m_undoStack, &QUndoStack::canRedoChanged, ui->push_libraryRedo, &QWidget::setEnabled);
    // As a WidgetWithChildrenShortcut, the undo and redo keys work while any widget of the page
    // has the focus.
    auto* undo = new QShortcut(QKeySequence::Undo, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(undo, &QShortcut::activated, m_undoStack, &QUndoStack::undo);
    auto* redo = new QShortcut(QKeySequence::Redo, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(redo, &QShortcut::activated, m_undoStack, &QUndoStack::redo);
}

void LibraryPage::setUpFileMenus()
{
    auto* importMenu = new QMenu(ui->push_importSongs);
    addMenuAction(importMenu, QStringLiteral("action_importSongsFile"), QStringLiteral("From a CSV or TSV file..."),
                  [this] { emit importSongsRequested(); });
    addMenuAction(importMenu, QStringLiteral("action_pasteSongs"), QStringLiteral("Paste from the clipboard"),
                  [this] { emit pasteSongsRequested(); });
    ui->push_importSongs->setMenu(importMenu);
    auto* exportMenu = new QMenu(ui->push_exportSongs);
    // 0 stands for all songs; it is also the value currentSetlistId gives when no setlist is
    // chosen.
    addMenuAction(exportMenu, QStringLiteral("action_exportAllSongs"), QStringLiteral("All songs..."),
                  [this] { emit exportSongsRequested(0); });
    // Kept so that refreshState can enable it only while a setlist is chosen.
    m_exportSetlistAction = addMenuAction(exportMenu, QStringLiteral("action_exportSetlistSongs"),
                                          QStringLiteral("Songs of the setlist..."),
                                          [this] { emit exportSongsRequested(currentSetlistId()); });
    ui->push_exportSongs->setMenu(exportMenu);
}

QAction* LibraryPage::addMenuAction(QMenu* menu, const QString& name, const QString& text,
                                    const std::function<void()>& action)
{
    QAction* added = menu->addAction(text);
    added->setObjectName(name);
    connect(added, &QAction::triggered, this, action);
    return added;
}

qint64 LibraryPage::currentSetlistId() const
{
    // Gives 0 when the combo is empty, because an empty QVariant converts to 0; the page treats 0
    // as no setlist.
    return ui->combo_librarySetlist->currentData().toLongLong();
}

QList<qint64> LibraryPage::selectedSongIds() const
{
    QList<qint64> ids;
    // The rows are sorted, so the ids come in the table's current order.
    for (const int row : sortedRows(ui->tableView_librarySongs->selectionModel()->selectedRows()))
        ids.append(m_songFilter->index(row, 0).data(LibrarySongModel::IdRole).toLongLong());
    return ids;
}

void LibraryPage::setComputerCopySetlists(const QStringList& names)
{
    const QSignalBlocker blocker(ui->combo_sendTarget);
    // The chosen target is kept across the refill if it still exists, otherwise the first one is
    // chosen. Target 3 with only two names left (count 3) falls back to 0.
    const int chosen = ui->combo_sendTarget->currentIndex();
    ui->combo_sendTarget->clear();
    ui->combo_sendTarget->addItem(NewSetlistTarget);
    for (const QString& name : names)
        ui->combo_sendTarget->addItem(QStringLiteral("In place of \"%1\"").arg(name));
    ui->combo_sendTarget->setCurrentIndex(chosen >= 0 && chosen < ui->combo_sendTarget->count() ? chosen : 0);
}

void LibraryPage::showMessage(const QString& text, bool warning)
{
    if (warning)
        qCWarning(catLibrary).noquote() << text;
    ui->label_libraryMessage->setText(text);
    ui->label_libraryMessage->setProperty("tone", warning ? QStringLiteral("warning") : QString());
    // Unpolishing and polishing makes the style sheet read the tone property again.
    ui->label_libraryMessage->style()->unpolish(ui->label_libraryMessage);
    ui->label_libraryMessage->style()->polish(ui->label_libraryMessage);
}

void LibraryPage::selectSetlist(qint64 id)
{
    const int index = ui->combo_librarySetlist->findData(id);
    if (index >= 0)
        ui->combo_librarySetlist->setCurrentIndex(index);
}

void LibraryPage::refreshSetlists()
{
    const qint64 current = currentSetlistId();
    QComboBox* combo = ui->combo_librarySetlist;
    {
        const QSignalBlocker blocker(combo);
        combo->clear();
        int widest = 0;
        for (const LibrarySetlist& list : m_library->setlists()) {
            combo->addItem(list.name, list.id);
            widest = std::max(widest, combo->view()->fontMetrics().horizontalAdvance(list.name));
        }
        // The list opens wider than the box when a name needs it.
        combo->view()->setMinimumWidth(widest + PopupPadding);
        const int index = combo->findData(current);
        // The setlist shown before stays chosen. If it is gone the last one is chosen, and an
        // empty library leaves nothing chosen, so the id becomes 0.
        combo->setCurrentIndex(index >= 0 ? index : combo->count() - 1);
    }
    // The combo's signals were blocked, so the list model is pointed here, and only when its
    // setlist differs.
    if (m_setlistModel->setlistId() != currentSetlistId())
        m_setlistModel->setSetlist(currentSetlistId());
    refreshSetlistDetails();
}

void LibraryPage::refreshSetlistDetails()
{
    const LibrarySetlist* list = m_library->setlist(currentSetlistId());
    {
        const QSignalBlocker nameBlocker(ui->lineEdit_setlistName);
        const QSignalBlocker typeBlocker(ui->combo_setlistType);
        ui->lineEdit_setlistName->setText(list ? list->name : QString());
        ui->combo_setlistType->setCurrentIndex(list ? list->type : 0);
    }
    if (!list) {
        ui->label_setlistSummary->setText(QStringLiteral("No setlist yet: make one with New."));
        refreshState();
        return;
    }
    int seconds = 0;
    // Ids whose song is no longer in the library add no time.
    for (const qint64 id : list->songIds) {
        if (const LibrarySong* song = m_library->song(id))
            seconds += song->lengthSeconds;
    }
    QString summary = QStringLiteral("%1 song(s), %2").arg(list->songIds.size()).arg(formatSongLength(seconds));
    // With no lengths known, the summary leaves out the zero time, as in "3 song(s)".
    if (seconds == 0)
        summary = QStringLiteral("%1 song(s)").arg(list->songIds.size());
    // The setlist as it would go to the unit is measured against the Kestal's limits, and any
    // overage is appended to the summary.
    const SetlistOverage overage = SetlistLimits::measure(SetlistLimits::unitSetlist(*list, *m_library));
    if (!overage.withinLimits())
        summary += QStringLiteral(". Over the Kestal's limits: ") + overage.describe();
    ui->label_setlistSummary->setText(summary);
    refreshState();
}

void LibraryPage::refreshState()
{
    const bool writable = m_library->isWritable();
    // A read-only library can still be browsed and exported; any other state that is not writable
    // disables both group boxes.
    const bool readable = writable || m_library->state() == SongLibrary::State::ReadOnly;
    const bool hasSetlist = currentSetlistId() != 0;
    const bool songsSelected = ui->tableView_librarySongs->selectionModel()->hasSelection();
    const bool entriesSelected = ui->listView_setlistSongs->selectionModel()->hasSelection();
    const struct {
        QWidget* widget;
        bool enabled;
    } states[] = {
        {ui->groupBox_librarySongs, readable},
        {ui->groupBox_librarySetlist, readable},
        {ui->push_newSong, writable},
        {ui->push_importSongs, writable},
        {ui->push_exportSongs, readable},
        {ui->push_removeSongs, writable && songsSelected},
        {ui->push_addToSetlist, writable && songsSelected && hasSetlist},
        {ui->push_newSetlist, writable},
        {ui->push_removeSetlist, writable && hasSetlist},
        {ui->lineEdit_setlistName, writable && hasSetlist},
        {ui->combo_setlistType, writable && hasSetlist},
        {ui->push_moveEntryUp, writable && entriesSelected},
        {ui->push_moveEntryDown, writable && entriesSelected},
        {ui->push_removeFromSetlist, writable && entriesSelected},
        {ui->push_sendToComputerCopy, readable && hasSetlist},
        {ui->combo_sendTarget, readable && hasSetlist},
        {ui->push_addToLibrary, writable},
        {ui->push_libraryUndo, writable && m_undoStack->canUndo()},
        {ui->push_libraryRedo, writable && m_undoStack->canRedo()},
    };
    for (const auto& state : states)
        state.widget->setEnabled(state.enabled);
    m_exportSetlistAction->setEnabled(readable && hasSetlist);
    // The library's message shows again on each refresh while the library is read-only or failed.
    if (m_library->state() == SongLibrary::State::ReadOnly || m_library->state() == SongLibrary::State::Failed)
        showMessage(m_library->message(), true);
}

void LibraryPage::pushEdit(const QString& text, std::function<bool()> forward, std::function<bool()> back)
{
    // Wraps each direction so that a call returning false puts the library's last error in the
    // message label before the result goes to the command.
    const auto reported = [this](std::function<bool()> change) {
        return [this, change] {
            if (change())
                return true;
            showMessage(QStringLiteral("The library was not changed: %1.").arg(m_library->lastError()), true);
            return false;
        };
    };
    // QUndoStack::push runs the command's redo at once, so the forward change is made here;
    // callers read its results after this returns.
    m_undoStack->push(new LibraryUndoCommand(text, reported(std::move(forward)), reported(std::move(back))));
    refreshState();
}

void LibraryPage::addSongs(const QList<LibrarySong>& songs, const QString& text)
{
    // The ids the first run gives are kept, so that a redo brings back the same songs.
    auto added = std::make_shared<QList<LibrarySong>>(songs);
    pushEdit(
        text,
        [this, added] {
            // Works on a copy, so a failed run leaves *added as it was; a successful run stores
            // the songs as added, with their ids.
            QList<LibrarySong> inserted = *added;
            if (!m_library->addSongs(inserted))
                return false;
            *added = inserted;
            return true;
        },
        [this, added] {
            QList<qint64> ids;
            for (const LibrarySong& song : std::as_const(*added))
                ids.append(song.id);
            return m_library->removeSongs(ids);
        });
}

void LibraryPage::newSong()
{
    LibrarySong song;
    song.name = NewSongName;
    addSongs({song}, QStringLiteral("New song"));
    // The new song is shown, ready for its name: the library's last one.
    const qint64 id = m_library->songs().isEmpty() ? 0 : m_library->songs().last().id;
    // Clearing the search lets the new song pass the filter. Its row in the sorted table is then
    // found by id; an id of 0 finds none.
    ui->lineEdit_librarySearch->clear();
    for (int row = 0; row < m_songFilter->rowCount(); ++row) {
        const QModelIndex index = m_songFilter->index(row, LibrarySongModel::NameColumn);
        if (index.data(LibrarySongModel::IdRole).toLongLong() == id) {
            ui->tableView_librarySongs->setCurrentIndex(index);
            ui->tableView_librarySongs->edit(index);
            break;
        }
    }
}

void LibraryPage::removeSelectedSongs()
{
    const QList<qint64> ids = selectedSongIds();
    if (ids.isEmpty())
        return;
    // Full copies of the songs, and of every setlist that holds one, let the undo restore both the
    // songs and their places in setlists.
    QList<LibrarySong> songs;
    for (const qint64 id : ids)
        songs.append(*m_library->song(id));
    QList<LibrarySetlist> holding;
    for (const LibrarySetlist& list : m_library->setlists()) {
        if (std::any_of(ids.cbegin(), ids.cend(), [&list](qint64 id) { return list.songIds.contains(id); }))
            holding.append(list);
    }
    pushEdit(
        QStringLiteral("Remove %1 song(s)").arg(ids.size()), [this, ids] { return m_library->removeSongs(ids); },
        [this, songs, holding] { return m_library->restore(songs, holding); });
}

void LibraryPage::addSelectedSongsToSetlist()
{
    const LibrarySetlist* list = m_library->setlist(currentSetlistId());
    const QList<qint64> ids = selectedSongIds();
    if (!list || ids.isEmpty() || !m_library->isWritable())
        return;
    // Going through changeOrder makes the addition a single undo step named "Add to setlist".
    changeOrder(list->id, LibrarySetlistModel::inserted(list->songIds, ids, -1));
}

void LibraryPage::newSetlist()
{
    auto list = std::make_shared<LibrarySetlist>();
    list->name = freeSetlistName(*m_library);
    pushEdit(
        QStringLiteral("New setlist"), [this, list] { return m_library->addSetlist(*list); },
        [this, list] { return m_library->removeSetlist(list->id); });
    // Runs after pushEdit, whose push has already made the forward change.
    selectSetlist(list->id);
    ui->lineEdit_setlistName->setFocus();
    ui->lineEdit_setlistName->selectAll();
}

void LibraryPage::removeCurrentSetlist()
{
    const LibrarySetlist* current = m_library->setlist(currentSetlistId());
    if (!current)
        return;
    // A copy of the whole setlist is what the undo restores.
    const LibrarySetlist removed = *current;
    pushEdit(
        QStringLiteral("Delete setlist \"%1\"").arg(removed.name),
        [this, removed] { return m_library->removeSetlist(removed.id); },
        [this, removed] { return m_library->restore({}, {removed}); });
}

void LibraryPage::changeSetlist(const LibrarySetlist& after, const QString& text)
{
    const LibrarySetlist* current = m_library->setlist(after.id);
    if (!current)
        return;
    const LibrarySetlist before = *current;
    // An edit that changes nothing adds no step to the undo stack.
    if (before.name == after.name && before.type == after.type && before.songIds == after.songIds)
        return;
    pushEdit(
        text, [this, after] { return m_library->updateSetlist(after); },
        [this, before] { return m_library->updateSetlist(before); });
}

void LibraryPage::changeOrder(qint64 setlistId, const QList<qint64>& songIds)
{
    const LibrarySetlist* current = m_library->setlist(setlistId);
    if (!current)
        return;
    LibrarySetlist after = *current;
    // The step is named by the change in size: 5 entries becoming 6 is "Add to setlist", becoming
    // 4 is "Take out of setlist", and staying 5 is "Reorder setlist".
    const QString text = songIds.size() > after.songIds.size() ? QStringLiteral("Add to setlist")
        : songIds.size() < after.songIds.size()                ? QStringLiteral("Take out of setlist")
                                                               : QStringLiteral("Reorder setlist");
    after.songIds = songIds;
    changeSetlist(after, text);
}

void LibraryPage::renameSetlist()
{
    const LibrarySetlist* current = m_library->setlist(currentSetlistId());
    const QString name = ui->lineEdit_setlistName->text().trimmed();
    // An empty or unchanged name changes nothing, and the refresh puts the stored name back in the
    // field.
    if (!current || name.isEmpty() || name == current->name) {
        refreshSetlistDetails();
        return;
    }
    LibrarySetlist after = *current;
    after.name = name;
    changeSetlist(after, QStringLiteral("Rename setlist"));
}

void LibraryPage::changeSetlistType(int type)
{
    const LibrarySetlist* current = m_library->setlist(currentSetlistId());
    if (!current)
        return;
    LibrarySetlist after = *current;
    after.type = type;
    changeSetlist(after, QStringLiteral("Change setlist type"));
}

void LibraryPage::moveSelectedEntries(int step)
{
    QListView* entries = ui->listView_setlistSongs;
    const QList<int> rows = sortedRows(entries->selectionModel()->selectedIndexes());
    const QList<qint64> order = m_setlistModel->songIds();
    if (rows.isEmpty() || !m_library->isWritable())
        return;
    // A selection already at the top cannot move up, and one at the bottom cannot move down.
    if ((step < 0 && rows.first() == 0) || (step > 0 && rows.last() == order.size() - 1))
        return;
    // For example, rows 2 and 3 give target 1 when moving up and target 5 when moving down.
    const int target = step < 0 ? rows.first() - 1 : rows.last() + 2;
    changeOrder(m_setlistModel->setlistId(), LibrarySetlistModel::moved(order, rows, target));
    // The same entries stay selected where they went.
    QItemSelection moved;
    // Each selected row shifts by step, so rows 2 and 3 moved down become rows 3 and 4.
    for (const int row : rows)
        moved.select(m_setlistModel->index(row + step), m_setlistModel->index(row + step));
    entries->selectionModel()->select(moved, QItemSelectionModel::ClearAndSelect);
}

void LibraryPage::removeSelectedEntries()
{
    const QList<int> rows = sortedRows(ui->listView_setlistSongs->selectionModel()->selectedIndexes());
    if (rows.isEmpty() || !m_library->isWritable())
        return;
    QList<qint64> order = m_setlistModel->songIds();
    // Removing from the back keeps the lower rows' positions valid: for rows 1 and 3 of five, row
    // 3 goes first, then row 1.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        order.removeAt(*row);
    changeOrder(m_setlistModel->setlistId(), order);
}

void LibraryPage::editSong(const LibrarySong& before, const LibrarySong& after)
{
    // before and after come from the song model's songEdited, so the undo writes back the song as
    // it was.
    pushEdit(
        QStringLiteral("Edit \"%1\"").arg(before.name), [this, after] { return m_library->updateSong(after); },
        [this, before] { return m_library->updateSong(before); });
}

void LibraryPage::requestSend()
{
    const qint64 id = currentSetlistId();
    // The send target's index less one: -1 for a new setlist, 0 for the first computer-copy
    // setlist offered.
    if (id != 0)
        emit sendToComputerCopyRequested(id, ui->combo_sendTarget->currentIndex() - 1);
}
