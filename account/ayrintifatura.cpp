/*
 * Shows one invoice in a modal dialog. FaturaAc fetches its lines and its totals in one SunucuIsi
 * job, and the result callback builds a Tayrinti_fatura on the stack, then calls Doldur, EnIyile
 * and exec in that order. Doldur moves the rows into the dialog's own datasets: fatura feeds the
 * grid, and alt feeds only the total labels. EnIyile reads the current rows to fill the header and
 * total labels, then measures the loaded cells into best-fit widths kept in m_enIyi.
 * genislikleriSigdir fits those widths to the table's viewport, and does so again on every
 * viewport resize through the event filter.
 */
#include "account/ayrintifatura.h"

#include "core/mesajgoster.h"
#include "core/oturum.h"
#include "core/sunucuisi.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasethelpers.h"
#include "platform/dataset/numberformat.h"
#include "platform/grid/gridexport.h"
#include "platform/grid/gridmodel.h"
#include "platform/grid/gridview.h"
#include "remote/servermethods1client.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Prefix of every column name: a column is named prefix plus field name, and the footer summaries
// in the constructor name their columns the same way, so both must use this prefix.
const QString gorunum = u"cxGridDBTableView1"_s;
// Number pattern shared by the total labels (through tutar) and the quantity footer sum.
const QString sayiKalibi = u"#,###,##0.00"_s;

enum class Gorunurluk { Gorunur, Gizli, Kapali };   // shown; hidden but offered; hidden for good

// One grid column: the dataset field, a caption that may be nullptr (the column then gets no
// caption of its own), and its visibility.
struct FaturaKolonu {
    const char *alan;
    const char *baslik;
    Gorunurluk durum;
};

// The order of entries is the order of the list handed to setColumns. The header labels in EnIyile
// look their fields up in the dataset, not in this table, so hiding an entry here does not blank
// those labels.
const FaturaKolonu faturaKolonlari[] = {
    {"OEMNO", "Oem No", Gorunurluk::Gorunur},
    {"STOKADI", "Açıklama", Gorunurluk::Gorunur},
    {"FINISHKOD", "Finish Kod", Gorunurluk::Gorunur},
    {"MARKA", "Marka", Gorunurluk::Gorunur},
    {"MODEL", "Model", Gorunurluk::Gorunur},
    {"ANAGRUP", "Ana Grup", Gorunurluk::Gorunur},
    {"BIRIM", "Birim", Gorunurluk::Gorunur},
    {"STOKHAR_MIKTAR", "Miktar", Gorunurluk::Gorunur},
    {"STOKHAR_TLBIRIMFIYATI", "Birim Fiyat", Gorunurluk::Gorunur},
    {"STOKHAR_TLTUTAR", "Tutar", Gorunurluk::Gorunur},
    {"STOKHAR_INDIRIM1", "%İnd1 ", Gorunurluk::Gorunur},
    {"STOKHAR_INDIRIM2", "%İnd2", Gorunurluk::Gorunur},
    {"KDV", "Kdv", Gorunurluk::Gorunur},
    {"STOKHAR_TOPLAMINDIRIM", "İndirim Tutarı", Gorunurluk::Gorunur},
    {"STOKHAR_TOPLAMMASRAF", "Masraf Toplamı", Gorunurluk::Gorunur},
    {"STOKHAR_NETTLBIRIMFIYATI", "Net Birim Fiyat", Gorunurluk::Gorunur},
    {"STOKHAR_NETTLTUTAR", "Net Tutar", Gorunurluk::Gorunur},
    {"OZELKOD", "Özel Kod", Gorunurluk::Gizli},
    {"BARKOD", "Barkod", Gorunurluk::Gizli},
    {"STOKHAR_HAREKETTARIHI", "Tarih", Gorunurluk::Gizli},
    {"STOKHAR_HAREKETTIPI2", "Türü", Gorunurluk::Gizli},
    {"EVRAKNO", "Evrak No", Gorunurluk::Gizli},
    {"STOKHAR_TLVERGI", "Vergi", Gorunurluk::Gizli},
    {"IRSALIYEEVRAKNO", "İrsaliye No", Gorunurluk::Gizli},
    {"STOKHAR_IRSTARIHI", "İrsaliye Tarihi", Gorunurluk::Gizli},
    {"SATIRACIKLMASI", "Açıklama", Gorunurluk::Gizli},
    {"STOKHAR_SAAT", "Saat", Gorunurluk::Gizli},
    {"STOKHAR_VADE", "Vade(Gün)", Gorunurluk::Gizli},
    {"SIPARISEVRAKNO", "Sipariş EvrakNo", Gorunurluk::Gizli},
    {"SIPARISTARIHI", "Sipariş Tarihi", Gorunurluk::Gizli},
    {"IRSALIYETIP2", "İrsaliye Tipi", Gorunurluk::Gizli},
    {"STOKHAR_INDIRIM3", "%İnd3", Gorunurluk::Kapali},
    {"STOKHAR_INDIRIM4", "%İnd4", Gorunurluk::Kapali},
    {"STOKHAR_INDIRIM5", "%İnd5", Gorunurluk::Kapali},
    {"STOKHAR_INDIRIM6", "%İnd6", Gorunurluk::Kapali},
    {"STOKHAR_INDIRIM7", "%İnd7", Gorunurluk::Kapali},
    {"STOKHAR_INDIRIM8", "%İnd8", Gorunurluk::Kapali},
    {"STOKHAR_DOVIZBIRIMFIYATI", "Döviz Birim Fiyat", Gorunurluk::Kapali},
    {"STOKHAR_DOVIZVERGI", "Döviz Vergi", Gorunurluk::Kapali},
    {"STOKHAR_DOVIZTUTAR", "Döviz Tutar", Gorunurluk::Kapali},
    {"STOKHAR_PARTI", "Parti", Gorunurluk::Kapali},
    {"STOKHAR_BEDEN", "Beden", Gorunurluk::Kapali},
    {"STOKHAR_RENK", "Renk", Gorunurluk::Kapali},
    {"STOKHAR_MASRAF1", "%Masraf1", Gorunurluk::Kapali},
    {"STOKHAR_MASRAF2", "%Masraf2", Gorunurluk::Kapali},
    {"STOKHAR_DOVIZTOPLAMINDIRIM", "Döviz İndirim Tutar", Gorunurluk::Kapali},
    {"STOKHAR_DOVIZTOPLAMMASRAF", "Döviz Masraf Tutarı", Gorunurluk::Kapali},
    {"STOKHAR_NETDOVIZBIRIMFIYATI", "Net Döviz Birim Fiyat", Gorunurluk::Kapali},
    {"STOKHAR_NETDOVIZTUTAR", "Net Döviz Tutar", Gorunurluk::Kapali},
    {"STOKHAR_KURTL", "KurTL", Gorunurluk::Kapali},
    {"SIPARISTIPI", nullptr, Gorunurluk::Kapali},
    {"IRSALIYETIPINO", nullptr, Gorunurluk::Kapali},
    {"STOKCARIKOD", nullptr, Gorunurluk::Kapali},
    {"SUBE_NO", nullptr, Gorunurluk::Kapali},
    {"STOKHAR_CARINO", nullptr, Gorunurluk::Kapali},
    {"KUR_KURSIMGE", nullptr, Gorunurluk::Kapali},
    {"SATICIADI", "Satıcısı", Gorunurluk::Kapali},
    {"URETICIKODU", nullptr, Gorunurluk::Kapali},
    {"DPKOD", nullptr, Gorunurluk::Kapali},
    {"ENADI", nullptr, Gorunurluk::Kapali},
    {"PKOD", nullptr, Gorunurluk::Kapali},
    {"BELGENO", nullptr, Gorunurluk::Kapali},
    {"IDNO", nullptr, Gorunurluk::Kapali},
};

// Creates a label owned by `parent`. The given alignment is combined with vertical centring, and
// `kalin` makes the font bold.
QLabel *etiket(const QString &ad, QWidget *parent, Qt::Alignment hiza, bool kalin = false)
{
    auto *l = new QLabel(parent);
    l->setObjectName(ad);
    // Values come from the server's data, so they are shown as literal text and never read as rich
    // text.
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(hiza | Qt::AlignVCenter);
    if (kalin) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// The display text of `alan` in the current row of `ds`; empty when it has no such field.
QString gosterim(const ClientDataSet &ds, const QString &alan)
{
    // With no current record (recNo below zero) row 0 is read. An empty dataset gives row 0 >=
    // rowCount 0, so the result is empty rather than a read past the rows. A null value also gives
    // an empty string.
    const int f = ds.fieldIndex(alan);
    const int r = ds.recNo() < 0 ? 0 : ds.recNo();
    if (f < 0 || r >= ds.rowCount() || ds.isNull(r, f))
        return QString();
    return ds.displayText(r, f);
}

// Chooses the row the same way as gosterim, but reads the value as a double and formats it with
// sayiKalibi. An unknown field or an empty dataset gives an empty string.
QString tutar(const ClientDataSet &ds, const QString &alan)
{
    const int f = ds.fieldIndex(alan);
    const int r = ds.recNo() < 0 ? 0 : ds.recNo();
    if (f < 0 || r >= ds.rowCount())
        return QString();
    return formatFloat(sayiKalibi, ds.doubleValue(r, f));
}

// Result handed from the server call to the result callback; a null pointer means that dataset was
// not loaded.
struct FaturaVerisi {
    std::shared_ptr<ClientDataSet> satirlar, toplamlar;
};
} // namespace

// Builds the grid and the bottom panel only; no data arrives here, since Doldur and EnIyile fill
// the dialog later.
Tayrinti_fatura::Tayrinti_fatura(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"ayrinti_fatura"_s);
    setWindowTitle(u"Evrak Ayrıntısı"_s);
    // Both datasets are children of the dialog and are destroyed with it.
    fatura = new ClientDataSet(this);
    fatura->setObjectName(u"fatura"_s);
    alt = new ClientDataSet(this);
    alt->setObjectName(u"alt"_s);

    cxGrid2 = new GridView(this);
    cxGrid2->setObjectName(u"cxGrid2"_s);
    cxGrid2->setReadOnly(true);
    cxGrid2->setRowSelect(true);
    cxGrid2->setCustomisationEnabled(true);
    kolonlariKur();
    cxGrid2->setFooterVisible(true);
    // Footer: a row count on the OEM column and the summed quantity. The names point at columns
    // created by kolonlariKur just above.
    cxGrid2->setFooterSummaries({{gorunum + u"OEMNO"_s, SummaryKind::Count, {}},
                                 {gorunum + u"STOKHAR_MIKTAR"_s, SummaryKind::Sum, sayiKalibi}});

    // Bottom: the document's header values, its totals, the buttons.
    auto *bilgiler = new QGroupBox(u"Evrak Bilgileri"_s, this);
    bilgiler->setObjectName(u"GroupBox1"_s);
    auto *bilgiDuzen = new QGridLayout(bilgiler);
    _tarih = etiket(u"_tarih"_s, bilgiler, Qt::AlignLeft);
    _evrakcinsi = etiket(u"_evrakcinsi"_s, bilgiler, Qt::AlignLeft);
    _saticiadi = etiket(u"_saticiadi"_s, bilgiler, Qt::AlignLeft);
    _evrakno = etiket(u"_evrakno"_s, bilgiler, Qt::AlignLeft);
    _vadegun = etiket(u"_vadegun"_s, bilgiler, Qt::AlignLeft);
    const QList<QPair<QString, QLabel *>> bilgiCiftleri{{u"Tarih:"_s, _tarih},
                                                        {u"Evrak Cinsi:"_s, _evrakcinsi},
                                                        {u"Temsilci:"_s, _saticiadi},
                                                        {u"Evrak No:"_s, _evrakno},
                                                        {u"Vade (Gün):"_s, _vadegun}};
    // Two columns of pairs, so the group stays low at 1366 x 768.
    for (int i = 0; i < bilgiCiftleri.size(); ++i) {
        auto *b = new QLabel(bilgiCiftleri[i].first, bilgiler);
        b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Three rows per column pair. i = 0, 1 and 2 go to rows 0 to 2 in columns 0/1; i = 3 and 4
        // go to rows 0 and 1 in columns 2/3.
        const int satir = i % 3, kolon = (i / 3) * 2;
        bilgiDuzen->addWidget(b, satir, kolon);
        bilgiDuzen->addWidget(bilgiCiftleri[i].second, satir, kolon + 1);
    }
    // Only the value columns (1 and 3) take spare width; the captions keep their natural width.
    bilgiDuzen->setColumnStretch(1, 1);
    bilgiDuzen->setColumnStretch(3, 1);

    auto *toplamPaneli = new QWidget(this);
    toplamPaneli->setObjectName(u"Panel2"_s);
    auto *toplamDuzen = new QGridLayout(toplamPaneli);
    toplamDuzen->setContentsMargins(4, 0, 4, 0);
    toplamDuzen->setVerticalSpacing(1);
    aratoplaml = etiket(u"aratoplaml"_s, toplamPaneli, Qt::AlignRight);
    indiriml = etiket(u"indiriml"_s, toplamPaneli, Qt::AlignRight);
    nettutarl = etiket(u"nettutarl"_s, toplamPaneli, Qt::AlignRight);
    vergil = etiket(u"vergil"_s, toplamPaneli, Qt::AlignRight);
    geneltoplaml = etiket(u"geneltoplaml"_s, toplamPaneli, Qt::AlignRight, true);
    const QList<QPair<QString, QLabel *>> toplamlar{{u"Toplam:"_s, aratoplaml},
                                                    {u"İndirim Toplam:"_s, indiriml},
                                                    {u"Ara Toplam:"_s, nettutarl},
                                                    {u"Vergi:"_s, vergil},
                                                    {u"Genel Toplam:"_s, geneltoplaml}};
    for (int i = 0; i < toplamlar.size(); ++i) {
        auto *b = new QLabel(toplamlar[i].first, toplamPaneli);
        // The caption of Genel Toplam takes the bold font of its value label.
        if (toplamlar[i].second == geneltoplaml)
            b->setFont(geneltoplaml->font());
        // Keeps the figures readable when the window narrows.
        toplamlar[i].second->setMinimumWidth(120);
        toplamDuzen->addWidget(b, i, 0);
        toplamDuzen->addWidget(toplamlar[i].second, i, 1);
    }

    Kapat = new QPushButton(u"Kapat"_s, this);
    Kapat->setObjectName(u"Kapat"_s);
    Kapat->setDefault(true);
    Kapat->setMinimumHeight(34);
    Button2 = new QPushButton(u"Excel Kaydet"_s, this);
    Button2->setObjectName(u"Button2"_s);
    Button2->setMinimumHeight(34);
    auto *tuslar = new QVBoxLayout;
    tuslar->addWidget(Kapat);
    tuslar->addWidget(Button2);
    tuslar->addStretch(1);

    auto *altDuzen = new QHBoxLayout;
    altDuzen->addWidget(bilgiler, 1);
    altDuzen->addWidget(toplamPaneli);
    altDuzen->addLayout(tuslar);

    auto *duzen = new QVBoxLayout(this);
    duzen->setContentsMargins(6, 6, 6, 6);
    duzen->addWidget(cxGrid2, 1);
    duzen->addLayout(altDuzen);

    // Tab runs grid, Excel, Kapat. Kapat is the default button, so Enter closes the dialog.
    setTabOrder(cxGrid2->tableView(), Button2);
    setTabOrder(Button2, Kapat);

    cxGrid2->attachDataSet(fatura);
    // The filter watches the table's viewport rather than the GridView; eventFilter gives the
    // reason.
    cxGrid2->tableView()->viewport()->installEventFilter(this);
    connect(Kapat, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, [this] { ExcelKaydet(cxGrid2, this); });
}

Tayrinti_fatura::~Tayrinti_fatura() = default;

// visible is set only for Gorunur, and listed for every state except Kapali.
void Tayrinti_fatura::kolonlariKur()
{
    QList<GridColumn> kolonlar;
    for (const FaturaKolonu &k : faturaKolonlari) {
        GridColumn c;
        // Field names are ASCII and read as Latin-1; captions hold Turkish letters and are decoded
        // as UTF-8.
        c.fieldName = QLatin1String(k.alan);
        c.name = gorunum + c.fieldName;
        if (k.baslik)
            c.caption = QString::fromUtf8(k.baslik);
        c.visible = k.durum == Gorunurluk::Gorunur;
        c.listed = k.durum != Gorunurluk::Kapali;
        kolonlar << c;
    }
    cxGrid2->setColumns(kolonlar);
}

// The customer number is read from the session here, on the calling thread. It is copied into the
// worker lambda together with idno and that thread.
void Tayrinti_fatura::FaturaAc(Oturum *oturum, QWidget *bekleyen, qint32 idno)
{
    const qint32 carino = oturum->sbilgi().FCARINO;
    QThread *arayuz = QThread::currentThread();
    // If `bekleyen` is destroyed before the result arrives, the dialog opens without a parent
    // instead of on a dangling widget.
    QPointer<QWidget> sahip(bekleyen);
    SunucuIsi(
        *oturum, bekleyen, bekleyen,
        [carino, idno, arayuz](TServerMethods1Client &c) {
            // FaturaYukle, FaturaAltYukle.
            FaturaVerisi v;
            v.satirlar = c.FaturaGetir(carino, idno);
            v.toplamlar = c.FaturaAltGetir(idno);
            // Datasets returned by the server call are moved to the thread that called FaturaAc,
            // where the result callback uses them. A null one is skipped.
            for (ClientDataSet *ds : {v.satirlar.get(), v.toplamlar.get()})
                if (ds)
                    ds->moveToThread(arayuz);
            return v;
        },
        [sahip](FaturaVerisi v) {
            // Lines or totals not loaded: no window. Loaded without rows, it opens empty.
            if (!v.satirlar || !v.toplamlar)
                return;
            // The dialog lives on the stack for this one exec and is parented to the window
            // holding `bekleyen`.
            Tayrinti_fatura pencere(sahip ? sahip->window() : nullptr);
            // Doldur must come first, because EnIyile reads the current rows to size columns and
            // fill labels.
            pencere.Doldur(*v.satirlar, *v.toplamlar);
            pencere.EnIyile();
            pencere.exec();
        });
}

void Tayrinti_fatura::Doldur(ClientDataSet &satirlar, ClientDataSet &toplamlar)
{
    // takeContentFrom moves the rows in, leaving the loaded datasets empty. first() then puts each
    // dataset on row 0, the row that gosterim and tutar read.
    fatura->takeContentFrom(satirlar);
    alt->takeContentFrom(toplamlar);
    fatura->first();
    alt->first();
}

// The first bestFit and the labels see the values as loaded. The window size is set before the
// widths are fitted to it.
void Tayrinti_fatura::EnIyile()
{
    cxGrid2->bestFit();

    aratoplaml->setText(tutar(*alt, u"TOPLAM"_s));
    indiriml->setText(tutar(*alt, u"TOPLAMINDIRIM"_s));
    nettutarl->setText(tutar(*alt, u"MATRAH"_s));
    geneltoplaml->setText(tutar(*alt, u"KDVDAHIL"_s));
    vergil->setText(tutar(*alt, u"KDVTUTAR"_s));

    // The header values come from the first invoice line, which carries the document's date, type,
    // seller, number and due days.
    _tarih->setText(gosterim(*fatura, u"STOKHAR_HAREKETTARIHI"_s));
    _evrakcinsi->setText(gosterim(*fatura, u"STOKHAR_HAREKETTIPI2"_s));
    _saticiadi->setText(gosterim(*fatura, u"SATICIADI"_s));
    _evrakno->setText(gosterim(*fatura, u"EVRAKNO"_s));
    _vadegun->setText(gosterim(*fatura, u"STOKHAR_VADE"_s));

    // With no screen the window keeps its size. Example: an available area of 1366 x 728 at 0,0
    // gives a window at 40,40 sized 1286 x 578.
    if (QScreen *s = screen()) {
        const QRect alan = s->availableGeometry();
        setGeometry(alan.left() + 40, alan.top() + 40, alan.width() - 80, alan.height() - 150);
    }
    // Only now: the header texts above show the numbers in their plain form. The widths are
    // measured again on the figures as they are shown.
    SayiFormatla(fatura);
    cxGrid2->bestFit();
    // m_enIyi is rebuilt in the grid's current visible view order, one entry per visible column;
    // genislikleriSigdir checks that count before using it.
    m_enIyi.clear();
    // An amount column needs no more than its widest figure and the longest word of its caption
    // (captions wrap), which leaves the room to the descriptions.
    const GridModel *model = cxGrid2->model();
    // Cells are measured in the table's font, and captions in the header font made bold.
    const QFontMetrics hucre(cxGrid2->tableView()->font());
    QFont baslikYazisi = cxGrid2->tableView()->horizontalHeader()->font();
    baslikYazisi.setBold(true);
    const QFontMetrics baslik(baslikYazisi);
    for (const QString &k : cxGrid2->visibleColumnsInViewOrder()) {
        int genislik = cxGrid2->columnWidth(k);
        const int c = model->columnOf(k);
        if (model->kindOf(c) == ColumnKind::Number) {
            // The caption on two lines at most, split where the longer line is shortest.
            const QStringList kelimeler = model->columns().at(c).effectiveCaption().split(u' ', Qt::SkipEmptyParts);
            int gerek = baslik.horizontalAdvance(kelimeler.join(u' '));
            for (int b = 1; b < kelimeler.size(); ++b)
                gerek = qMin(gerek, qMax(baslik.horizontalAdvance(kelimeler.mid(0, b).join(u' ')),
                                         baslik.horizontalAdvance(kelimeler.mid(b).join(u' '))));
            // 22 pixels of header padding; each cell text gets 14.
            gerek += 22;
            for (int v = 0; v < model->rowCount(); ++v)
                gerek = qMax(gerek, hucre.horizontalAdvance(model->displayText(v, c)) + 14);
            // The computed need can only narrow a number column below its best fit, never widen
            // it. Text columns keep their best fit here.
            genislik = qMin(genislik, gerek);
        }
        m_enIyi << genislik;
    }
    // Fits the new widths to the viewport at once; later resizes refit through eventFilter.
    genislikleriSigdir();
}

bool Tayrinti_fatura::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport's own size: when the window is resized it changes only after the layout ran.
    if (watched == cxGrid2->tableView()->viewport() && event->type() == QEvent::Resize)
        genislikleriSigdir();
    // The event is never consumed; the base filter decides what happens to it.
    return QDialog::eventFilter(watched, event);
}

// The best-fit widths made to fill the grid's width, so every visible column is in sight: when
// they are too wide the widest text columns give way first (amounts keep their best fit); when
// there is room, every column grows alike.
void Tayrinti_fatura::genislikleriSigdir()
{
    // A column list whose count differs from m_enIyi leaves the widths untouched. One case is a
    // call before EnIyile has run, when m_enIyi is empty.
    const QStringList kolonlar = cxGrid2->visibleColumnsInViewOrder();
    if (kolonlar.size() != m_enIyi.size() || kolonlar.isEmpty())
        return;
    // Two pixels short of the viewport width. A zero or negative width (not yet laid out) does
    // nothing.
    const int yer = cxGrid2->tableView()->viewport()->width() - 2;
    if (yer <= 0)
        return;
    QList<int> gen = m_enIyi;
    int toplam = 0;
    for (int g : gen)
        toplam += g;
    if (toplam <= 0)
        return;
    if (toplam > yer) {
        QList<int> metin;
        for (int i = 0; i < kolonlar.size(); ++i)
            if (cxGrid2->model()->kindOf(cxGrid2->model()->columnOf(kolonlar[i])) == ColumnKind::Text)
                metin << i;
        // The highest cap on the text columns that absorbs the excess, not below 60 pixels.
        QList<int> sirali;
        for (int i : metin)
            sirali << gen[i];
        std::sort(sirali.begin(), sirali.end(), std::greater<int>());
        const int fazla = toplam - yer;
        int tavan = 60, ust = 0;
        // Walks the text widths from the widest down, trying to cut the k+1 widest to one equal
        // cap; a cap is taken once it is no lower than the next width. Example: text widths 300,
        // 200 and 100 plus one amount of 100, in 500 pixels, give an excess of 200. k=0 gives 100
        // < 200; k=1 gives (500-200)/2 = 150 >= 100, so the widths become 150, 150, 100, 100.
        for (int k = 0; k < sirali.size(); ++k) {
            ust += sirali[k];
            const int aday = (ust - fazla) / (k + 1);
            const int sonraki = k + 1 < sirali.size() ? sirali[k + 1] : 0;
            if (aday >= sonraki) {
                // When no step qualifies, because the text columns cannot absorb the excess or
                // there are none, tavan stays at 60.
                tavan = qMax(60, aday);
                break;
            }
        }
        // Text columns already under the cap keep their width.
        for (int i : metin)
            gen[i] = qMin(gen[i], tavan);
    } else {
        // With room to spare, every width is scaled by yer/toplam with integer division. Example:
        // 100 and 200 in 600 pixels become 200 and 400; rounding down can leave a few pixels
        // unused.
        for (int &g : gen)
            g = g * yer / toplam;
    }
    cxGrid2->beginUpdate();
    for (int i = 0; i < kolonlar.size(); ++i)
        cxGrid2->setColumnWidth(kolonlar[i], qMax(24, gen[i]));
    cxGrid2->endUpdate();
}
