/*
 * Tests an XLS workbook writer by building workbooks in memory, saving them into one temporary
 * directory and comparing what an independent reader reports for each sheet, row and cell. Most
 * tests save through readBack, which turns each workbook into a JSON array of sheets carrying a
 * name, rows of typed cells and column widths. Other tests call save directly to check its error
 * text and that no file appears. initTestCase checks the shared temporary directory before any
 * test writes into it, and one test also converts a workbook with LibreOffice when it is
 * installed.
 */
#include "platform/xls/xlswriter.h"

#include "common/xlsreadback.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace Qt::StringLiterals;

// Every workbook is read back by an independent reader (common/xlsreadback.h), which reports each
// cell's type, value, number format and boldness.

class TestXls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void roundTrip_everyCellReadBack();
    void longSharedStrings_spanContinueRecords();
    void fullSheet_lastRowKept();
    void outsideLimits_refusedAndNothingWritten_data();
    void outsideLimits_refusedAndNothingWritten();
    void sheetNames_madeValid_data();
    void sheetNames_madeValid();
    void unwritablePath_givesError();
    void unstorableValues();
    void libreOffice_convertsWorkbook();

private:
    // Returns one JSON object per sheet with "name", "rows" (arrays of cells with "t", "v", "fmt",
    // "bold") and "widths", as the tests read them.
    QJsonArray readBack(const XlsWriter &w);
    // Shared by every test for the whole run; each file written here is removed with the directory
    // when the test object is destroyed.
    QTemporaryDir m_dir;
};

void TestXls::initTestCase()
{
    // Without a valid directory every filePath below would point nowhere and every save would
    // fail.
    QVERIFY(m_dir.isValid());
    SKIP_WITHOUT_XLS_READER();
}

// Saves the workbook and reads it back; empty (with a warning) when either fails.
QJsonArray TestXls::readBack(const XlsWriter &w)
{
    // Static so that each call writes a fresh book1.xls, book2.xls and so on, and no later read
    // can see an earlier workbook's file.
    static int n = 0;
    const QString path = m_dir.filePath(u"book%1.xls"_s.arg(++n));
    // save returns an empty string on success and an error message otherwise, so a failed save
    // yields an empty book and the size checks fail.
    const QString err = w.save(path);
    if (!err.isEmpty()) {
        qWarning() << "save failed:" << err;
        return {};
    }
    QString error;
    // A reader error is only warned about; whatever was read is still returned, so the comparisons
    // that follow report the mismatch.
    const QJsonArray book = xlsSheets(path, &error);
    if (!error.isEmpty())
        qWarning() << error;
    return book;
}

void TestXls::roundTrip_everyCellReadBack()
{
    const QString turkish = u"ĞÜŞİÖÇ ğüşıöç"_s;
    XlsWriter w;
    QCOMPARE(w.addSheet(u"Sepet"_s), 0);
    w.writeText(0, 0, u"Açıklama"_s, XlsWriter::Bold);
    w.writeText(0, 1, u"Tutar"_s, XlsWriter::Bold);
    w.writeText(0, 2, u"Tarih"_s, XlsWriter::Bold);
    w.writeText(1, 0, turkish);
    w.writeNumber(1, 1, 1234567.891, 2);
    w.writeDate(1, 2, QDate(2024, 2, 29));
    w.writeText(2, 0, QString());
    // With 0 decimals the format becomes "#,##0", yet the stored value stays -0.375: decimals
    // change only the display format.
    w.writeNumber(2, 1, -0.375, 0);
    w.writeDate(2, 2, QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58)));
    w.writeNumber(3, 1, 42.0625);            // general format keeps every digit
    w.writeText(3, 0, turkish);              // shared string used twice
    w.writeText(3, 3, u"önce"_s);
    w.writeText(3, 3, u"sonra"_s);           // the last write of a cell wins
    w.writeNumber(5, 4, 7, 3);               // written after row 3, lies beyond it
    QVERIFY(w.setColumnWidth(0, 30));
    QVERIFY(w.setColumnWidth(2, 12.5));
    QCOMPARE(w.addSheet(u"İkinci"_s), 1);
    w.writeText(0, 0, u"ikinci sayfa"_s);
    // Switches back to the first sheet so that the write below lands in "Sepet" and not in the
    // sheet just added.
    QVERIFY(w.setCurrentSheet(0));
    w.writeNumber(4, 0, 1e15, 2);

    const QJsonArray book = readBack(w);
    QCOMPARE(book.size(), 2);
    const QJsonObject first = book[0].toObject();
    QCOMPARE(first[u"name"].toString(), u"Sepet"_s);
    const QJsonArray rows = first[u"rows"].toArray();
    // Rows 0 to 5 come back, and row 0 has five cells although only three were written, because
    // rows are padded to the widest column used, here column 4 from cell (5,4).
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows[0].toArray().size(), 5);
    auto cell = [&](int r, int c) { return rows[r].toArray()[c].toObject(); };

    struct Expect { int r, c; const char *type; QJsonValue value; const char *format; };
    const Expect expected[] = {
        {0, 0, "text", u"Açıklama"_s, "General"},
        {1, 0, "text", turkish, "General"},
        {1, 1, "number", 1234567.891, "#,##0.00"},
        {1, 2, "date", QJsonArray{2024, 2, 29, 0, 0, 0}, "dd\\.mm\\.yyyy"},
        {2, 0, "text", QString(), "General"},
        {2, 1, "number", -0.375, "#,##0"},
        {2, 2, "date", QJsonArray{1999, 12, 31, 23, 59, 58}, "dd\\.mm\\.yyyy\\ hh:mm:ss"},
        {3, 0, "text", turkish, "General"},
        {3, 1, "number", 42.0625, "General"},
        {3, 3, "text", u"sonra"_s, "General"},
        {4, 0, "number", 1e15, "#,##0.00"},
        {5, 4, "number", 7, "#,##0.000"},
    };
    for (const Expect &e : expected) {
        const QJsonObject got = cell(e.r, e.c);
        QVERIFY2(got[u"t"].toString() == QLatin1String(e.type), qPrintable(u"cell %1,%2"_s.arg(e.r).arg(e.c)));
        QCOMPARE(got[u"v"], e.value);
        QCOMPARE(got[u"fmt"].toString(), QString::fromLatin1(e.format));
    }
    QVERIFY(cell(0, 1)[u"bold"].toBool());
    QVERIFY(!cell(1, 0)[u"bold"].toBool());
    // Cell (4,3) was never written, yet it comes back as an explicit "empty" entry inside the
    // padded row.
    QCOMPARE(cell(4, 3)[u"t"].toString(), u"empty"_s);
    const QJsonObject widths = first[u"widths"].toObject();
    QCOMPARE(widths.size(), 2);
    // Widths are stored in 1/256 of a character: 30 gives 7680, and 12.5 gives 12.5 × 256 = 3200.
    QCOMPARE(widths[u"0"].toInt(), 30 * 256);
    QCOMPARE(widths[u"2"].toInt(), 3200);

    const QJsonObject second = book[1].toObject();
    QCOMPARE(second[u"name"].toString(), u"İkinci"_s);
    QCOMPARE(second[u"rows"].toArray()[0].toArray()[0].toObject()[u"v"].toString(), u"ikinci sayfa"_s);
}

// Strings whose characters fall across record boundaries, one longer than a whole record, and
// enough of them to need many CONTINUE records; every one must come back intact.
void TestXls::longSharedStrings_spanContinueRecords()
{
    XlsWriter w;
    w.addSheet(u"Uzun"_s);
    QStringList written;
    const QString pattern = u"ŞİĞÜÖÇşığüöç-0123456789 "_s;
    for (int i = 0; i < 3000; ++i) {
        QString s = u"%1:"_s.arg(i);
        // Lengths cycle through 0 to 699, for example i = 19 gives 703 % 700 = 3, so string ends
        // fall at many offsets within records.
        const int length = (i * 37) % 700;
        while (s.size() < length)
            s += pattern;
        // The floor of 2 keeps every string non-empty: i = 0 has length 0 and is written as "0:".
        written.append(s.left(std::max<int>(length, 2)));
    }
    written[1500] = QString(9000, u'ğ');  // more than one record by itself
    written[2999] = QString(XlsWriter::MaxTextLength + 10, u'x');
    for (int i = 0; i < written.size(); ++i)
        QVERIFY(w.writeText(i, 0, written[i]));

    const QJsonArray rows = readBack(w)[0].toObject()[u"rows"].toArray();
    QCOMPARE(rows.size(), written.size());
    // Stops before the last string, which was truncated and is checked on its own.
    for (int i = 0; i < written.size() - 1; ++i)
        QCOMPARE(rows[i].toArray()[0].toObject()[u"v"].toString(), written[i]);
    QCOMPARE(rows[2999].toArray()[0].toObject()[u"v"].toString().size(), XlsWriter::MaxTextLength);
}

void TestXls::fullSheet_lastRowKept()
{
    XlsWriter w;
    w.addSheet(u"Büyük"_s);
    for (int r = 0; r < XlsWriter::MaxRows; ++r)
        QVERIFY(w.writeNumber(r, 0, r * 0.5, 2));
    w.addSheet(u"Geniş"_s);
    QVERIFY(w.writeText(0, XlsWriter::MaxColumns - 1, u"son"_s));
    // Writes exactly at the last row and last column must not record an error.
    QVERIFY(w.error().isEmpty());

    const QJsonArray book = readBack(w);
    QCOMPARE(book.size(), 2);
    const QJsonArray rows = book[0].toObject()[u"rows"].toArray();
    QCOMPARE(rows.size(), XlsWriter::MaxRows);
    // Samples every 4099th row; halves are exact in binary, so exact comparison of doubles is
    // sound.
    for (int r = 0; r < XlsWriter::MaxRows; r += 4099)
        QCOMPARE(rows[r].toArray()[0].toObject()[u"v"].toDouble(), r * 0.5);
    QCOMPARE(rows[XlsWriter::MaxRows - 1].toArray()[0].toObject()[u"v"].toDouble(), (XlsWriter::MaxRows - 1) * 0.5);
    const QJsonArray wide = book[1].toObject()[u"rows"].toArray()[0].toArray();
    // The single written row is padded to MaxColumns cells, which shows the last column was
    // stored.
    QCOMPARE(wide.size(), XlsWriter::MaxColumns);
    QCOMPARE(wide[XlsWriter::MaxColumns - 1].toObject()[u"v"].toString(), u"son"_s);
}

void TestXls::outsideLimits_refusedAndNothingWritten_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    // A fragment the error returned by save must contain for this refused position.
    QTest::addColumn<QString>("message");
    QTest::newRow("row past the sheet") << XlsWriter::MaxRows << 0 << u"65536 satır"_s;
    QTest::newRow("negative row") << -1 << 0 << u"satır"_s;
    QTest::newRow("column past the sheet") << 0 << XlsWriter::MaxColumns << u"256 sütun"_s;
    QTest::newRow("negative column") << 3 << -1 << u"sütun"_s;
}

void TestXls::outsideLimits_refusedAndNothingWritten()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, message);
    XlsWriter w;
    w.addSheet(u"Liste"_s);
    QVERIFY(w.writeText(0, 0, u"ilk"_s));
    // All three write kinds refuse the same out-of-range position and return false.
    QVERIFY(!w.writeNumber(row, col, 1.0, 2));
    QVERIFY(!w.writeText(row, col, u"x"_s));
    QVERIFY(!w.writeDate(row, col, QDate(2024, 1, 1)));
    QVERIFY(w.writeText(1, 0, u"sonraki"_s));  // a later valid write does not hide the refusal

    const QString path = m_dir.filePath(u"refused.xls"_s);
    const QString err = w.save(path);
    QVERIFY2(err.contains(message), qPrintable(err));
    // A refused write makes save fail as a whole: it returns the message and creates no file.
    QVERIFY(!QFile::exists(path));
}

void TestXls::sheetNames_madeValid_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("forbidden characters") << QStringList{u"a/b:c*d?[e]\\"_s} << QStringList{u"a_b_c_d__e__"_s};
    // Names are cut to 31 characters, here 40 Ş become 31.
    QTest::newRow("too long") << QStringList{QString(40, u'Ş')} << QStringList{QString(31, u'Ş')};
    // A blank or whitespace-only name is replaced by "Sayfa" followed by a number, here 1 and 2 in
    // order.
    QTest::newRow("empty") << QStringList{u"  "_s, QString()} << QStringList{u"Sayfa1"_s, u"Sayfa2"_s};
    // "LİSTE" is kept, so the case-insensitive comparison does not match dotted capital İ with i;
    // "liste" and the second "Liste" collide and get suffixes that go on counting, (2) and then
    // (3).
    QTest::newRow("duplicates ignoring case")
        << QStringList{u"Liste"_s, u"LİSTE"_s, u"liste"_s, u"Liste"_s}
        << QStringList{u"Liste"_s, u"LİSTE"_s, u"liste (2)"_s, u"Liste (3)"_s};
    // The suffix " (2)" is four characters, so the base is cut to 27 to keep the name within 31.
    QTest::newRow("duplicate of a long name stays short")
        << QStringList{QString(31, u'a'), QString(31, u'a')}
        << QStringList{QString(31, u'a'), QString(27, u'a') + u" (2)"_s};
}

void TestXls::sheetNames_madeValid()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);
    XlsWriter w;
    for (const QString &n : names) {
        w.addSheet(n);
        w.writeText(0, 0, n);
    }
    QStringList got;
    for (const QJsonValue &sheet : readBack(w))
        got.append(sheet.toObject()[u"name"].toString());
    QCOMPARE(got, expected);
}

void TestXls::unwritablePath_givesError()
{
    XlsWriter w;
    w.writeText(0, 0, u"a"_s);
    // Three kinds of failure, each checked only for a non-empty message: a missing parent folder,
    // an existing directory and an empty path.
    QVERIFY(!w.save(m_dir.filePath(u"yok/klasor/dosya.xls"_s)).isEmpty());
    QVERIFY(!w.save(m_dir.path()).isEmpty());  // a directory
    QVERIFY(!w.save(QString()).isEmpty());
}

void TestXls::unstorableValues()
{
    XlsWriter w;  // no sheet added: the first write makes one
    QVERIFY(!w.writeNumber(0, 0, std::nan("")));
    QVERIFY(!w.writeNumber(0, 1, INFINITY));
    QVERIFY(!w.writeDate(0, 2, QDate()));
    QVERIFY(w.writeDate(0, 3, QDate(1900, 2, 28)));  // before Excel's reliable range: text
    QVERIFY(w.writeDate(0, 4, QDate(1900, 3, 1)));
    // Refused values do not set error(), unlike the out-of-range positions that make save fail.
    QVERIFY(w.error().isEmpty());

    const QJsonArray book = readBack(w);
    // The sheet created by the first write is named "Sayfa1".
    QCOMPARE(book[0].toObject()[u"name"].toString(), u"Sayfa1"_s);
    const QJsonArray row = book[0].toObject()[u"rows"].toArray()[0].toArray();
    QCOMPARE(row.size(), 5);
    for (int c = 0; c < 3; ++c)
        QCOMPARE(row[c].toObject()[u"t"].toString(), u"empty"_s);
    QCOMPARE(row[3].toObject()[u"v"].toString(), u"28.02.1900"_s);
    QCOMPARE(row[4].toObject()[u"v"], QJsonValue(QJsonArray{1900, 3, 1, 0, 0, 0}));
}

// A second, unrelated reader when it happens to be installed.
void TestXls::libreOffice_convertsWorkbook()
{
    // Looks for the soffice executable first and falls back to libreoffice.
    QString office = QStandardPaths::findExecutable(u"soffice"_s);
    if (office.isEmpty())
        office = QStandardPaths::findExecutable(u"libreoffice"_s);
    if (office.isEmpty())
        QSKIP("LibreOffice is not installed");
    XlsWriter w;
    w.addSheet(u"Ekstre"_s);
    w.writeText(0, 0, u"ĞÜŞİÖÇ ğüşıöç"_s);
    w.writeNumber(0, 1, 1234.5, 2);
    w.writeText(1, 0, u"ikinci satır"_s);
    const QString path = m_dir.filePath(u"office.xls"_s);
    QCOMPARE(w.save(path), QString());
    const QString outDir = m_dir.filePath(u"office"_s);
    QProcess p;
    // A profile inside the temporary directory keeps the conversion away from the user's own
    // LibreOffice profile.
    p.start(office, {u"-env:UserInstallation="_s + QUrl::fromLocalFile(m_dir.filePath(u"profile"_s)).toString(),
                     u"--headless"_s, u"--convert-to"_s, u"csv:Text - txt - csv (StarCalc):44,34,76"_s,
                     u"--outdir"_s, outDir, path});
    // Allows up to three minutes for the headless conversion to finish.
    QVERIFY(p.waitForFinished(180000));
    QFile csv(outDir + u"/office.csv"_s);
    // When no CSV was produced, LibreOffice's standard error becomes the failure message.
    QVERIFY2(csv.open(QIODevice::ReadOnly), qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith(u"ĞÜŞİÖÇ ğüşıöç,"_s), qPrintable(lines[0]));
    // Checks only the digits "234" and "50", so the test passes whether 1234.5 is exported with or
    // without a thousands separator.
    QVERIFY2(lines[0].contains(u"234"_s) && lines[0].contains(u"50"_s), qPrintable(lines[0]));
    QVERIFY(lines[1].startsWith(u"ikinci satır"_s));
}

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(TestXls)
#include "tst_xls.moc"
