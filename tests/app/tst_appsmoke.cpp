// The real program on the xcb platform of a private X server: it starts, stays
// up, and on SIGTERM (as a desktop sends at logout) ends through its event
// loop, so that its settings are saved and its log is closed.
#include "xvfbserver.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The program must still be running this long after its start; ending sooner fails the test.
constexpr int AliveMs = 5000;
// Time allowed between SIGTERM and the program's end.
constexpr int QuitLimitMs = 10000;
} // namespace

class TestAppSmoke : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void startsOnXcbAndQuitsCleanlyOnSigterm();

private:
    QString logText(const QTemporaryDir& home) const;

    // Started once in initTestCase; its display() becomes the program's DISPLAY.
    XvfbServer xvfb;
};

void TestAppSmoke::initTestCase()
{
    // Without Xvfb the whole test is skipped rather than failed.
    if (!XvfbServer::isInstalled())
        QSKIP("Xvfb is not installed (scripts/install-deps.sh installs it)");
    QString error;
    QVERIFY2(xvfb.start(error), qPrintable(error));
}

QString TestAppSmoke::logText(const QTemporaryDir& home) const
{
    // The path follows XDG_DATA_HOME, which the test points into the temporary home. Unless
    // exactly one log file exists, the result is empty and the log checks below fail.
    const QDir logs(home.filePath(QStringLiteral("data/Folvar Controllers/Folvar Configurator/logs")));
    const QStringList files = logs.entryList({QStringLiteral("*.txt")}, QDir::Files);
    if (files.size() != 1)
        return QString();
    QFile file(logs.filePath(files.first()));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void TestAppSmoke::startsOnXcbAndQuitsCleanlyOnSigterm()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), xvfb.display());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // HOME and the XDG folders lie in the temporary folder, so the settings and the log checked
    // below are written there and nowhere else.
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    // Dropped so the program does not take the session's X authority file to the private server.
    environment.remove(QStringLiteral("XAUTHORITY"));

    QProcess program;
    program.setProcessEnvironment(environment);
    // The program's stderr passes through to the test's output; stdout stays in the process and is
    // not read.
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/folvar-configurator"));
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    // waitForFinished returns false when the program is still running after AliveMs, which is the
    // wanted case.
    QVERIFY2(!program.waitForFinished(AliveMs), "the program ended within 5 s of its start");

    program.terminate(); // SIGTERM
    QVERIFY2(program.waitForFinished(QuitLimitMs), "the program did not end after SIGTERM");
    // NormalExit with code 0 means the program handled the signal and returned from its event
    // loop, rather than being ended by it.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    const QString log = logText(home);
    QVERIFY2(log.contains(QStringLiteral("Platform: xcb")), qPrintable(log));
    // trimmed drops the trailing newline and section(-1) takes the last line, so "stopping" must
    // be the very last thing logged.
    QVERIFY2(log.trimmed().section(QLatin1Char('\n'), -1).contains(QStringLiteral("Folvar Configurator stopping")),
             qPrintable(log));

    // The window found no stored folder and offered the documents folder; closing saved it.
    const QSettings settings(home.filePath(QStringLiteral("config/FolvarControllers/FolvarConfigurator.conf")),
                             QSettings::IniFormat);
    // The settings file lies under XDG_CONFIG_HOME, in the organization's folder under the
    // application's name.
    QCOMPARE(settings.value(QStringLiteral("lastDirectory")).toString(), home.filePath(QStringLiteral("Documents")));
}

QTEST_GUILESS_MAIN(TestAppSmoke)
#include "tst_appsmoke.moc"
