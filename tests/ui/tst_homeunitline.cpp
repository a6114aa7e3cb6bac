// The home page's line about the unit: which one is connected, or why none is
// found, with the whole account behind "Details".
#include "unitlinewatch.h"
#include "unitlock.h"
#include "windowbench.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

// Two tests. The first drives a full window through four situations and reads the home page's hint
// label and its Details panel. The second watches a UnitLineWatch built straight on a session,
// while a UnitLock in this process holds the unit.
class TestHomeUnitLine : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void windowNamesTheUnitOrTheCause_data();
    void windowNamesTheUnitOrTheCause();
    void unitHeldByAnotherProgram();

private:
    // Its path becomes XDG_RUNTIME_DIR for the whole run, so it is a member of the test object and
    // outlives every test function rather than just initTestCase.
    QTemporaryDir runtime;
};

void TestHomeUnitLine::initTestCase()
{
    QVERIFY(runtime.isValid());
    // The unit's lock lives in the runtime folder; the test keeps its own.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    // Test mode points QStandardPaths at test locations, so nothing the window stores lands in the
    // user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    // Debug and info output of every category whose name starts with "midi" is dropped, which
    // keeps the polling traffic out of the test log.
    QLoggingCategory::setFilterRules(QStringLiteral("midi*.debug=false\nmidi*.info=false"));
}

// The situation chooses what is done to the bench below. The line is the prefix the hint must
// reach. inDetails is text the Details account must contain; when it is empty, the Details button
// must stay hidden.
void TestHomeUnitLine::windowNamesTheUnitOrTheCause_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("inDetails");

    // The situation is empty, so none of the branches below fire and no port is ever named.
    QTest::newRow("nothing plugged") << ""
                                     << "No Kestal is on the MIDI ports."
                                     << "USB data cable";
    QTest::newRow("ports cannot be listed") << "list error"
                                            << "The MIDI system cannot list its ports."
                                            << "sequencer went away";
    QTest::newRow("ports fail to open") << "open error"
                                        << "The Kestal's ports could not be opened: used by another program?"
                                        << "Failed to open";
    // Nothing is expected in the details, so this row checks that the button is hidden and then
    // returns before looking at the account.
    QTest::newRow("unit connected") << "plugged"
                                    << "Spare unit, serial number 250001"
                                    << "";
}

void TestHomeUnitLine::windowNamesTheUnitOrTheCause()
{
    QFETCH(QString, situation);
    QFETCH(QString, line);
    QFETCH(QString, inDetails);
    WindowBench bench;
    // The watch is found inside the window by type and given an interval of 20, so the hint can
    // catch up well within the wait below.
    bench.window->findChild<UnitLineWatch*>()->setInterval(20);
    bench.window->show();
    bench.device.seedDemo();
    // This serial number is the one the "unit connected" row expects to read in the line.
    bench.device.serialNumber = 250001;
    if (situation == "list error")
        bench.ports->setEnumerationError(QStringLiteral("sequencer went away"));
    // Input port 0 refuses to open. The unit is still plugged just below, so that there is a port
    // to fail.
    if (situation == "open error")
        bench.ports->setFailingPorts(MidiPortBackend::Direction::Input, {0});
    if (situation == "open error" || situation == "plugged")
        bench.plug();

    auto* hint = bench.widget<QLabel>("label_homeHint");
    // The wait retries for up to 20000 ms and prints the current hint on failure. startsWith lets
    // the line carry more text after the expected part.
    QTRY_VERIFY2_WITH_TIMEOUT(hint->text().startsWith(line), qPrintable(hint->text()), 20000);
    auto* details = bench.widget<QPushButton>("push_homeDetails");
    // isVisibleTo is taken relative to the window, so the button must be visible exactly when the
    // row expects a details text.
    QCOMPARE(details->isVisibleTo(bench.window.get()), !inDetails.isEmpty());
    if (inDetails.isEmpty())
        return;
    auto* account = bench.widget<QPlainTextEdit>("text_homeDetails");
    // The account stays folded until Details is clicked, and the click must open it.
    QVERIFY(!account->isVisibleTo(bench.window.get()));
    details->click();
    QVERIFY(account->isVisibleTo(bench.window.get()));
    QVERIFY2(account->toPlainText().contains(inDetails), qPrintable(account->toPlainText()));
}

// Another program talking to the unit is said on the line, with its process.
void TestHomeUnitLine::unitHeldByAnotherProgram()
{
    SimulatedKestal device;
    auto backend = std::make_unique<SimulatedPortBackend>(&device);
    SimulatedPortBackend* ports = backend.get();
    ports->setShared(true);
    // The session is built without a window and takes ownership of the backend, while ports keeps
    // a raw pointer to it for the calls below.
    Kestal session(std::move(backend));
    session.midiManager()->setPollInterval(10);
    // The spy counts changed signals, so the test can check that the watch announced the new line
    // and did not only return it.
    UnitLineWatch watch(&session);
    QSignalSpy changes(&watch, &UnitLineWatch::changed);

    // The lock is taken under the input port's name before any port appears, so the session finds
    // it already held when it first sees the unit.
    UnitLock otherProgram;
    QVERIFY(otherProgram.acquire(QStringLiteral("Kestal Spare In")));
    ports->setPortNames({QStringLiteral("Kestal Spare In")}, {QStringLiteral("Kestal Spare Out")});
    // The lock holder is this very process, so the PID the line names is the test's own.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    QTRY_VERIFY2(watch.line().startsWith(QStringLiteral("Another program (PID ") + pid), qPrintable(watch.line()));
    QVERIFY(!changes.isEmpty());

    // Once the lock is released, the line must turn to the connected text within 20000 ms and
    // leave no details behind.
    otherProgram.release();
    QTRY_VERIFY_WITH_TIMEOUT(watch.line().startsWith(QStringLiteral("Spare unit")), 20000);
    QVERIFY(watch.details().isEmpty());
}

QTEST_MAIN(TestHomeUnitLine)
#include "tst_homeunitline.moc"
