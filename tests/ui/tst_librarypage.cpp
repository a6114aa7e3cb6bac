/*
 * Builds a fresh SQLite library in a temporary folder for each test, with four songs and a setlist
 * "Friday" holding the first two, and shows a LibraryPage over it. Tests reach the page's widgets
 * by object name through child() and drive them by clicks, key presses, direct model calls and the
 * page's undo stack. The helpers selectSongs() and setlistNames() translate between song names and
 * the table selection or the stored setlist order. cleanup() destroys the page before the library
 * it points at, and init() replaces the folder object each time.
 */
#include "librarypage.h"
#include "librarysetlistmodel.h"
#include "librarysongmodel.h"
#include "songlibrary.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

// The Library page on its own: the song table, the search, the setlist beside
// it and the library's undo stack. Every check reads the library, not only
// the widgets, since the page edits it directly.
class TestLibraryPage : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void searchFiltersAsYouType_data();
    void searchFiltersAsYouType();
    void sortsLengthAsTime();
    void nameTooltipTellsHowTheKestalShowsIt_data();
    void nameTooltipTellsHowTheKestalShowsIt();
    void columnsFitTheLongestTexts();
    void editsLengthAsMinutesAndUndoes_data();
    void editsLengthAsMinutesAndUndoes();
    void enterAddsSelectedSongsAndUndoRemovesThem();
    void dropInsertsSongsWhereDropped();
    void arrowsMoveEntriesAndUndoPutsThemBack();
    void removedSongLeavesSetlistAndComesBackOnUndo();
    void importedSongsAreOneStep();
    void sendAsksForTheChosenTarget_data();
    void sendAsksForTheChosenTarget();
    void showsOverageOfTheSetlist();
    void unreadableLibraryDisablesThePage();

private:
    // The lookup ends the whole process with qFatal when a name is missing, so a renamed widget
    // fails at once instead of through a null pointer later.
    template <typename T>
    T* child(const char* name) const
    {
        T* found = m_page->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no %s on the page", name);
        return found;
    }
    // The count comes from the model the table shows, so it follows the search filter: 4 with no
    // search, 2 for "portis".
    int visibleRows() const { return child<QTableView>("tableView_librarySongs")->model()->rowCount(); }
    void selectSongs(const QStringList& names);
    QStringList setlistNames() const;

    // The folder is held through a pointer so init can replace it for each test; the folder holds
    // the database file.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<SongLibrary> m_library;
    std::unique_ptr<LibraryPage> m_page;
    // The songs keep the ids the library gives them in addSongs, and later tests use those ids.
    // Index 0 is Roads and index 3 is Glory Box.
    QList<LibrarySong> m_songs;
    // Read back from the struct after addSetlist, which starts it at 0.
    qint64 m_setlistId = 0;
};

void TestLibraryPage::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_library = std::make_unique<SongLibrary>();
    QVERIFY(m_library->open(m_folder->filePath(QStringLiteral("library.sqlite"))));
    // The lengths are chosen for sorting: 305, 258, 600 and 59 seconds show as 5:05, 4:18, 10:00
    // and 0:59. The two Portishead songs and the tags serve the search rows.
    const struct {
        const char* name;
        const char* artist;
        const char* tags;
        int seconds;
    } songs[] = {
        {"Roads", "Portishead", "slow", 305},
        {"Nightcall", "Kavinsky", "synth, encore", 258},
        {"Teardrop", "Massive Attack", "", 600},
        {"Glory Box", "Portishead", "", 59},
    };
    m_songs.clear();
    for (const auto& song : songs) {
        LibrarySong made;
        made.name = QString::fromUtf8(song.name);
        made.artist = QString::fromUtf8(song.artist);
        made.tags = QString::fromUtf8(song.tags);
        made.lengthSeconds = song.seconds;
        m_songs.append(made);
    }
    QVERIFY(m_library->addSongs(m_songs));
    // The setlist starts as Roads then Nightcall, the order every setlist test begins from and
    // returns to after undo.
    LibrarySetlist list {0, QStringLiteral("Friday"), 0, {m_songs[0].id, m_songs[1].id}};
    QVERIFY(m_library->addSetlist(list));
    m_setlistId = list.id;
    m_page = std::make_unique<LibraryPage>(m_library.get());
    m_page->resize(920, 528);
    m_page->show();
    // Shortcuts reach only the active window.
    m_page->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
}

void TestLibraryPage::cleanup()
{
    // The page goes first because it holds a pointer to the library.
    m_page.reset();
    m_library.reset();
}

// Clears the selection, then selects whole rows whose first-column text is in names. The order of
// names plays no part, and an empty list only clears.
void TestLibraryPage::selectSongs(const QStringList& names)
{
    QTableView* table = child<QTableView>("tableView_librarySongs");
    table->clearSelection();
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        const QModelIndex index = table->model()->index(row, 0);
        if (names.contains(index.data().toString()))
            table->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Reads the stored order from the library, not from the list view. The setlist and each song are
// dereferenced without a check.
QStringList TestLibraryPage::setlistNames() const
{
    QStringList names;
    for (const qint64 id : m_library->setlist(m_setlistId)->songIds)
        names.append(m_library->song(id)->name);
    return names;
}

void TestLibraryPage::searchFiltersAsYouType_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("rows");
    // "portis" matches both Portishead songs whatever the case, "encore" matches only Nightcall's
    // tags, and "tear" matches Teardrop.
    QTest::newRow("nothing typed") << "" << 4;
    QTest::newRow("artist, any case") << "portis" << 2;
    QTest::newRow("tag") << "encore" << 1;
    QTest::newRow("name") << "tear" << 1;
    QTest::newRow("no match") << "polka" << 0;
}

void TestLibraryPage::searchFiltersAsYouType()
{
    QFETCH(QString, typed);
    QFETCH(int, rows);
    QLineEdit* search = child<QLineEdit>("lineEdit_librarySearch");
    // keyClicks types one character at a time, so the filter is applied while typing. Clearing the
    // field must bring back all four rows.
    QTest::keyClicks(search, typed);
    QCOMPARE(visibleRows(), rows);
    search->clear();
    QCOMPARE(visibleRows(), 4);
}

void TestLibraryPage::sortsLengthAsTime()
{
    QTableView* table = child<QTableView>("tableView_librarySongs");
    table->sortByColumn(LibrarySongModel::LengthColumn, Qt::AscendingOrder);
    QStringList lengths;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        lengths.append(table->model()->index(row, LibrarySongModel::LengthColumn).data().toString());
    // As texts "10:00" would come first.
    QCOMPARE(lengths, QStringList({"0:59", "4:18", "5:05", "10:00"}));
}

void TestLibraryPage::nameTooltipTellsHowTheKestalShowsIt_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tooltip");
    // An empty tooltip means a name that reaches the Kestal unchanged gets no tooltip.
    QTest::newRow("plain ASCII") << "Roads"
                                 << "";
    QTest::newRow("accents dropped") << "Café Lumière"
                                     << "Sent to the Kestal as: Cafe Lumiere";
    QTest::newRow("separator removed") << "A<B"
                                       << "Sent to the Kestal as: AB";
}

void TestLibraryPage::nameTooltipTellsHowTheKestalShowsIt()
{
    QFETCH(QString, name);
    QFETCH(QString, tooltip);
    // The first song, by Portishead, is renamed directly in the library. The search for
    // "Portishead" then leaves two rows, and the loop finds the renamed one by IdRole wherever it
    // sorts.
    LibrarySong song = *m_library->song(m_songs[0].id);
    song.name = name;
    QVERIFY(m_library->updateSong(song));
    QTableView* table = child<QTableView>("tableView_librarySongs");
    QTest::keyClicks(child<QLineEdit>("lineEdit_librarySearch"), QStringLiteral("Portishead"));
    int shown = 0;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        const QModelIndex index = table->model()->index(row, LibrarySongModel::NameColumn);
        if (index.data(LibrarySongModel::IdRole).toLongLong() != song.id)
            continue;
        QCOMPARE(index.data(Qt::ToolTipRole).toString(), tooltip);
        ++shown;
    }
    // Exactly one row carries the song's id, so the tooltip was checked once and only once.
    QCOMPARE(shown, 1);
}

void TestLibraryPage::columnsFitTheLongestTexts()
{
    QTableView* table = child<QTableView>("tableView_librarySongs");
    const QFontMetrics metrics(table->font());
    // The width must be strictly greater than the text's advance in the table's font.
    const auto fits = [&](int column, const QString& text) {
        return table->columnWidth(column) > metrics.horizontalAdvance(text);
    };
    QVERIFY(fits(LibrarySongModel::ArtistColumn, QStringLiteral("Massive Attack")));
    QVERIFY(fits(LibrarySongModel::TagsColumn, QStringLiteral("synth, encore")));
    // A longer song widens its columns as it comes in.
    LibrarySong longer;
    longer.name = QStringLiteral("Wandering Star (Live at the Roseland)");
    longer.artist = QStringLiteral("Portishead with the New York Orchestra");
    QList<LibrarySong> added {longer};
    // The song is added to the library directly, not through the page, so the widening must follow
    // a change the page did not make itself.
    QVERIFY(m_library->addSongs(added));
    QVERIFY(fits(LibrarySongModel::NameColumn, longer.name));
    QVERIFY(fits(LibrarySongModel::ArtistColumn, longer.artist));
}

void TestLibraryPage::editsLengthAsMinutesAndUndoes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("seconds");
    // "3:47" is 3 × 60 + 47 = 227 seconds, and a bare number is taken as seconds. -1 marks text
    // the page must reject.
    QTest::newRow("m:ss") << "3:47" << 227;
    QTest::newRow("seconds") << "90" << 90;
    QTest::newRow("not a length") << "3 min" << -1;
}

void TestLibraryPage::editsLengthAsMinutesAndUndoes()
{
    QFETCH(QString, typed);
    QFETCH(int, seconds);
    selectSongs({});
    QTableView* table = child<QTableView>("tableView_librarySongs");
    // Sorted by name, the rows run Glory Box, Nightcall, Roads, Teardrop, so row 0 is m_songs[3]
    // at 59 seconds.
    table->sortByColumn(LibrarySongModel::NameColumn, Qt::AscendingOrder);
    // "Glory Box" is the first row by name.
    const QModelIndex cell = table->model()->index(0, LibrarySongModel::LengthColumn);
    // The edit goes through the model's setData, not an editor widget, and its return value tells
    // whether the text was accepted.
    const bool accepted = table->model()->setData(cell, typed);
    QCOMPARE(accepted, seconds >= 0);
    // A rejected text leaves the song at its 59 seconds.
    const int expected = seconds >= 0 ? seconds : 59;
    QCOMPARE(m_library->song(m_songs[3].id)->lengthSeconds, expected);
    if (seconds < 0) {
        QVERIFY(child<QLabel>("label_libraryMessage")->text().contains(QStringLiteral("m:ss")));
        // The message names the m:ss form, and a rejected edit adds no undo step.
        QCOMPARE(m_page->undoStack()->count(), 0);
        return;
    }
    m_page->undoStack()->undo();
    QCOMPARE(m_library->song(m_songs[3].id)->lengthSeconds, 59);
    m_page->undoStack()->redo();
    QCOMPARE(m_library->song(m_songs[3].id)->lengthSeconds, seconds);
}

void TestLibraryPage::enterAddsSelectedSongsAndUndoRemovesThem()
{
    QTableView* table = child<QTableView>("tableView_librarySongs");
    selectSongs({"Teardrop", "Glory Box"});
    table->setFocus();
    // Return on the focused table appends the selection after the two existing entries, and one
    // undo removes both songs.
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(setlistNames(), QStringList({"Roads", "Nightcall", "Glory Box", "Teardrop"}));
    QCOMPARE(child<QListView>("listView_setlistSongs")->model()->rowCount(), 4);

    child<QPushButton>("push_libraryUndo")->click();
    QCOMPARE(setlistNames(), QStringList({"Roads", "Nightcall"}));
    child<QPushButton>("push_libraryRedo")->click();
    QCOMPARE(setlistNames().size(), 4);
}

void TestLibraryPage::dropInsertsSongsWhereDropped()
{
    QTableView* table = child<QTableView>("tableView_librarySongs");
    selectSongs({"Teardrop"});
    // The cast must succeed, since the drop calls below go through the setlist model itself.
    auto* listModel = qobject_cast<LibrarySetlistModel*>(child<QListView>("listView_setlistSongs")->model());
    QVERIFY(listModel);
    // The drag data is built from the table's selected indexes as a real drag would build it, and
    // the unique_ptr owns it.
    std::unique_ptr<QMimeData> dragged(table->model()->mimeData(table->selectionModel()->selectedIndexes()));
    // Row 1 under the invalid root index inserts before Nightcall, giving Roads, Teardrop,
    // Nightcall.
    QVERIFY(listModel->canDropMimeData(dragged.get(), Qt::CopyAction, 1, 0, QModelIndex()));
    listModel->dropMimeData(dragged.get(), Qt::CopyAction, 1, 0, QModelIndex());
    QCOMPARE(setlistNames(), QStringList({"Roads", "Teardrop", "Nightcall"}));

    // An entry dragged within the list moves.
    std::unique_ptr<QMimeData> moving(listModel->mimeData({listModel->index(0)}));
    // Row -1 with no parent drops after the last entry, so Roads moves from first to last.
    listModel->dropMimeData(moving.get(), Qt::MoveAction, -1, 0, QModelIndex());
    QCOMPARE(setlistNames(), QStringList({"Teardrop", "Nightcall", "Roads"}));
    // Two undos take back the move and then the insert, so each drop was one step.
    m_page->undoStack()->undo();
    m_page->undoStack()->undo();
    QCOMPARE(setlistNames(), QStringList({"Roads", "Nightcall"}));
}

void TestLibraryPage::arrowsMoveEntriesAndUndoPutsThemBack()
{
    QListView* entries = child<QListView>("listView_setlistSongs");
    entries->selectionModel()->select(entries->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    child<QPushButton>("push_moveEntryDown")->click();
    QCOMPARE(setlistNames(), QStringList({"Nightcall", "Roads"}));
    // The selection follows the moved entry to its new row.
    QVERIFY(entries->selectionModel()->isSelected(entries->model()->index(1, 0)));
    // Already last: nothing to do, nothing on the stack.
    child<QPushButton>("push_moveEntryDown")->click();
    // Only the first move is on the stack.
    QCOMPARE(m_page->undoStack()->count(), 1);
    entries->setFocus();
    // Ctrl+Up on the focused list moves Roads back to the top. The undo then reverses only that
    // move.
    QTest::keyClick(entries, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(setlistNames(), QStringList({"Roads", "Nightcall"}));
    m_page->undoStack()->undo();
    QCOMPARE(setlistNames(), QStringList({"Nightcall", "Roads"}));
}

void TestLibraryPage::removedSongLeavesSetlistAndComesBackOnUndo()
{
    selectSongs({"Roads"});
    // Removing the song deletes it from the library and from the setlist. One undo brings back the
    // song, its first place in the setlist and its table row.
    child<QPushButton>("push_removeSongs")->click();
    QVERIFY(!m_library->song(m_songs[0].id));
    QCOMPARE(setlistNames(), QStringList({"Nightcall"}));
    m_page->undoStack()->undo();
    QCOMPARE(setlistNames(), QStringList({"Roads", "Nightcall"}));
    QCOMPARE(visibleRows(), 4);
}

void TestLibraryPage::importedSongsAreOneStep()
{
    QList<LibrarySong> imported(3);
    imported[0].name = QStringLiteral("One");
    imported[1].name = QStringLiteral("Two");
    imported[2].name = QStringLiteral("Three");
    // The text is the undo step's name. All three songs go in as one step, so a single undo
    // removes them and the stack holds one entry.
    m_page->addSongs(imported, QStringLiteral("Import songs.csv"));
    QCOMPARE(visibleRows(), 7);
    m_page->undoStack()->undo();
    QCOMPARE(m_library->songs().size(), 4);
    m_page->undoStack()->redo();
    QCOMPARE(m_library->songs().size(), 7);
    QCOMPARE(m_page->undoStack()->count(), 1);

    // A step that cannot be made leaves neither songs nor a step behind.
    m_library->failAfterStatements(1);
    m_page->addSongs(imported, QStringLiteral("Import again"));
    // No partial rows remain and no step is added; the page's message is expected to say "full".
    QCOMPARE(m_library->songs().size(), 7);
    QCOMPARE(m_page->undoStack()->count(), 1);
    QVERIFY(
        m_page->findChild<QLabel*>(QStringLiteral("label_libraryMessage"))->text().contains(QStringLiteral("full")));
}

void TestLibraryPage::sendAsksForTheChosenTarget_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("replacedIndex");
    // Index 0 asks for a new setlist, sent as -1. Index 2 is the second computer-copy setlist,
    // SL02, sent as 1, which is the combo index minus one.
    QTest::newRow("new setlist") << 0 << -1;
    QTest::newRow("in place of the second") << 2 << 1;
}

void TestLibraryPage::sendAsksForTheChosenTarget()
{
    QFETCH(int, choice);
    QFETCH(int, replacedIndex);
    // Two computer-copy setlists give the combo its entries after the new-setlist choice.
    m_page->setComputerCopySetlists({QStringLiteral("SL01"), QStringLiteral("SL02")});
    child<QComboBox>("combo_sendTarget")->setCurrentIndex(choice);
    QSignalSpy spy(m_page.get(), &LibraryPage::sendToComputerCopyRequested);
    child<QPushButton>("push_sendToComputerCopy")->click();
    QCOMPARE(spy.size(), 1);
    // The signal carries the page's setlist id first and the replaced index second.
    QCOMPARE(spy.first().at(0).toLongLong(), m_setlistId);
    QCOMPARE(spy.first().at(1).toInt(), replacedIndex);
}

void TestLibraryPage::showsOverageOfTheSetlist()
{
    LibrarySetlist list = *m_library->setlist(m_setlistId);
    list.type = 2;
    // The same song is repeated 22 times under type 2. The summary is expected to mention "2
    // more", and the type combo to follow the stored type.
    list.songIds = QList<qint64>(22, m_songs[0].id);
    QVERIFY(m_library->updateSetlist(list));
    QVERIFY(child<QLabel>("label_setlistSummary")->text().contains(QStringLiteral("2 more")));
    QCOMPARE(child<QComboBox>("combo_setlistType")->currentIndex(), 2);
}

void TestLibraryPage::unreadableLibraryDisablesThePage()
{
    // The page is destroyed before the library is closed and reopened on a bad file, since it
    // holds the library.
    m_page.reset();
    m_library->close();
    const QString path = m_folder->filePath(QStringLiteral("broken.sqlite"));
    QFile broken(path);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // A file of 4096 'x' bytes is not a SQLite database, and open must report failure on it.
    QVERIFY(broken.write(QByteArray(4096, 'x')) == 4096);
    broken.close();
    QVERIFY(!m_library->open(path));
    // A page built over the failed library disables the songs group and the import button and
    // reports the damage.
    m_page = std::make_unique<LibraryPage>(m_library.get());
    QVERIFY(!child<QWidget>("groupBox_librarySongs")->isEnabled());
    QVERIFY(!child<QPushButton>("push_importSongs")->isEnabled());
    QVERIFY(child<QLabel>("label_libraryMessage")->text().contains(QStringLiteral("damaged")));
}

QTEST_MAIN(TestLibraryPage)
#include "tst_librarypage.moc"
