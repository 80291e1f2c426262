#include "catalogue/stokayarintifiyat.h"

#include <QtTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(StokKaynagi)
Q_DECLARE_METATYPE(StokSatiri)

class tst_StokAyrintiFiyat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void fiyatTablosu_data();
    void fiyatTablosu();
    void sepetSatiriIndirimBasligi_data();
    void sepetSatiriIndirimBasligi();
    void duzenlenebilirlik_data();
    void duzenlenebilirlik();
    void satirTutari();
};

namespace {
StokSatiri katalogSatiri(const QVariant &k)
{
    StokSatiri s;
    s.FIYAT = 100;
    s.NETFIYAT = 72.35;
    s.KDVDAHIL = 86.82;
    s.KDV = 20;
    s.INDIRIMYAZI = u"10+5"_s;
    s.K = k;
    return s;
}
const QString yok = u"<unchanged>"_s;
} // namespace

void tst_StokAyrintiFiyat::fiyatTablosu_data()
{
    QTest::addColumn<StokKaynagi>("kaynak");
    QTest::addColumn<StokSatiri>("satir");
    QTest::addColumn<QString>("fiyatBasligi");
    QTest::addColumn<QString>("indirimBasligi");
    QTest::addColumn<double>("birim");
    QTest::addColumn<double>("ind");
    QTest::addColumn<double>("kdvdahil");
    QTest::addColumn<double>("kdvli");
    QTest::addColumn<int>("adet");

    using K = StokKaynagi;
    QTest::newRow("stock list K=0") << K::StokListesi << katalogSatiri(0) << yok << u"İndirim: %10+5"_s
                                    << 100.0 << 72.35 << 86.82 << 86.82 << 1;
    QTest::newRow("stock list K>0") << K::StokListesi << katalogSatiri(1) << u"Kampanyalı Fiyat:"_s
                                    << u"Kampanyalı 10+5"_s << 100.0 << 72.35 << 86.82 << 86.82 << 1;
    QTest::newRow("stock list K<0") << K::StokListesi << katalogSatiri(-1) << yok << yok
                                    << 0.0 << 0.0 << 0.0 << 0.0 << 1;
    QTest::newRow("stock list K empty") << K::StokListesi << katalogSatiri(QVariant()) << yok << yok
                                        << 0.0 << 0.0 << 0.0 << 0.0 << 1;
    // The new items without campaign compute the VAT-included price: 72.35 * 1.2 = 86.82;
    // the opening amount still uses KDVDAHIL.
    StokSatiri yeni = katalogSatiri(0);
    yeni.KDVDAHIL = 86.80;
    QTest::newRow("new items K=0") << K::Yeniler << yeni << yok << u"İndirim:  % 10+5"_s
                                   << 100.0 << 72.35 << 86.82 << 86.80 << 1;
    StokSatiri yeniBos = yeni;
    yeniBos.K = QVariant();
    QTest::newRow("new items K empty") << K::Yeniler << yeniBos << yok << u"İndirim:  % 10+5"_s
                                       << 100.0 << 72.35 << 86.82 << 86.80 << 1;
    QTest::newRow("new items K>0") << K::Yeniler << katalogSatiri(2) << u"Kampanyalı Fiyat:"_s
                                   << u"Kampanyalı 10+5"_s << 100.0 << 72.35 << 86.82 << 86.82 << 1;
    QTest::newRow("campaign items") << K::Kampanyalilar << katalogSatiri(0) << u"Kampanyalı Fiyat:"_s
                                    << u"Kampanyalı 10+5"_s << 100.0 << 72.35 << 86.82 << 86.82 << 1;

    StokSatiri sepet;
    sepet.BIRIMFIYAT = 50;
    sepet.NETBIRIMFIYAT = 41.124; // * 1.08 = 44.41392 -> 44.41
    sepet.KDV = 8;
    sepet.MIKTAR = 7;
    sepet.INDIRIMYAZI = u"20+5"_s;
    sepet.FIYAT = 999; // catalogue members are ignored for a basket line
    QTest::newRow("basket line") << K::SepetSatiri << sepet << yok << u"İndirim: %20+5"_s
                                 << 50.0 << 41.124 << 44.41 << 44.41 << 7;
}

void tst_StokAyrintiFiyat::fiyatTablosu()
{
    QFETCH(StokKaynagi, kaynak);
    QFETCH(StokSatiri, satir);
    QFETCH(QString, fiyatBasligi);
    QFETCH(QString, indirimBasligi);
    QFETCH(double, birim);
    QFETCH(double, ind);
    QFETCH(double, kdvdahil);
    QFETCH(double, kdvli);
    QFETCH(int, adet);

    const AyrintiFiyatlari f = AyrintiFiyatlariHesapla(kaynak, satir, 3);
    QCOMPARE(f.fiyatBasligi.value_or(yok), fiyatBasligi);
    QCOMPARE(f.indirimBasligi.value_or(yok), indirimBasligi);
    QCOMPARE(f.birimfiyat, birim);
    QCOMPARE(f.indtutar, ind);
    QCOMPARE(f.kdvdahiltutar, kdvdahil);
    QCOMPARE(f.kdvlifiyat, kdvli);
    QCOMPARE(f.adet, adet);
    // Only a line already in the basket opens as a change.
    const bool degisiklik = kaynak == StokKaynagi::SepetSatiri;
    QCOMPARE(f.pencereBasligi.value_or(yok), degisiklik ? u"Sepet Satırını Değiştir"_s : yok);
    QCOMPARE(f.onayYazisi.value_or(yok), degisiklik ? u"Değiştir"_s : yok);
}

// A basket line shows its own discount: its discount text, else its rates as the stock list
// writes them.
void tst_StokAyrintiFiyat::sepetSatiriIndirimBasligi_data()
{
    QTest::addColumn<QLocale>("yerel");
    QTest::addColumn<QString>("indirimYazi");
    QTest::addColumn<QList<double>>("oranlar");
    QTest::addColumn<QString>("baslik");
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("text wins over rates") << tr << u"10+5"_s << QList<double>{25, 0, 0, 0} << u"İndirim: %10+5"_s;
    QTest::newRow("rates, zeros skipped") << tr << QString() << QList<double>{10, 0, 5, 0} << u"İndirim: %10+5"_s;
    QTest::newRow("decimal comma") << tr << QString() << QList<double>{12.5, 7.25, 0, 3} << u"İndirim: %12,5+7,25+3"_s;
    QTest::newRow("decimal point") << en << QString() << QList<double>{12.5, 7.25, 0, 3} << u"İndirim: %12.5+7.25+3"_s;
    QTest::newRow("cents only") << tr << QString() << QList<double>{33.3333, 0, 0, 0} << u"İndirim: %33,33"_s;
    QTest::newRow("no discount") << tr << QString() << QList<double>{0, 0, 0, 0} << u"İndirim: %"_s;
}

void tst_StokAyrintiFiyat::sepetSatiriIndirimBasligi()
{
    QFETCH(QLocale, yerel);
    QFETCH(QString, indirimYazi);
    QFETCH(QList<double>, oranlar);
    QFETCH(QString, baslik);
    const QLocale onceki;
    QLocale::setDefault(yerel);
    StokSatiri s;
    s.INDIRIMYAZI = indirimYazi;
    for (int i = 0; i < 4; ++i)
        s.INDIRIMORANI[i] = oranlar[i];
    const AyrintiFiyatlari f = AyrintiFiyatlariHesapla(StokKaynagi::SepetSatiri, s, 3);
    QLocale::setDefault(onceki);
    QCOMPARE(f.indirimBasligi.value_or(yok), baslik);
}

void tst_StokAyrintiFiyat::duzenlenebilirlik_data()
{
    QTest::addColumn<StokKaynagi>("kaynak");
    QTest::addColumn<int>("tip");
    QTest::addColumn<bool>("duzenlenir");
    using K = StokKaynagi;
    for (int tip = 1; tip <= 4; ++tip) {
        const bool satici = tip == 1 || tip == 2;
        QTest::addRow("stock list, type %d", tip) << K::StokListesi << tip << satici;
        QTest::addRow("new items, type %d", tip) << K::Yeniler << tip << satici;
        QTest::addRow("campaign, type %d", tip) << K::Kampanyalilar << tip << false;
        QTest::addRow("basket, type %d", tip) << K::SepetSatiri << tip << false;
    }
}

void tst_StokAyrintiFiyat::duzenlenebilirlik()
{
    QFETCH(StokKaynagi, kaynak);
    QFETCH(int, tip);
    QFETCH(bool, duzenlenir);
    QCOMPARE(AyrintiFiyatlariHesapla(kaynak, katalogSatiri(0), tip).birimFiyatDuzenlenir, duzenlenir);
}

void tst_StokAyrintiFiyat::satirTutari()
{
    QCOMPARE(SatirTutari(1, 86.82), 86.82);
    QCOMPARE(SatirTutari(4, 86.82), 347.28);
    QCOMPARE(SatirTutari(3, 0.125), 0.38); // 0.375 rounds away from zero
    QCOMPARE(SatirTutari(10000, 1234.56), 12345600.0);
}

QTEST_MAIN(tst_StokAyrintiFiyat)
#include "tst_stokayarintifiyat.moc"
