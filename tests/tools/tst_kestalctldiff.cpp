/*
 * Runs the kestalctl diff command as a separate process on data files and numbered backups that
 * setup writes, and checks its exit code, the text it prints on standard output and standard
 * error, and its JSON report. initTestCase must run first, because every row names a file or
 * backup it creates. resolved turns the bare .kcf names of a row into paths inside the temporary
 * folder. exitCodesAndText is driven by the table in exitCodesAndText_data, while
 * jsonListsEachDifference parses the JSON form. cleanupTestCase deletes the tool's data home when
 * the suite ends.
 */
#include "kestalctlrun.h"
#include "kestaldata.h"
#include "testdata.h"
#include "testfiles.h"
#include "unitbackup.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// "kestalctl diff" on data files and backups, run as a user would. No device
// is needed; the unit is compared in the end-to-end suite.
class TestKestalctlDiff : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void exitCodesAndText_data();
    void exitCodesAndText();
    void jsonListsEachDifference();

private:
    // Joins a bare file name onto the temporary folder, the only place this suite writes its data
    // files.
    QString path(const QString& name) const { return folder.filePath(name); }
    QStringList resolved(const QStringList& arguments) const;

    // Created with the test object; QTemporaryDir removes it and its contents when the object is
    // destroyed.
    QTemporaryDir folder;
};

namespace {

// The rows below expect this data to hold a first setlist "Show" whose second track is named "T1",
// and a configuration brightness of 55.
void fill(KestalData& data)
{
    data.config = makeConfig();
    data.pads = data.defaultPads;
    data.setlists = {makeSetlist(0, 4, QStringLiteral("Show")), makeSetlist(2, 3, QStringLiteral("Encore"))};
}

} // namespace

// "show.kcf", a copy with a renamed track, one with only a configuration,
// of a brighter display, and two backups: the newest holds the renamed track.
void TestKestalctlDiff::initTestCase()
{
    // Every later step writes into this folder, so setup stops here if it could not be created.
    QVERIFY(folder.isValid());
    KestalData data;
    fill(data);
    QVERIFY(UnitBackup::writeDataFile(path("show.kcf"), data));
    QVERIFY(UnitBackup::writeDataFile(path("same.kcf"), data));
    // The backups go to the folder that "backup:N" arguments read. The later timestamp makes the
    // second write the newest, so backup:1 holds the renamed data and backup:2 the original.
    UnitBackup backups(KestalctlRun::backupFolder());
    QVERIFY(backups.write(data, UnitBackup::Occasion::BeforeUpdate, QDateTime(QDate(2026, 5, 1), QTime(20, 0))));
    // Setlist index 0, track index 1 appears in the tool's text as "setlist 1 track 2", because
    // the output counts from one.
    data.setlists[0].tracks[1].name = QStringLiteral("Renamed");
    QVERIFY(UnitBackup::writeDataFile(path("renamed.kcf"), data));
    QVERIFY(backups.write(data, UnitBackup::Occasion::BeforeTransfer, QDateTime(QDate(2026, 5, 2), QTime(20, 0))));
    // Only brighter.kcf carries this change, since it is written after the last backup.
    data.config.brightness = 90;
    QVERIFY(UnitBackup::writeDataFile(path("brighter.kcf"), data));
    // Reads the file back and strips pads and setlists so that brighter.kcf holds only a
    // configuration. The check that follows confirms the key names match what was written.
    QJsonObject configOnly = readJsonFile(path("brighter.kcf"));
    configOnly.remove(QStringLiteral("pads"));
    configOnly.remove(QStringLiteral("setlists"));
    QVERIFY(configOnly.contains(QStringLiteral("config")));
    QVERIFY(writeFile(path("brighter.kcf"), QJsonDocument(configOnly).toJson()));
    // Not JSON at all, for the row that expects the "does not contain" error.
    QVERIFY(writeFile(path("broken.kcf"), "{ not json"));
}

void TestKestalctlDiff::cleanupTestCase()
{
    // Deletes the whole data home of the tool runs, with the backups written there. The rows
    // expect exactly two backups, which holds only if none remain from an earlier run.
    QDir(KestalctlRun::dataHome()).removeRecursively();
}

// File names in the arguments become paths in the temporary folder.
QStringList TestKestalctlDiff::resolved(const QStringList& arguments) const
{
    // Only arguments ending in .kcf are mapped, so "backup:1", "--format" and its value pass
    // through unchanged. "gone.kcf" becomes a path that was never written, which produces the
    // "Cannot read" row.
    QStringList result;
    for (const QString& argument : arguments)
        result.append(argument.endsWith(QStringLiteral(".kcf")) ? path(argument) : argument);
    return result;
}

void TestKestalctlDiff::exitCodesAndText_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    // An empty expected text matches any output, because QString::contains of an empty string is
    // true. So "" means that stream is not checked.
    QTest::newRow("equal files") << QStringList {"show.kcf", "same.kcf"} << 0 << "A and B hold the same data."
                                 << "";
    QTest::newRow("a renamed track")
        << QStringList {"show.kcf", "renamed.kcf"} << 1
        << "setlist 1 track 2 name: \"T1\" in A, \"Renamed\" in B\n1 difference(s): configuration 0, pads 0, "
           "setlists 1."
        << "";
    // backup:1 is the newest backup, written after the rename, so it equals renamed.kcf. Standard
    // error is expected to name a file ending in -before-transfer.kcf, the occasion of that
    // backup.
    QTest::newRow("the newest backup") << QStringList {"backup:1", "renamed.kcf"} << 0 << "same data"
                                       << "-before-transfer.kcf";
    QTest::newRow("an older backup") << QStringList {"backup:2", "backup:1"} << 1 << "track 2 name"
                                     << "";
    // brighter.kcf has no setlists and no pads. The missing setlist is reported as a difference,
    // while the pads are left out of the comparison with a note on standard error.
    QTest::newRow("a section only one file holds")
        << QStringList {"brighter.kcf", "show.kcf"} << 1
        << "configuration brightness: 90 in A, 55 in B\nsetlist 1: \"Show\" only in B"
        << "The pads are not compared: only";
    QTest::newRow("text format named") << QStringList {"show.kcf", "same.kcf", "--format", "text"} << 0 << "same data"
                                       << "";
    QTest::newRow("missing file") << QStringList {"show.kcf", "gone.kcf"} << 2 << ""
                                  << "Cannot read";
    QTest::newRow("file with no data") << QStringList {"broken.kcf", "show.kcf"} << 2 << ""
                                       << "does not contain setlists, pads or config";
    // Only two backups exist, so asking for a third is an error that reports the count.
    QTest::newRow("backup beyond the newest") << QStringList {"backup:3", "show.kcf"} << 2 << ""
                                              << "there are 2 backups in";
    QTest::newRow("backup not numbered") << QStringList {"backup:last", "show.kcf"} << 2 << ""
                                         << "backup:N";
    QTest::newRow("unknown format") << QStringList {"show.kcf", "same.kcf", "--format", "xml"} << 2 << ""
                                    << "Unknown format \"xml\"";
    QTest::newRow("format without a value") << QStringList {"show.kcf", "same.kcf", "--format"} << 2 << ""
                                            << "needs a value";
    QTest::newRow("one copy only") << QStringList {"show.kcf"} << 2 << ""
                                   << "Missing argument";
}

// Exit code 0 for equal copies, 1 for different ones, 2 for any error.
void TestKestalctlDiff::exitCodesAndText()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // The rows hold only the operands, and the command name is prepended here.
    const KestalctlRun run = KestalctlRun::start(QStringList {"diff"} + resolved(arguments));
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.describe()));
    QVERIFY2(run.out.contains(out), qPrintable(run.describe()));
    QVERIFY2(run.err.contains(err), qPrintable(run.describe()));
}

// The JSON form carries each difference's parts for scripts.
void TestKestalctlDiff::jsonListsEachDifference()
{
    // renamed.kcf is A and show.kcf is B, the reverse of the text row, so the expected a and b
    // values swap.
    const KestalctlRun run = KestalctlRun::start({"diff", path("renamed.kcf"), path("show.kcf"), "--format", "json"});
    QVERIFY2(run.exitCode == 1, qPrintable(run.describe()));
    QJsonParseError error;
    // A parse failure leaves an empty object, so the parse error is checked before any value is
    // read.
    const QJsonObject result = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(run.describe()));
    // The default of true makes a missing "equal" key fail this check.
    QCOMPARE(result.value("equal").toBool(true), false);
    QCOMPARE(result.value("b").toObject().value("origin").toString(), path("show.kcf"));
    const QJsonArray differences = result.value("differences").toArray();
    QCOMPARE(differences.size(), 1);
    const QJsonObject name = differences.first().toObject();
    QCOMPARE(name.value("section").toString(), QStringLiteral("setlists"));
    QCOMPARE(name.value("kind").toString(), QStringLiteral("changed"));
    QCOMPARE(name.value("location").toString(), QStringLiteral("setlist 1 track 2"));
    QCOMPARE(name.value("field").toString(), QStringLiteral("name"));
    // Field values come as text quoted the way the text report shows them.
    QCOMPARE(name.value("a").toString(), QStringLiteral("\"Renamed\""));
    QCOMPARE(name.value("b").toString(), QStringLiteral("\"T1\""));

    const KestalctlRun equal = KestalctlRun::start({"diff", path("show.kcf"), path("same.kcf"), "--format", "json"});
    QVERIFY2(equal.exitCode == 0, qPrintable(equal.describe()));
    // The default of false means the key must be present and true.
    QCOMPARE(QJsonDocument::fromJson(equal.out.toUtf8()).object().value("equal").toBool(false), true);
}

QTEST_GUILESS_MAIN(TestKestalctlDiff)
#include "tst_kestalctldiff.moc"
