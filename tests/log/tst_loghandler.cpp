/*
 * Tests the log handler in two ways. formatLogLine is called directly with fixed times and
 * contexts to check the line layout. The logprobe program is run as a child process with
 * XDG_DATA_HOME and TMPDIR pointed into a sandbox, so its log file can be found and read. runProbe
 * gives each mode its own run folder and collects every .txt log under both the data and temporary
 * log folders, so a test can assert exactly one file was made and where.
 */
#include "loghandler.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

class TestLogHandler : public QObject {
    Q_OBJECT

private slots:
    void lineFormat_data();
    void lineFormat();
    void fileNamedFromTheRepository_data();
    void fileNamedFromTheRepository();
    void lineWithoutContext();
    void startupLinesNameTheFile();
    void fallsBackToTemporaryFolder();
    void linesFromManyThreadsStayIntact();
    void fatalMessageIsWrittenThenAborts();

private:
    struct ProbeRun {
        QProcess::ExitStatus exitStatus = QProcess::NormalExit;
        QStringList logFiles; // every log file the run left under the data and temporary folders
    };
    ProbeRun runProbe(const QString& mode, bool dataFolderUsable);
    static QStringList readLines(const QString& path);

    // One sandbox for the whole class; runProbe separates runs by mode name, so two runs of the
    // same mode would share folders.
    QTemporaryDir sandbox;
};

void TestLogHandler::lineFormat_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("level");

    QTest::newRow("debug") << int(QtDebugMsg) << "DEBG";
    QTest::newRow("info") << int(QtInfoMsg) << "INFO";
    QTest::newRow("warning") << int(QtWarningMsg) << "WARN";
    QTest::newRow("critical") << int(QtCriticalMsg) << "CRIT";
    QTest::newRow("fatal") << int(QtFatalMsg) << "FATL";
    // A type outside QtMsgType gets an empty level tag rather than failing.
    QTest::newRow("unknown type") << 42 << "";
}

void TestLogHandler::lineFormat()
{
    QFETCH(int, type);
    QFETCH(QString, level);

    // The context's function name does not appear in the expected line; only category, message,
    // file and line number do.
    const QMessageLogContext context("kestal.cpp", 128, "Kestal::send", "midi.kestal");
    const QString line =
        formatLogLine(static_cast<QtMsgType>(type), context, QStringLiteral("Command sent"), QTime(9, 5, 7));
    QCOMPARE(line, QStringLiteral("[09:05:07][%1][midi.kestal]: Command sent (kestal.cpp:128)").arg(level));
}

void TestLogHandler::fileNamedFromTheRepository_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("shown");
    // Files under FOLVAR_SOURCE_DIR and paths that climb with ../ are both shown from src onward;
    // a bare file name or an outside path is shown as given.
    QTest::newRow("in the repository") << QByteArray(FOLVAR_SOURCE_DIR "/src/device/kestal.cpp")
                                       << "src/device/kestal.cpp";
    QTest::newRow("relative to the build folder")
        << QByteArray("../../../src/ui/mainwindow.cpp") << "src/ui/mainwindow.cpp";
    QTest::newRow("file name only") << QByteArray("kestal.cpp") << "kestal.cpp";
    QTest::newRow("outside the repository")
        << QByteArray("/usr/include/qt6/QtCore/qstring.h") << "/usr/include/qt6/QtCore/qstring.h";
    // This path only starts with the repository path, followed by "-old", so it is not inside it
    // and keeps its full path.
    QTest::newRow("a folder beside the repository's")
        << QByteArray(FOLVAR_SOURCE_DIR "-old/main.cpp") << FOLVAR_SOURCE_DIR "-old/main.cpp";
}

void TestLogHandler::fileNamedFromTheRepository()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, shown);
    const QMessageLogContext context(file.constData(), 7, "f", "midi");
    QVERIFY(formatLogLine(QtInfoMsg, context, QStringLiteral("x"), QTime(0, 0))
                .endsWith(QStringLiteral("(%1:7)").arg(shown)));
}

void TestLogHandler::lineWithoutContext()
{
    const QMessageLogContext context;
    QCOMPARE(formatLogLine(QtInfoMsg, context, QStringLiteral("text"), QTime(23, 59, 0)),
             QStringLiteral("[23:59:00][INFO][]: text (:0)"));
}

QStringList TestLogHandler::readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Empty lines are skipped, so a trailing newline adds none; a file that cannot be opened gives
    // an empty list.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TestLogHandler::ProbeRun TestLogHandler::runProbe(const QString& mode, bool dataFolderUsable)
{
    const QString runFolder = sandbox.path() + QLatin1Char('/') + mode;
    QDir().mkpath(runFolder + QStringLiteral("/tmp"));
    QString dataHome = runFolder + QStringLiteral("/data");
    if (!dataFolderUsable) {
        // A regular file where the data folder's parent should be: no folder can be made there.
        QFile blocker(runFolder + QStringLiteral("/blocker"));
        // Opening with WriteOnly creates the empty file, and XDG_DATA_HOME then points beneath it,
        // so the probe cannot create its data folder.
        blocker.open(QIODevice::WriteOnly);
        dataHome = blocker.fileName() + QStringLiteral("/data");
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    environment.insert(QStringLiteral("TMPDIR"), runFolder + QStringLiteral("/tmp"));
    QProcess probe;
    probe.setProcessEnvironment(environment);
    // logprobe is expected beside the test binary, and the wait is capped at 30 seconds.
    probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/logprobe"), {mode});
    probe.waitForFinished(30000);

    ProbeRun run;
    run.exitStatus = probe.exitStatus();
    // Both places a log may land: the organization and application folders under the data home,
    // and the fallback under the temporary folder.
    const QStringList folders = {dataHome + QStringLiteral("/Folvar Controllers/Folvar Configurator/logs"),
                                 runFolder + QStringLiteral("/tmp/FolvarConfigurator/logs")};
    for (const QString& folder : folders) {
        const QStringList names = QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files);
        for (const QString& name : names)
            run.logFiles << folder + QLatin1Char('/') + name;
    }
    return run;
}

void TestLogHandler::startupLinesNameTheFile()
{
    const ProbeRun run = runProbe(QStringLiteral("startup"), true);
    QCOMPARE(run.logFiles.size(), 1);
    const QString path = run.logFiles.first();
    QVERIFY(path.contains(QStringLiteral("/data/Folvar Controllers/Folvar Configurator/logs/")));
    // The file name is eight digits, an underscore and six digits, then .txt.
    QVERIFY(QRegularExpression(QStringLiteral("/\\d{8}_\\d{6}\\.txt$")).match(path).hasMatch());

    const QStringList lines = readLines(path);
    QCOMPARE(lines.size(), 2);
    const QRegularExpression first(QStringLiteral(
        "^\\[\\d\\d:\\d\\d:\\d\\d\\]\\[INFO\\]\\[default\\]: Folvar Configurator starting \\(.+:\\d+\\)$"));
    QVERIFY2(first.match(lines.at(0)).hasMatch(), qPrintable(lines.at(0)));
    // The second line must hold the same full path the test found on disk.
    QVERIFY2(lines.at(1).contains(QStringLiteral("]: Log file: ") + path + QStringLiteral(" (")),
             qPrintable(lines.at(1)));
}

void TestLogHandler::fallsBackToTemporaryFolder()
{
    const ProbeRun run = runProbe(QStringLiteral("fallback"), false);
    QCOMPARE(run.logFiles.size(), 1);
    QVERIFY2(run.logFiles.first().contains(QStringLiteral("/tmp/FolvarConfigurator/logs/")),
             qPrintable(run.logFiles.first()));
    QCOMPARE(readLines(run.logFiles.first()).size(), 2);
}

void TestLogHandler::linesFromManyThreadsStayIntact()
{
    const ProbeRun run = runProbe(QStringLiteral("threads"), true);
    QCOMPARE(run.logFiles.size(), 1);
    // mid(2) drops the two start-up lines, leaving only thread lines.
    const QStringList lines = readLines(run.logFiles.first()).mid(2);

    const QRegularExpression intact(QStringLiteral(
        "^\\[\\d\\d:\\d\\d:\\d\\d\\]\\[INFO\\]\\[default\\]: thread (\\d) line (\\d+) with some padding to make "
        "the line longer \\(.+logprobe\\.cpp:\\d+\\)$"));
    QSet<QString> seen;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = intact.match(line);
        // Every line must match whole, so no two threads' writes were mixed within a line.
        QVERIFY2(match.hasMatch(), qPrintable(line));
        seen.insert(match.captured(1) + QLatin1Char('/') + match.captured(2));
    }
    // 8 threads by 300 lines, as in logprobe. Equal counts of distinct pairs and of lines mean no
    // line was lost or written twice.
    QCOMPARE(seen.size(), 8 * 300);
    QCOMPARE(lines.size(), 8 * 300);
}

void TestLogHandler::fatalMessageIsWrittenThenAborts()
{
    const ProbeRun run = runProbe(QStringLiteral("fatal"), true);
    // qFatal ends the probe with a crash exit, yet the last line in the file is the fatal message,
    // so it was written before the abort.
    QCOMPARE(run.exitStatus, QProcess::CrashExit);
    QCOMPARE(run.logFiles.size(), 1);
    const QStringList lines = readLines(run.logFiles.first());
    QVERIFY(!lines.isEmpty());
    QVERIFY2(lines.last().contains(QStringLiteral("[FATL][default]: fatal message (")), qPrintable(lines.last()));
}

QTEST_GUILESS_MAIN(TestLogHandler)
#include "tst_loghandler.moc"
