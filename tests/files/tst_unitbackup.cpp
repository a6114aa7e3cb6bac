#include "filemanager.h"
#include "kestaldata.h"
#include "unitbackup.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestUnitBackup : public QObject {
    Q_OBJECT

private slots:
    void namedByTimeSerialAndOccasion();
    void keepsTheNewest();
    void backupsOfOneSecondListNewestFirst();
};

// Two backups within one second both stay; the name tells when, which unit and why.
void TestUnitBackup::namedByTimeSerialAndOccasion()
{
    QTemporaryDir folder;
    KestalData data;
    data.serialNumber = 250001;
    data.setlists.append(setlist {0, QStringLiteral("Show"), {}});
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    UnitBackup backup(folder.filePath(QStringLiteral("backups")));
    QVERIFY(backup.write(data, UnitBackup::Occasion::BeforeUpdate, when));
    QCOMPARE(QFileInfo(backup.path()).fileName(), QStringLiteral("20260304_050607-250001-before-update.kcf"));
    QVERIFY(backup.write(data, UnitBackup::Occasion::BeforeUpdate, when));
    QCOMPARE(QFileInfo(backup.path()).fileName(), QStringLiteral("20260304_050607-250001-before-update-2.kcf"));
    QList<setlist> read;
    QVERIFY(FileManager().importSetlistInJSON(backup.path(), read));
    QCOMPARE(read.size(), 1);
    QCOMPARE(read.first().name, QStringLiteral("Show"));
}

// The oldest beyond the limit go; other files in the folder stay.
void TestUnitBackup::keepsTheNewest()
{
    QTemporaryDir folder;
    QFile other(folder.filePath(QStringLiteral("notes.kcf")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    KestalData data;
    UnitBackup backup(folder.path());
    const QDateTime start(QDate(2026, 1, 1), QTime(12, 0));
    for (int day = 0; day < BackupsKept + 2; ++day) {
        const auto occasion = day % 2 ? UnitBackup::Occasion::BeforeTransfer : UnitBackup::Occasion::BeforeUpdate;
        QVERIFY(backup.write(data, occasion, start.addDays(day)));
    }
    const QStringList left = QDir(folder.path()).entryList({QStringLiteral("*.kcf")}, QDir::Files, QDir::Name);
    QCOMPARE(left.size(), BackupsKept + 1);
    QVERIFY(left.contains(QStringLiteral("notes.kcf")));
    QVERIFY(left.first().startsWith(QStringLiteral("20260103_")));
    QVERIFY(left.at(BackupsKept - 1).startsWith(QStringLiteral("20260122_")));

    // Listed newest first, with the time and the occasion their names tell.
    const QList<UnitBackup::Entry> listed = UnitBackup::list(folder.path());
    QCOMPARE(listed.size(), BackupsKept);
    QCOMPARE(listed.first().when, start.addDays(BackupsKept + 1));
    QCOMPARE(listed.first().occasion, UnitBackup::Occasion::BeforeTransfer);
    QCOMPARE(listed.at(1).occasion, UnitBackup::Occasion::BeforeUpdate);
    QCOMPARE(listed.last().when, start.addDays(2));
}

// Backups written within one second are listed in the order they were
// written, newest first: the newest is the one a restore takes, and the
// oldest the one that goes. Ten and more make the copy numbers two digits.
void TestUnitBackup::backupsOfOneSecondListNewestFirst()
{
    QTemporaryDir folder;
    UnitBackup backup(folder.path());
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    QStringList written;
    for (int index = 0; index < 12; ++index) {
        KestalData data;
        data.serialNumber = 7;
        data.setlists.append(setlist {0, QStringLiteral("Backup %1").arg(index), {}});
        QVERIFY(backup.write(data, UnitBackup::Occasion::BeforeTransfer, when));
        written.prepend(data.setlists.first().name);
    }
    QStringList listed;
    for (const UnitBackup::Entry& entry : UnitBackup::list(folder.path())) {
        QList<setlist> read;
        QVERIFY(FileManager().importSetlistInJSON(entry.path, read));
        listed.append(read.value(0).name);
    }
    QCOMPARE(listed, written);
}

QTEST_GUILESS_MAIN(TestUnitBackup)
#include "tst_unitbackup.moc"
