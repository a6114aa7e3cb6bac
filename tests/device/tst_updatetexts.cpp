// What is said before an update and about the unit after it: the parts named,
// the versions named, and nothing said when there is nothing to say.
#include "transferwatch.h"
#include "updatetexts.h"

#include <QtTest>

// Checks the wording that UpdateTexts builds from lists of parts and from firmware versions, one
// table per text. Each _data slot adds rows that pair an input with the exact expected sentence,
// and the slot of the same name fetches the row and compares it with the result of one static
// call. A row whose expected text is an empty QString asserts that nothing is said for that input.
// The slots share no state, and their order does not matter.
class TestUpdateTexts : public QObject {
    Q_OBJECT

private slots:
    void restoreQuestion_data();
    void restoreQuestion();
    void restoreFailed_data();
    void restoreFailed();
    void wholeChipErase_data();
    void wholeChipErase();
    void olderFirmwareQuestion_data();
    void olderFirmwareQuestion();
};

void TestUpdateTexts::restoreQuestion_data()
{
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QString>("question");

    // Three parts are joined as "a, b and c", and the several-part question refers to them as
    // "them".
    QTest::newRow("everything") << QStringList {PadsPart, SetlistsPart, ConfigurationPart}
                                << "The update reset the Kestal's pads, setlists and configuration. Restore them "
                                   "from the backup made before the update?";
    QTest::newRow("pads and setlists")
        << QStringList {PadsPart, SetlistsPart}
        << "The update reset the Kestal's pads and setlists. Restore them from the backup made before the update?";
    // A single part changes the pronoun to "it", so this row guards both the joining and the
    // agreement.
    QTest::newRow("configuration alone")
        << QStringList {ConfigurationPart}
        << "The update reset the Kestal's configuration. Restore it from the backup made before the update?";
    // An empty list must give an empty string, not a sentence naming no parts.
    QTest::newRow("nothing to restore") << QStringList() << QString();
}

void TestUpdateTexts::restoreQuestion()
{
    QFETCH(QStringList, parts);
    QFETCH(QString, question);
    QCOMPARE(UpdateTexts::restoreQuestion(parts), question);
}

void TestUpdateTexts::restoreFailed_data()
{
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QString>("text");

    // The missing parts are joined like the question's parts, and the reason passed in is appended
    // after a colon with a closing full stop.
    QTest::newRow("cut short") << QStringList {PadsPart, ConfigurationPart}
                               << "The Kestal's pads and configuration were not restored from the backup: the "
                                  "Kestal was disconnected.";
    // Every part was read back as written, but the unit went before the final check.
    QTest::newRow("nothing known missing")
        << QStringList() << "The restore from the backup could not be checked: the Kestal was disconnected.";
}

void TestUpdateTexts::restoreFailed()
{
    QFETCH(QStringList, missing);
    QFETCH(QString, text);
    // Both rows share one reason, so they differ only in the missing list, which is either named
    // or replaced by the "could not be checked" wording.
    QCOMPARE(UpdateTexts::restoreFailedText(missing, QStringLiteral("the Kestal was disconnected")), text);
}

void TestUpdateTexts::wholeChipErase_data()
{
    QTest::addColumn<quint32>("device");
    QTest::addColumn<quint32>("package");
    QTest::addColumn<bool>("withBackup");
    QTest::addColumn<QString>("text");

    // Every erasing row expects the same prefix form, then these erased parts, then one of two
    // endings chosen by withBackup.
    const QString erased = QStringLiteral(": its pads, setlists, configuration and serial number. ");
    const QString restored =
        QStringLiteral("A backup is saved first, and the Kestal is restored from it after the update.");
    // Versions are written with a "v" prefix, and a crossing of 600 erases in either direction, as
    // 553 to 600 and 600 to 599 show.
    QTest::newRow("up across 6.0.0") << 553u << 600u << true
                                     << "The update from v553 to v600 erases the whole Kestal" + erased + restored;
    QTest::newRow("down across 6.0.0") << 600u << 599u << true
                                       << "The update from v600 to v599 erases the whole Kestal" + erased + restored;
    // A device version of 0 swaps the "from ... to" opening for a sentence saying the version is
    // unknown, and the erase is still announced.
    QTest::newRow("version unknown") << 0u << 553u << true
                                     << "The Kestal's firmware version is unknown, so the update to v553 erases the "
                                        "whole Kestal"
            + erased + restored;
    // The only change from the first row is withBackup false, which replaces the backup ending
    // with the update-mode sentence.
    QTest::newRow("in update mode, no backup") << 553u << 600u << false
                                               << "The update from v553 to v600 erases the whole Kestal" + erased
            + "The Kestal is in update mode, so no backup of it can be saved first.";
    // Both versions stay on one side of 600 here (552 to 553, 600 to 601), so no warning text is
    // expected.
    QTest::newRow("below 6.0.0: data kept") << 552u << 553u << true << QString();
    QTest::newRow("above 6.0.0: data kept") << 600u << 601u << true << QString();
}

void TestUpdateTexts::wholeChipErase()
{
    QFETCH(quint32, device);
    QFETCH(quint32, package);
    QFETCH(bool, withBackup);
    QFETCH(QString, text);
    QCOMPARE(UpdateTexts::wholeChipEraseText(device, package, withBackup), text);
}

void TestUpdateTexts::olderFirmwareQuestion_data()
{
    QTest::addColumn<quint32>("device");
    QTest::addColumn<quint32>("file");
    QTest::addColumn<QString>("question");

    // Only a file version lower than the unit's gives a question, and the sentence names the
    // file's version first.
    QTest::newRow("older") << 600u << 553u
                           << "The file holds firmware v553, older than the v600 the Kestal runs. Install the older "
                              "version?";
    QTest::newRow("same") << 553u << 553u << QString();
    QTest::newRow("newer") << 553u << 600u << QString();
    // A raw image carries no version; a unit that never told its own cannot be compared.
    QTest::newRow("raw image") << 553u << 0u << QString();
    // A zero on either side gives no question, just as the same or a newer version does.
    QTest::newRow("unit's version unknown") << 0u << 553u << QString();
}

void TestUpdateTexts::olderFirmwareQuestion()
{
    QFETCH(quint32, device);
    QFETCH(quint32, file);
    QFETCH(QString, question);
    // The arguments are the unit's version first and the file's second, matching the columns.
    QCOMPARE(UpdateTexts::olderFirmwareQuestion(device, file), question);
}

QTEST_GUILESS_MAIN(TestUpdateTexts)
#include "tst_updatetexts.moc"
