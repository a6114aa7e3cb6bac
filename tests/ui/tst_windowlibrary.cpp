// The Library page inside the window: library setlists sent to the computer
// copy and taken from it, the song import preview and the CSV export, against
// a window whose unit is simulated in-process.
#include "windowbench.h"

#include "copyhistory.h"
#include "csvreader.h"
#include "librarypage.h"
#include "songimport.h"
#include "songimportdialog.h"
#include "songlibrary.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUndoStack>

namespace {
constexpr int LogicType = 2; // keeps 20 entries
// Two more than the 20 entries that LogicType keeps, so sending "Long" goes over the limits by 2.
constexpr int LongSetlistSongs = 22;
// Dialog titles, used as keys into the bench's answers and looked up in its dialog list.
const QString AddDialog = QStringLiteral("Add setlists to the library");
const QString ImportDialog = QStringLiteral("Import songs");

// A song as "name|artist|bpm|seconds", to compare imports at a glance.
QString songLine(const LibrarySong& song)
{
    // Numbers go in as integers, e.g. "Harbour Lights|Tidewater|92|252" for a song of 4:12.
    return QStringLiteral("%1|%2|%3|%4").arg(song.name, song.artist).arg(song.bpm).arg(song.lengthSeconds);
}
} // namespace

// Each test function gets a fresh window and a new library file in a new temporary folder, holding
// "Short" (3 songs) and "Long" (22 songs), with a computer copy of A1 to A3.
class TestWindowLibrary : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sendToComputerCopy_data();
    void sendToComputerCopy();
    void newSetlistRefusedWhenTheCopyIsFull();
    void addToLibrary_data();
    void addToLibrary();
    void importPreview_data();
    void importPreview();
    void exportToCsv_data();
    void exportToCsv();

private:
    // cleanup resets the bench before the folder, so the window's library is gone before the
    // folder that holds its database file is removed.
    std::unique_ptr<WindowBench> bench;
    std::unique_ptr<QTemporaryDir> folder;
    // 0 when addSetlist failed, so a failure in init shows up later as a setlist that cannot be
    // found.
    qint64 shortId = 0;
    qint64 longId = 0;

    SongLibrary& library() const { return *bench->window->songLibrary(); }
    qint64 addSetlist(const QString& name, int type, int songCount);
    // Chooses the setlist and the target on the page, then clicks Send.
    void send(qint64 setlistId, int replacedIndex);
    // Fails the test when the window has no action of that name, or has one that is disabled.
    void trigger(const char* actionName) const;
    QString pageMessage() const { return bench->widget<QLabel>("label_libraryMessage")->text(); }
};

void TestWindowLibrary::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("midi*.debug=false\nmidi*.info=false\ndefault.debug=false"));
}

void TestWindowLibrary::init()
{
    // The folder is made before the bench and the library is opened in it, so each function's
    // library starts empty.
    folder = std::make_unique<QTemporaryDir>();
    bench = std::make_unique<WindowBench>();
    QVERIFY(library().open(folder->filePath(QStringLiteral("library.sqlite"))));
    shortId = addSetlist(QStringLiteral("Short"), 0, 3);
    longId = addSetlist(QStringLiteral("Long"), LogicType, LongSetlistSongs);
    // These three setlists are named A1, A2 and A3, the names the send and add rows compare
    // against.
    bench->computer().transferSetlist(makeSetlists(QStringLiteral("A"), 3));
    // The history starts from these setlists, taken as saved.
    bench->window->copyHistory()->restart();
}

void TestWindowLibrary::cleanup()
{
    bench.reset();
    folder.reset();
}

qint64 TestWindowLibrary::addSetlist(const QString& name, int type, int songCount)
{
    // Songs are named "<name> song <n>", with a BPM of 100 + n and 180 seconds: "Short song 1" has
    // 101 BPM and 3:00, which the import rows find as a duplicate and the export checks as its
    // first length.
    QList<LibrarySong> songs;
    for (int number = 1; number <= songCount; ++number) {
        LibrarySong song;
        song.name = QStringLiteral("%1 song %2").arg(name).arg(number);
        song.bpm = 100 + number;
        song.lengthSeconds = 180;
        songs.append(song);
    }
    // The setlist refers to the songs by the ids read back from songs after addSongs returns; 0 is
    // returned when either step fails.
    if (!library().addSongs(songs))
        return 0;
    LibrarySetlist list;
    list.name = name;
    list.type = type;
    for (const LibrarySong& song : songs)
        list.songIds.append(song.id);
    return library().addSetlist(list) ? list.id : 0;
}

void TestWindowLibrary::send(qint64 setlistId, int replacedIndex)
{
    auto* page = bench->window->findChild<LibraryPage*>();
    QVERIFY(page);
    page->selectSetlist(setlistId);
    auto* target = bench->widget<QComboBox>("combo_sendTarget");
    QCOMPARE(target->itemText(0), LibraryPage::NewSetlistTarget);
    // Item 0 is the new-setlist target, so the replaced index is shifted by one; -1 picks item 0,
    // a new setlist.
    target->setCurrentIndex(replacedIndex + 1);
    bench->click("push_sendToComputerCopy");
}

void TestWindowLibrary::trigger(const char* actionName) const
{
    auto* action = bench->window->findChild<QAction*>(QLatin1String(actionName));
    QVERIFY2(action, actionName);
    QVERIFY2(action->isEnabled(), actionName);
    action->trigger();
}

void TestWindowLibrary::sendToComputerCopy_data()
{
    QTest::addColumn<bool>("longSetlist");
    QTest::addColumn<int>("replacedIndex");
    QTest::addColumn<int>("answer"); // to the question about the limits
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("sentEntries"); // in the setlist named by the last of names; -1: nothing sent

    const QStringList before {"A1", "A2", "A3"};
    // Three for the 3 songs of "Short"; 20 for "Long", cut from 22 to the limit.
    QTest::newRow("as a new setlist") << false << -1 << int(QMessageBox::Ok) << QStringList {"A1", "A2", "A3", "Short"}
                                      << 3;
    QTest::newRow("in place of the second")
        << false << 1 << int(QMessageBox::Ok) << QStringList {"A1", "Short", "A3"} << 3;
    QTest::newRow("over the limits, cut")
        << true << -1 << int(QMessageBox::Ok) << QStringList {"A1", "A2", "A3", "Long"} << 20;
    QTest::newRow("over the limits, cancelled") << true << -1 << int(QMessageBox::Cancel) << before << -1;
    // Escape counts as refusing the question, even when the send would replace the first setlist.
    QTest::newRow("over the limits, closed") << true << 0 << int(QMessageBox::Escape) << before << -1;
}

void TestWindowLibrary::sendToComputerCopy()
{
    QFETCH(bool, longSetlist);
    QFETCH(int, replacedIndex);
    QFETCH(int, answer);
    QFETCH(QStringList, names);
    QFETCH(int, sentEntries);

    const QString question = QStringLiteral("Over the Kestal's limits");
    bench->answers.insert(question, [answer](QDialog&) { return answer; });
    // Counts the changes that reach the copy: one for a send that goes through, none for a refused
    // one.
    QSignalSpy changes(&bench->computer(), &Kestal::setlistListChange);
    send(longSetlist ? longId : shortId, replacedIndex);

    QCOMPARE(namesOf(bench->computerData().setlists), names);
    // The question comes only for a setlist over the limits, and says by how much.
    QCOMPARE(bench->boxTitles().contains(question), longSetlist);
    if (longSetlist)
        QVERIFY2(bench->boxes.first().text.contains(QStringLiteral("2")), qPrintable(bench->boxes.first().text));
    QCOMPARE(changes.size(), sentEntries < 0 ? 0 : 1);
    QCOMPARE(bench->window->isWindowModified(), sentEntries >= 0);
    if (sentEntries < 0)
        return;
    // A new setlist goes last: for "as a new setlist", names has 4 entries, so index 3; a
    // replacement stays at its index.
    const setlist& sent = bench->computerData().setlists.at(replacedIndex < 0 ? names.size() - 1 : replacedIndex);
    QCOMPARE(sent.tracks.size(), sentEntries);
    QCOMPARE(sent.tracks.first().name, sent.name + QStringLiteral(" song 1"));
    // The page offers the computer copy's setlists as they are now.
    QCOMPARE(bench->widget<QComboBox>("combo_sendTarget")->count(), names.size() + 1);

    // One step of the computer copy's history, named for the user, that Undo takes back.
    QUndoStack* history = bench->window->undoStack();
    QCOMPARE(history->undoText(), QStringLiteral("Send \"%1\" from the library").arg(sent.name));
    history->undo();
    QCOMPARE(namesOf(bench->computerData().setlists), QStringList({"A1", "A2", "A3"}));
    QVERIFY(!bench->window->isWindowModified());
}

void TestWindowLibrary::newSetlistRefusedWhenTheCopyIsFull()
{
    // Fills the copy to MaxSetlists, so a send as a new setlist has no room.
    bench->computer().transferSetlist(makeSetlists(QStringLiteral("F"), MaxSetlists));
    // The fill itself may mark the window, so the mark is cleared to show that the refused send
    // leaves it unmarked.
    bench->window->setWindowModified(false);
    send(shortId, -1);
    QCOMPARE(bench->computerData().setlists.size(), MaxSetlists);
    QVERIFY(!namesOf(bench->computerData().setlists).contains(QStringLiteral("Short")));
    QVERIFY(!bench->window->isWindowModified());
    // In place of one of them it goes.
    send(shortId, 9);
    QCOMPARE(bench->computerData().setlists.at(9).name, QStringLiteral("Short"));
}

void TestWindowLibrary::addToLibrary_data()
{
    QTest::addColumn<QStringList>("checked"); // boxes ticked in the dialog
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("added"); // the library's new setlists

    // Ticking this box leads to a file pick, which fileAnswers answers with gig.kcf, whose
    // setlists are F1 and F2.
    const QString fromFile = QStringLiteral("Setlists of a data file (.kcf)...");
    QTest::newRow("one of the computer copy")
        << QStringList {"Computer copy: A2"} << int(QDialog::Accepted) << QStringList {"A2"};
    // The boxes are ticked A3 then A1, yet the library gets A1 then A3: setlists are added in the
    // copy's order, not in the order they were ticked.
    QTest::newRow("two at once") << QStringList {"Computer copy: A3", "Computer copy: A1"} << int(QDialog::Accepted)
                                 << QStringList {"A1", "A3"};
    QTest::newRow("a data file's") << QStringList {fromFile} << int(QDialog::Accepted) << QStringList {"F1", "F2"};
    QTest::newRow("none ticked") << QStringList() << int(QDialog::Accepted) << QStringList();
    QTest::newRow("cancelled") << QStringList {"Computer copy: A1"} << int(QDialog::Rejected) << QStringList();
}

void TestWindowLibrary::addToLibrary()
{
    QFETCH(QStringList, checked);
    QFETCH(int, answer);
    QFETCH(QStringList, added);

    const QList<setlist> fileSetlists = makeSetlists(QStringLiteral("F"), 2, 3);
    const QString dataFile = folder->filePath(QStringLiteral("gig.kcf"));
    FileManager files;
    QVERIFY(files.writeDataFile(dataFile, files.formatSetlistToJSON(fileSetlists), {}, {}));
    bench->fileAnswers = {dataFile};
    QStringList missing;
    // Ticks each box by its label and records labels it cannot find, so a renamed box fails on
    // missing rather than leading to a wrong count.
    bench->answers.insert(AddDialog, [&checked, &missing, answer](QDialog& dialog) {
        for (const QString& text : checked) {
            if (QCheckBox* box = checkBoxIn(dialog, text))
                box->setChecked(true);
            else
                missing.append(text);
        }
        return answer;
    });
    bench->click("push_addToLibrary");
    // Exactly one dialog is shown, the add dialog; the file pick is answered through fileAnswers.
    QCOMPARE(bench->dialogs, QStringList {AddDialog});
    QCOMPARE(missing, QStringList());

    QStringList names;
    // mid(2) skips "Short" and "Long" from init, leaving only the setlists this row added.
    for (const LibrarySetlist& list : library().setlists().mid(2))
        names.append(list.name);
    QCOMPARE(names, added);
    // Each keeps its type and its tracks, in order, as the library's songs.
    const QList<setlist> sources = bench->computerData().setlists + fileSetlists;
    for (const LibrarySetlist& list : library().setlists().mid(2)) {
        const auto source = std::find_if(sources.cbegin(), sources.cend(),
                                         [&list](const setlist& unit) { return unit.name == list.name; });
        QVERIFY(source != sources.cend());
        QCOMPARE(list.type, source->type);
        QStringList songs;
        for (const LibrarySong& song : library().songsOf(list))
            songs.append(song.name);
        QStringList tracks;
        for (const track& entry : source->tracks)
            tracks.append(entry.name);
        QCOMPARE(songs, tracks);
    }
    // The computer copy gave, it did not change.
    QVERIFY(!bench->window->isWindowModified());
}

void TestWindowLibrary::importPreview_data()
{
    QTest::addColumn<bool>("pasted"); // from the clipboard, or else a file
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("ignoredColumn"); // set to "not imported" in the preview; -1 for none
    QTest::addColumn<bool>("keepDuplicates");
    QTest::addColumn<QStringList>("problems"); // as the preview lists them
    QTest::addColumn<QStringList>("imported");
    QTest::addColumn<QString>("message"); // on the page when no preview opens

    const QString mixed = QStringLiteral("Title;Artist;BPM;Duration\r\n"
                                         "Harbour Lights;Tidewater;92;4:12\r\n"
                                         "Copper Sky;Tidewater;fast;3:47\r\n"
                                         "Short song 1;;101;3:00\r\n"
                                         "Slow Train;Mira Kell;76;1:05:05\r\n");
    const QStringList mixedProblems {"Line 3: the BPM \"fast\" is not a number from 1 to 999",
                                     "Line 4: \"Short song 1\" by \"\" is in the library already"};
    QTest::newRow("file: bad row and duplicate listed")
        << false << mixed << -1 << false << mixedProblems
        << QStringList {"Harbour Lights|Tidewater|92|252", "Slow Train|Mira Kell|76|3905"} << QString();
    QTest::newRow("file: duplicate kept when asked")
        << false << mixed << -1 << true << mixedProblems
        << QStringList {"Harbour Lights|Tidewater|92|252", "Short song 1||101|180", "Slow Train|Mira Kell|76|3905"}
        << QString();
    QTest::newRow("pasted spreadsheet rows, no header")
        << true << QStringLiteral("Neon Harvest\tStatic Orchard\t118\tF#m\t4:30\nPaper Boats\tMira Kell\t104\tC\t201\n")
        << -1 << false << QStringList()
        << QStringList {"Neon Harvest|Static Orchard|118|270", "Paper Boats|Mira Kell|104|201"} << QString();
    QTest::newRow("pasted, a column left out in the preview")
        << true << QStringLiteral("Name,Artist,Length\nRoads,Portishead,5:05\n") << 1 << false << QStringList()
        << QStringList {"Roads||0|305"} << QString();
    QTest::newRow("pasted: extra fields and a long name")
        << true
        << QStringLiteral("Name,Artist\nOne,Two,Three\n%1,Someone\nFine,Band\n").arg(QString(41, QLatin1Char('n')))
        << -1 << false
        << QStringList {"Line 2: 3 fields where the header has 2",
                        "Line 3: the name has 41 characters as sent to the Kestal, 1 more than the 40 it keeps"}
        << QStringList {"Fine|Band|0|0"} << QString();
    QTest::newRow("empty clipboard") << true << QString() << -1 << false << QStringList() << QStringList()
                                     << QStringLiteral("The clipboard holds no text");
    QTest::newRow("file: quote never closed")
        << false << QStringLiteral("Name\n\"Open,1\n") << -1 << false << QStringList() << QStringList()
        << QStringLiteral("Nothing imported: line 2 of songs.csv");
}

void TestWindowLibrary::importPreview()
{
    QFETCH(bool, pasted);
    QFETCH(QString, text);
    QFETCH(int, ignoredColumn);
    QFETCH(bool, keepDuplicates);
    QFETCH(QStringList, problems);
    QFETCH(QStringList, imported);
    QFETCH(QString, message);

    const QList<LibrarySong> before = library().songs();
    QStringList shownProblems;
    bench->answers.insert(ImportDialog, [&](QDialog& dialog) {
        // Rejects any dialog other than the import preview; for the preview it sets the chosen
        // column to Ignore, sets the duplicates box, and records the listed problems before
        // accepting.
        auto* preview = qobject_cast<SongImportDialog*>(&dialog);
        if (!preview)
            return int(QDialog::Rejected);
        if (QComboBox* chooser = preview->fieldChooser(ignoredColumn))
            chooser->setCurrentIndex(chooser->findData(int(SongField::Ignore)));
        preview->duplicatesBox()->setChecked(keepDuplicates);
        for (int row = 0; row < preview->problemList()->count(); ++row)
            shownProblems.append(preview->problemList()->item(row)->text());
        return int(QDialog::Accepted);
    });
    if (pasted) {
        QGuiApplication::clipboard()->setText(text);
        trigger("action_pasteSongs");
    } else {
        const QString path = folder->filePath(QStringLiteral("songs.csv"));
        QVERIFY(writeFile(path, text.toUtf8()));
        bench->fileAnswers = {path};
        trigger("action_importSongsFile");
    }

    // The preview opens exactly when no page message is expected.
    QCOMPARE(bench->dialogs.contains(ImportDialog), message.isEmpty());
    QCOMPARE(shownProblems, problems);
    QStringList added;
    // New songs are those after the earlier count; they are sorted to match the sorted expected
    // lists.
    for (const LibrarySong& song : library().songs().mid(before.size()))
        added.append(songLine(song));
    added.sort();
    QCOMPARE(added, imported);
    if (!message.isEmpty())
        QVERIFY2(pageMessage().contains(message), qPrintable(pageMessage()));
    // The accepted import is one step back.
    auto* page = bench->window->findChild<LibraryPage*>();
    // The library page keeps its own undo stack, separate from the window's: one step for an
    // accepted import, none otherwise.
    QCOMPARE(page->undoStack()->count(), imported.isEmpty() ? 0 : 1);
    if (!imported.isEmpty()) {
        page->undoStack()->undo();
        QCOMPARE(library().songs().size(), before.size());
    }
}

void TestWindowLibrary::exportToCsv_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("writable");     // the chosen folder exists
    QTest::addColumn<QStringList>("names"); // the exported songs, in order

    QStringList all;
    for (int number = 1; number <= 3; ++number)
        all.append(QStringLiteral("Short song %1").arg(number));
    for (int number = 1; number <= LongSetlistSongs; ++number)
        all.append(QStringLiteral("Long song %1").arg(number));
    QTest::newRow("all songs") << "action_exportAllSongs" << true << all;
    QTest::newRow("one setlist, in its order")
        << "action_exportSetlistSongs" << true << QStringList {"Short song 3", "Short song 1", "Short song 2"};
    QTest::newRow("folder gone") << "action_exportSetlistSongs" << false << QStringList();
}

void TestWindowLibrary::exportToCsv()
{
    QFETCH(QString, action);
    QFETCH(bool, writable);
    QFETCH(QStringList, names);

    // Reorders Short's songs to 3, 1, 2, so a setlist export has to follow the setlist's order
    // rather than the library's.
    LibrarySetlist shortList = *library().setlist(shortId);
    shortList.songIds = {shortList.songIds.at(2), shortList.songIds.at(0), shortList.songIds.at(1)};
    QVERIFY(library().updateSetlist(shortList));
    bench->window->findChild<LibraryPage*>()->selectSetlist(shortId);
    // The "gone" subfolder is never created, so writing there fails and nothing is written.
    const QString path = folder->filePath(writable ? QStringLiteral("out.csv") : QStringLiteral("gone/out.csv"));
    bench->fileAnswers = {path};
    trigger(action.toLatin1().constData());

    QCOMPARE(bench->fileCaptions, QStringList {QStringLiteral("Export songs")});
    QCOMPARE(QFileInfo::exists(path), writable);
    if (!writable) {
        QVERIFY2(pageMessage().startsWith(QStringLiteral("Cannot write out.csv")), qPrintable(pageMessage()));
        return;
    }
    const CsvTable table = CsvReader::read(readFile(path));
    QVERIFY(table.problem.isEmpty());
    // One header record plus one record per song: 26 for all 25 songs.
    QCOMPARE(table.records.size(), names.size() + 1);
    QCOMPARE(table.records.first().fields, QStringList({"Name", "Artist", "BPM", "Key", "Length", "Tags", "Notes"}));
    QStringList exported;
    for (const CsvRecord& record : table.records.mid(1))
        exported.append(record.fields.value(0));
    QCOMPARE(exported, names);
    // Lengths go out as m:ss, as they are typed.
    QCOMPARE(table.records.at(1).fields.value(4), QStringLiteral("3:00"));
}

QTEST_MAIN(TestWindowLibrary)
#include "tst_windowlibrary.moc"
