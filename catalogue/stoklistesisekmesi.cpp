#include "catalogue/stoklistesisekmesi.h"

#include "app/await.h"
#include "app/baglantiac.h"
#include "app/mesajgoster.h"
#include "catalogue/stokayarintiislem.h"
#include "catalogue/stoklistesikurallari.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasethelpers.h"
#include "platform/grid/columnwidths.h"
#include "platform/grid/gridmodel.h"
#include "platform/grid/gridview.h"
#include "platform/widgets/iconassets.h"
#include "platform/widgets/stockstatus.h"
#include "platform/widgets/upperlineedit.h"
#include "remote/baglantiu.h"
#include "remote/connection.h"
#include "remote/servermethods1client.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString baglantiHatasi = u"Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"_s;

// What a search's background step and its continuation share.
struct AramaKaydi {
    QString kod;
    std::unique_ptr<TSonucBilgisi> bilgi;
    std::unique_ptr<DSConnection> baglanti;
    std::unique_ptr<ClientDataSet> sonuc;
    bool hatali = false;
};

// The background step of a search (StokListesiGetir): true when it failed.
bool StokListesiGetir(AramaKaydi &k)
{
    if (!BaglantiAc(*k.baglanti, false))
        return true;
    bool hatali = false;
    try {
        TServerMethods1Client istemci(k.baglanti.get());
        std::unique_ptr<ClientDataSet> ds = istemci.StokAraGetir(k.kod, std::move(k.bilgi));
        // Without the discount rates the line dialog could not add a stock from this list.
        if (!ds || ds->fieldIndex(u"IND1"_s) < 0) {
            hatali = true;
        } else {
            SayiFormatla(ds.get());
            ds->moveToThread(QCoreApplication::instance()->thread());
            k.sonuc = std::move(ds);
        }
    } catch (const std::exception &) {
        hatali = true;
    }
    k.baglanti->close();
    return hatali;
}

QMap<qint64, QString> durumSimgeleri()
{
    QMap<qint64, QString> m;
    for (int d = 0; d < StockStatusCount; ++d)
        m.insert(d, stockStatusIconPath(d));
    return m;
}
} // namespace

StokListesiSekmesi::StokListesiSekmesi(TForm1 *anaForm, QWidget *parent) : QWidget(parent), m_anaForm(anaForm)
{
    setObjectName(u"sstoklistesi"_s);
    initIconAssets();

    cxGrid1 = new GridView(this);
    cxGrid1->setObjectName(u"cxGrid1"_s);
    cxGrid1->setReadOnly(true);
    cxGrid1->setRowSelect(true);
    cxGrid1->setIncrementalSearch(true);
    cxGrid1->setFilterButtonsVisible(true);
    cxGrid1->setHeaderHeight(40);
    cxGrid1->setRowHeight(60);
    cxGrid1->setIndicatorWidth(5);
    cxGrid1->setGridLineColor(Qt::white);
    cxGrid1->setCustomisationEnabled(true);
    QFont yazi(u"Arial"_s);
    yazi.setPixelSize(13);
    cxGrid1->setGridFont(yazi);
    cxGrid1->setSelectionColor(StokSeciliRenk(), Qt::black);
    kolonlariKur();
    cxGrid1->setFooterVisible(true);
    cxGrid1->setFooterSummaries({{u"cxGrid1DBTableView1OEM1"_s, SummaryKind::Count, {}}});
    cxGrid1->installEventFilter(this);

    popstok = new QMenu(this);
    popstok->setObjectName(u"popstok"_s);
    S2 = popstok->addAction(u"Sepete Ekle"_s);
    S2->setObjectName(u"S2"_s);
    popstok->addSeparator()->setObjectName(u"N5"_s);
    B1 = popstok->addAction(u"Sipariş Bakiyeleriniz"_s);
    B1->setObjectName(u"B1"_s);
    popstok->addSeparator()->setObjectName(u"N9"_s);
    S3 = popstok->addAction(u"Siparişleri Göster"_s);
    S3->setObjectName(u"S3"_s);

    connect(S2, &QAction::triggered, this, &StokListesiSekmesi::S2Click);
    connect(B1, &QAction::triggered, this, [] {
        MesajGoster(u"Sipariş bakiyeleri bu sürümde bu menüden açılamıyor."_s, MsgKind::Information,
                    MsgButton::Ok);
    });
    connect(cxGrid1, &GridView::doubleClicked, this, [this] { cxGrid1DBTableView1DblClick(); });
    connect(cxGrid1, &GridView::contextMenuRequested, this,
            [this](int, const QString &, const QPoint &yer) { popstok->popup(yer); });

    auto *duzen = new QVBoxLayout(this);
    duzen->setContentsMargins(0, 0, 0, 0);
    duzen->addWidget(cxGrid1);
}

QString StokListesiSekmesi::baslik()
{
    return u"Stok Listesi"_s;
}

void StokListesiSekmesi::kolonlariKur()
{
    QList<GridColumn> kolonlar;
    for (const StokKolonu &k : StokKolonlari()) {
        GridColumn c;
        c.name = StokKolonAdi(k);
        c.weight = k.agirlik;
        c.visible = k.gorunur;
        c.listed = k.listede;
        c.focusable = k.odaklanir;
        c.filterable = k.filtrelenir;
        c.fixedWidth = k.sabitGenislik;
        c.verticalCentre = true;
        if (k.baslik)
            c.caption = QString::fromUtf8(k.baslik);
        c.showCaption = !(k.baslik && *k.baslik == 0);
        if (k.ortali)
            c.alignment = Qt::AlignHCenter;
        if (k.tur != StokKolonTuru::FiyatBilgisi)
            c.fieldName = QLatin1String(k.alan);
        switch (k.tur) {
        case StokKolonTuru::Metin:
            c.kind = ColumnKind::Text;
            c.wordWrap = true;
            break;
        case StokKolonTuru::Sayi:
            c.kind = ColumnKind::Auto;
            break;
        case StokKolonTuru::Durum:
            c.kind = ColumnKind::Icon;
            c.iconByValue = durumSimgeleri();
            break;
        case StokKolonTuru::Resim:
            c.kind = ColumnKind::Icon;
            c.iconByValue = {{1, u":/icons/picture.svg"_s}};
            break;
        case StokKolonTuru::Yeni:
            c.kind = ColumnKind::Icon;
            c.iconByValue = {{0, u":/icons/no.svg"_s}, {1, u":/icons/yes.svg"_s}};
            break;
        case StokKolonTuru::Kampanya:
            c.kind = ColumnKind::Icon;
            c.iconByValue = {{0, u":/icons/campaign.svg"_s}, {1, u":/icons/yes.svg"_s}};
            break;
        case StokKolonTuru::FiyatBilgisi:
            c.kind = ColumnKind::Custom;
            c.filterable = false;
            c.sortable = false;
            c.paint = [this](QPainter *p, const QRect &r, int satir, bool secili) {
                fiyatBilgisiCiz(p, r, satir, secili);
            };
            break;
        }
        kolonlar << c;
    }
    cxGrid1->setColumns(kolonlar);
}

void StokListesiSekmesi::fiyatBilgisiCiz(QPainter *p, const QRect &r, int satir, bool secili)
{
    const ClientDataSet *ds = cxGrid1->dataSet();
    if (!ds || satir < 0 || satir >= ds->rowCount())
        return;
    auto deger = [&](const QString &alan) {
        const int f = ds->fieldIndex(alan);
        return f < 0 ? 0.0 : ds->doubleValue(satir, f);
    };
    const QString metin = FiyatBilgisiMetni(deger(u"LISTEFIYAT1"_s), deger(u"KAMPFIYAT"_s), deger(u"NETFIYAT"_s),
                                            deger(u"KDVDAHIL"_s));
    FiyatBilgisiCiz(p, r, metin, FiyatBilgisiZemini(cxGrid1->model()->viewRow(satir), secili));
}

void StokListesiSekmesi::Bagla(const Ortam &ortam)
{
    m_ortam = ortam;
    cxGrid1->attachDataSet(m_ortam.stok);
    if (m_ortam.araedit)
        m_ortam.araedit->installEventFilter(this);
    // Only typed characters are folded; pasted text keeps its letters.
    if (auto *kutu = qobject_cast<UpperLineEdit *>(m_ortam.araedit))
        kutu->setTypedCharacterMapping([](QChar c) { return QString(AraHarfCevir(c)); });
    if (m_ortam.SpeedButton2)
        connect(m_ortam.SpeedButton2, &QAbstractButton::clicked, this, &StokListesiSekmesi::SpeedButton2Click);
    if (m_ortam.SpeedButton1)
        connect(m_ortam.SpeedButton1, &QAbstractButton::clicked, this, &StokListesiSekmesi::SpeedButton1Click);
    if (m_ortam.anaPencere && m_ortam.anaPencere != window())
        m_ortam.anaPencere->installEventFilter(this);
}

bool StokListesiSekmesi::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ortam.araedit && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            AramaBaslat();
            return true;
        }
    } else if (event->type() == QEvent::Resize && (watched == cxGrid1 || watched == m_ortam.anaPencere)) {
        if (!m_ortam.araedit || m_ortam.araedit->isEnabled())
            StokListesiDuzenle();
    }
    return QWidget::eventFilter(watched, event);
}

void StokListesiSekmesi::baslikYaz(const QString &metin)
{
    if (!m_ortam.sPageControl1)
        return;
    const int i = m_ortam.sPageControl1->indexOf(this);
    if (i >= 0)
        m_ortam.sPageControl1->setTabText(i, metin);
}

void StokListesiSekmesi::AramaBaslat()
{
    QLineEdit *araedit = m_ortam.araedit;
    if (!araedit || !araedit->isEnabled() || !m_ortam.stok)
        return;
    if (m_ortam.sPageControl1 && m_ortam.sPageControl1->currentWidget() != this)
        m_ortam.sPageControl1->setCurrentWidget(this);
    araedit->setEnabled(false);
    if (m_ortam.gifstokara)
        m_ortam.gifstokara->show();
    cxGrid1->detachDataSet();
    cxGrid1->beginUpdate();
    cxGrid1->clearFilters();

    // The session record and the text are read here, on the user-interface thread.
    auto kayit = std::make_shared<AramaKaydi>();
    kayit->kod = araedit->text();
    kayit->bilgi = OturumKopyasi(*m_ortam.sepet.sbilgi);
    kayit->baglanti = m_ortam.sepet.bagc->clone();

    QPointer<StokListesiSekmesi> ben(this);
    Async([kayit] { kayit->hatali = StokListesiGetir(*kayit); })->Await([ben, kayit] {
        if (!ben)
            return;
        const Ortam &o = ben->m_ortam;
        if (!kayit->hatali)
            o.stok->takeContentFrom(*kayit->sonuc);
        o.araedit->setEnabled(true);
        ben->cxGrid1->attachDataSet(o.stok);
        ben->cxGrid1->endUpdate();
        o.araedit->selectAll();
        o.araedit->setFocus();
        if (o.gifstokara)
            o.gifstokara->hide();
        if (!kayit->hatali) {
            ben->baslikYaz(QString::number(o.stok->rowCount()) + u"=Stok Listesi"_s);
        } else {
            if (DoluMu(o.stok))
                o.stok->emptyDataSet();
            HataGoster(baglantiHatasi);
            ben->baslikYaz(baslik());
        }
        Q_EMIT ben->AramaBitti(!kayit->hatali);
    });
}

void StokListesiSekmesi::SpeedButton2Click()
{
    if (m_ortam.araedit && m_ortam.araedit->isEnabled())
        AramaBaslat();
}

void StokListesiSekmesi::SpeedButton1Click()
{
    QLineEdit *araedit = m_ortam.araedit;
    if (!araedit || !araedit->isEnabled())
        return;
    if (DoluMu(m_ortam.stok)) {
        m_ortam.stok->emptyDataSet();
        baslikYaz(baslik());
    }
    if (m_ortam.sPageControl1)
        m_ortam.sPageControl1->setCurrentWidget(this);
    cxGrid1->clearFilters();
    araedit->clear();
    araedit->selectAll();
    araedit->setFocus();
}

void StokListesiSekmesi::StokListesiDuzenle()
{
    QWidget *pencere = m_ortam.anaPencere ? m_ortam.anaPencere : window();
    const StokYerlesimi y = StokListesiYerlesimi(pencere->width());
    const auto ad = [](const QString &alan) -> QString { return u"cxGrid1DBTableView1"_s + alan; };
    const QString fiyatBilgisi = ad(u"FiyatBilgisi"_s);

    cxGrid1->beginUpdate();
    for (const QString &alan : GenisFiyatKolonlari()) {
        // A column taken out of the customisation list for the customer type (the campaign price for
        // type 4) stays hidden in the wide layout too.
        const bool musteriyeKapali = !cxGrid1->isColumnListed(ad(alan));
        cxGrid1->setColumnVisible(ad(alan), y.genis && !musteriyeKapali);
    }
    cxGrid1->setColumnVisible(fiyatBilgisi, !y.genis);
    cxGrid1->setRowHeight(y.satirYuksekligi);
    KolonlariDagit(cxGrid1, cxGrid1->width());
    if (!y.genis) {
        for (const QString &oem : {u"OEM1"_s, u"OEM2"_s, u"OEM3"_s})
            cxGrid1->setColumnWidth(ad(oem), 80);
        cxGrid1->setColumnWidth(fiyatBilgisi, 150);
        cxGrid1->setRowHeight(100);
    }
    cxGrid1->endUpdate();
}

void StokListesiSekmesi::cxGrid1DBTableView1DblClick()
{
    const int satir = cxGrid1->focusedRow();
    if (satir < 0 || !m_ortam.stok)
        return;
    SepetOrtami o = m_ortam.sepet;
    if (!o.pencere)
        o.pencere = window();
    KatalogdanSepeteEkle(o, m_ortam.stok, satir, StokKaynagi::StokListesi);
}

void StokListesiSekmesi::S2Click()
{
    cxGrid1DBTableView1DblClick();
}
