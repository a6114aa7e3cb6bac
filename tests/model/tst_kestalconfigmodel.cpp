/*
 * Checks KestalConfigModel, a two-column table model over a ConfigParams that the caller owns. The
 * tests show that the model reads and writes that object directly rather than keeping a copy. Rows
 * 0–4 hold the five fields and rows 5–8 are empty. Edits go through setData with EditRole and are
 * announced with dataChanged. resetData copies a whole configuration in and announces modelReset,
 * and onParametersChanged refreshes the value column.
 */
#include "kestalconfigmodel.h"
#include "testdata.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

class TestKestalConfigModel : public QObject {
    Q_OBJECT

private slots:
    void cells_data();
    void cells();
    void midiInText();
    void headers();
    void setData_data();
    void setData();
    void resetCopiesAllFields();
    void parametersChangedRefreshesValues();
    void passesModelTester();
};

void TestKestalConfigModel::cells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QVariant>("parameter");
    QTest::addColumn<QVariant>("value");
    // These are makeConfig's values. The numeric fields are unsigned, so the expected variants
    // hold unsigned ints.
    QTest::newRow("alt display") << 0 << QVariant("Alt Display") << QVariant(2u);
    QTest::newRow("theme") << 1 << QVariant("Theme") << QVariant(1u);
    QTest::newRow("brightness") << 2 << QVariant("Brightness") << QVariant(55u);
    QTest::newRow("mode") << 3 << QVariant("Mode") << QVariant(7u);
    QTest::newRow("midi in") << 4 << QVariant("MIDI In Status") << QVariant("True");
    // Rows 5–8 exist (rowCount is 9) but give invalid variants.
    QTest::newRow("row 5 is empty") << 5 << QVariant() << QVariant();
    QTest::newRow("row 8 is empty") << 8 << QVariant() << QVariant();
}

void TestKestalConfigModel::cells()
{
    QFETCH(int, row);
    QFETCH(QVariant, parameter);
    QFETCH(QVariant, value);
    ConfigParams config = makeConfig();
    KestalConfigModel model(config);
    QCOMPARE(model.rowCount(), 9);
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.data(model.index(row, 0)), parameter);
    QCOMPARE(model.data(model.index(row, 1)), value);
    // The value column gives nothing under EditRole.
    QVERIFY(!model.data(model.index(row, 1), Qt::EditRole).isValid());
}

void TestKestalConfigModel::midiInText()
{
    ConfigParams config;
    KestalConfigModel model(config);
    QCOMPARE(model.data(model.index(4, 1)).toString(), QStringLiteral("False"));
    // Changing the config after the model is built shows up in the model at once, because the
    // model reads the caller's object.
    config.midiIn = true;
    QCOMPARE(model.data(model.index(4, 1)).toString(), QStringLiteral("True"));
}

void TestKestalConfigModel::headers()
{
    ConfigParams config;
    KestalConfigModel model(config);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Parameter"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Value"));
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::EditRole).isValid());
}

void TestKestalConfigModel::setData_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("shown");
    QTest::newRow("display mode") << 0 << 1 << int(Qt::EditRole) << QVariant(4) << true << "4";
    // Column 0 is also accepted and writes the field of its row.
    QTest::newRow("brightness through column 0") << 2 << 0 << int(Qt::EditRole) << QVariant(80) << true << "80";
    // A string holding digits is converted to the number.
    QTest::newRow("mode from text") << 3 << 1 << int(Qt::EditRole) << QVariant("9") << true << "9";
    // The boolean field is shown as the text "False"/"True", not as 0/1.
    QTest::newRow("midi in off") << 4 << 1 << int(Qt::EditRole) << QVariant(false) << true << "False";
    // Only EditRole is accepted, so the brightness stays at 55 and no signal is sent.
    QTest::newRow("display role refused") << 2 << 1 << int(Qt::DisplayRole) << QVariant(80) << false << "55";
    // Row 5 maps to no field and is refused. Its invalid variant reads as an empty string.
    QTest::newRow("row past the fields") << 5 << 1 << int(Qt::EditRole) << QVariant(1) << false << "";
}

void TestKestalConfigModel::setData()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(QString, shown);
    ConfigParams config = makeConfig();
    KestalConfigModel model(config);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    QCOMPARE(model.setData(model.index(row, column), value, role), accepted);

    QCOMPARE(changed.count(), accepted ? 1 : 0);
    // The value column is read back whatever column was written.
    QCOMPARE(model.data(model.index(row, 1)).toString(), shown);
}

void TestKestalConfigModel::resetCopiesAllFields()
{
    ConfigParams config;
    KestalConfigModel model(config);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // resetData writes into the config passed to the constructor and emits a single modelReset.
    model.resetData(makeConfig());
    QCOMPARE(reset.count(), 1);
    QCOMPARE(config.displayMode, 2u);
    QCOMPARE(config.theme, 1u);
    QCOMPARE(config.brightness, 55u);
    QCOMPARE(config.mode, 7u);
    QCOMPARE(config.midiIn, true);
}

void TestKestalConfigModel::parametersChangedRefreshesValues()
{
    ConfigParams config;
    KestalConfigModel model(config);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.onParametersChanged();
    QCOMPARE(changed.count(), 1);
    // One dataChanged covers the value column from row 0 down to row 8.
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), model.index(0, 1));
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>(), model.index(8, 1));
}

void TestKestalConfigModel::passesModelTester()
{
    ConfigParams config;
    KestalConfigModel model(config);
    // The tester checks the model's consistency through the edit, reset and refresh below, and
    // reports any breach as a QtTest failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // setData uses EditRole by default, so this edit is accepted.
    QVERIFY(model.setData(model.index(4, 1), true));
    model.resetData(makeConfig());
    model.onParametersChanged();
    QCOMPARE(model.rowCount(), 9);
}

QTEST_GUILESS_MAIN(TestKestalConfigModel)
#include "tst_kestalconfigmodel.moc"
