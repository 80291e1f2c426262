// The customer desk without a server: the search text rule, the window's parts, the customer card,
// picking, the context menu, "Vazgeç" and a failing connection.
#include "app/application.h"
#include "core/sonlandir.h"
#include "desk/carikarti.h"
#include "core/oturum.h"
#include "desk/seccari.h"
#include "desk/tarihsec.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasethelpers.h"
#include "platform/grid/gridview.h"
#include "platform/widgets/upperlineedit.h"
#include "remote/connection.h"

#include "common/modaldialogs.h"
#include "common/testserver.h"

#include <QAction>
#include <QDateEdit>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A customer list with the card's columns; CARINO, CARIKOD and CARIADI filled, the rest null.
void musteriListesi(ClientDataSet &ds, const QList<std::tuple<int, QString, QString>> &rows)
{
    // Declares 25 fields: CARINO, SEPET and VADE as Int32, TLBAKIYE and INDIRIM as Float, the rest
    // as Text. Because CARINO, CARIKOD and CARIADI come first in the list, the rows can be filled
    // at fixed indices 0, 1 and 2, and every other field stays null.
    QList<FieldDef> defs;
    for (const char *f : {"CARINO", "CARIKOD", "CARIADI", "SATICISI", "TLBAKIYE", "DURUM", "OZELKOD", "TEL1", "TEL2",
                          "ILCE", "IL", "GSM", "SEPET", "YETKILI", "INDIRIM", "VADE", "VERGIDAIRESI", "VERGINO",
                          "ADRES1", "ADRES2", "ANAGRUP", "ALTGRUP", "FAX1", "FAX2", "EMAIL"}) {
        const QString n = QLatin1String(f);
        FieldType t = FieldType::Text;
        if (n == u"CARINO" || n == u"SEPET" || n == u"VADE")
            t = FieldType::Int32;
        else if (n == u"TLBAKIYE" || n == u"INDIRIM")
            t = FieldType::Float;
        defs << FieldDef{n, t, 0};
    }
    ds.setFields(defs);
    for (const auto &[no, kod, adi] : rows) {
        const int r = ds.appendRow();
        ds.setInt(r, 0, no);
        ds.setText(r, 1, kod);
        ds.setText(r, 2, adi);
    }
    // Runs after the fields and rows are in place.
    SayiFormatla(&ds);
}

// Writes by field name, so callers need not know the column order built by musteriListesi.
void alanYaz(ClientDataSet &ds, int row, const char *field, const QVariant &v)
{
    ds.setValue(row, ds.fieldIndex(QLatin1String(field)), v);
}

} // namespace

// Runs the customer desk, its card and its menus with no server started. Every test builds a fresh
// Oturum.
class TstSeccari : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Turkish locale before each test, so the card's numbers use dot thousands and comma decimals.
    void init() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }
    // Restores the C locale so the next test starts without the Turkish default.
    void cleanup()
    {
        clearDialogAnswers();
        QLocale::setDefault(QLocale::c());
    }

    void aramaMetni_data()
    {
        QTest::addColumn<QString>("yazilan");
        QTest::addColumn<QString>("giden");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("blanks only") << u"   "_s << QString();
        QTest::newRow("trimmed both sides") << u"  FREN  "_s << u"FREN"_s;
        // Only the dotless ı turns into i; ş and k stay as they are, so "ışık" becomes "işik".
        QTest::newRow("dotless i, every one") << u"ışık ılık"_s << u"işik ilik"_s;
        QTest::newRow("other Turkish letters kept") << u"ÇĞİÖŞÜ çğöşü I İ i"_s << u"ÇĞİÖŞÜ çğöşü I İ i"_s;
        // Only the outer blanks go; the two inner blanks survive.
        QTest::newRow("inner blanks kept") << u" A  B "_s << u"A  B"_s;
    }
    void aramaMetni()
    {
        QFETCH(QString, yazilan);
        QFETCH(QString, giden);
        QCOMPARE(CariAramaMetni(yazilan), giden);
    }

    void pencere_parcalari()
    {
        Oturum oturum;
        DSConnection &bag = oturum.bagc();
        TSonucBilgisi &bilgi = oturum.sbilgi();
        Tseccari masa(&oturum);
        QCOMPARE(masa.windowTitle(), u"Cari Seçimi"_s);

        struct Dugme {
            const char *ad;
            QString ipucu;
        };
        // Listed in the expected left-to-right order, which the loop checks through x.
        const Dugme dugmeler[] = {
            {"sBitBtn2", u"Tüm Carileri Listeler"_s},
            {"sepettus", u"Sipariş sepetinde \nstok olan carileri listeler."_s},
            {"alinditus", u"Yeni Alınan \nSiparişleri Listeler"_s},
            {"onaylanditus", u"Onaylanan Siparişler"_s},
            {"goruldutus", u"Görülen Siparişler"_s},
            {"parcalihazirlandi", u"Eksik Hazırlanan siparişler"_s},
            {"hazirlanditus", u"Hazırlanan Siparişler"_s},
            {"sevktus", u"Sevk Edilen Siparişler"_s},
        };
        int solda = -1;
        // Shown so the buttons and the window get their laid-out geometry.
        masa.show();
        for (const Dugme &d : dugmeler) {
            auto *b = masa.findChild<QPushButton *>(QLatin1String(d.ad));
            QVERIFY2(b, d.ad);
            QCOMPARE(b->toolTip(), d.ipucu);
            QCOMPARE(b->size(), QSize(155, 60));
            QVERIFY(b->font().bold());
            QCOMPARE(b->font().pixelSize(), 27);
            QCOMPARE(b->palette().color(QPalette::ButtonText), QColor(Qt::red));
            QVERIFY(!b->icon().isNull());
            QVERIFY(b->text().isEmpty());   // no counter before they are read
            // x must rise strictly from one button to the next in array order.
            QVERIFY2(b->x() > solda, d.ad); // left to right in this order
            solda = b->x();
        }
        QCOMPARE(masa.findChild<QPushButton *>(u"Button1"_s)->text(), u"Seç"_s);
        QCOMPARE(masa.findChild<QPushButton *>(u"Button2"_s)->text(), u"Vazgeç"_s);
        QVERIFY(masa.findChild<UpperLineEdit *>(u"NEdit1"_s));

        // Placed at 50/50 and sized to the work area less 100 (no narrower than the button row).
        const QRect alan = masa.screen()->availableGeometry();
        // Example: a work area of 1920 x 1040 at 0,0 gives QRect(50, 50, 1820, 940), unless the
        // minimum size hint is larger in either direction.
        QCOMPARE(masa.geometry(), QRect(alan.left() + 50, alan.top() + 50,
                                        std::max(alan.width() - 100, masa.minimumSizeHint().width()),
                                        std::max(alan.height() - 100, masa.minimumSizeHint().height())));

        // Every column in the server's order; the hidden ones offered in the customisation.
        GridView *grid = masa.cxGrid1;
        const QStringList gorunur{u"CARIKOD"_s,   u"CARIADI"_s,   u"SATICISI"_s,   u"TLBAKIYE"_s,
                                  u"DURUM"_s,     u"SEPET"_s,     u"ALINDI"_s,     u"ONAYLANDI"_s,
                                  u"GORULDU"_s,   u"HAZIRLANDI"_s, u"PARCALIHAZIRLANDI"_s};
        // 37 columns in all, of which the 11 in gorunur are visible.
        QCOMPARE(grid->columnCount(), 37);
        for (const GridColumn &c : grid->columns()) {
            // Each column's name is the view prefix plus its field name, and its caption is the
            // bare field name.
            QCOMPARE(c.name, u"cxGrid1DBTableView1"_s + c.fieldName);
            QCOMPARE(c.effectiveCaption(), c.fieldName);
            QCOMPARE(grid->isColumnVisible(c.name), gorunur.contains(c.fieldName));
            // Hidden columns too must be listed, so the user can bring them back.
            QVERIFY2(grid->isColumnListed(c.name), qPrintable(c.name));
        }
        QVERIFY(grid->isReadOnly());
        QVERIFY(grid->isFooterVisible());
        // The menu is created without a parent, so unique_ptr owns and deletes it.
        std::unique_ptr<QMenu> ozellestir(grid->createCustomisationMenu(nullptr));
        QStringList teklif;
        for (QAction *a : ozellestir->actions())
            teklif << a->text();
        // A sample of hidden fields that must appear in the customisation menu.
        for (const char *gizli : {"CARINO", "EMAIL", "VADEKONTROLAY", "KOD5"})
            QVERIFY2(teklif.contains(QLatin1String(gizli)), gizli);
    }

    void kart_degerleri()
    {
        ClientDataSet ds;
        // Row 0 gets the extra fields below. Row 1 keeps only its three base fields, which tests
        // null handling later.
        musteriListesi(ds, {{7, u"120.01.007"_s, u"ÖZTÜRK OTO"_s}, {8, u"120.02.008"_s, u"AYDIN"_s}});
        alanYaz(ds, 0, "TLBAKIYE", 1234567.891);
        alanYaz(ds, 0, "DURUM", u"Borçlu"_s);
        alanYaz(ds, 0, "YETKILI", u"Ali Öztürk"_s);
        alanYaz(ds, 0, "ADRES1", u"SANAYİ SİTESİ"_s);
        alanYaz(ds, 0, "ILCE", u"Nilüfer"_s);
        alanYaz(ds, 0, "IL", u"BURSA"_s);
        alanYaz(ds, 0, "VERGIDAIRESI", u"Osmangazi"_s);
        alanYaz(ds, 0, "VERGINO", u"1234567890"_s);
        alanYaz(ds, 0, "TEL1", u"0224 111 22 33"_s);
        alanYaz(ds, 0, "FAX2", u"0224 999"_s);
        alanYaz(ds, 0, "INDIRIM", 12.5);
        alanYaz(ds, 0, "VADE", 45);

        CariKarti kart;
        kart.goster(&ds, 0);
        QVERIFY(!kart.isHidden());
        QCOMPARE(kart.title(), u"Cari Bilgileri"_s);
        auto deger = [&](const QString &c) { return kart.deger(c)->text(); };
        QCOMPARE(deger(u"CariKod:"_s), u"120.01.007"_s);
        QCOMPARE(deger(u"Cari Adı:"_s), u"ÖZTÜRK OTO"_s);
        QCOMPARE(deger(u"Yetkili:"_s), u"Ali Öztürk"_s);
        QCOMPARE(deger(u"Özel Kod:"_s), QString());   // null gives empty text
        // ADRES1, a newline, the null ADRES2 as empty text, a newline, then ILCE/IL.
        QCOMPARE(deger(u"Adres:"_s), u"SANAYİ SİTESİ\n\nNilüfer/BURSA"_s);
        QCOMPARE(deger(u"Vergi D.:"_s), u"Osmangazi/1234567890"_s);
        // TEL1 and TEL2 joined by a newline; TEL2 is null, hence the trailing "\n".
        QCOMPARE(deger(u"Telefon:"_s), u"0224 111 22 33\n"_s);
        // The reverse of Telefon: FAX1 is null and FAX2 is set.
        QCOMPARE(deger(u"Fax:"_s), u"\n0224 999"_s);
        QCOMPARE(deger(u"İndirim %:"_s), u"12,5"_s);
        QCOMPARE(deger(u"Vade (Gün):"_s), u"45"_s);
        // The balance is 1234567.891, shown with two decimals in the Turkish locale as
        // "1.234.567,89" and followed by DURUM.
        QCOMPARE(deger(u"Bakiye:"_s), u"1.234.567,89 Borçlu"_s);
        QVERIFY(kart.deger(u"Bakiye:"_s)->alignment() & Qt::AlignRight);

        // Captions in order, with the separators after Yetkili, Alt Grup, E-mail and Vade.
        QStringList sira;
        // Walks the card's children in creation order. QLabel derives from QFrame, so labels are
        // excluded from the HLine test, and only labels whose objectName ends in "baslik" count as
        // captions.
        for (QObject *o : kart.children()) {
            if (auto *f = qobject_cast<QFrame *>(o); f && f->frameShape() == QFrame::HLine && !qobject_cast<QLabel *>(o))
                sira << u"---"_s;
            else if (auto *l = qobject_cast<QLabel *>(o); l && l->objectName().endsWith(u"baslik"_s))
                sira << l->text();
        }
        QCOMPARE(sira, (QStringList{u"CariKod:"_s, u"Cari Adı:"_s, u"Yetkili:"_s, u"---"_s, u"Özel Kod:"_s, u"Ana Grup:"_s,
                                    u"Alt Grup:"_s, u"---"_s, u"Adres:"_s, u"Vergi D.:"_s, u"Telefon:"_s, u"Fax:"_s,
                                    u"Gsm:"_s, u"E-mail:"_s, u"---"_s, u"İndirim %:"_s, u"Vade (Gün):"_s, u"---"_s,
                                    u"Bakiye:"_s}));

        // Another row replaces every value; a null balance leaves the status alone.
        alanYaz(ds, 1, "DURUM", u"Alacaklı"_s);
        // Every field missing in row 1 must clear the value left over from row 0.
        kart.goster(&ds, 1);
        QCOMPARE(deger(u"CariKod:"_s), u"120.02.008"_s);
        QCOMPARE(deger(u"Yetkili:"_s), QString());
        // Both address lines and the district and city are null, leaving just the separators
        // "\n\n/".
        QCOMPARE(deger(u"Adres:"_s), u"\n\n/"_s);
        // TLBAKIYE is null in row 1, so only DURUM is shown.
        QCOMPARE(deger(u"Bakiye:"_s), u"Alacaklı"_s);

        // A negative row hides the card.
        kart.goster(&ds, -1);
        QVERIFY(kart.isHidden());
    }

    // "Seç" on no row, on CARINO 0 or negative: nothing; on a customer: the three fields, accepted.
    void sec_data()
    {
        QTest::addColumn<int>("carino");
        QTest::addColumn<bool>("secer");
        QTest::newRow("zero") << 0 << false;
        QTest::newRow("negative") << -3 << false;
        QTest::newRow("customer") << 42 << true;
    }
    void sec()
    {
        QFETCH(int, carino);
        QFETCH(bool, secer);
        Oturum oturum;
        DSConnection &bag = oturum.bagc();
        TSonucBilgisi &bilgi = oturum.sbilgi();
        // Presets an earlier customer and snapshots it, so the rejecting rows can prove the
        // session is untouched.
        bilgi.FCARINO = 5;
        bilgi.Fcarikod = u"ESKİ"_s;
        bilgi.FCariAdi = u"ESKİ CARİ"_s;
        const QByteArray once = bilgi.toJsonText();
        Tseccari masa(&oturum);
        masa.show();

        // Seç with an empty list must neither close the desk nor change its result.
        masa.Button1->click();   // no rows at all
        QVERIFY(masa.isVisible());
        QCOMPARE(masa.result(), int(QDialog::Rejected));

        musteriListesi(*masa.CARILER, {{carino, u"120.09.042"_s, u"YILMAZ OTO"_s}});
        // Focusing the row fills and shows the card.
        masa.cxGrid1->setFocusedRow(0);
        QVERIFY(!masa.kart->isHidden());
        masa.Button1->click();
        // The desk closes only when a customer was taken.
        QCOMPARE(masa.isVisible(), !secer);
        QCOMPARE(masa.result(), int(secer ? QDialog::Accepted : QDialog::Rejected));
        if (secer) {
            QCOMPARE(bilgi.FCARINO, carino);
            QCOMPARE(bilgi.Fcarikod, u"120.09.042"_s);
            QCOMPARE(bilgi.FCariAdi, u"YILMAZ OTO"_s);
        } else {
            QCOMPARE(bilgi.toJsonText(), once);
        }
    }

    void baglamMenusu()
    {
        Oturum oturum;
        Tseccari masa(&oturum);
        QStringList ogeler;
        for (QAction *a : masa.PopupMenu1->actions())
            ogeler << (a->isSeparator() ? u"-"_s : a->objectName() + u'=' + a->text());
        QCOMPARE(ogeler, (QStringList{u"C1=Cari Özeti Göster"_s, u"-"_s, u"B1=Bakiyelerini Göster"_s, u"-"_s,
                                      u"CariAlSatTablosuSatcl1=Cari Alış Satış Tablosu (Satıcılı)"_s,
                                      u"CariTopluAlacakVadeleri1=Cari Toplu Alacak Vadeleri"_s}));
        // Without a focused customer the per-customer reports ask nothing; the receivables due
        // dates need no customer and ask for one date (cancelled here: nothing is called).
        for (QAction *a : {masa.C1, masa.CariAlSatTablosuSatcl1}) {
            // With no focused row, bekleyenCagrilar() must stay at 0, meaning no request was sent.
            a->trigger();
            QCOMPARE(masa.bekleyenCagrilar(), 0);
        }
        bool tekTarih = false;
        auto soruldu = whenModal<Ttarihsec>([&tekTarih](Ttarihsec *d) {
            // Only one date is asked for: the second picker and its label are hidden.
            tekTarih = d->DateTimePicker2->isHidden() && d->Label2->isHidden();
            // Cancels the date dialog, so nothing is requested.
            d->reject();
        });
        masa.CariTopluAlacakVadeleri1->trigger();
        QVERIFY(*soruldu);
        QVERIFY(tekTarih);
        QCOMPARE(masa.bekleyenCagrilar(), 0);
    }

    // "Bakiyelerini Göster" asks the session for the focused customer's balances; the main window
    // opens them. No row, or a row without a customer number, asks nothing.
    void bakiyeleriniGoster_odaktakiCari()
    {
        Oturum oturum;
        Tseccari masa(&oturum);
        QList<std::pair<QWidget *, qint32>> istek;
        // Records each balance request with the widget asking for it and the customer number; masa
        // is the context, so the connection goes when the desk does.
        connect(&oturum, &Oturum::BakiyelerIstendi, &masa, [&istek](QWidget *sahip, qint32 carino) {
            istek << std::pair{sahip, carino};
        });
        masa.B1->trigger();
        QCOMPARE(istek.size(), 0);
        musteriListesi(*masa.CARILER, {{42, u"120.09.042"_s, u"YILMAZ OTO"_s}, {0, u"120.00.000"_s, u"NUMARASIZ"_s}});
        // Row 1 has CARINO 0, which must not trigger a request.
        masa.cxGrid1->setFocusedRow(1);
        masa.B1->trigger();
        QCOMPARE(istek.size(), 0);
        masa.cxGrid1->setFocusedRow(0);
        masa.B1->trigger();
        QCOMPARE(istek.size(), 1);
        // The desk itself is passed as the owner of the balances window.
        QCOMPARE(istek.first().first, static_cast<QWidget *>(&masa));
        QCOMPARE(istek.first().second, 42);
    }

    void vazgec_programiBitirir()
    {
        int bitti = 0;
        SonlandirKancasi kanca([&bitti] { ++bitti; });
        Oturum oturum;
        DSConnection &bag = oturum.bagc();
        TSonucBilgisi &bilgi = oturum.sbilgi();
        Tseccari masa(&oturum);
        masa.show();
        // Vazgeç goes through the process-ending hook exactly once.
        masa.Button2->click();
        QCOMPARE(bitti, 1);
    }

    // No server: every action shows the connection's error and the desk stays with what it had.
    void baglantiHatasi_masaAcikKalir()
    {
        Oturum oturum;
        DSConnection &bag = oturum.bagc();
        bag.setHostName(u"127.0.0.1"_s);
        // A port from TestServer::freePort, with no server started on it here.
        bag.setPort(TestServer::freePort());
        TSonucBilgisi &bilgi = oturum.sbilgi();
        Tseccari masa(&oturum);
        masa.show();
        musteriListesi(*masa.CARILER, {{1, u"120.01.001"_s, u"ESKİ LİSTE"_s}});
        masa.cxGrid1->setFocusedRow(0);

        // Typed in lower case. The desk is expected to leave the search selected in upper case
        // after the failure.
        masa.NEdit1->setText(u"fren"_s);
        // Queues a "Tamam" answer for the next dialog that appears, which must be the error box.
        auto cevap = answerNextDialog(u"Tamam"_s);
        QTest::keyClick(masa.NEdit1, Qt::Key_Return);
        QVERIFY2(waitForAnswer(cevap), qPrintable(cevap->error));
        // Polls until the failed call has finished, so the checks below see the final state.
        QTRY_COMPARE(masa.bekleyenCagrilar(), 0);
        QCOMPARE(cevap->title, u"Hata"_s);
        QVERIFY(!cevap->text.isEmpty());
        QVERIFY(masa.isVisible());
        // The earlier list, and the card built from it, survive the failed search.
        QCOMPARE(masa.CARILER->rowCount(), 1);
        QCOMPARE(masa.kart->deger(u"Cari Adı:"_s)->text(), u"ESKİ LİSTE"_s);
        QCOMPARE(masa.NEdit1->selectedText(), u"FREN"_s);

        // Three of the listing buttons; each one must raise the same error and leave the single
        // row alone.
        for (QPushButton *b : {masa.sBitBtn2, masa.sepettus, masa.sevktus}) {
            cevap = answerNextDialog(u"Tamam"_s);
            b->click();
            QVERIFY2(waitForAnswer(cevap), qPrintable(b->objectName() + u": "_s + cevap->error));
            QTRY_COMPARE(masa.bekleyenCagrilar(), 0);
            QCOMPARE(masa.CARILER->rowCount(), 1);
        }
        QVERIFY(!bag.connected());

        // Opening with the counters failing: the basket count and the status counters each say
        // so once, and the desk is shown all the same. Their messages come over the desk once it
        // is up, so the answers wait past the desk.
        cevap = answerNextDialogOver<Tseccari>(u"Tamam"_s);
        auto ikinciCevap = answerNextDialogOver<Tseccari>(u"Tamam"_s);
        // Closed once both counters have given up (their messages are answered meanwhile).
        auto gosterildi = whenModalWidget(
            u"Tseccari with its counters done"_s,
            [](QWidget *w) {
                auto *m = qobject_cast<Tseccari *>(w);
                if (!m || m->bekleyenCagrilar() > 0)
                    return false;
                m->reject();
                return true;
            },
            20000);
        // Ac returns false because the desk was rejected, not accepted.
        QVERIFY(!Tseccari::Ac(&oturum));
        QVERIFY2(cevap->answered, qPrintable(cevap->error));
        QVERIFY2(waitForAnswer(ikinciCevap), qPrintable(ikinciCevap->error));
        QVERIFY(*gosterildi);
    }
};

int main(int argc, char **argv)
{
    // The program's own application class, used in place of a plain QApplication.
    Application app(argc, argv);
    TstSeccari tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_seccari.moc"
