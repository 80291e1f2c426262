// Reading the first sheet of .xls workbooks: what our writer makes (shared strings split over
// CONTINUE records), the cell records other writers use (RK, MULRK, LABEL, formulas), refusals
// with their reasons, and damaged streams that must end in a message, never a crash.

#include "platform/xls/biffrecords.h"
#include "platform/xls/xlsreader.h"
#include "platform/xls/xlswriter.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray u16(quint16 v) { return Biff::le16(v); }
QByteArray u32(quint32 v) { return Biff::le32(v); }
QByteArray cell(quint16 row, quint16 col) { return u16(row) + u16(col) + u16(15); }
QByteArray number(double v)
{
    QByteArray b(8, Qt::Uninitialized);
    std::memcpy(b.data(), &v, 8);
    return b;
}
quint32 rkInt(qint32 v, bool hundredths = false) { return quint32(v) << 2 | 0x02 | (hundredths ? 0x01 : 0x00); }

// A workbook stream: globals naming one worksheet, then that sheet's records.
QByteArray workbook(const QList<QPair<quint16, QByteArray>> &sheetRecords, quint16 version = 0x0600,
                    const QByteArray &filePass = {}, const QList<QPair<quint16, QByteArray>> &globals = {})
{
    Biff::Stream g;
    g.record(Biff::RecBof, u16(version) + u16(Biff::BofWorkbookGlobals) + QByteArray(12, '\0'));
    g.record(0x0001, {});   // a record the reader does not know
    if (!filePass.isEmpty())
        g.record(0x002F, filePass);
    for (const auto &[type, body] : globals)
        g.record(type, body);
    const qsizetype offsetAt = g.bytes().size() + 4;
    g.record(Biff::RecBoundSheet, u32(0) + QByteArray("\0\0", 2) + QByteArray("\x01\x00S", 3));
    g.eof();
    QByteArray out = g.bytes();
    Biff::patchLe32(out, offsetAt, quint32(out.size()));
    Biff::Stream s;
    s.record(Biff::RecBof, u16(0x0600) + u16(Biff::BofWorksheet) + QByteArray(12, '\0'));
    for (const auto &[type, body] : sheetRecords)
        s.record(type, body);
    s.eof();
    return out + s.bytes();
}

} // namespace

class tst_XlsReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writerRoundTrip();
    void otherWritersRecords();
    void sharedStringChangesWidth();
    void refusals_data();
    void refusals();
    void damagedStreams();
};

// Our writer's workbook: many distinct texts, so the shared strings run over several CONTINUE
// records, one long Turkish text split in the middle of its characters, numbers and gaps.
void tst_XlsReader::writerRoundTrip()
{
    XlsWriter w;
    w.addSheet(u"Liste"_s);
    QList<QStringList> expected;
    for (int r = 0; r < 1500; ++r) {
        const QString code = u"KOD-"_s + QString::number(100000 + r);
        w.writeText(r, 0, code);
        w.writeNumber(r, 2, r % 7 == 0 ? 2.5 : double(r % 50 + 1));
        expected << QStringList{code, QString(), r % 7 == 0 ? u"2.5"_s : QString::number(r % 50 + 1)};
    }
    const QString uzun = QString(u"ŞĞÜİÖÇ"_s).repeated(2000);
    w.writeText(1500, 1, uzun);
    expected << QStringList{QString(), uzun};
    QVERIFY(w.workbookStream().size() > 3 * Biff::MaxRecordData);

    QString error;
    const auto rows = xlsAkisIlkSayfa(w.workbookStream(), &error);
    QVERIFY2(rows, qPrintable(error));
    QCOMPARE(rows->size(), expected.size());
    QCOMPARE(*rows, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"liste.xls"_s);
    QCOMPARE(w.save(path), QString());
    const auto fromFile = xlsIlkSayfa(path, &error);
    QVERIFY2(fromFile, qPrintable(error));
    QCOMPARE(*fromFile, expected);
    // The row limit is a refusal, not a silent cut.
    QVERIFY(!xlsIlkSayfa(path, &error, 1000));
    QVERIFY2(error.contains(u"en fazla 1000 satır"_s), qPrintable(error));
}

void tst_XlsReader::otherWritersRecords()
{
    const QByteArray label8 = cell(0, 0) + u16(5) + QByteArray("\0", 1) + "ABC-1";
    const QByteArray label16 = cell(0, 1) + u16(2) + QByteArray("\x01", 1) + u16(0x015E) + u16(0x011F);   // "Şğ"
    QByteArray mulrk = u16(1) + u16(1);
    for (quint32 rk : {rkInt(3), rkInt(250, true), rkInt(-4)})
        mulrk += u16(15) + u32(rk);
    mulrk += u16(3);
    // A formula whose result is text: type 0 and 0xFFFF in the result's last two bytes.
    const QByteArray stringResult = cell(2, 0) + QByteArray("\0\0\0\0\0\0\xff\xff", 8) + QByteArray(6, '\0');
    const QByteArray formulaNumber = cell(2, 1) + number(12.75) + QByteArray(6, '\0');
    const QByteArray stringRecord = u16(4) + QByteArray("\0", 1) + "OEM9";
    const QByteArray boolean = cell(2, 2) + QByteArray("\x01\x00", 2);
    const QByteArray error = cell(2, 3) + QByteArray("\x07\x01", 2);
    const QByteArray rk = cell(4, 0) + u32(rkInt(7));
    const QByteArray num = cell(4, 1) + number(-0.125);

    QString why;
    const auto rows = xlsAkisIlkSayfa(workbook({{0x0204, label8},
                                                 {0x0204, label16},
                                                 {0x00BD, mulrk},
                                                 {0x0006, stringResult},
                                                 {0x0207, stringRecord},
                                                 {0x0006, formulaNumber},
                                                 {0x0205, boolean},
                                                 {0x0205, error},
                                                 {0x027E, rk},
                                                 {0x0203, num}}),
                                       &why);
    QVERIFY2(rows, qPrintable(why));
    const QList<QStringList> expected{{u"ABC-1"_s, u"Şğ"_s},
                                      {QString(), u"3"_s, u"2.5"_s, u"-4"_s},
                                      {u"OEM9"_s, u"12.75"_s, u"1"_s},
                                      {},
                                      {u"7"_s, u"-0.125"_s}};
    QCOMPARE(*rows, expected);
}

// A shared string split by a CONTINUE record goes on in the width the CONTINUE names: here one
// byte per character before the split and two after.
void tst_XlsReader::sharedStringChangesWidth()
{
    const QByteArray sst = u32(2) + u32(2) + u16(6) + QByteArray("\0", 1) + "ABC";
    const QByteArray cont = QByteArray("\x01", 1) + u16(0x015E) + u16(0x011E) + u16(0x00DC) + u16(2) + QByteArray("\0", 1) + "XY";
    QString why;
    const auto rows = xlsAkisIlkSayfa(workbook({{0x00FD, cell(0, 0) + u32(0)}, {0x00FD, cell(0, 1) + u32(1)}}, 0x0600, {},
                                               {{0x00FC, sst}, {0x003C, cont}}),
                                      &why);
    QVERIFY2(rows, qPrintable(why));
    QCOMPARE(*rows, (QList<QStringList>{{u"ABCŞĞÜ"_s, u"XY"_s}}));
}

void tst_XlsReader::refusals_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("message");
    QTest::newRow("older version") << workbook({}, 0x0500) << u"çok eski bir sürümle"_s;
    QTest::newRow("password") << workbook({}, 0x0600, QByteArray(6, '\x01'))
                              << u"parola korumalı"_s;
    QTest::newRow("not a workbook") << QByteArray("Stok Kodu;Miktar\r\nABC;2\r\n") << u"bozuk"_s;
    QTest::newRow("empty") << QByteArray() << u"bozuk"_s;
}

void tst_XlsReader::refusals()
{
    QFETCH(QByteArray, stream);
    QFETCH(QString, message);
    QString error;
    QVERIFY(!xlsAkisIlkSayfa(stream, &error));
    QVERIFY2(error.contains(message), qPrintable(error));

    QTemporaryDir dir;
    const QString text = dir.filePath(u"liste.xls"_s);
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Stok Kodu;Miktar\r\nABC;2\r\n");
    f.close();
    QVERIFY(!xlsIlkSayfa(text, &error));
    QCOMPARE(error, u"Dosya bir Excel (.xls) dosyası değil ya da bozuk."_s);
}

// Every cut of a small workbook and random damage to a larger one: a result or a reason, never
// a crash or a read outside the stream (the sanitized build checks the latter).
void tst_XlsReader::damagedStreams()
{
    XlsWriter w;
    for (int r = 0; r < 40; ++r) {
        w.writeText(r, 0, u"Ürün "_s + QString::number(r));
        w.writeNumber(r, 1, r * 1.5);
    }
    const QByteArray whole = w.workbookStream();
    for (qsizetype n = 0; n < whole.size(); ++n) {
        QString error;
        const auto rows = xlsAkisIlkSayfa(whole.left(n), &error);
        QVERIFY2(!rows, qPrintable(u"cut at %1 was read"_s.arg(n)));
        QVERIFY(!error.isEmpty());
    }
    QRandomGenerator rnd(20261213);
    for (int i = 0; i < 2000; ++i) {
        QByteArray bad = whole;
        for (int k = 0; k < 4; ++k)
            bad[rnd.bounded(int(bad.size()))] = char(rnd.bounded(256));
        QString error;
        const auto rows = xlsAkisIlkSayfa(bad, &error);
        QVERIFY(rows || !error.isEmpty());
    }
}

QTEST_GUILESS_MAIN(tst_XlsReader)
#include "tst_xlsreader.moc"
