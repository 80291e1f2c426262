/*
 * Builds the reports dialog: a date bar and two tabs, each a read-only grid beside a chart, over
 * two datasets whose fields are defined here. "Göster" picks the current tab's loader, disables
 * the date bar, the buttons and the tab bar, and starts the server call with both dates as day
 * numbers. Its finishing fits the columns and rebuilds the charts; its last step restores focus
 * and emits Yuklendi. The charts are also rebuilt whenever a grid's summaries change, and the two
 * save buttons act on the current tab's grid or chart.
 */
#include "desk/raporform.h"

#include "core/oturum.h"
#include "core/sekmeyukleyici.h"
#include "desk/raporgrafik.h"
#include "desk/tarihsec.h"
#include "core/mesajgoster.h"
#include "platform/dataset/clientdataset.h"
#include "platform/grid/gridexport.h"
#include "platform/grid/gridmodel.h"
#include "platform/grid/gridview.h"
#include "platform/widgets/busyindicator.h"
#include "remote/servermethods1client.h"

#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Column names are this view prefix plus the field name, as in "cxGrid1DBTableView1TUTAR";
// setColumns, groupBy and the summaries all refer to columns by such names.
const QString siparisGorunum = u"cxGrid1DBTableView1"_s;
const QString stokGorunum = u"cxGrid2DBTableView1"_s;
const QString paraBicimi = u"#,###,##0.00"_s;

// The received orders' fields as the window defines them (the server sends the same).
const QList<FieldDef> siparisAlanlari = {
    {u"SATICIADI"_s, FieldType::Text, 50}, {u"IDNO"_s, FieldType::Float, 0},     {u"CARINO"_s, FieldType::Int32, 0},
    {u"TARIH"_s, FieldType::Date, 0},      {u"KUR"_s, FieldType::Text, 5},       {u"KURTL"_s, FieldType::Float, 0},
    {u"VERENIDNO"_s, FieldType::Int32, 0}, {u"KARGO"_s, FieldType::Text, 50},    {u"TESLIM"_s, FieldType::Text, 50},
    {u"VEREN"_s, FieldType::Text, 50},     {u"CARIKOD"_s, FieldType::Text, 25},  {u"CARIADI"_s, FieldType::Text, 100},
    {u"DURUM"_s, FieldType::Text, 100},    {u"KARGOADI"_s, FieldType::Text, 50}, {u"VERGI"_s, FieldType::Float, 0},
    {u"NETTUTAR"_s, FieldType::Float, 0},  {u"TUTAR"_s, FieldType::Float, 0},
};
// MIKTAR and the three money fields are Float, so alanlariKur gives all four the two-decimal money
// format.
const QList<FieldDef> stokAlanlari = {
    {u"BARKOD"_s, FieldType::Text, 50},   {u"KOD"_s, FieldType::Text, 50},       {u"ADI"_s, FieldType::Text, 100},
    {u"DEPARTMAN"_s, FieldType::Text, 50}, {u"MIKTAR"_s, FieldType::Float, 0},   {u"NETTUTAR"_s, FieldType::Float, 0},
    {u"TLVERGI"_s, FieldType::Float, 0},  {u"TUTAR"_s, FieldType::Float, 0},
};

// Columns of the received orders in view order; the second member says whether one is shown.
const std::pair<const char *, bool> siparisKolonTablosu[] = {
    {"TARIH", true},   {"IDNO", false},    {"VERGI", true},   {"NETTUTAR", true}, {"TUTAR", true},
    {"CARINO", false}, {"KUR", false},     {"KURTL", false},  {"VERENIDNO", false}, {"KARGO", true},
    {"TESLIM", true},  {"VEREN", true},    {"CARIKOD", true}, {"CARIADI", true},  {"DURUM", true},
    {"KARGOADI", true},
};
// Every stock column is shown, in this order.
const char *const stokKolonTablosu[] = {"BARKOD", "KOD", "ADI", "DEPARTMAN", "MIKTAR", "NETTUTAR", "TLVERGI", "TUTAR"};

void alanlariKur(ClientDataSet *ds, const QList<FieldDef> &alanlar)
{
    // Every Float field gets the money format, hidden ones such as IDNO and KURTL included.
    ds->setFields(alanlar);
    for (int i = 0; i < ds->fieldCount(); ++i)
        if (ds->field(i).type == FieldType::Float)
            ds->setDisplayFormat(i, paraBicimi);
}

double gun(const QDate &d)
{
    // The server receives dates as ClientDataSet day numbers, not as QDate.
    return ClientDataSet::dateToDays(d);
}

} // namespace

Traporform::Traporform(Oturum *oturum, QWidget *parent) : QDialog(parent), m_oturum(oturum)
{
    setObjectName(u"raporform"_s);
    setWindowTitle(u"Raporlar"_s);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    // Both datasets are children of the dialog and get their fields before any grid attaches to
    // them.
    siparis = new ClientDataSet(this);
    siparis->setObjectName(u"siparis"_s);
    alanlariKur(siparis, siparisAlanlari);
    stok = new ClientDataSet(this);
    stok->setObjectName(u"stok"_s);
    alanlariKur(stok, stokAlanlari);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(6, 6, 6, 6);
    lay->setSpacing(6);
    lay->addWidget(ustCubuguKur());

    cxPageControl1 = new QTabWidget(this);
    cxPageControl1->setObjectName(u"cxPageControl1"_s);
    tabsiparis = new QWidget;
    tabsiparis->setObjectName(u"tabsiparis"_s);
    tabstok = new QWidget;
    tabstok->setObjectName(u"tabstok"_s);
    // Created without a parent; sekmeKur moves each grid and chart into its tab's splitter.
    cxGrid1 = new GridView;
    cxGrid1->setObjectName(u"cxGrid1"_s);
    cxGrid2 = new GridView;
    cxGrid2->setObjectName(u"cxGrid2"_s);
    siparisGrafik = new QChartView;
    siparisGrafik->setObjectName(u"siparisGrafik"_s);
    stokGrafik = new QChartView;
    stokGrafik->setObjectName(u"stokGrafik"_s);
    cxPageControl1->addTab(sekmeKur(tabsiparis, cxGrid1, siparisGrafik), u"Alınan Siparişler"_s);
    cxPageControl1->addTab(sekmeKur(tabstok, cxGrid2, stokGrafik), u"Satılan Stoklar"_s);
    lay->addWidget(cxPageControl1, 1);

    // Columns are set before attachDataSet, and grouping by the hidden SATICIADI column comes
    // after both, so the received orders open grouped by seller.
    siparisKolonlari();
    stokKolonlari();
    cxGrid1->attachDataSet(siparis);
    cxGrid2->attachDataSet(stok);
    cxGrid1->groupBy(siparisGorunum + u"SATICIADI"_s);

    // Both loaders show gifrapor, which ustCubuguKur made above; both empty their dataset on
    // failure, so no old report stays beside new dates.
    m_siparisYukleyici = new SekmeYukleyici(&m_oturum->bagc(), siparis, cxGrid1, gifrapor, this);
    m_stokYukleyici = new SekmeYukleyici(&m_oturum->bagc(), stok, cxGrid2, gifrapor, this);
    for (SekmeYukleyici *y : {m_siparisYukleyici, m_stokYukleyici})
        y->setHatadaBosalt(true);

    // The charts follow what the grids show: a load, a header filter.
    connect(cxGrid1->model(), &GridModel::summariesChanged, this, &Traporform::grafikleriYenile);
    connect(cxGrid2->model(), &GridModel::summariesChanged, this, &Traporform::grafikleriYenile);
    // The buttons exist because ustCubuguKur ran earlier in this constructor.
    connect(Button1, &QPushButton::clicked, this, &Traporform::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Traporform::ExcelKaydetClick);
    connect(Button3, &QPushButton::clicked, this, &Traporform::GrafikKaydetClick);
    // One build before any load, so both tabs show a chart from the start.
    grafikleriYenile();
    // The first date field takes the dialog's focus when it is given focus.
    setFocusProxy(tarih1);
}

Traporform::~Traporform() = default;

QWidget *Traporform::ustCubuguKur()
{
    auto *cubuk = new QWidget(this);
    cubuk->setObjectName(u"Panel1"_s);
    auto *lay = new QHBoxLayout(cubuk);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(6);
    Label1 = new QLabel(u"Tarihler"_s, cubuk);
    Label1->setObjectName(u"Label1"_s);
    tarih1 = gunSecici(u"tarih1"_s, cubuk);
    tarih2 = gunSecici(u"tarih2"_s, cubuk);
    Label1->setBuddy(tarih1);
    Button1 = new QPushButton(u"Göster"_s, cubuk);
    Button1->setObjectName(u"Button1"_s);
    // "Göster" is the default button, so Enter in a date field starts a load; the two save buttons
    // are taken out of auto-default so they never catch Enter.
    Button1->setDefault(true);
    gifrapor = new BusyIndicator(cubuk);
    gifrapor->setObjectName(u"gifrapor"_s);
    // Hidden until a loader shows it during a load.
    gifrapor->hide();
    Button2 = new QPushButton(u"Excel Kaydet"_s, cubuk);
    Button2->setObjectName(u"Button2"_s);
    Button3 = new QPushButton(u"Grafiği Kaydet"_s, cubuk);
    Button3->setObjectName(u"Button3"_s);
    for (QPushButton *b : {Button1, Button2, Button3})
        b->setMinimumWidth(110);
    Button2->setAutoDefault(false);
    Button3->setAutoDefault(false);
    lay->addWidget(Label1);
    lay->addWidget(tarih1);
    lay->addWidget(tarih2);
    lay->addWidget(Button1);
    lay->addWidget(gifrapor);
    lay->addStretch(1);
    lay->addWidget(Button2);
    lay->addWidget(Button3);
    return cubuk;
}

QWidget *Traporform::sekmeKur(QWidget *sayfa, GridView *grid, QChartView *grafik)
{
    auto *lay = new QVBoxLayout(sayfa);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *bolucu = new QSplitter(Qt::Horizontal, sayfa);
    bolucu->setObjectName(sayfa->objectName() + u"Bolucu"_s);
    grid->setParent(bolucu);
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    grid->setIncrementalSearch(true);
    grid->setCustomisationEnabled(true);
    grid->setFooterVisible(true);
    grafik->setParent(bolucu);
    grafik->setRenderHint(QPainter::Antialiasing);
    grafik->setMinimumWidth(260);
    grafik->setFocusPolicy(Qt::NoFocus);
    bolucu->addWidget(grid);
    bolucu->addWidget(grafik);
    bolucu->setStretchFactor(0, 1);
    bolucu->setStretchFactor(1, 0);
    // Starting widths for grid and chart; with stretch factors 1 and 0, extra window width goes to
    // the grid only.
    bolucu->setSizes({700, 660});
    lay->addWidget(bolucu);
    return sayfa;
}

void Traporform::siparisKolonlari()
{
    QList<GridColumn> kolonlar;
    GridColumn grup;
    grup.fieldName = u"SATICIADI"_s;
    grup.name = siparisGorunum + grup.fieldName;
    // SATICIADI serves only for grouping: not visible and with listed set to false.
    grup.visible = false;
    grup.listed = false;
    kolonlar << grup;
    for (const auto &[alan, gorunur] : siparisKolonTablosu) {
        GridColumn c;
        c.fieldName = QLatin1String(alan);
        c.name = siparisGorunum + c.fieldName;
        c.visible = gorunur;
        kolonlar << c;
    }
    cxGrid1->setColumns(kolonlar);
    // The sum of TUTAR and the count of TARIH appear both in the footer and in each seller's group
    // row.
    const QList<GridSummary> toplamlar = {{siparisGorunum + u"TUTAR"_s, SummaryKind::Sum, paraBicimi},
                                          {siparisGorunum + u"TARIH"_s, SummaryKind::Count, {}}};
    cxGrid1->setFooterSummaries(toplamlar);
    cxGrid1->setGroupSummaries(toplamlar);
    cxGrid1->setIndicatorWidth(12);
}

void Traporform::stokKolonlari()
{
    QList<GridColumn> kolonlar;
    for (const char *alan : stokKolonTablosu) {
        GridColumn c;
        c.fieldName = QLatin1String(alan);
        c.name = stokGorunum + c.fieldName;
        // ADI gets three times the width weight of each other column.
        c.weight = c.fieldName == u"ADI" ? 3 : 1;
        kolonlar << c;
    }
    cxGrid2->setColumns(kolonlar);
    QList<GridSummary> toplamlar;
    for (const char *alan : {"MIKTAR", "NETTUTAR", "TLVERGI", "TUTAR"})
        toplamlar << GridSummary{stokGorunum + QLatin1String(alan), SummaryKind::Sum, paraBicimi};
    cxGrid2->setFooterSummaries(toplamlar);
}

void Traporform::RaporlariAc(Oturum *oturum, QWidget *parent)
{
    // Modal on the stack: exec returns when the dialog closes, and the dialog with both loaders is
    // destroyed right after.
    Traporform w(oturum, parent);
    w.setWindowState(w.windowState() | Qt::WindowMaximized);
    w.exec();
}

bool Traporform::yukleniyor() const
{
    // True while either tab's load runs.
    return m_siparisYukleyici->yukleniyor() || m_stokYukleyici->yukleniyor();
}

void Traporform::mesgulGoster(bool mesgul)
{
    // While a list loads the dates, "Göster" and the other tab wait.
    for (QWidget *w : {static_cast<QWidget *>(tarih1), static_cast<QWidget *>(tarih2),
                       static_cast<QWidget *>(Button1), static_cast<QWidget *>(Button2),
                       static_cast<QWidget *>(Button3), static_cast<QWidget *>(cxPageControl1->tabBar())})
        w->setEnabled(!mesgul);
}

void Traporform::Button1Click()
{
    // One load at a time across both tabs, since they share gifrapor and the controls that
    // mesgulGoster disables.
    if (yukleniyor())
        return;
    // The current tab fixes the page, grid, loader and server method together at click time.
    const bool siparisler = cxPageControl1->currentWidget() == tabsiparis;
    QWidget *sekme = siparisler ? tabsiparis : tabstok;
    GridView *grid = siparisler ? cxGrid1 : cxGrid2;
    SekmeYukleyici *yukleyici = siparisler ? m_siparisYukleyici : m_stokYukleyici;
    const double t1 = gun(tarih1->date());
    const double t2 = gun(tarih2->date());
    // The session record is copied here on the user-interface thread; the worker reads only this
    // copy, kept alive by the shared pointer.
    auto kopya = std::shared_ptr<TSonucBilgisi>(m_oturum->kopya());
    // Focus is taken before the controls are disabled, since disabling the focused one moves focus
    // away.
    QWidget *odak = focusWidget();
    mesgulGoster(true);
    // Carries the finishing's failure flag to the last step, which receives no arguments.
    auto basarisiz = std::make_shared<bool>(false);
    yukleyici->baslat(
        [kopya, t1, t2, siparisler](TServerMethods1Client &c) {
            // Both server methods take the session copy and the two day numbers.
            return siparisler ? c.RaporAlinanSiparisler(OturumKopyasi(*kopya), t1, t2)
                              : c.RaporEnCokSatilanStoklar(OturumKopyasi(*kopya), t1, t2);
        },
        [this, grid, siparisler, basarisiz](bool b) {
            *basarisiz = b;
            // Runs on success and failure alike, so the controls always come back.
            mesgulGoster(false);
            if (siparisler) {
                // Widths from every row, then the groups close.
                grid->expandAll();
                // Fitting with every group expanded measures all rows; collapsing afterwards
                // leaves only the seller rows showing.
                grid->bestFit();
                grid->collapseAll();
            } else {
                grid->bestFit();
                // The first stock row gets focus only when the result has rows.
                if (stok->rowCount() > 0)
                    grid->setFocusedRow(0);
            }
            // Rebuilt after failure too, so an emptied list leaves a chart matching it.
            grafikleriYenile();
        },
        [this, sekme, odak = QPointer<QWidget>(odak), basarisiz] {
            // The remembered widget may have been deleted meanwhile; QPointer turns it null then.
            if (odak)
                odak->setFocus();
            // Reports which page finished and whether it failed, after any failure message.
            Q_EMIT Yuklendi(sekme, *basarisiz);
        });
}

void Traporform::grafikleriYenile()
{
    // A chart view gives up its old chart without deleting it.
    auto degistir = [](QChartView *v, QChart *yeni) {
        // eski deletes the previous chart when the lambda returns, after setChart has replaced it;
        // a view without a chart gives nullptr, which deletes nothing.
        std::unique_ptr<QChart> eski(v->chart());
        v->setChart(yeni);
    };
    // Each chart is built from its grid: daily amounts per seller from the orders, the top 20
    // stocks by amount from the sold stocks.
    degistir(siparisGrafik, GunlukSatisGrafigi(GunlukSatislar(cxGrid1), u"Günlük Satış Tutarı (Satıcılara Göre)"_s));
    degistir(stokGrafik, EnCokSatilanGrafigi(EnCokSatilanlar(cxGrid2, 20), u"En Çok Satılan 20 Stok (Tutar)"_s));
}

void Traporform::ExcelKaydetClick()
{
    // Exports whichever grid belongs to the current tab.
    ExcelKaydet(cxPageControl1->currentWidget() == tabsiparis ? cxGrid1 : cxGrid2, this);
}

QString Traporform::grafigiYaz(const QString &yol) const
{
    QChartView *v = cxPageControl1->currentWidget() == tabsiparis ? siparisGrafik : stokGrafik;
    // The chart is grabbed as drawn on screen, at the view's current size.
    const QPixmap resim = v->grab();
    // An empty image or a failed write gives an error text with the path in native separators;
    // empty text means the file was written.
    if (resim.isNull() || !resim.save(yol, "PNG"))
        return u"Grafik dosyası yazılamadı:\n"_s + QDir::toNativeSeparators(yol);
    return QString();
}

void Traporform::GrafikKaydetClick()
{
    QFileDialog d(this);
    d.setObjectName(u"grafikKaydetDialog"_s);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setNameFilter(u"PNG (*.png)"_s);
    d.setDefaultSuffix(u"png"_s);
    // Cancel, or no file chosen, ends quietly.
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return;
    QString yol = d.selectedFiles().constFirst();
    // A name not ending in png, in any letter case, gets ".png": "rapor" becomes "rapor.png",
    // while "rapor.PNG" stays as it is.
    if (QFileInfo(yol).suffix().compare(u"png"_s, Qt::CaseInsensitive) != 0)
        yol += u".png"_s;
    const QString hata = grafigiYaz(yol);
    if (!hata.isEmpty())
        MesajGoster(hata, MsgKind::Error, MsgButton::Ok);
}
