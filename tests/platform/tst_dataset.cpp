/*
 * Exercises ClientDataSet, its DataSetLoader and the helpers SayiFormatla, DoluMu and SeciliVarMi
 * through QTest slots, each slot building its own dataset. Values go in through setValue,
 * appendRow or the loader and come back through value, textValue, isNull and displayText. A US
 * English default locale fixes how numbers and dates are displayed. Misuse must throw a
 * std::exception and leave the rows as they were, signals are counted with QSignalSpy, and cursor
 * tests follow recNo through first, next, locate and the helpers.
 */
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasethelpers.h"
#include "platform/dataset/datasetloader.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Six columns covering int, text, float, currency and date, so one table serves the cursor, misuse
// and formatting tests.
QList<FieldDef> basketFields()
{
    return {{QStringLiteral("SIRANO"), FieldType::Int32, 0},
            {QStringLiteral("SEC"), FieldType::Int32, 0},
            {QStringLiteral("STOKADI"), FieldType::Text, 60},
            {QStringLiteral("TUTAR"), FieldType::Float, 0},
            {QStringLiteral("NETTUTAR"), FieldType::Currency, 0},
            {QStringLiteral("TARIH"), FieldType::Date, 0}};
}

// Row i holds SIRANO i+10, SEC sec[i], "Fren balatası i", TUTAR 12.5*i, NETTUTAR 3.0 and 1 January
// 2024 plus i days. For example, row 0 reads 10, sec[0], "Fren balatası 0", 0.0, 3.0, 2024-01-01.
void fillBasket(ClientDataSet &ds, const QList<int> &sec)
{
    ds.setFields(basketFields());
    for (int i = 0; i < sec.size(); ++i)
        ds.appendRow({i + 10, sec[i], QStringLiteral("Fren balatası %1").arg(i), 12.5 * i, 3.0, QDate(2024, 1, i + 1)});
}

} // namespace

class TestDataSet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Resets the locale before every slot, because sortedRows_nullsFirstStableAndCollated switches
    // the default to Turkish and displayText rows depend on US formats.
    void init() { initTestCase(); }

    void typedValues_roundTrip_data();
    void typedValues_roundTrip();
    void dayNumbers_matchTheDesktopEpoch_data();
    void dayNumbers_matchTheDesktopEpoch();
    void misuse_throwsAndLeavesRowsIntact_data();
    void misuse_throwsAndLeavesRowsIntact();
    void repeatedText_isStoredOnce();
    void distinctTexts_keepTheirValuesWhenTheIndexIsDropped();
    void loader_fillsRowsAndCutsAnUnfinishedOne();
    void loader_appendsAPartAtAnyRow_data();
    void loader_appendsAPartAtAnyRow();
    void fieldIndex_ignoresCase();
    void cursor_firstNextLastLocate();
    void fieldByName_unknownThrows_emptyGivesNull();
    void disabledControls_nestAndEmitOneReset();
    void takeContentFrom_movesEverythingWithOneNotification();
    void sortedRows_nullsFirstStableAndCollated();
    void sayiFormatla_onlyFloatFields_data();
    void sayiFormatla_onlyFloatFields();
    void seciliVarMi_movesCursor_data();
    void seciliVarMi_movesCursor();
};

void TestDataSet::typedValues_roundTrip_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("display");

    QTest::newRow("int32") << int(FieldType::Int32) << QVariant(42) << QVariant(42) << u"42"_s;
    // The surrounding spaces are trimmed before the text is read as an integer.
    QTest::newRow("int32 from text") << int(FieldType::Int32) << QVariant(u" 7 "_s) << QVariant(7) << u"7"_s;
    QTest::newRow("int64") << int(FieldType::Int64) << QVariant(qlonglong(1) << 40)
                           << QVariant(qlonglong(1) << 40) << u"1099511627776"_s;
    QTest::newRow("float general") << int(FieldType::Float) << QVariant(1234.5) << QVariant(1234.5) << u"1234.5"_s;
    // Currency is shown grouped with two decimals, while the float row above shows 1234.5 with no
    // grouping.
    QTest::newRow("currency") << int(FieldType::Currency) << QVariant(1234.5) << QVariant(1234.5) << u"1,234.50"_s;
    QTest::newRow("text") << int(FieldType::Text) << QVariant(u"Şanzıman"_s) << QVariant(u"Şanzıman"_s) << u"Şanzıman"_s;
    QTest::newRow("bool") << int(FieldType::Bool) << QVariant(true) << QVariant(true) << u"True"_s;
    QTest::newRow("date") << int(FieldType::Date) << QVariant(QDate(2024, 2, 29)) << QVariant(QDate(2024, 2, 29))
                          << u"2/29/2024"_s;
    // Day 45000 from the 1899-12-30 epoch is 2023-03-15, the same day as the noon row in
    // dayNumbers_matchTheDesktopEpoch_data.
    QTest::newRow("date from day number") << int(FieldType::Date) << QVariant(45000.0)
                                          << QVariant(QDate(2023, 3, 15)) << u"3/15/2023"_s;
    const QDateTime dt(QDate(2023, 3, 15), QTime(18, 30));
    QTest::newRow("datetime") << int(FieldType::DateTime) << QVariant(dt) << QVariant(dt)
                              << u"3/15/2023 "_s + QLocale().toString(QTime(18, 30), QLocale::ShortFormat);
    QTest::newRow("blob") << int(FieldType::Blob) << QVariant(QByteArray("\x00\xff", 2))
                          << QVariant(QByteArray("\x00\xff", 2)) << u"(BLOB)"_s;
    // A null written into a typed column reads back invalid, reports isNull and displays as an
    // empty string.
    QTest::newRow("null") << int(FieldType::Float) << QVariant() << QVariant() << QString();
}

void TestDataSet::typedValues_roundTrip()
{
    QFETCH(int, type);
    QFETCH(QVariant, input);
    QFETCH(QVariant, expected);
    QFETCH(QString, display);

    ClientDataSet ds;
    ds.setFields({{u"A"_s, FieldType(type), 0}});
    const int row = ds.appendRow();
    // A freshly appended row starts null in every column.
    QVERIFY(ds.isNull(row, 0));
    ds.setValue(row, 0, input);
    QCOMPARE(ds.value(row, 0), expected);
    QCOMPARE(ds.isNull(row, 0), !expected.isValid());
    QCOMPARE(ds.displayText(row, 0), display);
}

void TestDataSet::dayNumbers_matchTheDesktopEpoch_data()
{
    QTest::addColumn<double>("days");
    QTest::addColumn<QDateTime>("when");
    QTest::newRow("epoch") << 0.0 << QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    QTest::newRow("noon") << 45000.5 << QDateTime(QDate(2023, 3, 15), QTime(12, 0));
    // The day part -1 gives 29 December 1899, and the .25 fraction is added forward as 6 hours
    // instead of being taken off toward the 28th.
    QTest::newRow("before epoch, fraction forward") << -1.25 << QDateTime(QDate(1899, 12, 29), QTime(6, 0));
}

void TestDataSet::dayNumbers_matchTheDesktopEpoch()
{
    QFETCH(double, days);
    QFETCH(QDateTime, when);
    // Both directions are checked, so the conversion must be exact for these values and not merely
    // close.
    QCOMPARE(ClientDataSet::daysToDateTime(days), when);
    QCOMPARE(ClientDataSet::dateTimeToDays(when), days);
}

void TestDataSet::misuse_throwsAndLeavesRowsIntact_data()
{
    QTest::addColumn<int>("action");
    QTest::newRow("text into an int column") << 0;
    QTest::newRow("unparsable text into a float column") << 1;
    QTest::newRow("fraction into an int column") << 2;
    QTest::newRow("field index past the end") << 3;
    QTest::newRow("row index past the end") << 4;
    QTest::newRow("row shorter than the columns") << 5;
    QTest::newRow("row longer than the columns") << 6;
    QTest::newRow("bad value inside an otherwise good row") << 7;
    QTest::newRow("bytes into a text column") << 8;
    QTest::newRow("int32 overflow") << 9;
    QTest::newRow("infinite number") << 10;
    QTest::newRow("duplicate column names") << 11;
    QTest::newRow("unknown column type name") << 12;
}

void TestDataSet::misuse_throwsAndLeavesRowsIntact()
{
    QFETCH(int, action);
    ClientDataSet ds;
    fillBasket(ds, {1, 0});
    bool threw = false;
    // Each case is one misuse against the two-row basket. Afterwards the same checks prove that
    // nothing was half applied.
    try {
        switch (action) {
        case 0: ds.setText(0, 0, u"abc"_s); break;
        case 1: ds.setValue(0, 3, u"12,5x"_s); break;
        case 2: ds.setDouble(0, 1, 0.5); break;
        case 3: ds.setInt(0, 6, 1); break;
        // Row 2 does not exist, because the basket holds rows 0 and 1.
        case 4: ds.value(2, 0); break;
        case 5: ds.appendRow({1, 2, u"x"_s}); break;
        case 6: ds.appendRow({1, 1, u"x"_s, 1.0, 1.0, QDate(2024, 1, 1), 7}); break;
        // "bir" is text in the int SEC column, so the whole row must be refused and the row count
        // must stay 2.
        case 7: ds.appendRow({1, u"bir"_s, u"x"_s, 1.0, 1.0, QDate(2024, 1, 1)}); break;
        case 8: ds.setBlob(0, 2, QByteArray("x")); break;
        // 2^33 does not fit in an Int32 column.
        case 9: ds.setInt(0, 0, qint64(1) << 33); break;
        case 10: ds.setDouble(0, 3, qInf()); break;
        // "A" and "a" count as duplicates because field names are matched without regard to case,
        // as fieldIndex_ignoresCase shows.
        case 11: ds.setFields({{u"A"_s, FieldType::Int32, 0}, {u"a"_s, FieldType::Text, 0}}); break;
        case 12: requireFieldType(u"decimal"_s); break;
        }
    } catch (const std::exception &e) {
        threw = true;
        // Every exception must carry a non-empty message.
        QVERIFY(qstrlen(e.what()) > 0);
    }
    QVERIFY(threw);
    QCOMPARE(ds.fieldCount(), 6);
    QCOMPARE(ds.rowCount(), 2);
    QCOMPARE(ds.value(0, 0), QVariant(10));
    QCOMPARE(ds.value(0, 1), QVariant(1));
    // Row 0 keeps its TUTAR of 12.5*0, so the failed float write in case 1 left it untouched.
    QCOMPARE(ds.value(0, 3), QVariant(0.0));
}

void TestDataSet::repeatedText_isStoredOnce()
{
    ClientDataSet ds;
    ds.setFields({{u"MARKA"_s, FieldType::Text, 20}});
    for (int i = 0; i < 3; ++i)
        ds.appendRow({QString(u"BOSCH"_s)});
    const QString a = ds.value(0, 0).toString();
    const QString b = ds.value(2, 0).toString();
    QCOMPARE(a, u"BOSCH"_s);
    // Equal data pointers show that the three rows share one stored string, not three copies.
    QCOMPARE(a.constData(), b.constData());
}

void TestDataSet::distinctTexts_keepTheirValuesWhenTheIndexIsDropped()
{
    // Far more distinct codes than rows / 2: the column stops looking values up, brands in between
    // must still read back right, and the empty text stays apart from null.
    ClientDataSet ds;
    ds.setFields({{u"KOD"_s, FieldType::Text, 20}});
    const QStringList brands{u"BOSCH"_s, u"ŞAHİN ÇELİK"_s, QString()};
    // Rows with r%4==3 cycle through the brands and the empty string, and other rows get a unique
    // code. For example, row 7 is "ŞAHİN ÇELİK" and row 11 is the empty string.
    auto expected = [&](int r) { return r % 4 == 3 ? brands[r % 3] : u"KÖD-%1"_s.arg(r); };
    for (int r = 0; r < 20000; ++r)
        ds.appendRow({r % 17 == 0 ? QVariant() : QVariant(expected(r))});
    for (int r = 0; r < 20000; ++r) {
        QCOMPARE(ds.isNull(r, 0), r % 17 == 0);
        if (r % 17)
            QCOMPARE(ds.textValue(r, 0), expected(r));
    }
    QVERIFY(!ds.isNull(11, 0));
    // Row 11 holds the empty string, which reads back as a valid empty QString and not as null.
    QCOMPARE(ds.value(11, 0), QVariant(QString()));
    QVERIFY(ds.locate(u"KOD"_s, u"KÖD-19998"_s));
    QCOMPARE(ds.recNo(), 19998);
    QVERIFY(ds.locate(u"KOD"_s, u"ŞAHİN ÇELİK"_s));
    // Row 7 is the first row holding "ŞAHİN ÇELİK", because row 3 holds BOSCH, so locate stops at
    // the first match.
    QCOMPARE(ds.recNo(), 7);
    QVERIFY(!ds.locate(u"KOD"_s, u"KÖD-20000"_s));
}

void TestDataSet::loader_fillsRowsAndCutsAnUnfinishedOne()
{
    ClientDataSet ds;
    ds.setFields({{u"N"_s, FieldType::Int32, 0}, {u"B"_s, FieldType::Bool, 0}, {u"F"_s, FieldType::Currency, 0},
                  {u"T"_s, FieldType::Text, 20}, {u"I"_s, FieldType::Int64, 0}, {u"X"_s, FieldType::Blob, 0}});
    QSignalSpy resets(&ds, &ClientDataSet::rowsReset);
    QSignalSpy appended(&ds, &ClientDataSet::rowAppended);
    constexpr int Rows = 130; // three words of the null bitmap
    try {
        DataSetLoader load(ds);
        load.reserve(10);     // too small: the columns grow
        for (int r = 0; r < Rows; ++r) {
            load.beginRow();
            // The last row holds INT32_MIN so that the sort at the end has a smallest non-null
            // value.
            load.putInt(0, r == Rows - 1 ? INT32_MIN : r);
            if (r % 2)
                load.putInt(1, 5);
            else
                load.putNull(1);
            load.putDouble(2, r * 0.25);
            if (r % 3 == 0)
                load.putNull(3);
            else
                load.putText(3, r % 3 == 1 ? "ÇELİK" : "");
            load.putInt(4, qint64(r) << 40);
            load.putBlob(5, QByteArray(r % 4, 'x'));
            load.endRow();
        }
        // Begins a row that is never ended. The throw unwinds the loader, and the loaded rows must
        // be kept without that row.
        load.beginRow();
        load.putInt(0, 7);
        throw std::runtime_error("cut here");
    } catch (const std::runtime_error &) {
    }
    QCOMPARE(ds.rowCount(), Rows);
    // The loader gives one rowsReset for the whole load and no per-row rowAppended.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(appended.count(), 0);
    QCOMPARE(ds.recNo(), 0);
    for (int r = 0; r < Rows; ++r) {
        QCOMPARE(ds.value(r, 0), QVariant(r == Rows - 1 ? INT32_MIN : r));
        QCOMPARE(ds.value(r, 1), r % 2 ? QVariant(true) : QVariant());
        QCOMPARE(ds.doubleValue(r, 2), r * 0.25);
        QCOMPARE(ds.isNull(r, 3), r % 3 == 0);
        QCOMPARE(ds.textValue(r, 3), r % 3 == 1 ? u"ÇELİK"_s : QString());
        QCOMPARE(ds.value(r, 4), QVariant(qlonglong(r) << 40));
        QCOMPARE(ds.value(r, 5).toByteArray().size(), r % 4);
    }
    // The cut row left nothing behind: a row added next is null in every column.
    const int next = ds.appendRow();
    QCOMPARE(next, Rows);
    for (int f = 0; f < ds.fieldCount(); ++f)
        QVERIFY2(ds.isNull(next, f), qPrintable(ds.field(f).name));
    // Ascending order puts the new all-null row 130 first, then row 129 with INT32_MIN.
    QCOMPARE(ds.sortedRows(0, Qt::AscendingOrder).at(1), Rows - 1);
}

void TestDataSet::loader_appendsAPartAtAnyRow_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("after one row") << 1 << 70;
    QTest::newRow("after 63 rows") << 63 << 2;
    QTest::newRow("after whole words") << 128 << 65;
    // Thousands of distinct K- codes on both sides, so the appended code column must work without
    // value lookup.
    QTest::newRow("codes on both sides") << 5001 << 6003; // the code column keeps no index
}

void TestDataSet::loader_appendsAPartAtAnyRow()
{
    QFETCH(int, first);
    QFETCH(int, second);
    const QList<FieldDef> fields{{u"N"_s, FieldType::Int32, 0}, {u"MARKA"_s, FieldType::Text, 20},
                                 {u"KOD"_s, FieldType::Text, 20}, {u"F"_s, FieldType::Float, 0}};
    const QString brands[] = {u"BOSCH"_s, u"ŞAHİN"_s, u"GÜÇ"_s};
    // Fills rows from..from+count-1 with a null pattern that depends on the row number. Because of
    // that, a row reads the same whichever dataset loaded it.
    auto fill = [&](DataSetLoader &load, int from, int count) {
        for (int r = from; r < from + count; ++r) {
            load.beginRow();
            if (r % 5 == 2)
                load.putNull(0);
            else
                load.putInt(0, r);
            if (r % 7 == 3)
                load.putNull(1);
            else
                load.putText(1, brands[r % 3].toStdString());
            load.putText(2, QStringLiteral("K-%1").arg(r).toStdString());
            if (r % 2 == 0) // rows 64, 128 ... null: the bits carried across words
                load.putNull(3);
            else
                load.putDouble(3, r * 0.5);
            load.endRow();
        }
    };
    ClientDataSet ds, part;
    ds.setFields(fields);
    part.setFields(fields);
    {
        DataSetLoader load(part);
        fill(load, first, second);
        // Loads the second part into its own dataset first, keeping room so its columns can be
        // handed over.
        load.finishKeepingRoom();
    }
    DataSetLoader load(ds);
    fill(load, 0, first);
    // The order is checkAppend, one appendColumn per field, endAppend and then finish. Afterwards
    // part must be empty, so its rows were moved and not copied.
    load.checkAppend(part);
    for (int f = 0; f < ds.fieldCount(); ++f)
        load.appendColumn(part, size_t(f));
    load.endAppend(part);
    load.finish();
    QCOMPARE(part.rowCount(), 0);
    QCOMPARE(ds.rowCount(), first + second);
    for (int r = 0; r < first + second; ++r) {
        QCOMPARE(ds.value(r, 0), r % 5 == 2 ? QVariant() : QVariant(r));
        QCOMPARE(ds.isNull(r, 1), r % 7 == 3);
        if (r % 7 != 3)
            QCOMPARE(ds.textValue(r, 1), brands[r % 3]);
        QCOMPARE(ds.textValue(r, 2), QStringLiteral("K-%1").arg(r));
        QCOMPARE(ds.value(r, 3), r % 2 == 0 ? QVariant() : QVariant(r * 0.5));
    }
    // A brand met on both sides is one value; rows added later start null.
    QVERIFY(ds.locate(u"MARKA"_s, brands[1]));
    // Row 1 has brand ŞAHİN (1%3==1, 1%7!=3), so locate finds it on the first side even when both
    // sides met that brand.
    QCOMPARE(ds.recNo(), 1);
    const int next = ds.appendRow();
    for (int f = 0; f < ds.fieldCount(); ++f)
        QVERIFY2(ds.isNull(next, f), qPrintable(ds.field(f).name));
}

void TestDataSet::fieldIndex_ignoresCase()
{
    ClientDataSet ds;
    ds.setFields({{u"Tarih"_s, FieldType::Date, 0}, {u"Türü"_s, FieldType::Text, 0}});
    QCOMPARE(ds.fieldIndex(u"TARIH"_s), 0);
    QCOMPARE(ds.fieldIndex(u"türü"_s), 1);
    QCOMPARE(ds.fieldIndex(u"Tutar"_s), -1);
}

void TestDataSet::cursor_firstNextLastLocate()
{
    ClientDataSet ds;
    ds.setFields(basketFields());
    // Before any row exists the cursor sits at -1 and eof holds.
    QCOMPARE(ds.recNo(), -1);
    QVERIFY(ds.eof());
    fillBasket(ds, {0, 0, 1});
    QSignalSpy current(&ds, &ClientDataSet::currentChanged);
    ds.first();
    QCOMPARE(ds.recNo(), 0);
    QVERIFY(!ds.eof());
    int visited = 0;
    for (ds.first(); !ds.eof(); ds.next())
        ++visited;
    QCOMPARE(visited, 3);
    // The loop ends with eof set, but recNo stays on the last row instead of moving past it.
    QCOMPARE(ds.recNo(), 2);

    QVERIFY(ds.locate(u"STOKADI"_s, u"Fren balatası 1"_s));
    QCOMPARE(ds.recNo(), 1);
    // The field name is matched without case, and SIRANO 12 is row 2 (i+10).
    QVERIFY(ds.locate(u"sirano"_s, 12));
    QCOMPARE(ds.recNo(), 2);
    QVERIFY(ds.locate(u"TARIH"_s, QDate(2024, 1, 1)));
    QCOMPARE(ds.recNo(), 0);
    QVERIFY(!ds.locate(u"SIRANO"_s, 99));
    // A failed locate leaves the cursor where it was.
    QCOMPARE(ds.recNo(), 0);
    QVERIFY(current.count() > 0);
    QCOMPARE(current.last().at(0).toInt(), 0);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ds.locate(u"YOK"_s, 1));
    // With three rows, 3 is past the end.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, ds.setRecNo(3));
}

void TestDataSet::fieldByName_unknownThrows_emptyGivesNull()
{
    ClientDataSet ds;
    ds.setFields(basketFields());
    // With no rows there is no current record, so reading gives an invalid QVariant, but writing
    // throws.
    QVERIFY(!ds.fieldByName(u"SEC"_s).isValid());
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ds.fieldByName(u"BAKIYE"_s));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ds.setFieldByName(u"SEC"_s, 1));
    fillBasket(ds, {0, 0});
    ds.setRecNo(1);
    QSignalSpy changed(&ds, &ClientDataSet::cellChanged);
    // Writes to the current row 1 only; row 0 keeps 0, and one cellChanged names row 1, column 1.
    ds.setFieldByName(u"sec"_s, 1);
    QCOMPARE(ds.fieldByName(u"SEC"_s), QVariant(1));
    QCOMPARE(ds.value(0, 1), QVariant(0));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 1);
    QCOMPARE(changed.at(0).at(1).toInt(), 1);
}

void TestDataSet::disabledControls_nestAndEmitOneReset()
{
    ClientDataSet ds;
    fillBasket(ds, {0, 1});
    QSignalSpy structure(&ds, &ClientDataSet::structureChanged);
    QSignalSpy rows(&ds, &ClientDataSet::rowsReset);
    QSignalSpy cells(&ds, &ClientDataSet::cellChanged);
    QSignalSpy appended(&ds, &ClientDataSet::rowAppended);

    ds.disableControls();
    // Disables nest, so the dataset stays disabled until a second enableControls.
    ds.disableControls();
    ds.setValue(0, 1, 1);
    ds.appendRow();
    ds.enableControls();
    QVERIFY(ds.controlsDisabled());
    // While disabled, no signal of any kind is emitted.
    QCOMPARE(rows.count() + cells.count() + appended.count() + structure.count(), 0);
    ds.enableControls();
    QVERIFY(!ds.controlsDisabled());
    // On the final enable the pending edits collapse into a single rowsReset.
    QCOMPARE(rows.count(), 1);
    QCOMPARE(cells.count() + appended.count() + structure.count(), 0);

    // A structure change while disabled wins over row changes.
    ds.disableControls();
    ds.emptyDataSet();
    fillBasket(ds, {1});
    ds.enableControls();
    QCOMPARE(structure.count(), 1);
    // Emptying and refilling while disabled gives one structureChanged, and rowsReset stays at 1.
    QCOMPARE(rows.count(), 1);

    // Unbalanced enable is harmless; nothing pending means nothing emitted.
    ds.enableControls();
    ds.disableControls();
    ds.enableControls();
    QCOMPARE(structure.count() + rows.count(), 2);
}

void TestDataSet::takeContentFrom_movesEverythingWithOneNotification()
{
    ClientDataSet shown;
    fillBasket(shown, {0});
    ClientDataSet loaded;
    fillBasket(loaded, {1, 1, 0});
    loaded.setDisplayFormat(3, u"#,###,##0.00"_s);
    QSignalSpy structure(&shown, &ClientDataSet::structureChanged);
    // Fields, rows and display formats move in one structureChanged. The cursor goes to row 0, and
    // the source is left with no fields or rows.
    shown.takeContentFrom(loaded);
    QCOMPARE(structure.count(), 1);
    QCOMPARE(shown.rowCount(), 3);
    QCOMPARE(shown.recNo(), 0);
    QCOMPARE(shown.displayFormat(3), u"#,###,##0.00"_s);
    QCOMPARE(shown.value(2, 2), QVariant(u"Fren balatası 2"_s));
    QCOMPARE(loaded.rowCount(), 0);
    QCOMPARE(loaded.fieldCount(), 0);
}

void TestDataSet::sortedRows_nullsFirstStableAndCollated()
{
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    ClientDataSet ds;
    ds.setFields({{u"ADI"_s, FieldType::Text, 0}, {u"FIYAT"_s, FieldType::Float, 0}});
    ds.appendRow({u"Zincir"_s, 5.0});
    ds.appendRow({u"çamurluk"_s, QVariant()});
    ds.appendRow({u"Conta"_s, 5.0});
    ds.appendRow({u"ayna"_s, -1.0});
    ds.appendRow({QVariant(), 2.0});
    // FIYAT is 5, null, 5, -1, 2. Ascending puts the null row 1 first and keeps tied rows 0 and 2
    // in dataset order.
    QCOMPARE(ds.sortedRows(1, Qt::AscendingOrder), (std::vector<int>{1, 3, 4, 0, 2}));
    // Descending reverses the values, but nulls go last and the 5-valued tie still keeps row 0
    // before row 2.
    QCOMPARE(ds.sortedRows(1, Qt::DescendingOrder), (std::vector<int>{0, 2, 4, 3, 1}));
    // Turkish order: a < c < ç < z, case ignored; the null text first.
    QCOMPARE(ds.sortedRows(0, Qt::AscendingOrder), (std::vector<int>{4, 3, 2, 1, 0}));
    // Equal texts keep the dataset order, also after an edit and in a column of distinct codes.
    ClientDataSet codes;
    codes.setFields({{u"KOD"_s, FieldType::Text, 0}});
    for (int i = 0; i < 10000; ++i)
        codes.appendRow({u"K%1"_s.arg(9999 - i, 5, 10, QLatin1Char('0'))});
    codes.setValue(9999, 0, u"K09999"_s);    // same text as row 0, written last
    codes.setValue(0, 0, u"K09999"_s);
    const std::vector<int> order = codes.sortedRows(0, Qt::DescendingOrder);
    // Rows 0 and 9999 now tie on K09999 and keep dataset order, followed by row 1's K09998.
    QCOMPARE(order[0], 0);
    QCOMPARE(order[1], 9999);
    QCOMPARE(order[2], 1);
    QCOMPARE(codes.value(9999, 0), QVariant(u"K09999"_s));
}

void TestDataSet::sayiFormatla_onlyFloatFields_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("format");
    QTest::newRow("float") << int(FieldType::Float) << u"#,###,##0.00"_s;
    QTest::newRow("currency") << int(FieldType::Currency) << QString();
    QTest::newRow("int32") << int(FieldType::Int32) << QString();
    QTest::newRow("int64") << int(FieldType::Int64) << QString();
    QTest::newRow("text") << int(FieldType::Text) << QString();
    QTest::newRow("date") << int(FieldType::Date) << QString();
    QTest::newRow("datetime") << int(FieldType::DateTime) << QString();
}

void TestDataSet::sayiFormatla_onlyFloatFields()
{
    QFETCH(int, type);
    QFETCH(QString, format);
    ClientDataSet ds;
    ds.setFields({{u"X"_s, FieldType(type), 0}});
    // Only a Float column gets the grouped two-decimal format. Currency and all other types keep
    // an empty format.
    SayiFormatla(&ds);
    QCOMPARE(ds.displayFormat(0), format);
    // A null dataset pointer must simply be accepted.
    SayiFormatla(nullptr);
}

void TestDataSet::seciliVarMi_movesCursor_data()
{
    QTest::addColumn<QList<int>>("sec");   // -1 = null
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<int>("cursor");
    QTest::newRow("closed") << QList<int>{} << false << false << -1;
    QTest::newRow("empty") << QList<int>{} << true << false << -1;
    // The search walks past the zero and null values and leaves the cursor on the last row.
    QTest::newRow("none selected") << QList<int>{0, -1, 0} << true << false << 2;
    QTest::newRow("stops at first selected") << QList<int>{0, 1, 1} << true << true << 1;
    // Only the value 1 counts as selected, so the scan skips row 0's 2 and stops at row 2.
    QTest::newRow("value 2 is not selected") << QList<int>{2, 0, 1} << true << true << 2;
}

void TestDataSet::seciliVarMi_movesCursor()
{
    QFETCH(QList<int>, sec);
    QFETCH(bool, open);
    QFETCH(bool, expected);
    QFETCH(int, cursor);
    ClientDataSet ds;
    if (open) {
        fillBasket(ds, sec);
        for (int r = 0; r < sec.size(); ++r)
            if (sec[r] < 0)
                ds.setNull(r, 1);
    }
    // DoluMu is true only when fields are set and at least one row exists.
    QCOMPARE(DoluMu(&ds), open && !sec.isEmpty());
    QCOMPARE(SeciliVarMi(&ds), expected);
    QCOMPARE(ds.recNo(), cursor);
}

// Runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_dataset.moc"
