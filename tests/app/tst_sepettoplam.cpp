/*
 * Checks the basket totals. SepetToplamHesapla keeps only rows whose SEC is 1 and sums their
 * amounts and discounts, rounding to cents after each line; net is subtotal less discount, and tax
 * is the rounded 120% gross less net. SepetToplamBicimle formats the five totals for a given
 * locale. The dataset overload reads SEC, TUTAR and INDIRIMTUTAR from a ClientDataSet.
 */
#include "basket/sepettoplam.h"
#include "platform/dataset/clientdataset.h"

#include <QtTest>

using namespace Qt::StringLiterals;

using Satirlar = QList<SepetToplamSatiri>;
// Lets the QList of rows serve as a QTest data column.
Q_DECLARE_METATYPE(Satirlar)

class tst_SepetToplam : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A fixed default locale, so the numeric tests do not depend on the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void toplamlar_data();
    void toplamlar();
    void bicim_data();
    void bicim();
    void veriKumesinden();
};

void tst_SepetToplam::toplamlar_data()
{
    QTest::addColumn<Satirlar>("satirlar");
    QTest::addColumn<double>("aratoplam");
    QTest::addColumn<double>("indirim");
    QTest::addColumn<double>("net");
    QTest::addColumn<double>("vergi");
    QTest::addColumn<double>("genel");

    QTest::newRow("empty") << Satirlar{} << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    // Rounded after each line: 0.13, then 0.26 (not round(0.252) = 0.25).
    QTest::newRow("running rounding") << Satirlar{{1, 0.126, 0}, {1, 0.126, 0}}
                                      << 0.26 << 0.0 << 0.26 << 0.05 << 0.31;
    // Subtotal 1000 less discount 150 gives net 850; 850 * 1.2 = 1020 gross, so tax is 170.
    QTest::newRow("1000 and 150") << Satirlar{{1, 600.0, 100.0}, {1, 400.0, 50.0}}
                                  << 1000.0 << 150.0 << 850.0 << 170.0 << 1020.0;
    // Rows with SEC 0, null or 2 are skipped; only 100 and 10 remain, giving net 90, gross 108 and
    // tax 18.
    QTest::newRow("only SEC 1 counts") << Satirlar{{0, 500.0, 10.0}, {QVariant(), 70.0, 7.0}, {1, 100.0, 10.0},
                                                    {2, 300.0, 0.0}}
                                       << 100.0 << 10.0 << 90.0 << 18.0 << 108.0;
    QTest::newRow("none selected") << Satirlar{{0, 500.0, 10.0}, {0, 70.0, 7.0}}
                                   << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    // A null amount or discount counts as 0: subtotal 20, discount 5, net 15, gross 18, tax 3.
    QTest::newRow("missing amounts count as 0") << Satirlar{{1, QVariant(), 5.0}, {1, 20.0, QVariant()}}
                                                << 20.0 << 5.0 << 15.0 << 3.0 << 18.0;
    // Tax is round(net * 1.2) - net, not round(net * 0.2): 0.07 * 1.2 = 0.084 -> 0.08, tax 0.01.
    QTest::newRow("tax from rounded gross") << Satirlar{{1, 0.07, 0.0}}
                                            << 0.07 << 0.0 << 0.07 << 0.01 << 0.08;
}

void tst_SepetToplam::toplamlar()
{
    QFETCH(Satirlar, satirlar);
    const SepetToplamlari t = SepetToplamHesapla(satirlar);
    // QTEST compares each field against the same-named column of the current row.
    QTEST(t.aratoplam, "aratoplam");
    QTEST(t.indirim, "indirim");
    QTEST(t.net, "net");
    QTEST(t.vergi, "vergi");
    QTEST(t.genel, "genel");
}

void tst_SepetToplam::bicim_data()
{
    QTest::addColumn<QLocale>("yerel");
    QTest::addColumn<Satirlar>("satirlar");
    QTest::addColumn<QStringList>("beklenen");
    const Satirlar binYuzElli{{1, 1000.0, 150.0}};
    QTest::newRow("en") << QLocale(QLocale::English, QLocale::UnitedStates) << binYuzElli
                        << QStringList{u"1,000.00"_s, u"150.00"_s, u"850.00"_s, u"170.00"_s, u"1,020.00"_s};
    QTest::newRow("tr") << QLocale(QLocale::Turkish, QLocale::Turkey) << binYuzElli
                        << QStringList{u"1.000,00"_s, u"150,00"_s, u"850,00"_s, u"170,00"_s, u"1.020,00"_s};
    QTest::newRow("empty basket") << QLocale(QLocale::English, QLocale::UnitedStates) << Satirlar{}
                                  << QStringList{u"0.00"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s};
}

void tst_SepetToplam::bicim()
{
    QFETCH(QLocale, yerel);
    QFETCH(Satirlar, satirlar);
    QFETCH(QStringList, beklenen);
    // The row's locale is the default only for this call and is set back before the comparison.
    QLocale::setDefault(yerel);
    const SepetToplamMetinleri m = SepetToplamBicimle(SepetToplamHesapla(satirlar), yerel);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Order of the panel: Toplam, İndirim Toplam, Ara Toplam, Vergi, Genel Toplam.
    QCOMPARE((QStringList{m.aratoplaml, m.indiriml, m.nettutarl, m.vergil, m.geneltoplaml}), beklenen);
}

void tst_SepetToplam::veriKumesinden()
{
    ClientDataSet sepet;
    // A dataset with no fields and no rows totals 0.
    QCOMPARE(SepetToplamHesapla(sepet).genel, 0.0); // closed dataset
    sepet.setFields({{u"SIRANO"_s, FieldType::Int32}, {u"SEC"_s, FieldType::Int32},
                     {u"TUTAR"_s, FieldType::Float}, {u"INDIRIMTUTAR"_s, FieldType::Float}});
    // Only rows 1 and 4 have SEC 1: 0.126 rounds to 0.13 twice, giving 0.26; discounts 0 and 0.02
    // give net 0.24.
    const struct { QVariant sec; double tutar, indirim; } satirlar[] = {
        {1, 0.126, 0.0}, {0, 999.0, 1.0}, {QVariant(), 555.0, 5.0}, {1, 0.126, 0.02}};
    for (const auto &s : satirlar) {
        const int r = sepet.appendRow();
        // The null-SEC row leaves the field unset instead of writing 0.
        if (!s.sec.isNull())
            sepet.setInt(r, 1, s.sec.toInt());
        sepet.setDouble(r, 2, s.tutar);
        sepet.setDouble(r, 3, s.indirim);
    }
    const SepetToplamlari t = SepetToplamHesapla(sepet);
    QCOMPARE(t.aratoplam, 0.26);
    QCOMPARE(t.indirim, 0.02);
    QCOMPARE(t.net, 0.24);
}

QTEST_MAIN(tst_SepetToplam)
#include "tst_sepettoplam.moc"
