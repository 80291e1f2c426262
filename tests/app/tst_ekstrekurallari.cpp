// The statement's rules: running balance and its mark, the document kind of a row, and the
// receipt file of "PDF Al".
#include "account/ayrintitahsilat.h"
#include "account/ekstrekurallari.h"
#include "core/istasyon.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasethelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

// Lets EvrakCinsi values sit in QTest data columns and be printed by QCOMPARE.
Q_DECLARE_METATYPE(EvrakCinsi)

namespace {

using Hareket = std::pair<double, double>; // BORC, ALACAK

// A statement as the server sends it, with nonsense in the balance columns.
std::unique_ptr<ClientDataSet> ekstre(const QList<Hareket> &hareketler)
{
    auto ds = std::make_unique<ClientDataSet>();
    ds->setFields({{u"TARIH"_s, FieldType::Date, 0},
                   {u"BORC"_s, FieldType::Float, 0},
                   {u"ALACAK"_s, FieldType::Float, 0},
                   {u"BAKIYE"_s, FieldType::Float, 0},
                   {u"D"_s, FieldType::Text, 1}});
    // Every row gets the same date serial, a BAKIYE of 999.99 and a D of X, so a test passes only
    // if both columns are overwritten.
    for (const Hareket &h : hareketler)
        ds->appendRow({46000.0, h.first, h.second, 999.99, u"X"_s});
    return ds;
}

QByteArray pdfBaytlari(int n)
{
    // A PDF header padded with a repeating a..z run and then cut to exactly n bytes; for n = 10
    // that is the 9-byte header plus one letter.
    QByteArray b("%PDF-1.4\n");
    while (b.size() < n)
        b += char('a' + b.size() % 26);
    return b.left(n);
}

QByteArray oku(const QString &yol)
{
    QFile f(yol);
    // A file that cannot be opened reads as a marker no test content equals, so a missing file
    // never matches empty content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<yok>");
}

} // namespace

class TstEkstreKurallari : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The Turkish locale gives comma decimals and dot thousands, as in 1.234,56, which every
        // expected text relies on.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    }

    void bakiye_data()
    {
        QTest::addColumn<QList<Hareket>>("hareketler");
        QTest::addColumn<QStringList>("bakiyeler");   // as shown, Turkish locale
        QTest::addColumn<QStringList>("isaretler");
        // The running balance is BORC minus ALACAK summed from the first row: 100, 70, 0, -50. The
        // mark is B above zero, A below zero and a space at zero.
        QTest::newRow("borç, alacaklar, sıfır, eksi")
            << QList<Hareket>{{100, 0}, {0, 30}, {0, 70}, {0, 50}}
            << QStringList{u"100,00"_s, u"70,00"_s, u"0,00"_s, u"-50,00"_s}
            << QStringList{u"B"_s, u"B"_s, u" "_s, u"A"_s};
        // 0.1 + 0.2 - 0.3 leaves 5.5e-17 in doubles: still zero, no mark.
        QTest::newRow("kuruş artığı artı") << QList<Hareket>{{0.1, 0}, {0.2, 0}, {0, 0.3}}
                                          << QStringList{u"0,10"_s, u"0,30"_s, u"0,00"_s}
                                          << QStringList{u"B"_s, u"B"_s, u" "_s};
        // 0.3 - 0.1 - 0.2 leaves -2.8e-17: never "-0,00" or "A".
        QTest::newRow("kuruş artığı eksi") << QList<Hareket>{{0.3, 0}, {0, 0.1}, {0, 0.2}, {0.01, 0}}
                                          << QStringList{u"0,30"_s, u"0,20"_s, u"0,00"_s, u"0,01"_s}
                                          << QStringList{u"B"_s, u"B"_s, u" "_s, u"B"_s};
        // A first-row credit gives -1234.56, shown with a thousands dot and marked A.
        QTest::newRow("alacakla başlayan") << QList<Hareket>{{0, 1234.56}, {1234.56, 0}, {0, 0}}
                                          << QStringList{u"-1.234,56"_s, u"0,00"_s, u"0,00"_s}
                                          << QStringList{u"A"_s, u" "_s, u" "_s};
        // Many cents summed without rounding drift away from the cent; rounded per row they do not.
        QList<Hareket> uzun;
        QStringList uzunBakiye, uzunIsaret;
        // 1000 debits of 0.07 and then one credit of 70: row i should show i*7/100 (0,07, 0,14 …
        // 70,00), and the last row exactly 0,00.
        for (int i = 0; i < 1000; ++i)
            uzun << Hareket{0.07, 0};
        uzun << Hareket{0, 70};
        for (int i = 1; i <= 1000; ++i) {
            // The integer product is taken before dividing by 100.0, so the expected text carries
            // no summed drift of its own.
            uzunBakiye << QLocale().toString(i * 7 / 100.0, 'f', 2);
            uzunIsaret << u"B"_s;
        }
        uzunBakiye << u"0,00"_s;
        uzunIsaret << u" "_s;
        QTest::newRow("bin satır kuruş") << uzun << uzunBakiye << uzunIsaret;
    }

    void bakiye()
    {
        QFETCH(QList<Hareket>, hareketler);
        QFETCH(QStringList, bakiyeler);
        QFETCH(QStringList, isaretler);
        auto ds = ekstre(hareketler);
        // Moves the cursor to the last row, so the recNo check shows the two calls leave it back
        // on the first row.
        ds->last();
        BakiyeHesapla(*ds);
        SayiFormatla(ds.get());
        QCOMPARE(ds->recNo(), 0);
        const int b = ds->fieldIndex(u"BAKIYE"_s), d = ds->fieldIndex(u"D"_s);
        QStringList gorulen, isaret;
        for (int r = 0; r < ds->rowCount(); ++r) {
            gorulen << ds->displayText(r, b);
            isaret << ds->textValue(r, d);
        }
        QCOMPARE(gorulen, bakiyeler);
        QCOMPARE(isaret, isaretler);
        // Zero is +0, whatever way it was reached.
        for (int r = 0; r < ds->rowCount(); ++r)
            if (ds->doubleValue(r, b) == 0)
                QVERIFY(!std::signbit(ds->doubleValue(r, b)));
    }

    void bakiye_alanYoksaDokunmaz()
    {
        ClientDataSet ds;
        // With no D column the balance must stay untouched: 5.0 remains, although 10 minus 0 would
        // give 10.
        ds.setFields({{u"BORC"_s, FieldType::Float, 0}, {u"ALACAK"_s, FieldType::Float, 0}, {u"BAKIYE"_s, FieldType::Float, 0}});
        ds.appendRow({10.0, 0.0, 5.0});
        BakiyeHesapla(ds);
        QCOMPARE(ds.doubleValue(0, 2), 5.0);

        ClientDataSet kapali;
        // A data set with no fields is inactive; the call must neither open it nor fail.
        BakiyeHesapla(kapali);
        QVERIFY(!kapali.isActive());
        auto bos = ekstre({});
        // An active but empty statement gains no rows.
        BakiyeHesapla(*bos);
        QCOMPARE(bos->rowCount(), 0);
    }

    void evrakTuru_data()
    {
        QTest::addColumn<QString>("tur");
        QTest::addColumn<EvrakCinsi>("cins");
        QTest::newRow("Tahsilat") << u"Tahsilat"_s << EvrakCinsi::Tahsilat;
        // Tediye maps to the same kind as Tahsilat, and the invoice names listed here all map to
        // Fatura.
        QTest::newRow("Tediye") << u"Tediye"_s << EvrakCinsi::Tahsilat;
        QTest::newRow("Satış Faturası") << u"Satış Faturası"_s << EvrakCinsi::Fatura;
        QTest::newRow("İade Faturası") << u"İade Faturası"_s << EvrakCinsi::Fatura;
        QTest::newRow("Fatura") << u"Fatura"_s << EvrakCinsi::Fatura;
        QTest::newRow("Tediye Faturası") << u"Tediye Faturası"_s << EvrakCinsi::Fatura;
        // Matching is exact: a case change, the Turkish dotted capital İ, a trailing space, an
        // extra word or an empty text all give Yok.
        QTest::newRow("küçük tahsilat") << u"tahsilat"_s << EvrakCinsi::Yok;
        QTest::newRow("TAHSİLAT") << u"TAHSİLAT"_s << EvrakCinsi::Yok;
        QTest::newRow("Tahsilat Makbuzu") << u"Tahsilat Makbuzu"_s << EvrakCinsi::Yok;
        QTest::newRow("boşluklu Tahsilat") << u"Tahsilat "_s << EvrakCinsi::Yok;
        QTest::newRow("küçük fatura") << u"satış faturası"_s << EvrakCinsi::Yok;
        QTest::newRow("Devir") << u"Devir"_s << EvrakCinsi::Yok;
        QTest::newRow("boş") << QString() << EvrakCinsi::Yok;
    }

    void evrakTuru()
    {
        QFETCH(QString, tur);
        QFETCH(EvrakCinsi, cins);
        QCOMPARE(EvrakTuru(tur), cins);
    }

    void makbuzYolu_belgelerKlasorunde()
    {
        // The number goes into the file name, the folder is BelgelerKlasoru, and the path uses
        // forward slashes only.
        const QString yol = SanalPosMakbuzYolu(1234);
        QCOMPARE(QFileInfo(yol).fileName(), u"sanalposodeme1234.pdf"_s);
        QCOMPARE(QFileInfo(yol).absolutePath(), QFileInfo(BelgelerKlasoru()).absoluteFilePath());
        QVERIFY(!yol.contains(u'\\'));
    }

    // The old receipt, a download, what is left on disk and what the user is told.
    void makbuzKaydet_data()
    {
        QTest::addColumn<bool>("eskisiVar");
        QTest::addColumn<QByteArray>("akim");
        QTest::addColumn<qint64>("boy");
        QTest::addColumn<bool>("hataAtar");
        QTest::addColumn<int>("durum");
        QTest::addColumn<bool>("dosyaKalir");
        // The rows vary the size declared through b and the bytes actually returned, to exercise
        // the length check.
        const QByteArray pdf = pdfBaytlari(5000);
        QTest::newRow("yeni") << false << pdf << qint64(pdf.size()) << false << int(MakbuzSonucu::Tamam) << true;
        QTest::newRow("eskisinin yerine") << true << pdf << qint64(pdf.size()) << false << int(MakbuzSonucu::Tamam) << true;
        // 1024 bytes delivered against 1024 declared match exactly and are kept.
        QTest::newRow("tam 1024 bayt") << true << pdfBaytlari(1024) << qint64(1024) << false << int(MakbuzSonucu::Tamam) << true;
        // 3000 bytes delivered against 5000 declared are rejected, and the old receipt is gone as
        // well, since no file may remain although one existed before.
        QTest::newRow("eksik geldi") << true << pdf.left(3000) << qint64(pdf.size()) << false
                                     << int(MakbuzSonucu::Indirilemedi) << false;
        QTest::newRow("fazla geldi") << true << pdf << qint64(4000) << false << int(MakbuzSonucu::Indirilemedi) << false;
        // Zero declared and zero received are equal yet rejected, so an empty receipt is never
        // kept.
        QTest::newRow("boyu sıfır") << true << QByteArray() << qint64(0) << false << int(MakbuzSonucu::Indirilemedi) << false;
        // The download callback throws; the result is Indirilemedi, and the warning carries the
        // exception message.
        QTest::newRow("sunucu hatası") << true << pdf << qint64(pdf.size()) << true << int(MakbuzSonucu::Indirilemedi)
                                       << false;
    }

    void makbuzKaydet()
    {
        QFETCH(bool, eskisiVar);
        QFETCH(QByteArray, akim);
        QFETCH(qint64, boy);
        QFETCH(bool, hataAtar);
        QFETCH(int, durum);
        QFETCH(bool, dosyaKalir);
        QTemporaryDir dir;
        // A folder that does not exist yet is made.
        const QString yol = dir.filePath(u"Belgeler/sanalposodeme7.pdf"_s);
        if (eskisiVar) {
            QVERIFY(QDir().mkpath(dir.filePath(u"Belgeler"_s)));
            QFile eski(yol);
            QVERIFY(eski.open(QIODevice::WriteOnly));
            eski.write("%PDF-eski makbuz");
        }
        // The callback reports the declared size through b and returns the bytes; the save
        // compares the two.
        const MakbuzSonucu s = SanalPosMakbuzuKaydet(yol, [&](qint64 &b) {
            if (hataAtar)
                throw std::runtime_error("Kayıt bulunamadı");
            b = boy;
            return akim;
        });
        QCOMPARE(int(s.durum), durum);
        QCOMPARE(s.yol, yol);
        QCOMPARE(QFile::exists(yol), dosyaKalir);
        if (dosyaKalir)
            QCOMPARE(oku(yol), akim);
        // An empty warning goes only with Tamam; every failure carries a text for the user.
        QCOMPARE(MakbuzUyarisi(s).isEmpty(), durum == MakbuzSonucu::Tamam);
        if (hataAtar)
            QVERIFY2(MakbuzUyarisi(s).contains(u"Kayıt bulunamadı"_s), qPrintable(MakbuzUyarisi(s)));
        // Nothing but the receipt is left in the folder (no temporary file).
        QCOMPARE(QDir(dir.filePath(u"Belgeler"_s)).entryList(QDir::Files).size(), dosyaKalir ? 1 : 0);
    }

    // An old receipt that cannot be removed: nothing is downloaded and the user is told.
    void makbuzKaydet_eskisiSilinemez()
    {
        QTemporaryDir dir;
        const QString yol = dir.filePath(u"sanalposodeme8.pdf"_s);
        // A non-empty directory at the receipt's path cannot be removed as a file, which gives
        // EskisiSilinemedi.
        QVERIFY(QDir().mkpath(yol + u"/icerik"_s));
        bool indirildi = false;
        const MakbuzSonucu s = SanalPosMakbuzuKaydet(yol, [&](qint64 &b) {
            indirildi = true;
            b = 10;
            return pdfBaytlari(10);
        });
        QCOMPARE(int(s.durum), int(MakbuzSonucu::EskisiSilinemedi));
        // The old file is dealt with before any download, so the callback never runs.
        QVERIFY(!indirildi);
        QVERIFY(QFileInfo(yol).isDir());
        QVERIFY(MakbuzUyarisi(s).contains(u"değiştirilemedi"_s));
    }

    void makbuzKaydet_klasorYok()
    {
        // The callback throws, so a result of KlasorYok also shows that no download was attempted.
        const MakbuzSonucu s = SanalPosMakbuzuKaydet(QString(), [](qint64 &) -> QByteArray {
            throw std::logic_error("called");
        });
        QCOMPARE(int(s.durum), int(MakbuzSonucu::KlasorYok));
        QVERIFY(!MakbuzUyarisi(s).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstEkstreKurallari)
#include "tst_ekstrekurallari.moc"
