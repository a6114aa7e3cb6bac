// The package's bytes written, from the library's report per segment.
#include "flashprogress.h"

#include <QTest>

class TestFlashProgress : public QObject {
    Q_OBJECT

private slots:
    void acrossSegments_data();
    void acrossSegments();
    void libraryFiguresWithoutAPackage();
};

void TestFlashProgress::acrossSegments_data()
{
    QTest::addColumn<int>("segment"); // 0 or 1: which of the two segments reports
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("total");
    QTest::addColumn<qint64>("written");
    // A 1000-byte package: a 200-byte boot segment, then an 800-byte application.
    QTest::newRow("boot started") << 0 << 0 << 100 << qint64(0);
    QTest::newRow("boot half-way") << 0 << 50 << 100 << qint64(100);
    QTest::newRow("application started") << 1 << 0 << 100 << qint64(200);
    QTest::newRow("application a quarter in") << 1 << 25 << 100 << qint64(400);
    QTest::newRow("application on another scale") << 1 << 3 << 4 << qint64(800);
    QTest::newRow("all written") << 1 << 100 << 100 << qint64(1000);
}

void TestFlashProgress::acrossSegments()
{
    QFETCH(int, segment);
    QFETCH(int, done);
    QFETCH(int, total);
    QFETCH(qint64, written);
    FlashProgress progress;
    progress.begin(1000);
    progress.beginSegment(200);
    if (segment == 1) {
        progress.endSegment();
        progress.beginSegment(800);
    }
    QCOMPARE(progress.written(done, total), std::make_pair(written, qint64(1000)));
}

void TestFlashProgress::libraryFiguresWithoutAPackage()
{
    FlashProgress progress;
    QCOMPARE(progress.written(30, 120), std::make_pair(qint64(30), qint64(120)));
    // A new flash starts from the beginning.
    progress.begin(500);
    progress.beginSegment(500);
    progress.endSegment();
    progress.begin(500);
    progress.beginSegment(500);
    QCOMPARE(progress.written(0, 10), std::make_pair(qint64(0), qint64(500)));
}

QTEST_GUILESS_MAIN(TestFlashProgress)
#include "tst_flashprogress.moc"
