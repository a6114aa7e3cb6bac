/*
 * Runs the kestalctl binary as a child process against simulated units and checks its exit codes,
 * standard output, standard error and the files it leaves in a shared temporary folder.
 * initTestCase skips the whole case when no JACK server is set up, so every other slot depends on
 * it running first. Most runs go through kestalctl(), which uses the temporary folder as working
 * directory and the test environment that sends backups into a temporary data folder. Runs that
 * must be disturbed mid-way are started as a QProcess instead, so the test can send the simulator
 * commands such as silent, unplug or delay while they work. A test that needs two units in turn
 * scopes the first one in a block before starting the second.
 */
#include "filemanager.h"
#include "jackguard.h"
#include "kestalctlrun.h"
#include "simulatorprocess.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// Three minutes, enough for a full backup or restore of 1200 tracks; also the default timeout of
// kestalctl().
constexpr int LongRunTimeoutMs = 180000;
// Checked as a substring of standard error, so it must match the program's message word for word.
const QString NoUnit = QStringLiteral("No Kestal found on the MIDI ports. Plug it in (USB) and try again.");

// Gives an empty document for an unreadable file. Comparing parsed documents makes two backups
// equal in content even if their bytes differ.
QJsonDocument readJson(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()) : QJsonDocument();
}

} // namespace

// kestalctl's device commands against the simulated Kestal on the private JACK
// server that scripts/run-tests.sh starts.
class TestKestalctlDevice : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void noUnit_data();
    void noUnit();
    void noMidiSystemIsOneLine_data();
    void noMidiSystemIsOneLine();
    void portsNamesThePair_data();
    void portsNamesThePair();
    void doctor_data();
    void doctor();
    void backupThenRestoreLosesNothing();
    void unitWithoutSetlists();
    void unwritableBackupIsSaidOnce();
    void restoreReportsWhatTheUnitChanged();
    void identity_data();
    void identity();
    void silentUnitEndsWithAMessage();
    void unplugDuringRestoreEndsWithAMessage();
    void secondProgramIsTold();
    void lostAnswerIsAskedAgain();

private:
    QString path(const QString& name) const { return folder.filePath(name); }
    // A backup started in the background, once it is reading pads.
    bool startBackup(QProcess& backup, const QString& file, QByteArray& progress) const
    {
        // Same folder and environment as kestalctl(), so relative names and backups end up where
        // the other tests look.
        backup.setWorkingDirectory(folder.path());
        backup.setProcessEnvironment(KestalctlRun::testEnvironment());
        backup.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kestalctl"), {"backup", file});
        if (!backup.waitForStarted())
            return false;
        QElapsedTimer clock;
        clock.start();
        // Standard error is read as it arrives, and reading consumes it, so it is collected in
        // progress for the caller. The loop stops once the pad phase has begun.
        while (!(progress += backup.readAllStandardError()).contains("Reading pads")) {
            // Gives up after 30 s, or at once if the backup has already exited.
            if (clock.hasExpired(30000) || backup.state() == QProcess::NotRunning)
                return false;
            backup.waitForReadyRead(100);
        }
        return true;
    }
    KestalctlRun kestalctl(const QStringList& arguments, int timeoutMs = LongRunTimeoutMs) const
    {
        // The working directory is the temporary folder, so relative file names given as arguments
        // land there.
        return KestalctlRun::start(arguments, folder.path(), timeoutMs);
    }

    // Shared by every slot, so each test uses its own file names.
    QTemporaryDir folder;
};

void TestKestalctlDevice::initTestCase()
{
    // A skip in initTestCase skips every test in the case.
    FOLVAR_SKIP_WITHOUT_JACK();
    QVERIFY(folder.isValid());
}

void TestKestalctlDevice::noUnit_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("ports") << QStringList {"ports"};
    // No simulator is started, so both commands must fail with NoUnit, and the backup must leave
    // no file.
    QTest::newRow("backup") << QStringList {"backup", "nothing.kcf"};
}

void TestKestalctlDevice::noUnit()
{
    QFETCH(QStringList, arguments);

    const KestalctlRun run = kestalctl(arguments, 30000);
    QVERIFY2(run.exitCode == 1, qPrintable(run.describe()));
    QVERIFY2(run.err.contains(NoUnit), qPrintable(run.describe()));
    QVERIFY(!QFile::exists(path("nothing.kcf")));
}

void TestKestalctlDevice::noMidiSystemIsOneLine_data()
{
    // Reuses the two commands of noUnit.
    noUnit_data();
}

// Without an ALSA sequencer and without a JACK server, the MIDI libraries used
// to print some seventy lines of their own before the one that says what to do.
void TestKestalctlDevice::noMidiSystemIsOneLine()
{
    QFETCH(QStringList, arguments);
    // With an ALSA sequencer present, the "no MIDI system" situation cannot be produced.
    if (QFile::exists(QStringLiteral("/dev/snd/seq")))
        QSKIP("This machine has an ALSA sequencer");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Names a JACK server that is not running, so neither MIDI system can be reached.
    environment.insert(QStringLiteral("JACK_DEFAULT_SERVER"), QStringLiteral("folvar-no-such-server"));
    const KestalctlRun run = KestalctlRun::start(arguments, folder.path(), 30000, environment);
    QVERIFY2(run.exitCode == 1, qPrintable(run.describe()));
    // The whole of standard error is compared, so any further line printed by a MIDI library fails
    // the test.
    QCOMPARE(run.err,
             QStringLiteral("kestalctl: No MIDI system is available (neither ALSA nor JACK could be reached). "
                            "Start one, or check that this user may use it, and try again.\n"));
}

void TestKestalctlDevice::portsNamesThePair_data()
{
    QTest::addColumn<QString>("unitOption");
    QTest::addColumn<QString>("expected");
    QTest::newRow("spare") << "--spare"
                           << "Kestal (spare unit): input 0 \"Simulator Out:Kestal Spare Out\"";
    QTest::newRow("master") << "--master"
                            << "Kestal (master unit): input 0 \"Simulator Out:Kestal Master Out\"";
}

void TestKestalctlDevice::portsNamesThePair()
{
    QFETCH(QString, unitOption);
    QFETCH(QString, expected);

    SimulatorProcess unit;
    QVERIFY(unit.start({unitOption}));
    const KestalctlRun run = kestalctl({"ports"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.describe()));
    QVERIFY2(run.out.contains(expected), qPrintable(run.describe()));
}

void TestKestalctlDevice::doctor_data()
{
    QTest::addColumn<QString>("unitOption"); // empty: no unit
    QTest::addColumn<bool>("jackServer");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("with the unit") << "--master" << true << 0
                                   << QStringList {"  JACK server: running", "Kestal: Master unit, firmware ",
                                                   "Nothing stands in the way."};
    QTest::newRow("without it") << "" << true << 1
                                << QStringList {"Kestal: not found", "  1. No Kestal is on the MIDI ports.",
                                                "     Fix: Check that the Kestal is switched on"};
    QTest::newRow("without a JACK server")
        << "" << false << 1
        << QStringList {"  JACK server: not running", "  MIDI API in use: jack",
                        "  1. No MIDI system is running: no ALSA sequencer and no JACK server."};
}

// The doctor's findings go to standard output whether or not a unit is found.
void TestKestalctlDevice::doctor()
{
    QFETCH(QString, unitOption);
    QFETCH(bool, jackServer);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    if (QFile::exists(QStringLiteral("/dev/snd/seq")))
        QSKIP("This machine has an ALSA sequencer; the cases are written for JACK alone");

    SimulatorProcess unit;
    // The no-unit rows start no simulator.
    if (!unitOption.isEmpty())
        QVERIFY(unit.start({unitOption}));
    QProcessEnvironment environment = KestalctlRun::testEnvironment();
    if (!jackServer)
        environment.insert(QStringLiteral("JACK_DEFAULT_SERVER"), QStringLiteral("folvar-no-such-server"));
    const KestalctlRun run = KestalctlRun::start({"doctor"}, folder.path(), 60000, environment);
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.describe()));
    const QStringList out = run.out.split(QLatin1Char('\n'));
    // Each expected text must start some printed line, in any order, so lines such as the firmware
    // number can go on past it.
    for (const QString& line : std::as_const(lines)) {
        const bool present =
            std::any_of(out.cbegin(), out.cend(), [&line](const QString& printed) { return printed.startsWith(line); });
        QVERIFY2(present, qPrintable(line + QStringLiteral("\n") + run.describe()));
    }
}

// The file's name and the system's reason, in one line; no log warning repeats it.
void TestKestalctlDevice::unwritableBackupIsSaidOnce()
{
    SimulatorProcess unit;
    QVERIFY(unit.start({"--spare"}));
    // The parent folder does not exist, so writing the backup must fail.
    const QString target = path(QStringLiteral("no-such-folder/backup.kcf"));
    const KestalctlRun run = kestalctl({"backup", target});
    QVERIFY2(run.exitCode == 1, qPrintable(run.describe()));
    const QString said = QStringLiteral("kestalctl: Cannot write %1: ").arg(target);
    // Exactly one occurrence; the system's reason after the colon is not checked.
    QVERIFY2(run.err.count(said) == 1, qPrintable(run.describe()));
    // No warning line may repeat the failure.
    QVERIFY2(!run.err.contains(QLatin1String("warning:")), qPrintable(run.describe()));
}

// The whole of a full unit goes to a file, from the file to a unit that held
// nothing, and from that unit to a second file equal to the first.
void TestKestalctlDevice::backupThenRestoreLosesNothing()
{
    QElapsedTimer clock;
    // Timings are only logged at the end, never asserted.
    clock.start();
    {
        SimulatorProcess full;
        // The demo unit is expected to hold 80 pads and 10 setlists of 120 tracks each.
        QVERIFY(full.start({"--spare", "--demo"}));
        const KestalctlRun backup = kestalctl({"backup", "first.kcf"});
        QVERIFY2(backup.exitCode == 0, qPrintable(backup.describe()));
        QVERIFY2(backup.out.contains("80 pads, 10 setlists with 1200 tracks"), qPrintable(backup.describe()));
        QVERIFY(backup.err.contains("Reading setlist 10/10"));
    }
    const qint64 backupMs = clock.restart();

    FileManager files;
    QList<setlist> setlists;
    QList<pad> pads;
    ConfigParams config;
    // The file is read back with FileManager, so its content is checked independently of
    // kestalctl's own report.
    QVERIFY(files.importSetlistInJSON(path("first.kcf"), setlists));
    QVERIFY(files.importPadsInJSON(path("first.kcf"), pads));
    QVERIFY(files.importConfigInJSON(path("first.kcf"), config));
    QCOMPARE(setlists.size(), 10);
    for (const setlist& list : std::as_const(setlists))
        QCOMPARE(list.tracks.size(), 120);
    // The last track of the last setlist and the last pad are spot checks that nothing was cut
    // short.
    QCOMPARE(setlists.at(9).tracks.at(119).name, QStringLiteral("Stand By 5"));
    QCOMPARE(pads.size(), 80);
    QCOMPARE(pads.at(79).name, QStringLiteral("END"));
    QCOMPARE(config.brightness, 80u);

    SimulatorProcess spare;
    QVERIFY(spare.start({"--spare"}));
    // A fresh spare starts empty, which the backup made before the restore must reflect.
    QVERIFY(spare.state().contains("setlists 0 tracks 0"));
    const KestalctlRun restore = kestalctl({"restore", "first.kcf"});
    QVERIFY2(restore.exitCode == 0, qPrintable(restore.describe()));
    QVERIFY2(restore.out.contains("10 setlists, 80 pads, configuration; the read-back matches."),
             qPrintable(restore.describe()));
    const qint64 restoreMs = clock.restart();
    // The simulator's own state line must show the restored configuration and all 1200 tracks.
    QVERIFY(spare.state().contains("config 1/1/80/2/1 setlists 10 tracks 1200"));
    // What the unit held before is kept in the backups folder.
    const QRegularExpressionMatch saved =
        QRegularExpression(QStringLiteral("Backup of the unit saved to (.*-before-transfer\\.kcf)\\."))
            .match(restore.err);
    QVERIFY2(saved.hasMatch(), qPrintable(restore.describe()));
    // The pre-transfer backup must land in the test data folder, not in the user's.
    QVERIFY(saved.captured(1).startsWith(KestalctlRun::backupFolder()));
    QList<setlist> before;
    QVERIFY(FileManager().importSetlistInJSON(saved.captured(1), before));
    // The spare held nothing before the transfer, so its backup holds no setlist.
    QVERIFY(before.isEmpty());

    const KestalctlRun again = kestalctl({"backup", "second.kcf"});
    QVERIFY2(again.exitCode == 0, qPrintable(again.describe()));
    // A second backup of the restored unit must equal the first file.
    QCOMPARE(readJson(path("second.kcf")), readJson(path("first.kcf")));
    qInfo("backup %lld ms, restore %lld ms, second backup %lld ms", backupMs, restoreMs, clock.elapsed());
}

// A count of zero ends a read without a completion signal: the backup must
// neither hang nor fail, and its file restores the rest.
void TestKestalctlDevice::unitWithoutSetlists()
{
    SimulatorProcess unit;
    QVERIFY(unit.start({"--spare"}));
    // A unit without setlists must still finish within 60 s.
    const KestalctlRun backup = kestalctl({"backup", "no-setlists.kcf"}, 60000);
    QVERIFY2(backup.exitCode == 0, qPrintable(backup.describe()));
    QVERIFY2(backup.out.contains("80 pads, 0 setlists with 0 tracks"), qPrintable(backup.describe()));

    const KestalctlRun restore = kestalctl({"restore", "no-setlists.kcf"}, 60000);
    QVERIFY2(restore.exitCode == 0, qPrintable(restore.describe()));
    // Setlists are skipped with a note on standard error, while pads and configuration are still
    // written and verified.
    QVERIFY2(restore.err.contains("Skipping setlists: no-setlists.kcf holds no setlist."),
             qPrintable(restore.describe()));
    QVERIFY2(restore.out.contains("80 pads, configuration; the read-back matches."), qPrintable(restore.describe()));
}

void TestKestalctlDevice::restoreReportsWhatTheUnitChanged()
{
    setlist list;
    list.name = QStringLiteral("Accents");
    track song;
    song.name = QStringLiteral("Café");
    song.bpm = QStringLiteral("120");
    list.tracks = {song};
    FileManager files;
    // A file holding one setlist whose only track name has an accented letter.
    QVERIFY(files.writeDataFile(path("accents.kcf"), files.formatSetlistToJSON({list}), {}, {}));

    SimulatorProcess unit;
    QVERIFY(unit.start({"--spare"}));
    // --setlists limits the restore to setlists. The read-back differs, so the run exits 1 and
    // prints nothing on standard output.
    const KestalctlRun run = kestalctl({"restore", "accents.kcf", "--setlists"});
    QVERIFY2(run.exitCode == 1, qPrintable(run.describe()));
    QVERIFY2(run.err.contains("setlist 1 track 1 name: sent \"Café\" read back \"Cafe\""), qPrintable(run.describe()));
    QVERIFY2(run.err.contains("1 difference(s)"), qPrintable(run.describe()));
    QVERIFY(run.out.isEmpty());

    // The unit against the file, and against the backup the restore made.
    const KestalctlRun file = kestalctl({"diff", "unit", "accents.kcf"});
    QVERIFY2(file.exitCode == 1, qPrintable(file.describe()));
    // In diff output, A is the first operand (the unit) and B the second (the file).
    QVERIFY2(file.out.startsWith("setlist 1 track 1 name: \"Cafe\" in A, \"Café\" in B\n"),
             qPrintable(file.describe()));
    // Standard error notes that the pads are left out of the comparison.
    QVERIFY2(file.err.contains("The pads are not compared: only the Kestal"), qPrintable(file.describe()));

    // backup:1 is compared with the unit as JSON; the restore added the setlist, so exactly one
    // "added" difference naming it is expected.
    const KestalctlRun backup = kestalctl({"diff", "backup:1", "unit", "--format", "json"});
    QVERIFY2(backup.exitCode == 1, qPrintable(backup.describe()));
    const QJsonArray differences = QJsonDocument::fromJson(backup.out.toUtf8()).object().value("differences").toArray();
    QVERIFY2(differences.size() == 1, qPrintable(backup.describe()));
    QCOMPARE(differences.first().toObject().value("kind").toString(), QStringLiteral("added"));
    QCOMPARE(differences.first().toObject().value("b").toString(), QStringLiteral("\"Accents\""));

    const KestalctlRun same = kestalctl({"diff", "unit", "unit"});
    // A unit compared with itself has no differences and exits 0.
    QVERIFY2(same.exitCode == 0, qPrintable(same.describe()));
}

void TestKestalctlDevice::identity_data()
{
    QTest::addColumn<QStringList>("operands");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<bool>("defaultDate");

    QTest::newRow("serial and date code") << QStringList {"41", "1700000000"} << "41" << false;
    // The largest 32-bit serial, 4294967295, with no date code given, so the date code must be the
    // current time.
    QTest::newRow("largest serial, date code now") << QStringList {"4294967295"} << "4294967295" << true;
}

void TestKestalctlDevice::identity()
{
    QFETCH(QStringList, operands);
    QFETCH(QString, serial);
    QFETCH(bool, defaultDate);

    SimulatorProcess unit;
    QVERIFY(unit.start({"--spare", "--demo"}));
    // The run is bracketed by two clock readings so that a default date code can be checked to lie
    // between them.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const KestalctlRun run = kestalctl(QStringList {"identity"} + operands);
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    QVERIFY2(run.exitCode == 0, qPrintable(run.describe()));
    // The demo unit's earlier identity is printed on standard error before the change.
    QVERIFY2(run.err.contains("Before: serial 250001, date code 2509"), qPrintable(run.describe()));

    const QString state = unit.state();
    QVERIFY2(state.contains(QStringLiteral("serial %1 ").arg(serial)), qPrintable(state));
    // Takes the number after " date " up to the next space in the simulator's state line.
    const qint64 dateCode = state.section(QStringLiteral(" date "), 1).section(QLatin1Char(' '), 0, 0).toLongLong();
    if (defaultDate)
        QVERIFY2(dateCode >= before && dateCode <= after, qPrintable(state));
    else
        QCOMPARE(dateCode, operands.at(1).toLongLong());
    // Standard output must report what the unit reads back after writing.
    QVERIFY(run.out.contains(QStringLiteral("the unit reads back serial %1, date code %2").arg(serial).arg(dateCode)));
}

void TestKestalctlDevice::silentUnitEndsWithAMessage()
{
    SimulatorProcess unit;
    QVERIFY(unit.start({"--spare", "--demo"}));
    // The simulator stops answering, so the backup must end with a timeout message and leave no
    // file.
    unit.command(QStringLiteral("silent"));
    const KestalctlRun run = kestalctl({"backup", "silent.kcf"}, 30000);
    QVERIFY2(run.exitCode == 1, qPrintable(run.describe()));
    QVERIFY2(run.err.contains("The Kestal did not answer within 4 seconds."), qPrintable(run.describe()));
    QVERIFY(!QFile::exists(path("silent.kcf")));
}

void TestKestalctlDevice::unplugDuringRestoreEndsWithAMessage()
{
    {
        SimulatorProcess full;
        QVERIFY(full.start({"--spare", "--demo"}));
        // First a complete file is made from a demo unit, to restore onto an empty spare.
        QCOMPARE(kestalctl({"backup", "to-unplug.kcf"}).exitCode, 0);
    }
    SimulatorProcess unit;
    QVERIFY(unit.start({"--spare"}));
    QProcess restore;
    restore.setWorkingDirectory(folder.path());
    restore.setProcessEnvironment(KestalctlRun::testEnvironment());
    restore.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kestalctl"), {"restore", "to-unplug.kcf"});
    QVERIFY(restore.waitForStarted());
    QByteArray progress;
    // Polls standard error until the setlist phase has begun, keeping what was read for the final
    // check.
    QTRY_VERIFY_WITH_TIMEOUT((progress += restore.readAllStandardError()).contains("Writing setlists..."), 20000);
    // The unit disappears in the middle of writing setlists.
    unit.command(QStringLiteral("unplug"));
    QVERIFY(restore.waitForFinished(30000));
    // Joins what the wait already consumed with what is left.
    const QString err = QString::fromLocal8Bit(progress + restore.readAllStandardError());
    QVERIFY2(restore.exitCode() == 1, qPrintable(err));
    QVERIFY2(err.contains("The Kestal was disconnected during the operation."), qPrintable(err));
    // Besides the disconnect, the run must say that the unit may hold a partial setlist write.
    QVERIFY2(err.contains("Writing the setlists did not complete: the Kestal may hold only part of it."),
             qPrintable(err));
}

// While one program talks to the unit, a second one is told who, and leaves
// the unit alone: the first one's copy is whole.
void TestKestalctlDevice::secondProgramIsTold()
{
    SimulatorProcess unit;
    QVERIFY(unit.start({"--spare", "--demo"}));
    // Slow enough that the first backup still runs when the second starts:
    // 180 button records take 9 s.
    unit.command(QStringLiteral("delay 50"));
    QProcess first;
    QByteArray progress;
    // On failure, the progress collected so far is shown as the message.
    QVERIFY2(startBackup(first, "first-of-two.kcf", progress), progress.constData());
    const KestalctlRun second = kestalctl({"backup", "second-of-two.kcf"}, 30000);
    QVERIFY2(second.exitCode == 1, qPrintable(second.describe()));
    // The second run must name the first run's process ID and leave without writing a file.
    QVERIFY2(second.err.contains(
                 QStringLiteral("Another program (PID %1, kestalctl) is using the Kestal").arg(first.processId())),
             qPrintable(second.describe()));
    QVERIFY(!QFile::exists(path("second-of-two.kcf")));
    // The first backup must still complete, exit 0 and report the full content.
    QVERIFY(first.waitForFinished(LongRunTimeoutMs));
    QVERIFY2(first.exitCode() == 0, (progress + first.readAllStandardError()).constData());
    QVERIFY(first.readAllStandardOutput().contains("80 pads, 10 setlists with 1200 tracks"));
}

// One answer never comes: the request is made again and the backup completes
// on its own, whole.
void TestKestalctlDevice::lostAnswerIsAskedAgain()
{
    SimulatorProcess unit;
    QVERIFY(unit.start({"--spare", "--demo"}));
    QProcess backup;
    QByteArray progress;
    // A delay of 20 keeps the backup in its pad phase long enough for the next command to arrive.
    unit.command(QStringLiteral("delay 20"));
    QVERIFY2(startBackup(backup, "lost-answer.kcf", progress), progress.constData());
    // fail-echo is sent while the pads are being read; the delay is then removed so the rest of
    // the backup runs quickly.
    unit.command(QStringLiteral("fail-echo"));
    unit.command(QStringLiteral("delay 0"));
    QVERIFY(backup.waitForFinished(LongRunTimeoutMs));
    const QString err = QString::fromLocal8Bit(progress + backup.readAllStandardError());
    QVERIFY2(backup.exitCode() == 0, qPrintable(err));
    // The lost answer must show up as one retry of the pads, not as a failure.
    QVERIFY2(err.contains(QStringLiteral("Retrying the pads…")), qPrintable(err));
    QList<setlist> setlists;
    QList<pad> pads;
    // The file must still hold all 80 pads and 10 setlists of 120 tracks.
    QVERIFY(FileManager().importSetlistInJSON(path("lost-answer.kcf"), setlists));
    QVERIFY(FileManager().importPadsInJSON(path("lost-answer.kcf"), pads));
    QCOMPARE(pads.size(), 80);
    QCOMPARE(setlists.size(), 10);
    for (const setlist& list : std::as_const(setlists))
        QCOMPARE(list.tracks.size(), 120);
}

QTEST_GUILESS_MAIN(TestKestalctlDevice)
#include "tst_kestalctldevice.moc"
