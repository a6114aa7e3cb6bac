/*
 * Checks SetlistLimits against a real SongLibrary in a temporary folder. unitSetlist turns a
 * library setlist into the unit's form, measure reports how far that form goes over the unit's
 * limits, and cut trims it until measure finds nothing over. initTestCase fills the library once
 * with three songs, and every later test reads their stored ids from m_songs, so it must run
 * first.
 */
#include "setlistlimits.h"
#include "songlibrary.h"

#include <QTemporaryDir>
#include <QTest>

// A library setlist on its way to a slot of the unit: what it becomes, by how
// much it is over the unit's limits, and what a cut keeps.
class TestSetlistLimits : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void convertsByType_data();
    void convertsByType();
    void measuresOverage_data();
    void measuresOverage();
    void cutKeepsWhatTheUnitKeeps();

private:
    QTemporaryDir m_folder;
    SongLibrary m_library;
    // The songs added in initTestCase, picked by index: 0 is complete, 1 has only a name, and 2
    // has a 39-character name, an 8-character key and a 5-digit length.
    QList<LibrarySong> m_songs;
};

void TestSetlistLimits::initTestCase()
{
    QVERIFY(m_library.open(m_folder.filePath(QStringLiteral("library.sqlite"))));
    LibrarySong plain;
    plain.name = QStringLiteral("Señorita");
    plain.bpm = 96;
    plain.key = QStringLiteral("Bm");
    plain.lengthSeconds = 227;
    LibrarySong unknown;
    unknown.name = QStringLiteral("No tempo");
    LibrarySong longKey;
    longKey.name = QStringLiteral("Thirty-nine characters long name, yes!!");
    longKey.key = QStringLiteral("F# minor");
    longKey.lengthSeconds = 10000;
    m_songs = {plain, unknown, longKey};
    // addSongs gets m_songs itself, and later tests read ids from m_songs, so they depend on the
    // stored ids being written back into it.
    QVERIFY(m_library.addSongs(m_songs));
}

void TestSetlistLimits::convertsByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("fields"); // name|bpm|key|length|note of the first two entries
    // Types 0 and 3 keep name, bpm, key and length, with note 0. Types 1 and 4 keep only the name
    // and number the entries 1, 2 in the note. The name-only song's unset length reads 0, while
    // its bpm and key stay empty.
    QTest::newRow("Ableton track list") << 0 << QStringList {"Señorita|96|Bm|227|0", "No tempo|||0|0"};
    QTest::newRow("Reaper track list") << 3 << QStringList {"Señorita|96|Bm|227|0", "No tempo|||0|0"};
    QTest::newRow("Protools markers") << 1 << QStringList {"Señorita||||1", "No tempo||||2"};
    QTest::newRow("Midi markers") << 4 << QStringList {"Señorita||||1", "No tempo||||2"};
}

void TestSetlistLimits::convertsByType()
{
    QFETCH(int, type);
    QFETCH(QStringList, fields);
    // The ids are m_songs[0], m_songs[1] and 999999, in that order; the comparison is
    // order-sensitive, so entries must follow songIds.
    const LibrarySetlist list {1, QStringLiteral("Gig"), type, {m_songs[0].id, m_songs[1].id, 999999}};
    const ::setlist unit = SetlistLimits::unitSetlist(list, m_library);
    QCOMPARE(unit.type, type);
    QCOMPARE(unit.name, QStringLiteral("Gig"));
    QStringList got;
    for (const track& entry : unit.tracks)
        got.append(QStringList {entry.name, entry.bpm, entry.key, entry.length, QString::number(entry.note)}.join('|'));
    // A song no longer in the library is left out.
    QCOMPARE(got, fields);
}

void TestSetlistLimits::measuresOverage_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("withLongKey");
    QTest::addColumn<int>("extraEntries");
    QTest::addColumn<int>("nameExcess");
    QTest::addColumn<int>("cutTexts");

    // Type 0 allows 120 entries, so 121 is one extra. Type 2 allows 20, so 25 is 5 extra. Type 1
    // names allow 12 characters, so the 13-character accented name is over by 1.
    QTest::newRow("within") << 0 << "Friday" << 120 << false << 0 << 0 << 0;
    QTest::newRow("one over a track list") << 0 << "Friday" << 121 << false << 1 << 0 << 0;
    QTest::newRow("Logic holds twenty") << 2 << "Friday" << 25 << false << 5 << 0 << 0;
    QTest::newRow("twelve characters fit") << 1 << "Twelve chars" << 1 << false << 0 << 0 << 0;
    QTest::newRow("accents dropped before counting") << 1 << "Ça été génial" << 1 << false << 0 << 1 << 0;
    // Key of 8 and length of 5 digits in a track list; a 39-character name
    // fits a track list but not a marker list, which keeps no key or length.
    QTest::newRow("texts of a track list") << 0 << "Set" << 1 << true << 0 << 0 << 2;
    QTest::newRow("marker name over 38") << 2 << "Set" << 1 << true << 0 << 0 << 1;
}

void TestSetlistLimits::measuresOverage()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(int, entries);
    QFETCH(bool, withLongKey);
    QFETCH(int, extraEntries);
    QFETCH(int, nameExcess);
    QFETCH(int, cutTexts);

    // The long song goes first when asked for, then copies of m_songs[0] fill up to the row's
    // count, so a long row with 1 entry holds only that song.
    LibrarySetlist list {1, name, type, {}};
    if (withLongKey)
        list.songIds.append(m_songs[2].id);
    while (list.songIds.size() < entries)
        list.songIds.append(m_songs[0].id);
    const SetlistOverage overage = SetlistLimits::measure(SetlistLimits::unitSetlist(list, m_library));
    QCOMPARE(overage.extraEntries, extraEntries);
    QCOMPARE(overage.nameExcess, nameExcess);
    QCOMPARE(overage.cutTexts.size(), cutTexts);
    QCOMPARE(overage.withinLimits(), extraEntries == 0 && nameExcess == 0 && cutTexts == 0);
    if (extraEntries > 0)
        QVERIFY(overage.describe().contains(QStringLiteral("%1 more").arg(extraEntries)));
}

void TestSetlistLimits::cutKeepsWhatTheUnitKeeps()
{
    LibrarySetlist list {1, QStringLiteral("A much too long name"), 2, {m_songs[2].id}};
    for (int index = 0; index < 30; ++index)
        list.songIds.append(m_songs[0].id);
    const ::setlist unit = SetlistLimits::unitSetlist(list, m_library);
    // Measuring alone changes nothing.
    QCOMPARE(unit.tracks.size(), 31);

    const ::setlist cut = SetlistLimits::cut(unit);
    // 31 entries are cut to type 2's limit of 20, as the 25-entry row shows. The name is cut to
    // its first 12 characters and the 39-character track name to 38.
    QCOMPARE(cut.tracks.size(), MaxTracksPerLogicSetlist);
    QCOMPARE(cut.name, QStringLiteral("A much too l"));
    QCOMPARE(cut.tracks.first().name, QStringLiteral("Thirty-nine characters long name, yes!").left(38));
    // What fits stays as typed; the unit link makes it 7-bit itself.
    QCOMPARE(cut.tracks.at(1).name, QStringLiteral("Señorita"));
    QVERIFY(SetlistLimits::measure(cut).withinLimits());
}

QTEST_GUILESS_MAIN(TestSetlistLimits)
#include "tst_setlistlimits.moc"
