// Where the programming library is looked for: beside the executable first,
// then in the installed program's own library folder.
#include "cubeprogrammerloader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestCubeProgrammerFolders : public QObject {
    Q_OBJECT

private slots:
    void firstFolderHoldingTheLibraryWins_data();
    void firstFolderHoldingTheLibraryWins();
};

namespace {

// Paths relative to the temporary root; Library alone starts with a slash, so a folder plus
// Library is the library's path, e.g. usr/bin/CubeProgrammer/libCubeProgrammer_API.so.
const QString Beside = QStringLiteral("usr/bin/CubeProgrammer");
const QString Installed = QStringLiteral("usr/lib/folvar-configurator/CubeProgrammer");
const QString Vendor = QStringLiteral("opt/vendor/api/lib");
const QString Library = QStringLiteral("/libCubeProgrammer_API.so");

// Makes the parent folders, then an empty file; && skips the open when mkpath fails, so false
// means either step failed.
bool makeFile(const QString& path)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly);
}

} // namespace

void TestCubeProgrammerFolders::firstFolderHoldingTheLibraryWins_data()
{
    // Files made under a root whose usr/bin holds the executable; "A -> B"
    // makes A a symbolic link to the folder B.
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QString>("expected");

    QTest::newRow("beside the executable") << QStringList {Beside + Library} << Beside;
    QTest::newRow("installed folder") << QStringList {Installed + Library} << Installed;
    QTest::newRow("both: beside wins") << QStringList {Beside + Library, Installed + Library} << Beside;
    QTest::newRow("neither: the folder beside, for the message") << QStringList {} << Beside;
    // A folder beside the executable that lacks the library file does not count, so the search
    // goes on to the installed folder.
    QTest::newRow("empty folder beside is passed over")
        << QStringList {Beside + QStringLiteral("/FlashLoader/"), Installed + Library} << Installed;
    // The answer is the link's own path under usr/lib, not the vendor folder it points to.
    QTest::newRow("installed folder linked to the vendor's")
        << QStringList {Vendor + Library, Installed + QStringLiteral(" -> ") + Vendor} << Installed;
    // A linked folder without the library counts as empty, so the result falls back to the folder
    // beside the executable, as when nothing is found.
    QTest::newRow("link to a folder without the library")
        << QStringList {Vendor + QStringLiteral("/FlashLoader/"), Installed + QStringLiteral(" -> ") + Vendor}
        << Beside;
}

void TestCubeProgrammerFolders::firstFolderHoldingTheLibraryWins()
{
    QFETCH(QStringList, layout);
    QFETCH(QString, expected);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir base(root.path());
    // usr/bin is made even for an empty layout because it is the folder handed to the search.
    QVERIFY(base.mkpath(QStringLiteral("usr/bin")));
    for (const QString& entry : layout) {
        // An entry with " -> " splits into the link's path and its target; an entry ending in a
        // slash is a bare folder, any other an empty file.
        const QStringList link = entry.split(QStringLiteral(" -> "));
        if (link.size() == 2) {
            // The link's parent folder must exist before QFile::link can place the link in it.
            QVERIFY(base.mkpath(QFileInfo(link.first()).path()));
            QVERIFY(QFile::link(base.filePath(link.last()), base.filePath(link.first())));
        } else if (entry.endsWith(QLatin1Char('/'))) {
            QVERIFY(base.mkpath(entry));
        } else {
            QVERIFY(makeFile(base.filePath(entry)));
        }
    }

    QCOMPARE(cubeprogrammer_dynload_find_folder(base.filePath(QStringLiteral("usr/bin"))), base.filePath(expected));
}

QTEST_APPLESS_MAIN(TestCubeProgrammerFolders)
#include "tst_cubeprogrammerfolders.moc"
