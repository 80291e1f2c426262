/*
 * The stock list tab shows the `stok` dataset in a read-only grid with a context menu and an F6
 * key for equivalents. Searches run in the background through SekmeYukleyici. When a search ends,
 * the tab emits BaslikDegisti with the new caption and then AramaBitti. BarkodAra hooks onto
 * AramaBitti once to open the scanned item. Adding to the basket goes through SepetSatiriIslemi,
 * and its SepetDegisti and SepetYuklendi signals are passed on to the main window. The layout
 * follows the width given to StokListesiDuzenle and is applied again on each resize of the grid
 * once a width is known.
 */
#include "catalogue/stoklistesisekmesi.h"

#include "catalogue/muadiller.h"
#include "catalogue/stokayarintiislem.h"
#include "catalogue/stoklistesikurallari.h"
#include "core/oturum.h"
#include "core/mesajgoster.h"
#include "core/sekmeyukleyici.h"
#include "core/sunucuisi.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasethelpers.h"
#include "platform/grid/columnwidths.h"
#include "platform/grid/gridmodel.h"
#include "platform/grid/gridview.h"
#include "platform/widgets/iconassets.h"
#include "platform/widgets/stockstatus.h"
#include "remote/baglantiu.h"
#include "remote/errors.h"
#include "remote/servermethods1client.h"

#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QThread>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Maps each status value from 0 to StockStatusCount - 1 to its icon, for the Durum column.
QMap<qint64, QString> durumSimgeleri()
{
    QMap<qint64, QString> m;
    for (int d = 0; d < StockStatusCount; ++d)
        m.insert(d, stockStatusIconPath(d));
    return m;
}
} // namespace

StokListesiSekmesi::StokListesiSekmesi(Oturum *oturum, ClientDataSet *stok, ClientDataSet *sepet, QWidget *parent)
    : QWidget(parent), m_oturum(oturum), m_stok(stok), m_sepet(sepet)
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
    // The columns must exist before the footer summary, which refers to the OEM1 column by its
    // component name.
    kolonlariKur();
    cxGrid1->setFooterVisible(true);
    cxGrid1->setFooterSummaries({{u"cxGrid1DBTableView1OEM1"_s, SummaryKind::Count, {}}});
    // The tab watches the grid's resize events so the width-dependent layout can be applied again.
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
    popstok->addSeparator()->setObjectName(u"N10"_s);
    M2 = popstok->addAction(u"Muadiller"_s);
    M2->setObjectName(u"M2"_s);
    // Shown in the menu; the key itself is the list's shortcut below (one owner, no ambiguity).
    M2->setShortcut(QKeySequence(Qt::Key_F6));
    // With a widget context the action's key fires only when the menu itself has focus. The grid's
    // QShortcut below is what reacts to F6 on the list.
    M2->setShortcutContext(Qt::WidgetShortcut);

    cxGrid1->attachDataSet(m_stok);
    // The list's only guard is the search box: the grid stays usable while a search runs.
    m_yukleyici = new SekmeYukleyici(&oturum->bagc(), m_stok, cxGrid1, nullptr, this);
    m_yukleyici->setHatadaBosalt(true);
    m_yukleyici->setGridKapat(false);
    // Another customer: the previous one's prices go at once, a search still running for them too.
    m_yukleyici->setCariyeBagli(oturum);
    // When the loader empties the list, the caption shows the plain title after a "0=" prefix.
    connect(m_yukleyici, &SekmeYukleyici::Bosaltildi, this, [this] { Q_EMIT BaslikDegisti(u"0="_s + baslikMetni(true)); });
    satirIslemi = new SepetSatiriIslemi(oturum, sepet, this);
    connect(satirIslemi, &SepetSatiriIslemi::SepetDegisti, this, &StokListesiSekmesi::SepetDegisti);
    connect(satirIslemi, &SepetSatiriIslemi::SepetYuklendi, this, &StokListesiSekmesi::SepetYuklendi);

    connect(S2, &QAction::triggered, this, &StokListesiSekmesi::S2Click);
    connect(B1, &QAction::triggered, this, &StokListesiSekmesi::BakiyeleriGoster);
    connect(S3, &QAction::triggered, this, &StokListesiSekmesi::S3Click);
    connect(M2, &QAction::triggered, this, &StokListesiSekmesi::MuadilleriGoster);
    // F6 on the list.
    auto *muadilTusu = new QShortcut(QKeySequence(Qt::Key_F6), cxGrid1, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    muadilTusu->setObjectName(u"muadilTusu"_s);
    connect(muadilTusu, &QShortcut::activated, this, &StokListesiSekmesi::MuadilleriGoster);
    // A double-click and the "Sepete Ekle" item take the same path.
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
        // The caption is hidden only for a non-null empty caption such as PKOD's. A nullptr
        // caption leaves caption display on, with no caption text set.
        c.showCaption = !(k.baslik && *k.baslik == 0);
        if (k.ortali)
            c.alignment = Qt::AlignHCenter;
        // The price cell is the only column not bound to a field. Its alan is just its name.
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
            // Only value 1 has an icon, so a row without a picture shows an empty cell.
            c.iconByValue = {{1, u":/icons/picture.svg"_s}};
            break;
        case StokKolonTuru::Yeni:
            c.kind = ColumnKind::Icon;
            c.iconByValue = {{0, u":/icons/no.svg"_s}, {1, u":/icons/yes.svg"_s}};
            break;
        case StokKolonTuru::Kampanya:
            c.kind = ColumnKind::Icon;
            // In the campaign column, 0 shows the campaign icon and 1 the yes icon.
            c.iconByValue = {{0, u":/icons/campaign.svg"_s}, {1, u":/icons/yes.svg"_s}};
            break;
        case StokKolonTuru::FiyatBilgisi:
            c.kind = ColumnKind::Custom;
            // The cell is drawn from four other fields, so it has no value of its own to filter or
            // sort by.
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
    // satir is a dataset row. The check guards against a row index from a model that is out of
    // step with the dataset.
    if (!ds || satir < 0 || satir >= ds->rowCount())
        return;
    auto deger = [&](const QString &alan) {
        const int f = ds->fieldIndex(alan);
        // A missing price field draws as 0.
        return f < 0 ? 0.0 : ds->doubleValue(satir, f);
    };
    // A dealer has no campaign prices: no campaign line, whatever the row holds.
    const double kampFiyat = m_oturum->sbilgi().FMusteriTipi == 4 ? 0.0 : deger(u"KAMPFIYAT"_s);
    const QString metin = FiyatBilgisiMetni(deger(u"LISTEFIYAT1"_s), kampFiyat, deger(u"NETFIYAT"_s),
                                            deger(u"KDVDAHIL"_s));
    // The stripe colour uses the row's place in the view, so the stripes alternate correctly after
    // sorting or filtering.
    FiyatBilgisiCiz(p, r, metin, FiyatBilgisiZemini(cxGrid1->model()->viewRow(satir), secili));
}

bool StokListesiSekmesi::eventFilter(QObject *watched, QEvent *event)
{
    // The layout is not applied again while a search runs, nor before StokListesiDuzenle has given
    // a window width.
    if (watched == cxGrid1 && event->type() == QEvent::Resize && !araniyor() && m_pencereGenisligi > 0)
        StokListesiDuzenle(m_pencereGenisligi);
    // The event is never consumed, so the grid still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

bool StokListesiSekmesi::araniyor() const
{
    return m_yukleyici->yukleniyor();
}

QString StokListesiSekmesi::baslikMetni(bool basarisiz) const
{
    // For example, 25 rows give "25=Stok Listesi". After a failure, or when the list is empty, the
    // caption is the plain title.
    QString b = basarisiz ? baslik() : QString::number(m_stok->rowCount()) + u"=Stok Listesi"_s;
    if (!m_marka.isEmpty())
        b += u" · Araç Filtreli"_s;
    return b;
}

void StokListesiSekmesi::AracFiltresiKoy(const QString &marka, const QString &model)
{
    m_marka = marka.trimmed();
    // A model without a brand is dropped. The filter is taken by the next Ara, which reads both
    // values when it starts.
    m_model = m_marka.isEmpty() ? QString() : model.trimmed();
    if (!araniyor())
        Q_EMIT BaslikDegisti(DoluMu(m_stok) ? baslikMetni(false) : baslikMetni(true));
}

bool StokListesiSekmesi::BarkodAra(const QString &kod)
{
    if (!Ara(kod))
        return false;
    // Once the search has ended (its AramaBitti has been delivered), the item scanned opens.
    auto *baglanti = new QMetaObject::Connection;
    *baglanti = connect(this, &StokListesiSekmesi::AramaBitti, this, [this, kod, baglanti](bool basarili) {
        disconnect(*baglanti);
        delete baglanti;
        if (basarili)
            QMetaObject::invokeMethod(this, [this, kod] { okutulaniAc(kod); }, Qt::QueuedConnection);
    });
    return true;
}

void StokListesiSekmesi::okutulaniAc(const QString &kod)
{
    if (araniyor() || !DoluMu(m_stok))
        return;
    const int barkodAlani = m_stok->fieldIndex(u"BARKOD_BARKODNO"_s);
    const int kodAlani = m_stok->fieldIndex(u"BARKOD"_s);
    bool sayi = false;
    const qint64 barkod = kod.toLongLong(&sayi);
    // Keeps only letters and digits in upper case, so "ab-12" and "AB 12" both give "AB12".
    auto anahtar = [](QString k) {
        k.removeIf([](QChar c) { return !c.isLetterOrNumber(); });
        return k.toUpper();
    };
    int bulunan = -1, kodla = -1, kodlaSayi = 0;
    for (int i = 0; i < m_stok->rowCount() && bulunan < 0; ++i) {
        // A numeric code compares with the barcode number, and the first exact match ends the
        // scan.
        if (sayi && barkodAlani >= 0 && qint64(m_stok->doubleValue(i, barkodAlani)) == barkod)
            bulunan = i;
        else if (kodAlani >= 0 && anahtar(m_stok->value(i, kodAlani).toString()) == anahtar(kod) && kodlaSayi++ == 0)
            kodla = i;
    }
    // A code match is used only when it is the one row with that code. Two rows with the same code
    // open nothing.
    if (bulunan < 0 && kodlaSayi == 1)
        bulunan = kodla;
    if (bulunan < 0)
        return;
    cxGrid1->setFocusedRow(bulunan);
    // The row found becomes the focused row, and the add flow starts from it as if it had been
    // double-clicked.
    satirIslemi->KatalogdanSepeteEkle(m_stok, bulunan, StokKaynagi::StokListesi);
}

void StokListesiSekmesi::MuadilleriGoster()
{
    const int satir = cxGrid1->focusedRow();
    const int alan = m_stok->isActive() ? m_stok->fieldIndex(u"STOK_STOKNO"_s) : -1;
    // Refused while an equivalents lookup, a search or a basket line flow is already running.
    if (m_muadilAraniyor || araniyor() || satirIslemi->calisiyor() || satir < 0 || alan < 0 || satir >= m_stok->rowCount())
        return;
    const qint32 stokno = qint32(m_stok->doubleValue(satir, alan));
    const QString kod = m_stok->value(satir, m_stok->fieldIndex(u"BARKOD"_s)).toString();
    const QString adi = m_stok->value(satir, m_stok->fieldIndex(u"ADI"_s)).toString();
    m_muadilAraniyor = true;
    SunucuIsiAyari ayar;
    // Every outcome clears the flag: connection failure, error, or answer.
    ayar.baglanamadi = [this] { m_muadilAraniyor = false; };
    ayar.hatali = [this] { m_muadilAraniyor = false; };
    QThread *arayuz = thread();
    SunucuIsi(
        *m_oturum, this, this,
        [stokno, arayuz, kopya = std::shared_ptr<TSonucBilgisi>(m_oturum->kopya())](TServerMethods1Client &c) {
            std::unique_ptr<ClientDataSet> ds = c.MuadilleriVer(OturumKopyasi(*kopya), stokno);
            // A result without these columns is thrown as an error, so it takes the error path
            // instead of opening the window.
            if (!ds || ds->fieldIndex(u"ORTAKKOD"_s) < 0 || ds->fieldIndex(u"IND1"_s) < 0)
                throw std::runtime_error("equivalents without their columns");
            SayiFormatla(ds.get());
            ds->moveToThread(arayuz);
            return std::shared_ptr<ClientDataSet>(std::move(ds));
        },
        [this, kod, adi](std::shared_ptr<ClientDataSet> ds) {
            m_muadilAraniyor = false;
            // An empty answer shows a message instead of the window, and returns focus to the
            // list.
            if (ds->rowCount() == 0) {
                MesajGoster(kod + u" ürününün muadili bulunamadı."_s, MsgKind::Information, MsgButton::Ok);
                cxGrid1->setFocus();
                return;
            }
            Tmuadiller pencere(m_oturum, m_sepet, kod, adi, window());
            // The worker's rows are moved into the window's own dataset before Hazirla prepares
            // the window.
            pencere.muadiller()->takeContentFrom(*ds);
            SayiFormatla(pencere.muadiller());
            pencere.Hazirla();
            connect(&pencere, &Tmuadiller::SepetDegisti, this, &StokListesiSekmesi::SepetDegisti);
            connect(&pencere, &Tmuadiller::SepetYuklendi, this, &StokListesiSekmesi::SepetYuklendi);
            pencere.exec();
            cxGrid1->setFocus();
        },
        ayar);
}

bool StokListesiSekmesi::Ara(const QString &metin)
{
    // Returns false while a search runs. BarkodAra then neither hooks onto AramaBitti nor opens
    // anything.
    if (araniyor())
        return false;
    cxGrid1->clearFilters();
    Q_EMIT AramaBasladi();
    // The session record is copied here, on the user-interface thread.
    auto bilgi = std::shared_ptr<TSonucBilgisi>(m_oturum->kopya());
    m_yukleyici->baslat(
        [metin, bilgi, marka = m_marka, model = m_model](TServerMethods1Client &istemci) {
            std::unique_ptr<ClientDataSet> ds = marka.isEmpty()
                                                    ? istemci.StokAraGetir(metin, OturumKopyasi(*bilgi))
                                                    : istemci.StokAraArac(metin, marka, model, OturumKopyasi(*bilgi));
            // Without the discount rates the line dialog could not add a stock from this list.
            if (!ds || ds->fieldIndex(u"IND1"_s) < 0)
                throw WireError(u"Sunucudan gelen stok listesi okunamadı (iskonto oranları yok)."_s);
            return ds;
        },
        [this](bool basarisiz) {
            // The caption is emitted before AramaBitti, so receivers of AramaBitti see the caption
            // already updated.
            Q_EMIT BaslikDegisti(baslikMetni(basarisiz));
            Q_EMIT AramaBitti(!basarisiz);
        });
    return true;
}

void StokListesiSekmesi::Temizle()
{
    if (araniyor())
        return;
    // The caption is reset only when rows were removed. The grid filters are cleared either way.
    if (DoluMu(m_stok)) {
        m_stok->emptyDataSet();
        Q_EMIT BaslikDegisti(baslikMetni(true));
    }
    cxGrid1->clearFilters();
}

void StokListesiSekmesi::StokListesiDuzenle(int pencereGenisligi)
{
    // The width is kept so each later grid resize can apply the layout again.
    m_pencereGenisligi = pencereGenisligi;
    const StokYerlesimi y = StokListesiYerlesimi(pencereGenisligi);
    const auto ad = [](const QString &alan) -> QString { return u"cxGrid1DBTableView1"_s + alan; };
    const QString fiyatBilgisi = ad(u"FiyatBilgisi"_s);

    cxGrid1->beginUpdate();
    for (const QString &alan : GenisFiyatKolonlari()) {
        // A column taken out of the customisation list for the customer type (the campaign price for
        // type 4) stays hidden in the wide layout too.
        const bool musteriyeKapali = !cxGrid1->isColumnListed(ad(alan));
        cxGrid1->setColumnVisible(ad(alan), y.genis && !musteriyeKapali);
    }
    // The price cell and the four price columns are shown in turn: the cell in the narrow layout,
    // the columns in the wide one.
    cxGrid1->setColumnVisible(fiyatBilgisi, !y.genis);
    cxGrid1->setRowHeight(y.satirYuksekligi);
    if (y.genis) {
        KolonlariDagit(cxGrid1, cxGrid1->width());
    } else {
        // The fixed columns first; the weighted rule shares what is left, so the price cell is
        // never pushed out of sight.
        QStringList sabit{fiyatBilgisi};
        int sabitGenislik = 150;
        cxGrid1->setColumnWidth(fiyatBilgisi, 150);
        // OEM columns get 80 pixels even when hidden, so they have that width once shown. Only the
        // visible ones are counted in the fixed width.
        for (const QString &oem : {u"OEM1"_s, u"OEM2"_s, u"OEM3"_s}) {
            cxGrid1->setColumnWidth(ad(oem), 80);
            if (cxGrid1->isColumnVisible(ad(oem))) {
                sabit << ad(oem);
                sabitGenislik += 80;
            }
        }
        // Example: with OEM1 and OEM2 visible, 150 + 80 + 80 = 310 pixels are fixed, and the
        // weighted columns share the grid width minus 310.
        cxGrid1->kolonlariDagit(cxGrid1->width() - sabitGenislik, sabit);
        cxGrid1->setRowHeight(100);
    }
    // Pairs with beginUpdate above, so the grid applies all these column changes together.
    cxGrid1->endUpdate();
}

void StokListesiSekmesi::cxGrid1DBTableView1DblClick()
{
    const int satir = cxGrid1->focusedRow();
    if (satir < 0)
        return;
    // Ignored by SepetSatiriIslemi when a line flow is already running.
    satirIslemi->KatalogdanSepeteEkle(m_stok, satir, StokKaynagi::StokListesi);
}

void StokListesiSekmesi::S2Click()
{
    cxGrid1DBTableView1DblClick();
}

void StokListesiSekmesi::S3Click()
{
    const int satir = cxGrid1->focusedRow();
    const int alan = m_stok->isActive() ? m_stok->fieldIndex(u"STOK_STOKNO"_s) : -1;
    if (satir < 0 || alan < 0 || satir >= m_stok->rowCount())
        return;
    // Only the stock number goes out. The receiver of SiparisleriGoster shows the orders.
    Q_EMIT SiparisleriGoster(qint32(m_stok->doubleValue(satir, alan)));
}
