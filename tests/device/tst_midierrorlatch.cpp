#include "midierrorlatch.h"

#include <QTest>

// RtMidi's error reports, held for the call that caused them.
class TestMidiErrorLatch : public QObject {
    Q_OBJECT

private slots:
    void errorGoesToTheCallThatCausedIt();
    void errorBetweenCallsIsLoggedNotLost();
    void warningSaidOnceUntilForgotten();
};

void TestMidiErrorLatch::errorGoesToTheCallThatCausedIt()
{
    MidiErrorLatch latch;
    latch.begin();
    latch.reportError(QStringLiteral("port gone"));
    QCOMPARE(latch.take(), QStringLiteral("port gone"));
    QCOMPARE(latch.take(), QString());
}

// Reported on the input thread while no call ran, the error used to be
// cleared silently by the next call.
void TestMidiErrorLatch::errorBetweenCallsIsLoggedNotLost()
{
    MidiErrorLatch latch;
    latch.reportError(QStringLiteral("input queue overflow"));
    QTest::ignoreMessage(QtCriticalMsg, "RtMidi error: input queue overflow");
    latch.begin();
    QCOMPARE(latch.take(), QString());
}

void TestMidiErrorLatch::warningSaidOnceUntilForgotten()
{
    MidiErrorLatch latch;
    QTest::ignoreMessage(QtWarningMsg, "RtMidi: no ports");
    latch.reportWarning(QStringLiteral("no ports"));
    latch.reportWarning(QStringLiteral("no ports"));
    latch.forgetWarnings();
    QTest::ignoreMessage(QtWarningMsg, "RtMidi: no ports");
    latch.reportWarning(QStringLiteral("no ports"));
    QCOMPARE(latch.take(), QString());
}

QTEST_GUILESS_MAIN(TestMidiErrorLatch)
#include "tst_midierrorlatch.moc"
