// Without a display the program must say so in one line and end with status 1,
// instead of Qt's abort with a core dump.
#include "displaycheck.h"

#include <QProcess>
#include <QtTest>

namespace {
// The variables by which missingDisplayMessage judges whether a display exists.
const QStringList DisplayVariables = {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                                      QStringLiteral("QT_QPA_PLATFORM")};

// Starts from the test's own environment with every display variable removed, so the outcome does
// not depend on the session running the tests.
QProcessEnvironment environmentWithoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : DisplayVariables)
        environment.remove(name);
    return environment;
}
} // namespace

class TestNoDisplay : public QObject {
    Q_OBJECT

private slots:
    void displayFromEnvironment_data();
    void displayFromEnvironment();
    void programWithoutDisplaySaysSoAndEnds();
};

void TestNoDisplay::displayFromEnvironment_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("refused");

    // "refused" means a non-empty message. With nothing set, the program must refuse.
    QTest::newRow("nothing set") << QString() << QString() << true;
    QTest::newRow("an X display") << "DISPLAY"
                                  << ":0" << false;
    QTest::newRow("a Wayland display") << "WAYLAND_DISPLAY"
                                       << "wayland-0" << false;
    QTest::newRow("a platform given") << "QT_QPA_PLATFORM"
                                      << "offscreen" << false;
    // DISPLAY is set but empty, and that still counts as no display.
    QTest::newRow("an empty DISPLAY") << "DISPLAY" << QString() << true;
}

void TestNoDisplay::displayFromEnvironment()
{
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QFETCH(bool, refused);

    QProcessEnvironment environment = environmentWithoutDisplay();
    // The "nothing set" row has no variable name, so nothing is inserted.
    if (!variable.isEmpty())
        environment.insert(variable, value);
    QCOMPARE(!missingDisplayMessage(environment).isEmpty(), refused);
}

void TestNoDisplay::programWithoutDisplaySaysSoAndEnds()
{
    QProcess program;
    program.setProcessEnvironment(environmentWithoutDisplay());
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/folvar-configurator"));
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    // The program must end by itself within 10 s, rather than wait or hang.
    QVERIFY2(program.waitForFinished(10000), "the program did not end without a display");

    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    // stderr must be exactly the message for this environment plus one newline, so nothing else,
    // such as Qt's own abort text, may be written.
    QCOMPARE(errors, missingDisplayMessage(environmentWithoutDisplay()) + QLatin1Char('\n'));
    QVERIFY(errors.contains(QStringLiteral("desktop session")));
    QVERIFY(errors.contains(QStringLiteral("make demo")));
    QVERIFY(errors.contains(QStringLiteral("kestalctl")));
    // Nothing may go to stdout.
    QVERIFY(program.readAllStandardOutput().isEmpty());
}

QTEST_GUILESS_MAIN(TestNoDisplay)
#include "tst_nodisplay.moc"
