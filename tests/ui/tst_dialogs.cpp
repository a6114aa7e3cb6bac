/*
 * Checks the setlist dialog and the check-list dialog, plus two helpers that put an SVG on a label
 * and an icon on a button. Each dialog is built, inspected through its child widgets and answered,
 * either by clicking directly or through DialogRunner. The runner replaces the modal exec with a
 * function that clicks a button and returns the dialog's result, and cleanup removes it so later
 * tests run normally.
 */
#include "checklistdialog.h"
#include "dialogrunner.h"
#include "imagehelpers.h"
#include "setlistdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Looks up a button by object name; the tests rely on these names rather than on labels.
QPushButton* button(const QDialog& dialog, const char* objectName)
{
    return dialog.findChild<QPushButton*>(QLatin1String(objectName));
}

setlist reaperSetlist()
{
    setlist list;
    // The test expects this type to appear as "Reaper" in the type combo.
    list.type = 3;
    list.name = QStringLiteral("ENCORE");
    return list;
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void setlistDialogForm_data();
    void setlistDialogForm();
    void setlistDialogResult_data();
    void setlistDialogResult();
    void enterAcceptsName_data();
    void enterAcceptsName();
    void sentNameInTooltip_data();
    void sentNameInTooltip();

    void checkListShape_data();
    void checkListShape();
    void checkListAnswers_data();
    void checkListAnswers();

    void svgFillsLabel();
    void iconFitsButton();
};

void TestDialogs::cleanup()
{
    DialogRunner::setRunner({});
}

void TestDialogs::setlistDialogForm_data()
{
    // 0 uses the default constructor, 1 the one taking a proposed name, 2 the one taking an
    // existing setlist.
    QTest::addColumn<int>("form"); // 0 new, 1 name, 2 setlist
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");

    QTest::newRow("new setlist") << 0 << false << ""
                                 << "Ableton";
    QTest::newRow("proposed name") << 1 << false << "SL03"
                                   << "Ableton";
    QTest::newRow("editing a reaper setlist") << 2 << true << "ENCORE"
                                              << "Reaper";
}

void TestDialogs::setlistDialogForm()
{
    QFETCH(int, form);
    QFETCH(bool, edit);
    QFETCH(QString, name);
    QFETCH(QString, type);

    std::unique_ptr<SetlistDialog> dialog;
    if (form == 0)
        dialog = std::make_unique<SetlistDialog>();
    else if (form == 1)
        dialog = std::make_unique<SetlistDialog>(name, edit);
    else
        dialog = std::make_unique<SetlistDialog>(reaperSetlist(), edit);

    QCOMPARE(dialog->nameEdit->text(), name);
    QCOMPARE(dialog->typeCombo->currentText(), type);
    // The combo offers five setlist types in every form.
    QCOMPARE(dialog->typeCombo->count(), 5);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Enter setlist information"));
    QVERIFY(button(*dialog, "push_ok")->isDefault());
    QCOMPARE(button(*dialog, "push_ok")->isVisibleTo(dialog.get()), true);
    QCOMPARE(button(*dialog, "push_cancel")->isVisibleTo(dialog.get()), true);
    // Delete and Duplicate are shown only when editing.
    QCOMPARE(button(*dialog, "push_delete")->isVisibleTo(dialog.get()), edit);
    QCOMPARE(button(*dialog, "push_duplicate")->isVisibleTo(dialog.get()), edit);

    dialog->nameEdit->clear();
    // The name field keeps 12 characters: typing 15 leaves "ABCDEFGHIJKL".
    QTest::keyClicks(dialog->nameEdit, QStringLiteral("ABCDEFGHIJKLMNO"));
    QCOMPARE(dialog->nameEdit->text(), QStringLiteral("ABCDEFGHIJKL"));
}

void TestDialogs::setlistDialogResult_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<int>("result");

    // Delete and Duplicate end the dialog with their own result codes, distinct from accept (1)
    // and reject (0).
    QTest::newRow("OK") << "push_ok" << 1;
    QTest::newRow("Cancel") << "push_cancel" << 0;
    QTest::newRow("Delete") << "push_delete" << 10;
    QTest::newRow("Duplicate") << "push_duplicate" << 11;
}

void TestDialogs::setlistDialogResult()
{
    QFETCH(QString, buttonName);
    QFETCH(int, result);

    // The result is read right after the click, so each button must set its code before returning.
    DialogRunner::setRunner([&buttonName](QDialog& dialog) {
        dialog.findChild<QPushButton*>(buttonName)->click();
        return dialog.result();
    });
    // Built in edit mode, so Delete and Duplicate are present to click.
    SetlistDialog dialog(reaperSetlist(), true);
    QCOMPARE(DialogRunner::exec(dialog), result);
}

void TestDialogs::enterAcceptsName_data()
{
    QTest::addColumn<QString>("typed");

    QTest::newRow("a name") << "MAIN SET";
    QTest::newRow("empty name") << "";
}

void TestDialogs::enterAcceptsName()
{
    QFETCH(QString, typed);

    // Shown and exposed so the key events reach the focused name field.
    SetlistDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClicks(dialog.nameEdit, typed);
    // Return accepts the dialog even with an empty name and leaves the text as typed.
    QTest::keyClick(dialog.nameEdit, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.nameEdit->text(), typed);
}

void TestDialogs::sentNameInTooltip_data()
{
    QTest::addColumn<QString>("name");
    // Empty when the name goes out unchanged and the tooltip must not mention it.
    QTest::addColumn<QString>("sent"); // empty: sent unchanged

    QTest::newRow("plain") << "MAIN SET"
                           << "";
    QTest::newRow("accent") << "CAFÉ"
                            << "CAFE";
    QTest::newRow("separator") << "A<B"
                               << "AB";
    // A character with no ASCII form is dropped, so the sent name keeps the leading space.
    QTest::newRow("no ASCII form") << "♪ SONG"
                                   << " SONG";
}

void TestDialogs::sentNameInTooltip()
{
    QFETCH(QString, name);
    QFETCH(QString, sent);

    SetlistDialog dialog;
    dialog.nameEdit->setText(name);
    const QString tip = dialog.nameEdit->toolTip();
    if (sent.isEmpty())
        QVERIFY2(!tip.contains(QStringLiteral("Sent to")), qPrintable(tip));
    else
        QVERIFY2(tip.contains(QStringLiteral("Sent to the Kestal as: ") + sent), qPrintable(tip));

    // The tooltip follows each text change: a plain name removes the note again.
    dialog.nameEdit->setText(QStringLiteral("PLAIN"));
    QVERIFY(!dialog.nameEdit->toolTip().contains(QStringLiteral("Sent to")));
}

void TestDialogs::checkListShape_data()
{
    // Each kind has its own fixed size, close-button flag and set of buttons.
    QTest::addColumn<int>("kind"); // 0 information, 1 setlist selection, 2 setlist import
    QTest::addColumn<int>("items");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("closeButton");
    QTest::addColumn<QStringList>("buttons");

    QTest::newRow("information") << 0 << 3 << QSize(300, 200) << true << QStringList {"OK"};
    QTest::newRow("setlist selection") << 1 << 4 << QSize(300, 200) << false << QStringList {"OK"};
    QTest::newRow("setlist import") << 2 << 12 << QSize(300, 400) << false << QStringList {"Append", "Replace"};
}

void TestDialogs::checkListShape()
{
    QFETCH(int, kind);
    QFETCH(int, items);
    QFETCH(QSize, size);
    QFETCH(bool, closeButton);
    QFETCH(QStringList, buttons);

    // Every box is given the same label and starts checked and enabled.
    const QList<CheckItem> boxes(items, CheckItem {QStringLiteral("SL"), true, true});
    // The default shape is the information dialog; setlistSelection(true) gives the import form,
    // with Append and Replace buttons.
    const CheckListShape shape = kind == 0 ? CheckListShape() : CheckListDialog::setlistSelection(kind == 2);
    CheckListDialog dialog(QStringLiteral("Select setlist"), boxes, shape);

    // Minimum and maximum equal the size, so the dialog cannot be resized.
    QCOMPARE(dialog.size(), size);
    QCOMPARE(dialog.minimumSize(), size);
    QCOMPARE(dialog.maximumSize(), size);
    QCOMPARE(bool(dialog.windowFlags() & Qt::WindowCloseButtonHint), closeButton);
    QStringList texts;
    for (const QPushButton* shown : dialog.findChildren<QPushButton*>())
        texts << shown->text();
    QCOMPARE(texts, buttons);
    QCOMPARE(dialog.findChildren<QCheckBox*>().size(), items);
}

void TestDialogs::checkListAnswers_data()
{
    QTest::addColumn<QString>("answer"); // a button's object name, or "Escape"
    QTest::addColumn<int>("result");

    QTest::newRow("Append") << "push_ok" << 1;
    // Replace maps to push_reject yet returns SecondChoice instead of a plain rejection.
    QTest::newRow("Replace") << "push_reject" << CheckListDialog::SecondChoice;
    QTest::newRow("Escape") << "Escape" << 0;
}

void TestDialogs::checkListAnswers()
{
    QFETCH(QString, answer);
    QFETCH(int, result);

    // The second item starts unchecked and disabled.
    const QList<CheckItem> items {{QStringLiteral("Setlists"), true, true},
                                  {QStringLiteral("Pads"), false, false},
                                  {QStringLiteral("Config"), true, true}};
    CheckListDialog dialog(QStringLiteral("Select information to export"), items,
                           CheckListDialog::setlistSelection(true));
    const QList<QCheckBox*> boxes = dialog.findChildren<QCheckBox*>();
    QCOMPARE(boxes.at(0)->text(), QStringLiteral("Setlists"));
    QVERIFY(!boxes.at(1)->isEnabled());

    DialogRunner::setRunner([&](QDialog& running) {
        // Config is unticked before answering, and the checks below expect that change kept
        // whichever answer follows, including Escape.
        QTest::mouseClick(boxes.at(2), Qt::LeftButton); // uncheck "Config"
        running.show();
        if (answer == QLatin1String("Escape"))
            QTest::keyClick(&running, Qt::Key_Escape);
        else
            running.findChild<QPushButton*>(answer)->click();
        return running.result();
    });
    QCOMPARE(DialogRunner::exec(dialog), result);
    QCOMPARE(dialog.isChecked(0), true);
    QCOMPARE(dialog.isChecked(1), false);
    QCOMPARE(dialog.isChecked(2), false);
    // An index past the three items reads as unchecked.
    QCOMPARE(dialog.isChecked(3), false);
}

void TestDialogs::svgFillsLabel()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("square.svg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A 10 by 10 all-red square, so any pixel of the scaled picture must be red.
    file.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
               R"(<rect width="10" height="10" fill="#ff0000"/></svg>)");
    file.close();

    QLabel label;
    label.resize(40, 20);
    // The picture is drawn at the label's 40 by 20 size; the centre pixel (20, 10) is checked.
    loadSvg(path, &label);
    QPixmap shown = label.pixmap();
    QCOMPARE(shown.deviceIndependentSize().toSize(), QSize(40, 20));
    QCOMPARE(shown.toImage().pixelColor(20, 10), QColor(Qt::red));
    QVERIFY(label.hasScaledContents());

    // A missing file still yields a pixmap of the label's size, fully transparent.
    loadSvg(folder.filePath(QStringLiteral("missing.svg")), &label);
    shown = label.pixmap();
    QCOMPARE(shown.deviceIndependentSize().toSize(), QSize(40, 20));
    QCOMPARE(shown.toImage().pixelColor(20, 10).alpha(), 0);
}

void TestDialogs::iconFitsButton()
{
    QPushButton button;
    button.resize(48, 40);
    // The icon is the button size less the margin on each axis: 48 by 40 with 8 gives 40 by 32.
    loadIcon(&button, QStringLiteral(":/icons/folvar.png"), 8);
    QCOMPARE(button.iconSize(), QSize(40, 32));
    QVERIFY(!button.icon().isNull());

    // With a missing resource the size rule still applies (48 - 5, 40 - 5 gives 43 by 35), but the
    // icon draws nothing.
    loadIcon(&button, QStringLiteral(":/icons/none.png"), 5);
    QCOMPARE(button.iconSize(), QSize(43, 35));
    QVERIFY(button.icon().pixmap(QSize(16, 16)).isNull());
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
