#include "datafilesections.h"
#include "kestaldata.h"
#include "recoverystore.h"
#include "testfiles.h"

#include <QFileInfo>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

constexpr int TestIntervalMs = 20;

void fillCopy(KestalData& copy, int setlistCount)
{
    copy.setlists.clear();
    for (int index = 0; index < setlistCount; ++index)
        copy.setlists.append(setlist {0, QStringLiteral("Show %1").arg(index + 1), {}});
    copy.pads = copy.defaultPads;
    copy.config.brightness = 42;
}

} // namespace

// The autosave of the computer copy and the question at the next start.
class TestRecoveryStore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void autosavesOnlyAfterAChange();
    void savedOrFinishedRemovesTheFile_data();
    void savedOrFinishedRemovesTheFile();
    void restoreBringsTheCopyBack();
    void failedWriteIsSaidOnceAndRetried();
    void secondWindowNeitherOffersNorWrites();
    void lockOfAGoneProgramIsTakenOver();

private:
    std::unique_ptr<RecoveryStore> store(KestalData& copy)
    {
        auto made = std::make_unique<RecoveryStore>(folder->filePath(QStringLiteral("recovery")));
        made->setInterval(TestIntervalMs);
        made->setSource(&copy);
        return made;
    }

    std::unique_ptr<QTemporaryDir> folder;
};

void TestRecoveryStore::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

// Nothing is written for an untouched copy; after an edit the file follows
// within the interval, and is rewritten only after the next edit.
void TestRecoveryStore::autosavesOnlyAfterAChange()
{
    KestalData copy;
    fillCopy(copy, 3);
    auto recovery = store(copy);
    QVERIFY(recovery->acquire());
    QSignalSpy written(recovery.get(), &RecoveryStore::written);
    QTest::qWait(3 * TestIntervalMs);
    QCOMPARE(written.count(), 0);
    QVERIFY(!QFileInfo::exists(recovery->filePath()));

    recovery->copyChanged();
    recovery->copyChanged();
    QTRY_COMPARE(written.count(), 1);
    QTest::qWait(3 * TestIntervalMs);
    QCOMPARE(written.count(), 1);
    DataFileSections sections;
    QVERIFY(DataFileSections::read(recovery->filePath(), sections));
    QCOMPARE(sections.setlists.size(), 3);

    fillCopy(copy, 4);
    recovery->copyChanged();
    QTRY_COMPARE(written.count(), 2);
    QVERIFY(DataFileSections::read(recovery->filePath(), sections));
    QCOMPARE(sections.setlists.size(), 4);
    // Only the file itself: the temporary one was renamed over it.
    const QStringList left = QDir(QFileInfo(recovery->filePath()).path()).entryList({"*.kcf*"}, QDir::Files);
    QCOMPARE(left, QStringList {"working-copy.kcf"});
}

void TestRecoveryStore::savedOrFinishedRemovesTheFile_data()
{
    QTest::addColumn<bool>("finish");
    QTest::newRow("copy saved whole") << false;
    QTest::newRow("clean exit") << true;
}

// A change still waiting for the timer must not bring the file back after it went.
void TestRecoveryStore::savedOrFinishedRemovesTheFile()
{
    QFETCH(bool, finish);
    KestalData copy;
    fillCopy(copy, 1);
    auto recovery = store(copy);
    QVERIFY(recovery->acquire());
    QSignalSpy written(recovery.get(), &RecoveryStore::written);
    recovery->copyChanged();
    QTRY_COMPARE(written.count(), 1);
    recovery->copyChanged();
    if (finish)
        recovery->finish();
    else
        recovery->copySaved();
    QVERIFY(!QFileInfo::exists(recovery->filePath()));
    QTest::qWait(3 * TestIntervalMs);
    QCOMPARE(written.count(), 1);
    QVERIFY(!QFileInfo::exists(recovery->filePath()));
    QVERIFY(recovery->flush());
    QVERIFY(!QFileInfo::exists(recovery->filePath()));
}

// A run that ended without finishing leaves the file; the next one names what
// it holds, restores it and keeps it until the copy is saved.
void TestRecoveryStore::restoreBringsTheCopyBack()
{
    QDateTime written;
    {
        KestalData copy;
        fillCopy(copy, 3);
        auto crashed = store(copy);
        QVERIFY(crashed->acquire());
        crashed->copyChanged();
        QVERIFY(crashed->flush());
        written = QFileInfo(crashed->filePath()).lastModified();
    }

    KestalData fresh;
    auto next = store(fresh);
    QVERIFY(next->acquire());
    const std::optional<RecoveryStore::Leftover> leftover = next->leftover();
    QVERIFY(leftover);
    QCOMPARE(leftover->summary, QStringLiteral("3 setlists, 80 pads, configuration"));
    QCOMPARE(leftover->savedAt, written);

    DataFileSections sections;
    QVERIFY(next->restore(sections));
    QCOMPARE(sections.setlists.size(), 3);
    QCOMPARE(sections.setlists.at(2).name, QStringLiteral("Show 3"));
    QCOMPARE(sections.config.brightness, 42u);
    QVERIFY(QFileInfo::exists(next->filePath()));

    next->discard();
    QVERIFY(!next->leftover());
}

// A folder that cannot be written is reported once, not at every tick, and
// the write goes through once it can.
void TestRecoveryStore::failedWriteIsSaidOnceAndRetried()
{
    KestalData copy;
    fillCopy(copy, 1);
    auto recovery = store(copy);
    QVERIFY(recovery->acquire());
    // A folder in the file's place makes every write fail.
    QVERIFY(QDir().mkpath(recovery->filePath()));
    QSignalSpy failed(recovery.get(), &RecoveryStore::writeFailed);
    QSignalSpy written(recovery.get(), &RecoveryStore::written);
    recovery->copyChanged();
    QTRY_COMPARE(failed.count(), 1);
    // The system's reason follows the file's name.
    const QString failure = failed.at(0).at(0).toString();
    const QString named =
        QStringLiteral("the recovery file %1 cannot be written: ").arg(QDir::toNativeSeparators(recovery->filePath()));
    QVERIFY2(failure.startsWith(named) && failure.size() > named.size(), qPrintable(failure));
    QTest::qWait(5 * TestIntervalMs);
    QCOMPARE(failed.count(), 1);
    QVERIFY(QDir(recovery->filePath()).removeRecursively());
    QTRY_COMPARE(written.count(), 1);
    QVERIFY(QFileInfo(recovery->filePath()).isFile());
}

// The second window leaves the first one's file alone: no offer, no write.
void TestRecoveryStore::secondWindowNeitherOffersNorWrites()
{
    KestalData first;
    fillCopy(first, 3);
    auto crashed = store(first);
    QVERIFY(crashed->acquire());
    crashed->copyChanged();
    QVERIFY(crashed->flush());
    const QByteArray before = readFile(crashed->filePath());

    KestalData second;
    fillCopy(second, 1);
    auto other = store(second);
    QVERIFY(!other->acquire());
    QVERIFY(other->lockError().contains(QStringLiteral("another Folvar Configurator window")));
    QVERIFY(!other->leftover());
    DataFileSections sections;
    QVERIFY(!other->restore(sections));
    other->copyChanged();
    QTest::qWait(3 * TestIntervalMs);
    QVERIFY(!other->flush());
    other->copySaved();
    other->finish();
    QCOMPARE(readFile(crashed->filePath()), before);

    // Once the first has finished, a window started later owns the file.
    crashed->finish();
    auto later = store(second);
    QVERIFY(later->acquire());
}

// A crashed window leaves its lock behind; the next start must not take it
// for a running window, or the recovery file would never be offered.
void TestRecoveryStore::lockOfAGoneProgramIsTakenOver()
{
#ifdef Q_OS_UNIX
    KestalData copy;
    auto probe = store(copy);
    const QString lockPath = QFileInfo(probe->filePath()).dir().filePath(QStringLiteral("working-copy.lock"));
    QVERIFY(QDir().mkpath(QFileInfo(lockPath).path()));
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        QLockFile lock(lockPath);
        // Ends without the destructors, as a crash does: the lock stays.
        _exit(lock.tryLock(0) ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QVERIFY(QFileInfo::exists(lockPath));
    QVERIFY(probe->acquire());
#else
    QSKIP("Needs fork()");
#endif
}

QTEST_GUILESS_MAIN(TestRecoveryStore)
#include "tst_recoverystore.moc"
