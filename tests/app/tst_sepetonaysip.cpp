/*
 * Tests the order confirmation. SiparisOzetiMetni builds seven CRLF-joined lines whose labels are
 * padded so every colon sits at index 9, with no line break at the end. TONAYSIP is a modal dialog
 * whose exec() returns Accepted only for Evet; Hayır and closing the window both return Rejected.
 */
#include "basket/onaysip.h"

#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

class tst_SepetOnaySip : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ozet_yediSatirVeHizaliIkiNokta();
    void ozet_cokSatirliAciklama();
    void pencere_butonlarSonucuVerir_data();
    void pencere_butonlarSonucuVerir();
};

void tst_SepetOnaySip::ozet_yediSatirVeHizaliIkiNokta()
{
    // The values fill the summary in the order of the label lines below.
    const QString m = SiparisOzetiMetni({u"AHMET"_s, u"YILMAZ OTO"_s, u"Adrese Teslim"_s, u"Alıcı Ödemeli"_s,
                                         u"1.020,00"_s, u"ARAS"_s, u"not"_s});
    QVERIFY(!m.endsWith(u'\n'));
    const QStringList satirlar = m.split(u"\r\n"_s);
    QCOMPARE(satirlar, (QStringList{u"Kullanıcı: AHMET"_s, u"Cari     : YILMAZ OTO"_s,
                                    u"Teslim   : Adrese Teslim"_s, u"Kargo    : Alıcı Ödemeli"_s,
                                    u"Tutar    : 1.020,00"_s, u"Kargo    : ARAS"_s, u"Açıklama : not"_s}));
    // "Kullanıcı" is nine characters long and the shorter labels are padded with spaces, so every
    // colon lands at index 9.
    for (const QString &s : satirlar)
        QCOMPARE(s.indexOf(u':'), 9);
}

void tst_SepetOnaySip::ozet_cokSatirliAciklama()
{
    SiparisOzeti o;
    // A multi-line description is passed through unchanged as the tail of the text; the unset
    // fields give empty values after their labels.
    o.aciklama = u"birinci satır\r\nikinci satır"_s;
    const QString m = SiparisOzetiMetni(o);
    QVERIFY(m.endsWith(u"Açıklama : birinci satır\r\nikinci satır"_s));
    QVERIFY(m.startsWith(u"Kullanıcı: \r\nCari     : \r\n"_s));
}

void tst_SepetOnaySip::pencere_butonlarSonucuVerir_data()
{
    QTest::addColumn<QString>("buton");
    QTest::addColumn<int>("sonuc");
    QTest::newRow("Evet") << u"Button1"_s << int(QDialog::Accepted);
    QTest::newRow("Hayır") << u"Button2"_s << int(QDialog::Rejected);
    QTest::newRow("closed") << QString() << int(QDialog::Rejected);
}

void tst_SepetOnaySip::pencere_butonlarSonucuVerir()
{
    QFETCH(QString, buton);
    QFETCH(int, sonuc);
    TONAYSIP w;
    QCOMPARE(w.windowTitle(), u"Sipariş Onay"_s);
    QCOMPARE(w.Button1->text(), u"Evet"_s);
    QCOMPARE(w.Button2->text(), u"Hayır"_s);
    QCOMPARE(w.Label1->text(), u"Yukarıda bilgileri verilen siparişi onaylıyor musunuz ?"_s);
    QVERIFY(w.Label2->font().fixedPitch());
    QCOMPARE(w.Label2->font().pixelSize(), 16);
    QVERIFY(w.Label2->font().bold());
    QVERIFY(w.Label3->wordWrap());
    // Fires once exec() has started its event loop. An empty button name closes the window instead
    // of clicking.
    QTimer::singleShot(0, &w, [&] {
        if (buton.isEmpty())
            w.close();
        else
            w.findChild<QPushButton *>(buton)->click();
    });
    QCOMPARE(w.exec(), sonuc);
}

QTEST_MAIN(tst_SepetOnaySip)
#include "tst_sepetonaysip.moc"
