// The wire codec without a server: round trips of every value kind, and hostile input.

#include "platform/dataset/clientdataset.h"
#include "remote/records.h"
#include "remote/streamread.h"
#include "remote/wire.h"
#include "remote/wirewriter.h"

#include <QBuffer>

#include <bit>
#include <QTest>

#include <thread>

using namespace remote;
using namespace Qt::StringLiterals;

namespace {

std::string_view view(const QByteArray &b)
{
    return {b.constData(), size_t(b.size())};
}

const MethodInfo &info(Method m)
{
    return methodInfo(m);
}

// One column of every type, and rows that exercise nulls, extremes and escapes.
std::unique_ptr<ClientDataSet> sampleTable()
{
    // The column order fixes the indices the setters below use: 0 is STOKNO (int32), 1 is IDNO
    // (int64), and so on up to 9, RESIM (blob). The third member of each definition is the size,
    // and only ADI has one.
    auto ds = std::make_unique<ClientDataSet>();
    ds->setFields({{u"STOKNO"_s, FieldType::Int32, 0},
                   {u"IDNO"_s, FieldType::Int64, 0},
                   {u"FIYAT"_s, FieldType::Float, 0},
                   {u"TUTAR"_s, FieldType::Currency, 0},
                   {u"ADI"_s, FieldType::Text, 60},
                   {u"ACIKLAMA"_s, FieldType::Memo, 0},
                   {u"TARIH"_s, FieldType::Date, 0},
                   {u"SAAT"_s, FieldType::DateTime, 0},
                   {u"SEC"_s, FieldType::Bool, 0},
                   {u"RESIM"_s, FieldType::Blob, 0}});
    // The first row carries the awkward values: INT32_MIN, a double with no short exact form
    // (0.1), a text with a quote, backslash, slash and tab the encoder must escape, and a memo
    // with CR LF, a character outside the BMP and a control character.
    int r = ds->appendRow();
    ds->setInt(r, 0, INT32_MIN);
    ds->setInt(r, 1, Q_INT64_C(9007199254740993)); // beyond a double's exact integers
    ds->setDouble(r, 2, 0.1);
    ds->setDouble(r, 3, -1234567.89);
    ds->setText(r, 4, u"FREN BALATASI \"ÖN\" ğüşıİçÖ \\ / \t"_s);
    ds->setText(r, 5, u"satır 1\r\nsatır 2 \U0001F697 \u0001"_s);
    // Date and DateTime cells are set as plain doubles; the DateTime one carries a fraction, so
    // both the whole and the fractional part must survive the text form.
    ds->setDouble(r, 6, 45000);
    ds->setDouble(r, 7, 45000.75);
    ds->setBool(r, 8, true);
    // The explicit length keeps the bytes after the embedded zero, which a constructor reading up
    // to the first zero would drop.
    ds->setBlob(r, 9, QByteArray("\xFF\xD8\xFF\x00jpeg", 8));
    r = ds->appendRow(); // all null
    // The third row holds the other ends: INT32_MAX, -1 in the 64-bit column, 1e300, zeros, a
    // negative fraction and false. It also puts a null QString beside an empty literal and an
    // empty blob, so the round trip is checked on each.
    r = ds->appendRow();
    ds->setInt(r, 0, INT32_MAX);
    ds->setInt(r, 1, -1);
    ds->setDouble(r, 2, 1e300);
    ds->setDouble(r, 3, 0);
    ds->setText(r, 4, QString());
    ds->setText(r, 5, u""_s);
    ds->setDouble(r, 6, 0);
    ds->setDouble(r, 7, -0.5);
    ds->setBool(r, 8, false);
    ds->setBlob(r, 9, QByteArray());
    return ds;
}

// Checks b against a: names, types and sizes of the columns first, then the row count, then each
// cell's null flag and value. A failing QCOMPARE returns only from this helper, so the calling
// test records the failure and goes on.
void compareDataSets(const ClientDataSet &a, const ClientDataSet &b)
{
    QCOMPARE(b.fieldCount(), a.fieldCount());
    for (int f = 0; f < a.fieldCount(); ++f) {
        QCOMPARE(b.field(f).name, a.field(f).name);
        QCOMPARE(b.field(f).type, a.field(f).type);
        QCOMPARE(b.field(f).size, a.field(f).size);
    }
    QCOMPARE(b.rowCount(), a.rowCount());
    for (int r = 0; r < a.rowCount(); ++r)
        for (int f = 0; f < a.fieldCount(); ++f) {
            // The null flag is compared apart from the value, so a null cell is caught even when
            // its QVariant compares equal to the original's.
            QCOMPARE(b.isNull(r, f), a.isNull(r, f));
            QCOMPARE(b.value(r, f), a.value(r, f));
        }
}

// A table of some megabytes, loaded by two threads: every column type, repeated and distinct texts,
// nulls, blobs, and a row count that is not a multiple of 64. Every name is "ad <row>", for planting
// faults.
std::unique_ptr<ClientDataSet> largeTable(int rows)
{
    auto ds = std::make_unique<ClientDataSet>();
    // sampleTable is built only for its ten column definitions, so MARKA becomes column 10.
    QList<FieldDef> fields = sampleTable()->fields(); // one column of every type
    fields.append({u"MARKA"_s, FieldType::Text, 20});
    ds->setFields(fields);
    const QString brands[] = {u"BOSCH"_s, u"VALEO"_s, u"MAHLE"_s, u"ŞAHİN"_s, u"GÜÇ"_s, u"SACHS"_s, u"FEBI"_s};
    for (int r = 0; r < rows; ++r) {
        const int row = ds->appendRow();
        ds->setInt(row, 0, r);
        // The values leave the int32 range: r = 3 gives 10000000000 * 3 - 3 = 29999999997, while
        // multiples of 5 give small negatives such as -5.
        ds->setInt(row, 1, Q_INT64_C(10000000000) * (r % 5) - r);
        // Rows whose index is a multiple of 7 leave FIYAT null.
        if (r % 7)
            ds->setDouble(row, 2, r * 0.25);
        ds->setDouble(row, 3, r * 1.5 - 1000);
        ds->setText(row, 4, u"ad "_s + QString::number(r));
        // r % 1000 repeats each memo text every thousand rows, so the same texts recur far apart
        // in the table.
        ds->setText(row, 5, u"açıklama \"%1\" ğüşıöç satır satır satır satır satır satır satır"_s.arg(r % 1000));
        ds->setDouble(row, 6, 45000 + r % 400);
        ds->setDouble(row, 7, 45000 + r % 400 + 0.75);
        ds->setBool(row, 8, r % 3 == 0);
        // Only rows 1, 501, 1001 and so on get a blob, of r % 50 + 1 bytes each; row 501, for
        // example, gets 2 bytes.
        if (r % 500 == 1)
            ds->setBlob(row, 9, QByteArray(r % 50 + 1, char(r)));
        // Every 11th row leaves MARKA null; the others cycle through the seven brands.
        if (r % 11)
            ds->setText(row, 10, brands[r % 7]);
    }
    return ds;
}

QByteArray tableAnswer(const QByteArray &table)
{
    // Puts the encoded table in as the only element of a result array. That is the shape of a
    // TeslimVer answer, whose result sits at ordinal 0.
    return "{\"result\":[" + table + "]}";
}

// The message decoding gives, or an empty text when it decodes.
QString decodeFailure(const QByteArray &body)
{
    // Only WireError is caught; any other exception from decoding leaves this helper.
    try {
        decodeAnswer(info(Method::TeslimVer), view(body));
        return {};
    } catch (const WireError &e) {
        return e.message();
    }
}

// The table of a TeslimVer answer.
DataSetPtr decodeTable(const QByteArray &body)
{
    // std::get throws bad_variant_access if slot 0 holds another kind. The table is moved out of
    // the temporary Answer before that Answer is destroyed.
    return std::move(std::get<DataSetPtr>(decodeAnswer(info(Method::TeslimVer), view(body)).values[0]));
}

// What f gives with every answer decoded the whole way, no rows read straight from the text.
template <class F> auto wholeWay(F f)
{
    // RAII guard: the destructor turns scanning back on even when f throws. It always sets true,
    // whatever the setting was before.
    struct ScanningOff {
        ScanningOff() { setScannedRows(false); }
        ~ScanningOff() { setScannedRows(true); }
    } off;
    return f();
}

} // namespace

// Qt Test runs each private slot as a test function. A slot with the _data suffix fills the table
// whose rows its partner reads with QFETCH.
class TestWire : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void table_roundTripsEveryColumnType()
    {
        const auto ds = sampleTable();
        // The table is encoded, decoded into a fresh set, and every column definition and cell is
        // compared with the original.
        const QByteArray json = encodeDataSet(*ds);
        ClientDataSet back;
        decodeDataSet(view(json), back);
        compareDataSets(*ds, back);
        // 64-bit integers travel as exact integers, not through a double.
        QVERIFY(json.contains("9007199254740993"));
    }

    void table_withoutRowsKeepsColumns()
    {
        ClientDataSet back;
        // A table whose rows array is empty must still produce its columns, with the declared text
        // size kept.
        decodeDataSet(R"({"columns":[{"name":"A","type":"int32","size":0},{"name":"B","type":"text","size":20}],"rows":[]})",
                      back);
        QCOMPARE(back.fieldCount(), 2);
        QCOMPARE(back.field(1).size, 20);
        QCOMPARE(back.rowCount(), 0);
    }

    void answer_outParametersAtTheirOrdinals()
    {
        // BelgeIndir2(sirano, out size, out adi, bilgi) -> stream: outs at 1 and 2, result at 4.
        const MethodInfo &m = info(Method::BelgeIndir2);
        // There are five slots: the method's four parameters plus the result at ordinal 4. Slots 0
        // and 3 stay empty and must encode as null.
        std::vector<Value> values(5);
        values[1] = qint64(4);
        values[2] = u"fatura ğ.pdf"_s;
        values[4] = QByteArray("%PDF", 4);
        const QByteArray body = encodeAnswer(m, values);
        // The exact text fixes the format: empty slots as null, the out integer as a number, the
        // text as raw UTF-8, and the stream as an object with its size and base64 data.
        QCOMPARE(body, QByteArray(R"({"result":[null,4,"fatura ğ.pdf",null,{"size":4,"data":"JVBERg=="}]})"));
        Answer a = decodeAnswer(m, view(body));
        QCOMPARE(a.values.size(), size_t(5));
        // An empty slot comes back as std::monostate, not as a default value of the parameter's
        // type.
        QVERIFY(std::holds_alternative<std::monostate>(a.values[0]));
        QCOMPARE(std::get<qint64>(a.values[1]), 4);
        QCOMPARE(std::get<QString>(a.values[2]), u"fatura ğ.pdf"_s);
        QVERIFY(std::holds_alternative<std::monostate>(a.values[3]));
        QCOMPARE(std::get<QByteArray>(a.values[4]), QByteArray("%PDF"));
    }

    void answer_withoutParametersReadsResultAtZero()
    {
        const MethodInfo &m = info(Method::TeslimVer);
        // With no parameters the result sits at ordinal 0, so the value vector has one slot.
        QCOMPARE(m.resultOrdinal(), 0);
        std::vector<Value> values(1);
        values[0] = sampleTable();
        Answer a = decodeAnswer(m, view(encodeAnswer(m, values)));
        QCOMPARE(a.values.size(), size_t(1));
        // A second sampleTable is built for the comparison because the first one was moved into
        // values.
        compareDataSets(*sampleTable(), *std::get<DataSetPtr>(a.values[0]));
    }

    void answer_scalarsRecordsAndArrays_data()
    {
        // Each body is already in the encoder's exact form, since the test compares the re-encoded
        // text byte for byte. The nulls fill the slots each method's MethodInfo expects around its
        // value.
        QTest::addColumn<int>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("text") << int(Method::KayanYaziGetir) << QByteArray(R"({"result":["Hoş geldiniz"]})");
        QTest::newRow("int32") << int(Method::AcilisReklamAdet) << QByteArray(R"({"result":[-7]})");
        QTest::newRow("bool") << int(Method::SiparisKaydet)
                              << QByteArray(R"({"result":[null,null,null,null,null,null,null,true]})");
        QTest::newRow("none") << int(Method::SepetSecimGuncelle) << QByteArray(R"({"result":[null,null,null]})");
        QTest::newRow("null record") << int(Method::BuyukGetir) << QByteArray(R"({"result":[null,null]})");
        QTest::newRow("json array") << int(Method::CarileriVer) << QByteArray(R"({"result":[[1,"a",{"b":null}]]})");
        QTest::newRow("doubles out") << int(Method::KurlariAl) << QByteArray(R"({"result":[32.5,35,1]})");
    }
    void answer_scalarsRecordsAndArrays()
    {
        QFETCH(int, method);
        QFETCH(QByteArray, body);
        const MethodInfo &m = info(Method(method));
        // Decoding and encoding again is compared byte for byte. Any change in the encoder's
        // spacing, number form or escaping therefore breaks every row here.
        Answer a = decodeAnswer(m, view(body));
        // Encoding the decoded values again gives the same text.
        QCOMPARE(encodeAnswer(m, a.values), body);
    }

    void answer_recordResult()
    {
        // Only three fields are set; the test reads back just those three after the round trip.
        TSonucBilgisi s;
        s.FCARINO = 120;
        s.FADI = u"AHMET YILMAZ"_s;
        s.FVarmi = true;
        std::vector<Value> values(2);
        // The record goes in as an owned copy in slot 1, BuyukGetir's result slot, with slot 0
        // left null.
        values[1] = RecordPtr(std::make_unique<TSonucBilgisi>(s));
        const MethodInfo &m = info(Method::BuyukGetir);
        Answer a = decodeAnswer(m, view(encodeAnswer(m, values)));
        // dynamic_cast yields null if the decoded record is of another class, and QVERIFY stops on
        // that before any field is read.
        auto *back = dynamic_cast<TSonucBilgisi *>(std::get<RecordPtr>(a.values[1]).get());
        QVERIFY(back);
        QCOMPARE(back->FCARINO, 120);
        QCOMPARE(back->FADI, u"AHMET YILMAZ"_s);
        QCOMPARE(back->FVarmi, true);
    }

    void answer_callbackValuesInOrder()
    {
        const MethodInfo &m = info(Method::MobilStokaraGeri);
        // The answer has six slots with the result at 5. The third argument of encodeAnswer
        // carries callback values, which must come back in Answer::callbacks in the order sent.
        std::vector<Value> values(6);
        values[5] = qint64(2);
        const QByteArray body = encodeAnswer(m, values, QJsonArray{u"ilk"_s, 2, QJsonArray{3}});
        const Answer a = decodeAnswer(m, view(body));
        QCOMPARE(std::get<qint64>(a.values[5]), 2);
        QCOMPARE(a.callbacks.size(), size_t(3));
        QCOMPARE(a.callbacks[0].toString(), u"ilk"_s);
        QCOMPARE(a.callbacks[1].toInt(), 2);
        QCOMPARE(a.callbacks[2].toArray().at(0).toInt(), 3);
        // The request only says whether a callback is there.
        std::vector<Value> args(5);
        args[0] = u"FREN"_s;
        args[2] = qint64(0);
        args[3] = qint64(5);
        args[4] = ServerCallback([](const QJsonValue &) {});
        QCOMPARE(encodeRequest(m, args), QByteArray(R"({"_parameters":["FREN",null,0,5,true]})"));
    }

    void request_roundTrip()
    {
        // Fourteen parameters in declared order: a record, two integers, two texts, four doubles,
        // two integers and three doubles.
        const MethodInfo &m = info(Method::SepetEkle2);
        auto copy = std::make_unique<TSonucBilgisi>();
        copy->FCARINO = 55;
        std::vector<Value> args;
        args.emplace_back(RecordPtr(std::move(copy)));
        args.emplace_back(qint64(55));
        args.emplace_back(qint64(1001));
        args.emplace_back(u"8680001"_s);
        args.emplace_back(u"YAĞ FİLTRESİ"_s);
        for (double d : {2.0, 20.0, 149.9, 10.0})
            args.emplace_back(d);
        args.emplace_back(qint64(7));
        args.emplace_back(qint64(0));
        for (double d : {5.0, 0.0, 2.5})
            args.emplace_back(d);
        const QByteArray body = encodeRequest(m, args);
        // The record travels as an object naming its class, an id that is 1 for the first record,
        // and its fields.
        QVERIFY(body.startsWith(R"({"_parameters":[{"type":"baglantiu.TSonucBilgisi","id":1,"fields":{)"));
        const std::vector<Value> back = decodeRequest(m, view(body));
        // decodeRequest returns exactly one value per declared parameter.
        QCOMPARE(back.size(), m.params.size());
        QCOMPARE(dynamic_cast<TSonucBilgisi *>(std::get<RecordPtr>(back[0]).get())->FCARINO, 55);
        QCOMPARE(std::get<QString>(back[4]), u"YAĞ FİLTRESİ"_s);
        // The indices follow the push order: 7 is the third double, 9 the first integer after the
        // doubles, and 13 the last double.
        QCOMPARE(std::get<double>(back[7]), 149.9);
        QCOMPARE(std::get<qint64>(back[9]), 7);
        QCOMPARE(std::get<double>(back[13]), 2.5);
    }

    void request_outParametersTravelAsNull()
    {
        const MethodInfo &m = info(Method::BelgeIndir2);
        std::vector<Value> args(4);
        args[0] = qint64(9);
        args[1] = qint64(12345); // whatever the caller holds in an out parameter is not sent
        args[2] = u"x"_s;
        const QByteArray body = encodeRequest(m, args);
        // Slots 1 and 2 are out parameters, so both travel as null even though the caller filled
        // them; the record slot left unset is null too.
        QCOMPARE(body, QByteArray(R"({"_parameters":[9,null,null,null]})"));
        const auto back = decodeRequest(m, view(body));
        QCOMPARE(std::get<qint64>(back[0]), 9);
        // An absent record decodes to an empty RecordPtr, not to monostate.
        QVERIFY(!std::get<RecordPtr>(back[3])); // an absent record
    }

    // Large tables load on two threads; whatever follows the rows, the result and every error read
    // as they do on one thread.
    void largeTable_twoThreads_data()
    {
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("alone");  // the table by itself, not in an answer
        QTest::addColumn<int>("split");   // tables loaded by two threads; -1: either
        QTest::addColumn<bool>("count");  // the row count given before the rows
        QTest::addColumn<bool>("rowEndsInTexts"); // every row's last text reads like a row end
        QTest::newRow("rows last") << QByteArray() << false << 1 << true << false;
        QTest::newRow("rows last, no count") << QByteArray() << false << 1 << false << false;
        QTest::newRow("a bracket in a text after the rows")
            << QByteArray(",\"note\":\"x]\"") << false << -1 << true << false;
        QTest::newRow("no bracket near the end")
            << (",\"note\":\"" + QByteArray(5000, 'y') + "\"") << true << 0 << true << false;
        QTest::newRow("row ends inside texts") << QByteArray() << false << -1 << true << true;
    }
    void largeTable_twoThreads()
    {
        QFETCH(QByteArray, after);
        QFETCH(bool, alone);
        QFETCH(int, split);
        QFETCH(bool, count);
        QFETCH(bool, rowEndsInTexts);
        // The same 20011-row table serves every data row; each row changes only what surrounds or
        // replaces its cells.
        const auto ds = largeTable(20011);
        if (rowEndsInTexts) {
            // MARKA is column 10, the one appended after sampleTable's fields.
            const int brand = ds->fieldIndex(u"MARKA"_s);
            for (int r = 0; r < ds->rowCount(); ++r)
                ds->setText(r, brand, u"x],[%1"_s.arg(r % 9));
        }
        QByteArray table = encodeDataSet(*ds);
        // This check pins down the encoder's exact output, count member before rows and followed
        // by a space, which the removal below relies on.
        QVERIFY(table.contains(",\"count\":20011 "));
        if (!count) {
            // Cuts the count member from its leading comma up to the comma that opens rows, which
            // leaves the JSON valid.
            const qsizetype from = table.indexOf(",\"count\":"), to = table.indexOf(",\"rows\":");
            table.remove(from, to - from);
        }
        // 2 << 20 is 2097152 bytes.
        QVERIFY2(table.size() > 2 << 20, QByteArray::number(table.size())); // two threads from 2 MB
        // The text goes in before the table's final closing brace, so it becomes extra members of
        // the table object after rows.
        table.insert(table.size() - 1, after);
        const QByteArray body = alone ? table : tableAnswer(table);
        auto decode = [&] {
            if (!alone)
                return decodeTable(body);
            auto back = std::make_unique<ClientDataSet>();
            decodeDataSet(view(body), *back);
            return back;
        };
        // The counters are process-wide totals that earlier tests also raised, so only differences
        // are compared.
        const int before = twoThreadTables();
        const int scannedBefore = scannedTables();
        const DataSetPtr two = decode();
        const int afterTwo = twoThreadTables();
        // The split count is checked only with at least two hardware threads, and not for data
        // rows marked -1.
        if (split >= 0 && std::thread::hardware_concurrency() >= 2)
            QCOMPARE(afterTwo - before, split);
        // An answer's rows are read straight from the text, a table by itself is walked.
        QCOMPARE(scannedTables() - scannedBefore, alone ? 0 : 1);
        compareDataSets(*ds, *two);

        // With the two-thread decode off, the counter must not move and the result must still
        // match. The whole-way decode then gives a third reference.
        setTwoThreadDecode(false);
        const DataSetPtr one = decode();
        setTwoThreadDecode(true);
        QCOMPARE(twoThreadTables(), afterTwo);
        compareDataSets(*ds, *one);
        compareDataSets(*ds, *wholeWay(decode));
        // Texts met in both halves sort as one value, and the sort is stable.
        const int brand = ds->fieldIndex(u"MARKA"_s);
        QCOMPARE(two->sortedRows(brand, Qt::AscendingOrder), ds->sortedRows(brand, Qt::AscendingOrder));
    }

    // Text after the rows that holds rows of the same kinds (an array of five times the rows) puts
    // the split past this table's rows: they stay the decoding thread's, and nothing waits.
    void largeTable_splitPastItsRows()
    {
        const auto ds = largeTable(20011);
        QByteArray table = encodeDataSet(*ds);
        // 8 is the length of "rows":[, so rowsAt points at the first row's opening bracket.
        const qsizetype rowsAt = table.indexOf("\"rows\":[") + 8;
        // The last two bytes of the encoded table close rows and then the table object, so this
        // span ends at the last row's closing bracket.
        const QByteArray rows = table.mid(rowsAt, table.size() - 2 - rowsAt); // without the brackets
        QVERIFY(rows.startsWith('[') && rows.endsWith(']'));
        // Builds [rows,rows,rows,rows,rows]: one array holding five copies of the row list.
        QByteArray copies = "[" + rows;
        for (int i = 0; i < 4; ++i)
            copies += ',' + rows;
        // Inserted before the table's final brace as a copies member after rows; only the first
        // rows member belongs to the table.
        table.insert(table.size() - 1, ",\"copies\":" + copies + ']');
        const int before = twoThreadTables();
        auto back = std::make_unique<ClientDataSet>();
        decodeDataSet(view(table), *back);
        // The counter must stay where it was: no two-thread load took place for this table.
        QCOMPARE(twoThreadTables(), before);
        compareDataSets(*ds, *back);
    }

    void largeTable_errorsReadAsOnOneThread_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("expected");
        // The quoted name with its closing quote matches row 100 alone, and replacing it with a
        // bare number puts an integer into the text column.
        QTest::newRow("bad cell, first half") << QByteArray(R"("ad 100")") << QByteArray("100")
                                              << u"TeslimVer result.rows[100], column ADI: expected a string"_s;
        QTest::newRow("bad cell, second half") << QByteArray(R"("ad 15000")") << QByteArray("15000")
                                               << u"TeslimVer result.rows[15000], column ADI: expected a string"_s;
        QTest::newRow("last row short") << QByteArray(R"("ad 20010")") << QByteArray()
                                        << u"TeslimVer result.rows[20010]"_s;
        QTest::newRow("malformed, second half") << QByteArray(R"("ad 15000")") << QByteArray("tru")
                                                << u"TeslimVer result.rows[15000]"_s;
    }
    void largeTable_errorsReadAsOnOneThread()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, expected);
        QByteArray table = encodeDataSet(*largeTable(20011));
        // indexOf takes the first match, which is the named row's ADI cell.
        const qsizetype at = table.indexOf(from);
        QVERIFY(at > 0);
        table.replace(at, from.size() + (to.isEmpty() ? 1 : 0), to); // empty: the cell and its comma go
        const QByteArray body = tableAnswer(table);
        // The same broken body is decoded three ways: on two threads, on one thread, and with
        // scanning off. All three messages must match exactly.
        const QString two = decodeFailure(body);
        setTwoThreadDecode(false);
        const QString one = decodeFailure(body);
        setTwoThreadDecode(true);
        const QString walked = wholeWay([&] { return decodeFailure(body); });
        // Each expected text gives only the start of the message, so the check is a prefix check.
        QVERIFY2(two.startsWith(expected), qPrintable(two));
        QCOMPARE(two, one);
        QCOMPARE(two, walked);
    }

    // The rows of a large answer are read straight from the text in the form the server writes them;
    // each form of a cell below, planted in a row of either thread's share, is read as simdjson reads
    // it, or the scanner gives up and the whole-way decode gives the value or the message.
    void scannedRows_cellForms_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QByteArray>("cell");
        QTest::addColumn<bool>("scanned"); // read by the scanner, not given up on
        QTest::addColumn<QString>("error"); // empty: decodes
        // These indices match the column order of the table built below: I, L, F, D, T, B.
        const int i32 = 0, i64 = 1, flt = 2, date = 3, text = 4, flag = 5;
        const QString noInt = u"expected an integer"_s;
        QTest::newRow("int zero") << i32 << QByteArray("0") << true << QString();
        QTest::newRow("int minus zero") << i32 << QByteArray("-0") << true << QString();
        QTest::newRow("int32 max") << i32 << QByteArray("2147483647") << true << QString();
        QTest::newRow("int32 min") << i32 << QByteArray("-2147483648") << true << QString();
        QTest::newRow("int32 overflow") << i32 << QByteArray("2147483648") << false << u"out of the int32 range"_s;
        QTest::newRow("int64, 18 digits") << i64 << QByteArray("-123456789012345678") << true << QString();
        // Nineteen digits still fit an int64, but the scanner gives up on them; the whole-way
        // decode reads the value without error.
        QTest::newRow("int64, 19 digits") << i64 << QByteArray("1234567890123456789") << false << QString();
        QTest::newRow("int, leading zero") << i32 << QByteArray("012") << false << noInt;
        QTest::newRow("int written as float") << i32 << QByteArray("1.0") << false << noInt;
        QTest::newRow("int with exponent") << i32 << QByteArray("1e3") << false << noInt;
        QTest::newRow("int, plus sign") << i32 << QByteArray("+1") << false << noInt;
        QTest::newRow("float, short") << flt << QByteArray("-12.5") << true << QString();
        QTest::newRow("float, integer") << flt << QByteArray("7") << true << QString();
        QTest::newRow("float, minus zero") << flt << QByteArray("-0.0") << true << QString();
        QTest::newRow("float, 0.1") << flt << QByteArray("0.1") << true << QString();
        QTest::newRow("float, 0.3 (not 3 x 0.1)") << flt << QByteArray("0.3") << true << QString();
        QTest::newRow("float, 7+7 digits") << flt << QByteArray("9999999.9999999") << true << QString();
        QTest::newRow("float, 8 integer digits") << flt << QByteArray("12345678.5") << true << QString();
        QTest::newRow("float, 20 digits") << flt << QByteArray("3.1415926535897932384") << true << QString();
        // 2^53 + 1 has no exact double, so both readers must round it to the same neighbour.
        QTest::newRow("float, halfway rounding") << flt << QByteArray("9007199254740993") << true << QString();
        QTest::newRow("float, exponent") << flt << QByteArray("1.5e-3") << true << QString();
        QTest::newRow("float, upper exponent") << flt << QByteArray("2E+10") << true << QString();
        QTest::newRow("float, subnormal") << flt << QByteArray("4.9e-324") << true << QString();
        QTest::newRow("float, too large") << flt << QByteArray("1e309") << false << u"expected a number"_s;
        QTest::newRow("float, bare point") << flt << QByteArray("1.") << false << u"expected a number"_s;
        QTest::newRow("float, leading point") << flt << QByteArray(".5") << false << u"expected a number"_s;
        QTest::newRow("float, plus sign") << flt << QByteArray("+1") << false << u"expected a number"_s;
        QTest::newRow("float, a text") << flt << QByteArray("\"1.5\"") << false << u"expected a number"_s;
        // A space before the number is valid JSON: the scanner gives up on it, and the whole-way
        // decode reads it.
        QTest::newRow("float, a space before") << flt << QByteArray(" 1.5") << false << QString();
        QTest::newRow("date out of range") << date << QByteArray("3000000") << false << u"outside the years"_s;
        QTest::newRow("text, plain escapes") << text << QByteArray("\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\"") << true << QString();
        QTest::newRow("text, unicode escapes") << text << QByteArray("\"\\u00e7\\ud83d\\ude97x\"") << true << QString();
        QTest::newRow("text, lone surrogate") << text << QByteArray("\"\\ud83d\"") << false << u"expected a string"_s;
        QTest::newRow("text, unknown escape") << text << QByteArray("\"\\x\"") << false << u"expected a string"_s;
        QTest::newRow("text, Turkish") << text << QByteArray("\"ÇĞİÖŞÜ çğıöşü\"") << true << QString();
        QTest::newRow("text, long") << text << ('"' + QByteArray(300, 'k') + '"') << true << QString();
        QTest::newRow("text, invalid UTF-8") << text << QByteArray("\"a\xff\"") << false << u"malformed JSON"_s;
        QTest::newRow("text, raw tab") << text << QByteArray("\"a\tb\"") << false << u"malformed JSON"_s;
        QTest::newRow("text, unclosed") << text << QByteArray("\"abc") << false << u"malformed JSON"_s;
        QTest::newRow("text, a number") << text << QByteArray("5") << false << u"expected a string"_s;
        QTest::newRow("bool false") << flag << QByteArray("false") << true << QString();
        QTest::newRow("bool, a number") << flag << QByteArray("1") << false << u"expected true or false"_s;
        QTest::newRow("bool, truncated") << flag << QByteArray("tru") << false << u"expected true or false"_s;
        QTest::newRow("null int") << i32 << QByteArray("null") << true << QString();
        QTest::newRow("null text") << text << QByteArray("null") << true << QString();
        QTest::newRow("null, misspelt") << flt << QByteArray("nul") << false << u"malformed JSON"_s;
    }
    void scannedRows_cellForms()
    {
        QFETCH(int, column);
        QFETCH(QByteArray, cell);
        QFETCH(bool, scanned);
        QFETCH(QString, error);
        // Rows 100 and 50000 of 60000 receive the cell under test; the other rows keep the plain
        // forms.
        const int rows = 60000, planted[] = {100, 50000};
        QByteArray table = "{\"columns\":[{\"name\":\"I\",\"type\":\"int32\"},{\"name\":\"L\",\"type\":\"int64\"},"
                           "{\"name\":\"F\",\"type\":\"float\"},{\"name\":\"D\",\"type\":\"date\"},"
                           "{\"name\":\"T\",\"type\":\"text\"},{\"name\":\"B\",\"type\":\"bool\"}],"
                           "\"count\":60000,\"rows\":[";
        for (int r = 0; r < rows; ++r) {
            // Each row's other cells use plain forms: the row index, r * 7919 as a 64-bit number,
            // fixed float and date values, one of fifty names, and alternating booleans.
            QByteArrayList cells{QByteArray::number(r), QByteArray::number(qint64(r) * 7919), "1.25",
                                 "45000.5", "\"ad " + QByteArray::number(r % 50) + '"', r % 2 ? "true" : "false"};
            if (r == planted[0] || r == planted[1])
                cells[column] = cell;
            // Every row after the first is preceded by a comma.
            table += (r ? ",[" : "[") + cells.join(',') + ']';
        }
        table += "]}";
        QVERIFY(table.size() > 2 << 20);
        const QByteArray body = tableAnswer(table);

        const int before = scannedTables();
        // decodeFailure both decodes and reports, so the scanner counter is read before and after
        // it.
        const QString failure = decodeFailure(body);
        QCOMPARE(scannedTables() - before, scanned ? 1 : 0);
        // The message must equal the whole-way decode's, empty or not, whether or not the scanner
        // read the rows.
        QCOMPARE(failure, wholeWay([&] { return decodeFailure(body); }));
        if (!error.isEmpty()) {
            QVERIFY2(failure.contains(error), qPrintable(failure));
            return;
        }
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The answer is decoded again into tables, once scanned and once walked, and the two must
        // agree cell for cell.
        const DataSetPtr read = decodeTable(body);
        const DataSetPtr walked = wholeWay([&] { return decodeTable(body); });
        compareDataSets(*walked, *read);
        for (int r : planted) {
            // Comparing QVariants alone would accept -0.0 against 0.0, so doubles are also
            // compared by their bits.
            const QVariant a = read->value(r, column), b = walked->value(r, column);
            if (b.typeId() == QMetaType::Double) // bit for bit: the sign of zero, the last digit
                QCOMPARE(std::bit_cast<quint64>(a.toDouble()), std::bit_cast<quint64>(b.toDouble()));
        }
    }

    // Single bytes of JSON's own changed in rows of either thread's share: whatever the scanner makes
    // of them, the answer decodes to what the whole-way decode gives, value or message.
    void scannedRows_changedBytes()
    {
        const QByteArray table = encodeDataSet(*largeTable(20011));
        const QByteArray body = tableAnswer(table);
        // Offset of the first row's opening bracket within the answer body.
        const qsizetype rows = body.indexOf("\"rows\":[") + 8;
        const char replacements[] = "[]{},:\"\\ -+.eE019nultrfa\xff\xc3\t";
        quint32 seed = 12345;
        // A linear congruential step wrapping modulo 2^32 in quint32, so the 48 changes are the
        // same on every run.
        auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        int scanned = 0;
        for (int i = 0; i < 48; ++i) {
            QByteArray changed = body;
            // Around row 100 or row 15000, into any byte of a few rows there.
            const qsizetype from = changed.indexOf(i % 2 ? "[15000," : "[100,", rows);
            QVERIFY(from > 0);
            // The offset reaches up to 399 bytes past that row's start, and so into the rows after
            // it.
            const qsizetype at = from + qsizetype(next() % 400);
            // Subtracting one from sizeof leaves the string's terminating zero out of the choice.
            changed[at] = replacements[next() % (sizeof replacements - 1)];
            const int before = scannedTables();
            const QString failure = decodeFailure(changed);
            scanned += scannedTables() - before;
            QCOMPARE(failure, wholeWay([&] { return decodeFailure(changed); }));
            // Tables are compared only when the changed body decoded and the scanner counter
            // moved.
            if (failure.isEmpty() && scannedTables() > before)
                compareDataSets(*wholeWay([&] { return decodeTable(changed); }), *decodeTable(changed));
        }
        QVERIFY(scanned > 0); // some changes leave rows the scanner reads
    }

    void hostileAnswer_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // These methods are chosen for their result kinds: a text, an int32 count, a table, a
        // stream and a record.
        const int text = int(Method::KayanYaziGetir), count = int(Method::AcilisReklamAdet);
        const int table = int(Method::TeslimVer), stream = int(Method::BannerResimVer);
        const int record = int(Method::BuyukGetir);
        QTest::newRow("not json") << text << QByteArray("<html>502</html>") << u"malformed JSON"_s;
        QTest::newRow("empty") << text << QByteArray() << u"malformed JSON"_s;
        QTest::newRow("truncated") << text << QByteArray(R"({"result":["abc)") << u"malformed JSON"_s;
        QTest::newRow("trailing") << text << QByteArray(R"({"result":["a"]} {"x":1})") << u"trailing"_s;
        QTest::newRow("no result") << text << QByteArray(R"({"other":1})") << u"no \"result\""_s;
        QTest::newRow("result object") << text << QByteArray(R"({"result":{"a":1}})") << u"expected a result array"_s;
        // KurlariAl expects three result values, so two are too few.
        QTest::newRow("too few") << int(Method::KurlariAl) << QByteArray(R"({"result":[1,2]})") << u"2 result values, 3 expected"_s;
        QTest::newRow("too many") << text << QByteArray(R"({"result":["a","b"]})") << u"more than 1"_s;
        QTest::newRow("number for text") << text << QByteArray(R"({"result":[5]})") << u"expected a string, got a number"_s;
        QTest::newRow("int32 overflow") << count << QByteArray(R"({"result":[3000000000]})") << u"out of the int32 range"_s;
        QTest::newRow("fraction for int") << count << QByteArray(R"({"result":[1.5]})") << u"expected an integer"_s;
        QTest::newRow("null for int") << count << QByteArray(R"({"result":[null]})") << u"got null"_s;
        QTest::newRow("row too short") << table
            << QByteArray(R"({"result":[{"columns":[{"name":"A","type":"int32","size":0},{"name":"B","type":"text","size":0}],"rows":[[1,"x"],[2]]}]})")
            << u"rows[1]: 1 cells for 2 columns"_s;
        QTest::newRow("row too long") << table
            << QByteArray(R"({"result":[{"columns":[{"name":"A","type":"int32","size":0}],"rows":[[1,2]]}]})")
            << u"more than 1 cells"_s;
        QTest::newRow("row not array") << table
            << QByteArray(R"({"result":[{"columns":[{"name":"A","type":"int32","size":0}],"rows":[{"A":1}]}]})")
            << u"a row must be an array"_s;
        QTest::newRow("unknown column type") << table
            << QByteArray(R"({"result":[{"columns":[{"name":"A","type":"decimal","size":0}],"rows":[]}]})")
            << u"unknown column type \"decimal\""_s;
        QTest::newRow("rows before columns") << table
            << QByteArray(R"({"result":[{"rows":[],"columns":[{"name":"A","type":"int32","size":0}]}]})")
            << u"must come before"_s;
        QTest::newRow("duplicate column") << table
            << QByteArray(R"({"result":[{"columns":[{"name":"A","type":"int32"},{"name":"a","type":"text"}],"rows":[]}]})")
            << u"duplicate column"_s;
        QTest::newRow("no columns") << table << QByteArray(R"({"result":[{"columns":[],"rows":[]}]})")
                                    << u"at least one column"_s;
        QTest::newRow("huge column size") << table
            << QByteArray(R"({"result":[{"columns":[{"name":"A","type":"text","size":999999999999}],"rows":[]}]})")
            << u"out of range"_s;
        QTest::newRow("text in int column") << table
            << QByteArray(R"({"result":[{"columns":[{"name":"STOKNO","type":"int32","size":0}],"rows":[["12"]]}]})")
            << u"rows[0], column STOKNO: expected an integer"_s;
        // The count only sizes the columns: a wrong one is refused, a huge one costs nothing.
        const auto counted = [](const char *countAndRows) -> QByteArray {
            return "{\"result\":[{\"columns\":[{\"name\":\"A\",\"type\":\"int32\"}]," + QByteArray(countAndRows) + "}]}";
        };
        QTest::newRow("count short") << table << counted("\"count\":1,\"rows\":[[1],[2]]")
                                     << u"\"count\" gives 1 rows, the table has 2"_s;
        QTest::newRow("count huge") << table << counted("\"count\":2000000000,\"rows\":[[1]]")
                                    << u"\"count\" gives 2000000000 rows, the table has 1"_s;
        QTest::newRow("count negative") << table << counted("\"count\":-1,\"rows\":[]")
                                        << u"count: a row count cannot be negative"_s;
        QTest::newRow("count after rows") << table << counted("\"rows\":[],\"count\":0")
                                          << u"\"count\" must come once, before \"rows\""_s;
        QTest::newRow("count text") << table << counted("\"count\":\"2\",\"rows\":[]")
                                    << u"count: expected an integer"_s;
        QTest::newRow("bad blob") << table
            << QByteArray(R"({"result":[{"columns":[{"name":"R","type":"blob","size":0}],"rows":[["***"]]}]})")
            << u"invalid base64"_s;
        QTest::newRow("stream length mismatch") << stream
            << QByteArray(R"({"result":[3,{"size":5,"data":"AAAA"}]})") << u"stream data of 3 bytes, 5 announced"_s;
        QTest::newRow("stream size huge") << stream
            << QByteArray(R"({"result":[3,{"size":99999999999999,"data":""}]})") << u"out of range"_s;
        QTest::newRow("stream no data") << stream << QByteArray(R"({"result":[0,{"size":0}]})")
                                        << u"needs \"size\" and \"data\""_s;
        QTest::newRow("record of other class") << record
            << QByteArray(R"({"result":[null,{"type":"baglantiu.TTusSonuclari","id":1,"fields":{}}]})")
            << u"where a TSonucBilgisi is declared"_s;
        QTest::newRow("record unknown type") << record
            << QByteArray(R"({"result":[null,{"type":"x.TYok","id":1,"fields":{}}]})") << u"BuyukGetir result"_s;
        QTest::newRow("record field kind") << record
            << QByteArray(R"({"result":[null,{"type":"baglantiu.TSonucBilgisi","id":1,"fields":{"FCARINO":"x"}}]})")
            << u"FCARINO"_s;
        // One hundred thousand opening brackets, never closed, nested inside the result array.
        QByteArray deep(100000, '[');
        QTest::newRow("deep nesting") << int(Method::CarileriVer) << (R"({"result":[)" + deep) << u"malformed JSON"_s;
    }
    void hostileAnswer()
    {
        QFETCH(int, method);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // Every data row must throw a WireError whose message contains the expected part;
        // returning normally fails the row.
        try {
            decodeAnswer(info(Method(method)), view(body));
            QFAIL("no error");
        } catch (const WireError &e) {
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        }
    }

    void errorAnswers()
    {
        try {
            // An error member is reported as ServerError carrying the server's text.
            decodeAnswer(info(Method::KayanYaziGetir), R"({"error":"Stok bulunamadı"})");
            QFAIL("no error");
        } catch (const ServerError &e) {
            QCOMPARE(e.message(), u"Stok bulunamadı"_s);
        }
        // An error body made by encodeError gives back its message as written, quotes included.
        QCOMPARE(decodeError(view(encodeError(u"Sepet boş \"1\""_s)), 500), u"Sepet boş \"1\""_s);
        // A body that is not JSON gives a fixed message naming the HTTP status passed in.
        QCOMPARE(decodeError("<html>Bad Gateway</html>", 502), u"Sunucu hatası (HTTP 502)"_s);
    }

    void hostileRequest_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // StokAraGetir takes two parameters, a text named kod and a TSonucBilgisi record, as the
        // expected messages show.
        const int stok = int(Method::StokAraGetir);
        QTest::newRow("malformed") << stok << QByteArray("{\"_parameters\":[") << u"malformed JSON"_s;
        QTest::newRow("no parameters") << stok << QByteArray("{}") << u"no \"_parameters\""_s;
        QTest::newRow("too few") << stok << QByteArray(R"({"_parameters":["ABC"]})") << u"1 parameters, 2 expected"_s;
        QTest::newRow("too many") << stok << QByteArray(R"({"_parameters":["ABC",null,1]})") << u"more than 2"_s;
        QTest::newRow("wrong kind") << stok << QByteArray(R"({"_parameters":[1,null]})") << u"StokAraGetir.kod"_s;
        QTest::newRow("wrong record") << stok
            << QByteArray(R"({"_parameters":["A",{"type":"mobilstokunit.TMobilStok","id":1,"fields":{}}]})")
            << u"where a TSonucBilgisi is declared"_s;
        QTest::newRow("record not object") << stok << QByteArray(R"({"_parameters":["A",[]]})") << u"record object"_s;
        // A lone surrogate escape is refused as malformed JSON before any parameter is read.
        QTest::newRow("lone surrogate") << int(Method::EchoString) << QByteArray(R"({"_parameters":["\ud800"]})")
                                        << u"malformed JSON"_s;
    }
    void hostileRequest()
    {
        QFETCH(int, method);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        try {
            decodeRequest(info(Method(method)), view(body));
            QFAIL("no error");
        } catch (const WireError &e) {
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        }
    }

    void encode_refusesValuesOfTheWrongKind()
    {
        std::vector<Value> values(1);
        // An integer where KayanYaziGetir declares a text result.
        values[0] = qint64(1);
        QVERIFY_THROWS_EXCEPTION(WireError, encodeAnswer(info(Method::KayanYaziGetir), values));
        // 2^40 does not fit AcilisReklamAdet's int32 result.
        values[0] = qint64(INT64_C(1) << 40);
        QVERIFY_THROWS_EXCEPTION(WireError, encodeAnswer(info(Method::AcilisReklamAdet), values));
        // A NaN, which JSON has no form for, in EchoString's parameter.
        values[0] = std::numeric_limits<double>::quiet_NaN();
        QVERIFY_THROWS_EXCEPTION(WireError, encodeRequest(info(Method::EchoString), values));
        // A record of another class where a TSonucBilgisi is declared.
        std::vector<Value> args(1);
        args[0] = RecordPtr(std::make_unique<TTusSonuclari>());
        QVERIFY_THROWS_EXCEPTION(WireError, encodeRequest(info(Method::SepetHepsiniSil), args));
    }

    void tableWriter_isStrictAboutItsCaller()
    {
        // Cells are filled one by one in column order; a value of the wrong kind for the next
        // column throws logic_error.
        TableWriter w({{u"A"_s, FieldType::Int32, 0}, {u"B"_s, FieldType::Text, 0}});
        QVERIFY_THROWS_EXCEPTION(std::logic_error, w.addText(u"not an int"_s));
        TableWriter w2({{u"A"_s, FieldType::Int32, 0}, {u"B"_s, FieldType::Text, 0}});
        w2.addInt(1);
        // finish with a row still missing its second cell throws, yet the writer stays usable: the
        // cell is added afterwards and finish then succeeds.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, w2.finish());
        w2.addTextUtf8("\xC3\xA7\xFF"); // invalid UTF-8 is repaired, not copied
        const QByteArray json = w2.finish();
        ClientDataSet ds;
        decodeDataSet(view(json), ds);
        // The two valid bytes give ç, and the stray byte becomes the replacement character.
        QCOMPARE(ds.textValue(0, 1), u"ç\uFFFD"_s);
    }

    void streamReading_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<int>("reads");
        // kept says whether the content comes back, and reads is the count the reader reports
        // through its out pointer.
        QTest::newRow("size 0") << QByteArray() << qint64(0) << false << 0;
        QTest::newRow("size 0, content present") << QByteArray(10, 'x') << qint64(0) << false << 0;
        QTest::newRow("short") << QByteArray(10, 'x') << qint64(10) << true << 1;
        QTest::newRow("exactly 1024") << QByteArray(1024, 'x') << qint64(1024) << true << 2;
        QTest::newRow("1500") << QByteArray(1500, 'x') << qint64(1500) << true << 2;
        QTest::newRow("fewer than announced") << QByteArray(1023, 'x') << qint64(1024) << false << 1;
        QTest::newRow("more than announced") << QByteArray(3000, 'x') << qint64(2048) << false << 3;
    }
    void streamReading()
    {
        QFETCH(QByteArray, content);
        QFETCH(qint64, announced);
        QFETCH(bool, kept);
        QFETCH(int, reads);
        QBuffer buffer;
        buffer.setData(content);
        buffer.open(QIODevice::ReadOnly);
        buffer.seek(buffer.size()); // the reader rewinds
        // Starts at -1, so a call that never sets the count fails the comparison.
        int n = -1;
        const QByteArray got = streamIcerikOku(buffer, announced, &n);
        // The content comes back only in the cases marked kept; in every other case the result is
        // empty.
        QCOMPARE(got, kept ? content : QByteArray());
        QCOMPARE(n, reads);
    }
};

// Builds a main with a QCoreApplication and no GUI, which runs every test slot of TestWire.
QTEST_GUILESS_MAIN(TestWire)
#include "tst_wire.moc"
