/*
 * Drives the compare page on its own: sources and copies go in through setters, and the user's
 * choices come out as signals. Tests watch sourceChosen when a combo is activated, fileChosen from
 * the file buttons or a dropped file, and applyRequested with the ticked differences. setCopies
 * fills a tree with configuration, pads and setlists sections whose titles, rows, colours and tick
 * states are checked. A fresh page is built in init for each test run, and cleanup removes it
 * together with any stubbed file dialog.
 */
#include "comparepage.h"
#include "filedialogrunner.h"
#include "kestaldata.h"
#include "testdata.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <functional>

using Edit = std::function<void(KestalData&)>;
Q_DECLARE_METATYPE(Edit)

namespace {

using Side = ComparePage::Side;

// Both sides start from the same content, so the differences shown are exactly what showCopies'
// edit did to the right side.
void fillCopy(KestalData& data)
{
    data.config = makeConfig();
    data.pads = data.defaultPads;
    // Two setlists: "Show" with 6 tracks and "Encore" with 4.
    data.setlists = {makeSetlist(0, 6, QStringLiteral("Show")), makeSetlist(3, 4, QStringLiteral("Encore"))};
}

// A file source's id is "file:" followed by the path, the same form backupSources produces.
const QList<ComparePage::Source> Sources = {
    {QStringLiteral("kestal"), QStringLiteral("The Kestal")},
    {QStringLiteral("computer"), QStringLiteral("Computer copy")},
    {QStringLiteral("file:/backups/20260502_200000-1-before-transfer.kcf"), QStringLiteral("Backup 1")},
};

} // namespace

// The compare page alone: values in, the user's choices out as signals.
class TestComparePage : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void choosingASourceSaysWhich_data();
    void choosingASourceSaysWhich();
    void settingASourceSaysNothing();
    void fileChosenOrDropped_data();
    void fileChosenOrDropped();
    void showsDifferencesBySection_data();
    void showsDifferencesBySection();
    void filterShowsOnlyDifferences();
    void ticksChooseWhatIsApplied_data();
    void ticksChooseWhatIsApplied();
    void backupsListedByDateAndKind();

private:
    // Looks up a child by object name; a wrong name gives null and the test crashes on it rather
    // than failing cleanly.
    template <typename Widget>
    Widget* widget(const char* name) const
    {
        return page->findChild<Widget*>(QString::fromLatin1(name));
    }
    // Index 0 is the configuration section, 1 the pads, 2 the setlists, in the order the section
    // titles are checked.
    QTreeWidgetItem* section(int index) const { return widget<QTreeWidget>("tree_compare")->topLevelItem(index); }
    void showCopies(const Edit& edit);

    std::unique_ptr<ComparePage> page;
};

void TestComparePage::init()
{
    page = std::make_unique<ComparePage>();
    page->setSources(Sources);
    // At this width the drop points x = 100 and x = 600 fall on either side of the middle at 360.
    page->resize(720, 528);
}

void TestComparePage::cleanup()
{
    page.reset();
    // Clears the stubbed file dialog so it cannot answer for a later test.
    FileDialogRunner::setRunner({});
}

void TestComparePage::showCopies(const Edit& edit)
{
    KestalData left;
    KestalData right;
    fillCopy(left);
    fillCopy(right);
    edit(right);
    page->setCopies(left, right);
}

// Row is the combo entry picked; the signal must carry that entry's id.
void TestComparePage::choosingASourceSaysWhich_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<Side>("side");
    QTest::addColumn<int>("row");
    QTest::newRow("the Kestal on the left") << "combo_compareLeft" << Side::Left << 0;
    QTest::newRow("a backup on the right") << "combo_compareRight" << Side::Right << 2;
}

void TestComparePage::choosingASourceSaysWhich()
{
    QFETCH(QString, combo);
    QFETCH(Side, side);
    QFETCH(int, row);
    QSignalSpy chosen(page.get(), &ComparePage::sourceChosen);
    auto* box = widget<QComboBox>(qPrintable(combo));
    QCOMPARE(box->count(), Sources.size());
    box->setCurrentIndex(row);
    // setCurrentIndex alone does not emit activated, which Qt only sends on user interaction, so
    // the test emits it as a user pick would.
    emit box->activated(row);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().at(0).value<Side>(), side);
    QCOMPARE(chosen.first().at(1).toString(), Sources.at(row).id);
}

// The window's own choices, and a new list of sources, come back as no choice.
void TestComparePage::settingASourceSaysNothing()
{
    QSignalSpy chosen(page.get(), &ComparePage::sourceChosen);
    // Choices made through setChosen, setChosenFile and setSources must not echo back as
    // sourceChosen.
    page->setChosen(Side::Right, QStringLiteral("computer"));
    page->setChosenFile(Side::Left, QStringLiteral("/tmp/show.kcf"));
    page->setSources(Sources.mid(1));
    QVERIFY(chosen.isEmpty());
    // The right choice survives the shorter list, while the left side, set to a file before, falls
    // back to the first entry.
    QCOMPARE(widget<QComboBox>("combo_compareRight")->currentText(), QStringLiteral("Computer copy"));
    QCOMPARE(widget<QComboBox>("combo_compareLeft")->currentIndex(), 0);
}

void TestComparePage::fileChosenOrDropped_data()
{
    // How is a button's object name, or "drop" followed by the x coordinate of the drop point.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Side>("side");
    QTest::addColumn<bool>("reported");
    QTest::newRow("button on the left") << "push_compareLeftFile"
                                        << "/tmp/a.kcf" << Side::Left << true;
    QTest::newRow("button on the right") << "push_compareRightFile"
                                         << "/tmp/b.kcf" << Side::Right << true;
    // The stubbed dialog returns an empty path, as a cancelled one would, and no signal may
    // follow.
    QTest::newRow("dialog cancelled") << "push_compareLeftFile"
                                      << "" << Side::Left << false;
    QTest::newRow("dropped on the left half") << "drop 100"
                                              << "/tmp/a.kcf" << Side::Left << true;
    QTest::newRow("dropped on the right half") << "drop 600"
                                               << "/tmp/b.kcf" << Side::Right << true;
    // Only data files count; a file of another kind is refused when the drag enters.
    QTest::newRow("not a data file") << "drop 100"
                                     << "/tmp/firmware.kbf" << Side::Left << false;
}

void TestComparePage::fileChosenOrDropped()
{
    QFETCH(QString, how);
    QFETCH(QString, path);
    QFETCH(Side, side);
    QFETCH(bool, reported);
    QSignalSpy chosen(page.get(), &ComparePage::fileChosen);
    if (how.startsWith(QStringLiteral("drop"))) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        // The x comes from the second word of "how", for example "drop 600" gives (600, 200).
        const QPointF at(how.section(QLatin1Char(' '), 1).toInt(), 200);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(page.get(), &enter);
        // Accepting the drag enter is what allows the drop, so it must match whether a choice is
        // reported.
        QCOMPARE(enter.isAccepted(), reported);
        // The drop is sent even after a refused enter; the signal count then shows that it was
        // ignored.
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(page.get(), &drop);
    } else {
        // The stub ignores the dialog's four arguments and answers with the row's path.
        FileDialogRunner::setRunner([path](auto, auto, auto, auto) { return path; });
        QTest::mouseClick(widget<QPushButton>(qPrintable(how)), Qt::LeftButton);
    }
    QCOMPARE(chosen.size(), reported ? 1 : 0);
    if (reported) {
        QCOMPARE(chosen.first().at(0).value<Side>(), side);
        QCOMPARE(chosen.first().at(1).toString(), path);
    }
}

void TestComparePage::showsDifferencesBySection_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("sections");
    // Left empty for equal copies, where no difference row is looked up.
    QTest::addColumn<QStringList>("firstRow"); // where, left, right of the first difference shown
    QTest::addColumn<QColor>("marked");        // its right value's colour

    // Even with nothing different, all three sections are listed with a count of 0.
    QTest::newRow("equal copies") << Edit([](KestalData&) {}) << "The two copies are equal."
                                  << QStringList {"Configuration · 0 differences", "Pads · 0 differences",
                                                  "Setlists · 0 differences"}
                                  << QStringList() << QColor();
    QTest::newRow("a track renamed and the brightness")
        << Edit([](KestalData& d) {
               // One change in each of two sections; the summary names only sections that have
               // differences.
               d.setlists[1].tracks[2].name = QStringLiteral("Cafe");
               d.config.brightness = 70;
           })
        << "2 differences: 1 in the configuration, 1 in the setlists."
        << QStringList {"Configuration · 1 difference", "Pads · 0 differences", "Setlists · 1 difference"}
        << QStringList {"configuration brightness", "55", "70"} << QColor(0xc0, 0x84, 0xfc);
    // A setlist present only on the right shows "—" on the left, and its value gets a different
    // colour from a changed value.
    QTest::newRow("a setlist only on the right")
        << Edit([](KestalData& d) { d.setlists.append(makeSetlist(1, 2, QStringLiteral("Extra"))); })
        << "1 difference: 1 in the setlists."
        << QStringList {"Configuration · 0 differences", "Pads · 0 differences", "Setlists · 1 difference"}
        << QStringList {"setlist 3", "—", "\"Extra\""} << QColor(0x22, 0xc5, 0x5e);
}

// Sections with their counts; each difference with both values, marked.
void TestComparePage::showsDifferencesBySection()
{
    QFETCH(Edit, edit);
    QFETCH(QString, summary);
    QFETCH(QStringList, sections);
    QFETCH(QStringList, firstRow);
    QFETCH(QColor, marked);
    showCopies(edit);
    QCOMPARE(widget<QLabel>("label_compareSummary")->text(), summary);
    QStringList titles;
    for (int index = 0; index < 3; ++index)
        titles.append(section(index)->text(0));
    QCOMPARE(titles, sections);
    // Equal copies have no difference row to look for.
    if (firstRow.isEmpty())
        return;
    // Searches the sections in order for the first child that is not hidden, since hidden rows are
    // equal items filtered out.
    QTreeWidgetItem* shown = nullptr;
    for (int index = 0; index < 3 && !shown; ++index) {
        for (int row = 0; row < section(index)->childCount() && !shown; ++row) {
            if (!section(index)->child(row)->isHidden())
                shown = section(index)->child(row);
        }
    }
    QVERIFY(shown);
    QCOMPARE((QStringList {shown->text(0), shown->text(1), shown->text(2)}), firstRow);
    // The right value is both coloured and drawn heavier than the normal weight.
    QCOMPARE(shown->foreground(2).color(), marked);
    QVERIFY(shown->font(2).weight() > QFont::Normal);
}

// Off, the filter shows the equal items too: the configuration, each pad bank
// and each setlist without a difference.
void TestComparePage::filterShowsOnlyDifferences()
{
    // Renaming pad 5 makes one pad bank differ and leaves everything else equal.
    showCopies([](KestalData& d) { d.pads[5].name = QStringLiteral("X"); });
    const auto visibleRows = [this](int index) {
        int visible = 0;
        for (int row = 0; row < section(index)->childCount(); ++row)
            visible += section(index)->child(row)->isHidden() ? 0 : 1;
        return visible;
    };
    // The filter starts on, showing only the one differing bank.
    QVERIFY(widget<QCheckBox>("check_compareOnlyDifferences")->isChecked());
    QCOMPARE((QList<int> {visibleRows(0), visibleRows(1), visibleRows(2)}), (QList<int> {0, 1, 0}));
    widget<QCheckBox>("check_compareOnlyDifferences")->setChecked(false);
    // With it off, the configuration shows one row, the pads section 20 (the differing bank and 19
    // equal ones) and the setlists one row each.
    QCOMPARE((QList<int> {visibleRows(0), visibleRows(1), visibleRows(2)}), (QList<int> {1, 1 + 19, 2}));
    QCOMPARE(section(1)->child(1)->text(0), QStringLiteral("Ableton bank 1"));
}

void TestComparePage::ticksChooseWhatIsApplied_data()
{
    // A section's own tick stands for all its rows.
    QTest::addColumn<QList<int>>("ticked"); // rows of the setlists section; -1 ticks the section
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QStringList>("applied");
    QTest::newRow("one of three") << QList<int> {1} << true << QStringList {"setlist 1 track 3 name"};
    QTest::newRow("the whole section") << QList<int> {
        -1} << true << QStringList {"setlist 1 track 2 name", "setlist 1 track 3 name", "setlist 1 track 4 name"};
    // Apply is not allowed here, so ticking a row must leave the button disabled.
    QTest::newRow("neither side is the computer copy") << QList<int> {0} << false << QStringList();
    QTest::newRow("nothing ticked") << QList<int>() << true << QStringList();
}

// Only the ticked differences go out with "Apply to computer copy", and only
// when one side is the computer copy.
void TestComparePage::ticksChooseWhatIsApplied()
{
    QFETCH(QList<int>, ticked);
    QFETCH(bool, allowed);
    QFETCH(QStringList, applied);
    // Entries 1 to 3 of setlist 0 differ; where() counts from one, so entry 1 of setlist 0 reads
    // "setlist 1 track 2 name".
    showCopies([](KestalData& d) {
        for (int entry = 1; entry <= 3; ++entry)
            d.setlists[0].tracks[entry].name += QStringLiteral("!");
    });
    page->setApplyAllowed(allowed);
    QSignalSpy apply(page.get(), &ComparePage::applyRequested);
    auto* button = widget<QPushButton>("push_compareApply");
    // Nothing is ticked yet, so the button starts disabled.
    QVERIFY(!button->isEnabled());
    for (int row : ticked)
        (row < 0 ? section(2) : section(2)->child(row))->setCheckState(0, Qt::Checked);
    QCOMPARE(button->isEnabled(), !applied.isEmpty());
    if (applied.isEmpty())
        return;
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(apply.size(), 1);
    QStringList where;
    for (const DataDifference& difference : apply.first().at(0).value<QList<DataDifference>>())
        where.append(difference.where());
    QCOMPARE(where, applied);
    // Ticking every row makes the section fully checked; a subset leaves it partly checked.
    QCOMPARE(section(2)->checkState(0), applied.size() == 3 ? Qt::Checked : Qt::PartiallyChecked);
}

void TestComparePage::backupsListedByDateAndKind()
{
    UnitBackup::Entry update;
    update.path = QStringLiteral("/b/20260502_200000-7-before-update.kcf");
    update.when = QDateTime(QDate(2026, 5, 2), QTime(20, 0));
    update.occasion = UnitBackup::Occasion::BeforeUpdate;
    UnitBackup::Entry transfer = update;
    transfer.path = QStringLiteral("/b/20260501_100000-7-before-transfer.kcf");
    transfer.when = QDateTime(QDate(2026, 5, 1), QTime(10, 0));
    transfer.occasion = UnitBackup::Occasion::BeforeTransfer;
    // Entries come back in the order given, each with a "file:" id built from its path.
    const QList<ComparePage::Source> sources = ComparePage::backupSources({update, transfer});
    QCOMPARE(sources.size(), 2);
    QCOMPARE(sources.at(0).id, QStringLiteral("file:") + update.path);
    QVERIFY2(sources.at(0).label.endsWith(QStringLiteral("before an update")), qPrintable(sources.at(0).label));
    // The label carries the backup time in the locale's short format and ends with the occasion in
    // words.
    QVERIFY2(sources.at(1).label.contains(QLocale().toString(transfer.when, QLocale::ShortFormat))
                 && sources.at(1).label.endsWith(QStringLiteral("before a transfer")),
             qPrintable(sources.at(1).label));
}

QTEST_MAIN(TestComparePage)
#include "tst_comparepage.moc"
