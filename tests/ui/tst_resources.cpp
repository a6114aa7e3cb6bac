#include "naminghelpers.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTest>

class TestResources : public QObject {
    Q_OBJECT

private slots:
    void vectorArtwork_data();
    void vectorArtwork();
    void bitmaps_data();
    void bitmaps();
    void everyModeHasALogo();
    void fontWeights_data();
    void fontWeights();
    void styleSheetParses();
    void styleSheetImagesLoad();
};

void TestResources::vectorArtwork_data()
{
    QTest::addColumn<QString>("path");
    for (const char* name : {"kestal", "connected", "not connected", "connect_spare", "warning", "configuration",
                             "setlist", "pads", "update", "debug", "importExport", "import", "export"})
        QTest::newRow(name) << QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name));
}

void TestResources::vectorArtwork()
{
    QFETCH(QString, path);
    QSvgRenderer renderer(path);
    QVERIFY2(renderer.isValid(), qPrintable(path));
    QVERIFY(!renderer.viewBoxF().isEmpty());
}

// Bitmaps must hold at least twice the pixels of the largest size the window
// shows them at, or they blur on high-density screens.
void TestResources::bitmaps_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("minimumHeight");
    const int buttonIcon = 2 * 40;
    for (const char* name :
         {"configuration", "up", "down", "transferRight", "transferLeft", "readOnly", "laptopLogo", "laptopLogoGreen",
          "kestalLogo", "kestalLogoGreen", "add_setlist", "remove_setlist", "pdf"})
        QTest::newRow(name) << QStringLiteral(":/icons/%1.png").arg(QLatin1String(name)) << buttonIcon;
    const int tabIcon = 2 * 16;
    for (const char* name : {"ableton_logo", "protools_logo", "logic_logo", "reaper_logo", "midi_logo"})
        QTest::newRow(name) << QStringLiteral(":/icons/%1.png").arg(QLatin1String(name)) << tabIcon;
    QTest::newRow("maker logo") << QStringLiteral(":/icons/folvar.png") << 2 * 32;
    QTest::newRow("printed maker logo") << QStringLiteral(":/images/icons/folvar_black.png") << 2 * 50;
    QTest::newRow("application icon") << QStringLiteral(":/icons/appicon.png") << 256;
    QTest::newRow("Windows application icon") << QStringLiteral(":/icon.ico") << 16;
}

void TestResources::bitmaps()
{
    QFETCH(QString, path);
    QFETCH(int, minimumHeight);
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QVERIFY2(image.height() >= minimumHeight,
             qPrintable(QStringLiteral("%1 is %2 px high").arg(path).arg(image.height())));
    QVERIFY(image.hasAlphaChannel());
}

void TestResources::everyModeHasALogo()
{
    for (int mode = 0; mode < 5; ++mode)
        QVERIFY2(!QImage(modeLogo(mode)).isNull(), qPrintable(modeLogo(mode)));
}

void TestResources::fontWeights_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("weight");
    QTest::addColumn<QString>("style");
    QTest::newRow("regular") << QStringLiteral(":/fonts/Outfit.ttf") << 400 << QStringLiteral("Regular");
    QTest::newRow("medium") << QStringLiteral(":/fonts/Outfit-Medium.ttf") << 500 << QStringLiteral("Medium");
    QTest::newRow("semibold") << QStringLiteral(":/fonts/Outfit-SemiBold.ttf") << 600 << QStringLiteral("SemiBold");
    QTest::newRow("bold") << QStringLiteral(":/fonts/Outfit-Bold.ttf") << 700 << QStringLiteral("Bold");
}

// The style sheet asks for the family "Outfit" at these weights: each must
// come from its own face, not from a fallback font or a synthesised bold.
void TestResources::fontWeights()
{
    QFETCH(QString, path);
    QFETCH(int, weight);
    QFETCH(QString, style);
    const int id = QFontDatabase::addApplicationFont(path);
    QVERIFY2(id >= 0, qPrintable(path));
    QVERIFY(QFontDatabase::applicationFontFamilies(id).contains(QStringLiteral("Outfit")));

    QFont font(QStringLiteral("Outfit"));
    font.setWeight(QFont::Weight(weight));
    const QFontInfo info(font);
    QCOMPARE(info.family(), QStringLiteral("Outfit"));
    QCOMPARE(info.styleName(), style);
}

// Qt drops a whole style sheet that it cannot parse, leaving the window
// unstyled with only a warning on the console.
void TestResources::styleSheetParses()
{
    QFile file(QStringLiteral(":/stylesheet.css"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Could not parse")));
    QPushButton button;
    button.setStyleSheet(QString::fromUtf8(file.readAll()));
    button.ensurePolished();
}

// A misspelt image in the style sheet only loses an arrow or a check mark
// without a word, so every url() must name an image that loads.
void TestResources::styleSheetImagesLoad()
{
    QFile file(QStringLiteral(":/stylesheet.css"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString sheet = QString::fromUtf8(file.readAll());
    QStringList images;
    for (const QRegularExpressionMatch& match : QRegularExpression(QStringLiteral("url\\((.+?)\\)")).globalMatch(sheet))
        images.append(match.captured(1));
    QVERIFY(!images.isEmpty());
    for (const QString& image : std::as_const(images))
        QVERIFY2(!QImage(image).isNull(), qPrintable(image));
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
