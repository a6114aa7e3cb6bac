// The window keeps the computer copy's unsaved work in a recovery file, offers
// it at the next start, and leaves another window's file alone.
#include "recoverystore.h"
#include "unitbackup.h"
#include "windowbench.h"

#include <QFile>
#include <QLabel>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString ExportTitle = QStringLiteral("Select information to export");
const QString OfferTitle = QStringLiteral("Unsaved work found");

QStringList setlistNamesIn(const QString& path)
{
    QList<setlist> setlists;
    FileManager().importSetlistInJSON(path, setlists);
    return namesOf(setlists);
}

} // namespace

class TestWindowRecovery : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void autosaveFollowsTheCopy_data();
    void autosaveFollowsTheCopy();
    void leftoverIsOffered_data();
    void leftoverIsOffered();
    void secondWindowLeavesTheFileAlone();

private:
    // A window with its recovery file in the test's folder, autosaving at once.
    void startWindow();
    void leaveWork(const QStringList& setlistNames) const;
    QString recoveryFile() const { return RecoveryStore(folder.path()).filePath(); }

    QTemporaryDir folder;
    QTemporaryDir exports;
    std::unique_ptr<WindowBench> bench;
};

void TestWindowRecovery::initTestCase()
{
    QVERIFY(folder.isValid() && exports.isValid());
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("midi*.debug=false\nmidi*.info=false"));
}

void TestWindowRecovery::init()
{
    bench = std::make_unique<WindowBench>();
}

void TestWindowRecovery::cleanup()
{
    bench.reset();
    QFile::remove(recoveryFile());
}

void TestWindowRecovery::startWindow()
{
    bench->window->setRecoveryFolder(folder.path());
    bench->window->show();
    bench->window->startRecovery();
    bench->window->recoveryStore()->setInterval(10);
}

void TestWindowRecovery::leaveWork(const QStringList& setlistNames) const
{
    KestalData data;
    for (const QString& name : setlistNames)
        data.setlists.append(makeSetlist(1, 2, name, name + QStringLiteral(" T%1"), 1));
    QVERIFY(QDir().mkpath(folder.path()));
    QVERIFY(UnitBackup::writeDataFile(recoveryFile(), data));
}

void TestWindowRecovery::autosaveFollowsTheCopy_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("fileStays");

    QTest::newRow("exported whole") << "export" << false;
    QTest::newRow("closed, changes discarded") << "discard" << false;
    QTest::newRow("close cancelled") << "cancel" << true;
    QTest::newRow("stopped without asking") << "stop" << true;
}

// The file appears after an edit and goes once the copy is kept elsewhere or
// the user let it go; a stop nobody was asked about keeps the last edit in it.
void TestWindowRecovery::autosaveFollowsTheCopy()
{
    QFETCH(QString, ending);
    QFETCH(bool, fileStays);
    startWindow();
    const QString file = recoveryFile();
    QVERIFY(!QFile::exists(file));
    bench->computer().transferSetlist(makeSetlists(QStringLiteral("SL"), 2));
    QTRY_VERIFY(QFile::exists(file));
    QCOMPARE(setlistNamesIn(file), QStringList({"SL1", "SL2"}));

    if (ending == "export") {
        bench->answers[ExportTitle] = answerWith(QDialog::Accepted);
        bench->answers[QStringLiteral("Select setlist")] = answerWith(QDialog::Accepted);
        bench->fileAnswers = {exports.filePath(QStringLiteral("whole.kcf"))};
        bench->click("push_export");
        QVERIFY(!bench->window->isWindowModified());
    } else if (ending == "discard" || ending == "cancel") {
        const int answer = ending == "discard" ? QMessageBox::Discard : QMessageBox::Cancel;
        bench->answers[QStringLiteral("Unsaved changes")] = [answer](QDialog&) { return answer; };
        QCOMPARE(bench->window->close(), ending == "discard");
    } else {
        // Too late for the timer: only the stop itself can keep it.
        bench->window->recoveryStore()->setInterval(60000);
        bench->computer().transferSetlist(makeSetlists(QStringLiteral("Late"), 1));
        bench.reset();
        QCOMPARE(setlistNamesIn(file), QStringList({"Late1"}));
    }
    QCOMPARE(QFile::exists(file), fileStays);
}

void TestWindowRecovery::leftoverIsOffered_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("restored");

    QTest::newRow("Restore") << int(QMessageBox::Yes) << true;
    QTest::newRow("Discard") << int(QMessageBox::Discard) << false;
    QTest::newRow("box closed: nothing is thrown away") << int(QDialog::Rejected) << true;
}

void TestWindowRecovery::leftoverIsOffered()
{
    QFETCH(int, answer);
    QFETCH(bool, restored);
    leaveWork({QStringLiteral("Kept1"), QStringLiteral("Kept2")});
    bench->answers[OfferTitle] = [answer](QDialog&) { return answer; };
    startWindow();

    QCOMPARE(bench->boxTitles(), QStringList({OfferTitle}));
    QVERIFY2(bench->boxes.first().text.contains(QStringLiteral("2 setlists")), qPrintable(bench->boxes.first().text));
    QCOMPARE(namesOf(bench->computerData().setlists).contains(QStringLiteral("Kept1")), restored);
    // Restored work is kept nowhere else yet: the mark shows and the file stays.
    QCOMPARE(bench->window->isWindowModified(), restored);
    QCOMPARE(QFile::exists(recoveryFile()), restored);
}

// A second window neither offers the first one's file nor writes over it.
void TestWindowRecovery::secondWindowLeavesTheFileAlone()
{
    RecoveryStore firstWindow(folder.path());
    QVERIFY(firstWindow.acquire());
    leaveWork({QStringLiteral("First")});
    startWindow();

    QVERIFY(!bench->boxTitles().contains(OfferTitle));
    QCOMPARE(bench->widget<QLabel>("label_statusLine")->text(), QStringLiteral("No autosave in this window"));
    bench->computer().transferSetlist(makeSetlists(QStringLiteral("Second"), 1));
    QTest::qWait(100);
    QCOMPARE(setlistNamesIn(recoveryFile()), QStringList({"First"}));
    bench.reset();
    QCOMPARE(setlistNamesIn(recoveryFile()), QStringList({"First"}));
}

QTEST_MAIN(TestWindowRecovery)
#include "tst_windowrecovery.moc"
