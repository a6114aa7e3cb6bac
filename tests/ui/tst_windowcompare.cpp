// The compare page in the window, against the simulated unit: the unit, the
// computer copy, the backup a transfer made and data files, compared, and the
// chosen differences brought into the computer copy only.
#include "computercopy.h"
#include "kestalcomparison.h"
#include "unitbackup.h"
#include "windowbench.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QUndoStack>
#include <QtTest>

namespace {

constexpr int TransferTimeoutMs = 30000;
const QString TransferTitle = QStringLiteral("Select information to transfer");

// Whether the computer copy now holds the backup's values where it should.
using DataCheck = std::function<bool(const KestalData& now, const KestalData& backup)>;

// The edits the computer copy gets before it is sent to the unit, so that the
// backup the transfer makes differs from the unit in these four places.
void editCopy(Kestal& computer)
{
    QList<setlist> setlists = computer.kestalData->setlists;
    setlists[0].name = QStringLiteral("Renamed");
    setlists[1].tracks[2].name = QStringLiteral("New song");
    computer.transferSetlist(setlists);
    QList<pad> pads = computer.kestalData->pads;
    pads[5].color = pads[5].color == RED ? GREEN : RED;
    computer.transferPads(pads);
    ConfigParams config = computer.kestalData->config;
    config.brightness = config.brightness == 40 ? 60 : 40;
    computer.transferConfiguration(config);
}

} // namespace

Q_DECLARE_METATYPE(DataCheck)

class TestWindowCompare : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void chosenDifferencesReachTheComputerCopy_data();
    void chosenDifferencesReachTheComputerCopy();
    void pageFollowsTheCopies();
    void damagedFileIsNamed();

private:
    // The demo unit read, the computer copy a copy of it with editCopy's
    // changes, sent to the unit: a backup of the demo data is left behind.
    void transferEditedCopy();
    void openPage();
    void choose(const char* comboName, const QString& idStart);
    QString summary() const { return bench->widget<QLabel>("label_compareSummary")->text(); }
    QTreeWidgetItem* difference(const QString& where) const;

    std::unique_ptr<WindowBench> bench;
    std::unique_ptr<KestalData> demo;
};

void TestWindowCompare::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("midi*.debug=false\nmidi*.info=false"));
}

void TestWindowCompare::init()
{
    bench = std::make_unique<WindowBench>();
    bench->window->show();
    bench->device.seedDemo();
    bench->plug();
    QTRY_VERIFY_WITH_TIMEOUT(bench->session().copyComplete(), TransferTimeoutMs);
    demo = std::make_unique<KestalData>();
    demo->setlists = bench->session().kestalData->setlists;
    demo->pads = bench->session().kestalData->pads;
    demo->config = bench->session().kestalData->config;
    Kestal& computer = bench->computer();
    computer.transferSetlist(demo->setlists);
    computer.transferPads(demo->pads);
    computer.transferConfiguration(demo->config);
}

void TestWindowCompare::cleanup()
{
    bench.reset();
}

void TestWindowCompare::transferEditedCopy()
{
    editCopy(bench->computer());
    QTRY_VERIFY(bench->widget<QPushButton>("push_transfer")->isEnabled());
    bench->answers[TransferTitle] = answerWith(QDialog::Accepted);
    bench->click("push_transfer");
    QTRY_VERIFY_WITH_TIMEOUT(!bench->window->transferRunning(), TransferTimeoutMs);
    QCOMPARE(UnitBackup::list(bench->backups.path()).size(), 1);
}

void TestWindowCompare::openPage()
{
    bench->click("push_compare");
    QCOMPARE(bench->widget<QTabWidget>("mainwindow_tabwidget")->currentWidget(), bench->widget<QWidget>("tab_compare"));
    QVERIFY(bench->widget<QPushButton>("push_compare")->isChecked());
}

// Picks the first entry whose id starts so, as the user would.
void TestWindowCompare::choose(const char* comboName, const QString& idStart)
{
    auto* combo = bench->widget<QComboBox>(comboName);
    for (int index = 0; index < combo->count(); ++index) {
        if (combo->itemData(index).toString().startsWith(idStart)) {
            combo->setCurrentIndex(index);
            emit combo->activated(index);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no source %1 in %2").arg(idStart, QLatin1String(comboName))));
}

QTreeWidgetItem* TestWindowCompare::difference(const QString& where) const
{
    auto* tree = bench->widget<QTreeWidget>("tree_compare");
    for (int top = 0; top < tree->topLevelItemCount(); ++top) {
        QTreeWidgetItem* section = tree->topLevelItem(top);
        for (int row = 0; row < section->childCount(); ++row) {
            if (section->child(row)->text(0) == where && (section->child(row)->flags() & Qt::ItemIsUserCheckable))
                return section->child(row);
        }
    }
    return nullptr;
}

void TestWindowCompare::chosenDifferencesReachTheComputerCopy_data()
{
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<DataCheck>("applied");
    QTest::addColumn<QString>("summaryAfter");

    QTest::newRow("a setlist's name") << QStringList {"setlist 1 name"}
                                      << DataCheck([](const KestalData& now, const KestalData& backup) {
                                             return now.setlists[0].name == backup.setlists[0].name;
                                         })
                                      << "3 differences: 1 in the configuration, 1 in the pads, 1 in the setlists.";
    QTest::newRow("a track's name and the brightness")
        << QStringList {"setlist 2 track 3 name", "configuration brightness"}
        << DataCheck([](const KestalData& now, const KestalData& backup) {
               return now.setlists[1].tracks[2].name == backup.setlists[1].tracks[2].name
                   && now.config.brightness == backup.config.brightness;
           })
        << "2 differences: 1 in the pads, 1 in the setlists.";
    QTest::newRow("a pad's colour") << QStringList {KestalComparison::padLocation(5) + " color"}
                                    << DataCheck([](const KestalData& now, const KestalData& backup) {
                                           return now.pads[5].color == backup.pads[5].color;
                                       })
                                    << "3 differences: 1 in the configuration, 2 in the setlists.";
}

// The backup the transfer made holds the demo data; the computer copy the
// edited one. Applying the ticked differences takes the backup's values for
// exactly those, as one change the window marks; the unit keeps its data.
void TestWindowCompare::chosenDifferencesReachTheComputerCopy()
{
    QFETCH(QStringList, ticked);
    QFETCH(DataCheck, applied);
    QFETCH(QString, summaryAfter);
    transferEditedCopy();
    openPage();
    choose("combo_compareLeft", QStringLiteral("file:"));
    choose("combo_compareRight", QStringLiteral("computer"));
    QCOMPARE(summary(), QStringLiteral("4 differences: 1 in the configuration, 1 in the pads, 2 in the setlists."));
    QVERIFY(!bench->window->isWindowModified());

    for (const QString& where : ticked) {
        QTreeWidgetItem* item = difference(where);
        QVERIFY2(item, qPrintable(where));
        item->setCheckState(0, Qt::Checked);
    }
    const QList<setlist> unitSetlists = bench->session().kestalData->setlists;
    const ComputerCopy before = ComputerCopy::of(*bench->computer().kestalData);
    QSignalSpy unitWrites(&bench->session(), &Kestal::writeProgress);
    QUndoStack* history = bench->window->undoStack();
    const int stepsBefore = history->count();
    bench->click("push_compareApply");

    QVERIFY(applied(*bench->computer().kestalData, *demo));
    QCOMPARE(summary(), summaryAfter);
    for (const QString& where : ticked)
        QVERIFY2(!difference(where), qPrintable(where));
    QVERIFY(bench->window->isWindowModified());
    QCOMPARE(unitWrites.count(), 0);
    QCOMPARE(bench->session().kestalData->setlists.first().name, unitSetlists.first().name);

    // One step, taken back whole by Undo and done again by Redo.
    QCOMPARE(history->count(), stepsBefore + 1);
    const ComputerCopy after = ComputerCopy::of(*bench->computer().kestalData);
    history->undo();
    QVERIFY(ComputerCopy::of(*bench->computer().kestalData) == before);
    QVERIFY(!bench->window->isWindowModified());
    QCOMPARE(summary(), QStringLiteral("4 differences: 1 in the configuration, 1 in the pads, 2 in the setlists."));
    history->redo();
    QVERIFY(ComputerCopy::of(*bench->computer().kestalData) == after);
    QCOMPARE(unitWrites.count(), 0);
}

// The page lists the unit once read, the computer copy and the backups, and
// compares again when a chosen copy changes; only a pair with the computer
// copy can be applied.
void TestWindowCompare::pageFollowsTheCopies()
{
    openPage();
    auto* left = bench->widget<QComboBox>("combo_compareLeft");
    auto* right = bench->widget<QComboBox>("combo_compareRight");
    QCOMPARE(left->currentText(), QStringLiteral("Kestal"));
    QCOMPARE(right->currentText(), QStringLiteral("Computer copy"));
    QCOMPARE(summary(), QStringLiteral("The two copies are equal."));

    QList<setlist> setlists = bench->computer().kestalData->setlists;
    setlists.removeLast();
    bench->computer().transferSetlist(setlists);
    QCOMPARE(summary(), QStringLiteral("1 difference: 1 in the setlists."));

    bench->click("push_setlists");
    transferEditedCopy();
    openPage();
    QCOMPARE(left->count(), 3); // the Kestal, the computer copy and the new backup
    choose("combo_compareRight", QStringLiteral("file:"));
    QVERIFY2(summary().startsWith(QStringLiteral("5 differences")),
             qPrintable(summary())); // four edits and the setlist removed
    difference(QStringLiteral("setlist 1 name"))->setCheckState(0, Qt::Checked);
    QVERIFY(!bench->widget<QPushButton>("push_compareApply")->isEnabled());

    bench->ports->unplug();
    QTRY_COMPARE(left->currentText(), QStringLiteral("Computer copy"));
    QVERIFY(left->findText(QStringLiteral("Kestal")) < 0);
}

// A file that is no data file is named in a box; the side keeps its copy.
void TestWindowCompare::damagedFileIsNamed()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("broken.kcf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("{ \"setlists\": [ truncated") > 0);
    file.close();
    openPage();
    bench->fileAnswers = {path};
    bench->click("push_compareLeftFile");
    QTRY_COMPARE(bench->boxTitles(), QStringList {"Cannot compare"});
    QVERIFY(bench->boxes.first().text.contains(QStringLiteral("broken.kcf")));
    QCOMPARE(bench->widget<QComboBox>("combo_compareLeft")->currentText(), QStringLiteral("Kestal"));
    QCOMPARE(summary(), QStringLiteral("The two copies are equal."));
}

QTEST_MAIN(TestWindowCompare)
#include "tst_windowcompare.moc"
