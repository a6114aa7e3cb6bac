// The Library page inside the window: library setlists sent to the computer
// copy, against a window whose unit is simulated in-process.
#include "windowbench.h"

#include "librarypage.h"
#include "songlibrary.h"

#include <QComboBox>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {
constexpr int LogicType = 2; // keeps 20 entries
constexpr int LongSetlistSongs = 22;
} // namespace

class TestWindowLibrary : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sendToComputerCopy_data();
    void sendToComputerCopy();
    void newSetlistRefusedWhenTheCopyIsFull();

private:
    std::unique_ptr<WindowBench> bench;
    std::unique_ptr<QTemporaryDir> folder;
    qint64 shortId = 0;
    qint64 longId = 0;

    SongLibrary& library() const { return *bench->window->songLibrary(); }
    qint64 addSetlist(const QString& name, int type, int songCount);
    // Chooses the setlist and the target on the page, then clicks Send.
    void send(qint64 setlistId, int replacedIndex);
};

void TestWindowLibrary::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("midi*.debug=false\nmidi*.info=false\ndefault.debug=false"));
}

void TestWindowLibrary::init()
{
    folder = std::make_unique<QTemporaryDir>();
    bench = std::make_unique<WindowBench>();
    QVERIFY(library().open(folder->filePath(QStringLiteral("library.sqlite"))));
    shortId = addSetlist(QStringLiteral("Short"), 0, 3);
    longId = addSetlist(QStringLiteral("Long"), LogicType, LongSetlistSongs);
    bench->computer().transferSetlist(makeSetlists(QStringLiteral("A"), 3));
    bench->window->setWindowModified(false);
}

void TestWindowLibrary::cleanup()
{
    bench.reset();
    folder.reset();
}

qint64 TestWindowLibrary::addSetlist(const QString& name, int type, int songCount)
{
    QList<LibrarySong> songs;
    for (int number = 1; number <= songCount; ++number) {
        LibrarySong song;
        song.name = QStringLiteral("%1 song %2").arg(name).arg(number);
        song.bpm = 100 + number;
        song.lengthSeconds = 180;
        songs.append(song);
    }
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
    target->setCurrentIndex(replacedIndex + 1);
    bench->click("push_sendToComputerCopy");
}

void TestWindowLibrary::sendToComputerCopy_data()
{
    QTest::addColumn<bool>("longSetlist");
    QTest::addColumn<int>("replacedIndex");
    QTest::addColumn<int>("answer"); // to the question about the limits
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("sentEntries"); // in the setlist named by the last of names; -1: nothing sent

    const QStringList before {"A1", "A2", "A3"};
    QTest::newRow("as a new setlist") << false << -1 << int(QMessageBox::Ok) << QStringList {"A1", "A2", "A3", "Short"}
                                      << 3;
    QTest::newRow("in place of the second")
        << false << 1 << int(QMessageBox::Ok) << QStringList {"A1", "Short", "A3"} << 3;
    QTest::newRow("over the limits, cut")
        << true << -1 << int(QMessageBox::Ok) << QStringList {"A1", "A2", "A3", "Long"} << 20;
    QTest::newRow("over the limits, cancelled") << true << -1 << int(QMessageBox::Cancel) << before << -1;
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
    const setlist& sent = bench->computerData().setlists.at(replacedIndex < 0 ? names.size() - 1 : replacedIndex);
    QCOMPARE(sent.tracks.size(), sentEntries);
    QCOMPARE(sent.tracks.first().name, sent.name + QStringLiteral(" song 1"));
    // The page offers the computer copy's setlists as they are now.
    QCOMPARE(bench->widget<QComboBox>("combo_sendTarget")->count(), names.size() + 1);
}

void TestWindowLibrary::newSetlistRefusedWhenTheCopyIsFull()
{
    bench->computer().transferSetlist(makeSetlists(QStringLiteral("F"), MaxSetlists));
    bench->window->setWindowModified(false);
    send(shortId, -1);
    QCOMPARE(bench->computerData().setlists.size(), MaxSetlists);
    QVERIFY(!namesOf(bench->computerData().setlists).contains(QStringLiteral("Short")));
    QVERIFY(!bench->window->isWindowModified());
    // In place of one of them it goes.
    send(shortId, 9);
    QCOMPARE(bench->computerData().setlists.at(9).name, QStringLiteral("Short"));
}

QTEST_MAIN(TestWindowLibrary)
#include "tst_windowlibrary.moc"
