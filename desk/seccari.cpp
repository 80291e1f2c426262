/*
 * Customer selection dialog. A row of large buttons lists customers by search, by basket or by
 * order state, and the grid shows the list beside a card of the focused row. Every server call
 * goes through cagir, which starts it with SunucuIsi on a copy of the session record. cagir counts
 * pending calls in m_bekleyen and emits CagriBitti when each call ends, with or without a result.
 * Each list that arrives replaces CARILER's content whole. Choosing a row writes its number, code
 * and name into the session record and accepts the dialog. The context menu fetches reports to
 * files and hands them to the shell.
 */
#include "desk/seccari.h"

#include "core/mesajgoster.h"
#include "core/oturum.h"
#include "core/sonlandir.h"
#include "core/sunucuisi.h"
#include "core/belgeindir.h"
#include "desk/carikarti.h"
#include "desk/raporac.h"
#include "desk/tarihsec.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasethelpers.h"
#include "platform/grid/gridview.h"
#include "platform/shell.h"
#include "platform/widgets/iconassets.h"
#include "platform/widgets/upperlineedit.h"
#include "remote/servermethods1client.h"

#include <QAction>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The prefix of every column name: a column's name is this prefix plus its field name, e.g.
// "cxGrid1DBTableView1CARIKOD". The footer summary finds its column by the same name.
const QString gorunum = u"cxGrid1DBTableView1"_s;

// Columns of the customer list in the order the server sends them; the second member says
// whether the column starts visible. Hidden ones stay offered in the column customisation.
const std::pair<const char *, bool> kolonTablosu[] = {
    {"CARINO", false},       {"CARIKOD", true},       {"CARIADI", true},
    {"SATICISI", true},      {"TLBAKIYE", true},      {"DURUM", true},
    {"OZELKOD", false},      {"KOD1", false},         {"KOD2", false},
    {"KOD3", false},         {"KOD4", false},         {"KOD5", false},
    {"TEL1", false},         {"TEL2", false},         {"ILCE", false},
    {"IL", false},           {"GSM", false},          {"SEPET", true},
    {"YETKILI", false},      {"INDIRIM", false},      {"VADE", false},
    {"VADEKONTROLGUN", false}, {"VADEKONTROLAY", false}, {"VERGIDAIRESI", false},
    {"VERGINO", false},      {"ADRES1", false},       {"ADRES2", false},
    {"ANAGRUP", false},      {"ALTGRUP", false},      {"FAX1", false},
    {"FAX2", false},         {"EMAIL", false},        {"ALINDI", true},
    {"ONAYLANDI", true},     {"GORULDU", true},       {"HAZIRLANDI", true},
    {"PARCALIHAZIRLANDI", true},
};


// The text shown on a counter button.
QString sayacMetni(qint32 n)
{
    return QString::number(n);
}

} // namespace

// Only the lowercase dotless ı is replaced, then outer spaces are trimmed, so " ılık " becomes
// "ilik". Other characters are sent as typed.
QString CariAramaMetni(const QString &text)
{
    QString s = text;
    s.replace(u'ı', u'i');
    return s.trimmed();
}

Tseccari::Tseccari(Oturum *oturum, QWidget *parent) : QDialog(parent), m_oturum(oturum)
{
    setObjectName(u"seccari"_s);
    setWindowTitle(u"Cari Seçimi"_s);
    initIconAssets();

    CARILER = new ClientDataSet(this);
    CARILER->setObjectName(u"CARILER"_s);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(6, 6, 6, 6);
    lay->setSpacing(6);
    lay->addWidget(dugmeleriKur());

    NEdit1 = new UpperLineEdit(this);
    NEdit1->setObjectName(u"NEdit1"_s);
    QFont ef = NEdit1->font();
    ef.setPixelSize(18);
    NEdit1->setFont(ef);
    NEdit1->addAction(assetIcon(u"search"_s), QLineEdit::LeadingPosition);
    // The filter catches Return and Enter in the box and starts a search; see eventFilter.
    NEdit1->installEventFilter(this);
    lay->addWidget(NEdit1);

    cxSplitter1 = new QSplitter(Qt::Horizontal, this);
    cxSplitter1->setObjectName(u"cxSplitter1"_s);
    cxGrid1 = new GridView(cxSplitter1);
    cxGrid1->setObjectName(u"cxGrid1"_s);
    cxGrid1->setReadOnly(true);
    cxGrid1->setRowSelect(true);
    cxGrid1->setIncrementalSearch(true);
    cxGrid1->setCustomisationEnabled(true);
    kolonlariKur();
    cxGrid1->setFooterVisible(true);
    // The footer counts the CARIKOD column, found by its name built from gorunum.
    cxGrid1->setFooterSummaries({{gorunum + u"CARIKOD"_s, SummaryKind::Count, {}}});
    cxGrid1->attachDataSet(CARILER);

    auto *kartPaneli = new QWidget(cxSplitter1);
    kartPaneli->setObjectName(u"Panel1"_s);
    auto *kartDuzeni = new QVBoxLayout(kartPaneli);
    kartDuzeni->setContentsMargins(4, 0, 0, 0);
    kart = new CariKarti(kartPaneli);
    kartDuzeni->addWidget(kart);
    kartDuzeni->addStretch(1);
    cxSplitter1->addWidget(cxGrid1);
    cxSplitter1->addWidget(kartPaneli);
    // The grid takes any extra width; the card keeps its own and starts at 380 pixels beside a
    // 600-pixel grid.
    cxSplitter1->setStretchFactor(0, 1);
    cxSplitter1->setStretchFactor(1, 0);
    cxSplitter1->setSizes({600, 380});
    lay->addWidget(cxSplitter1, 1);

    auto *alt = new QWidget(this);
    alt->setObjectName(u"Panel2"_s);
    auto *altDuzen = new QHBoxLayout(alt);
    altDuzen->setContentsMargins(0, 0, 0, 0);
    Button1 = new QPushButton(u"Seç"_s, alt);
    Button1->setObjectName(u"Button1"_s);
    Button2 = new QPushButton(u"Vazgeç"_s, alt);
    Button2->setObjectName(u"Button2"_s);
    for (QPushButton *b : {Button1, Button2}) {
        // autoDefault is off so Enter does not press a button. In the search box the event filter
        // handles Enter instead.
        b->setAutoDefault(false);
        b->setMinimumSize(120, 34);
    }
    altDuzen->addWidget(Button1);
    altDuzen->addStretch(1);
    altDuzen->addWidget(Button2);
    lay->addWidget(alt);

    menuyuKur();
    // Focusing the dialog sends focus to the search box.
    setFocusProxy(NEdit1);

    // The card follows the focused row, and also changes when a new list moves focus.
    connect(cxGrid1, &GridView::focusedRowChanged, this, [this](int row) { kart->goster(CARILER, row); });
    connect(cxGrid1, &GridView::doubleClicked, this, [this] { CariSec(); });
    connect(cxGrid1, &GridView::activated, this, [this] { CariSec(); });
    connect(Button1, &QPushButton::clicked, this, &Tseccari::CariSec);
    connect(Button2, &QPushButton::clicked, this, [] { Sonlandir(); });
    // Clears the box first, so the search goes out with no text.
    connect(sBitBtn2, &QPushButton::clicked, this, [this] {
        NEdit1->clear();
        CariAraYaz();
    });
    connect(sepettus, &QPushButton::clicked, this, [this] {
        CariSepetYaz(1);
    });
    // Each state button asks CariSepetYaz for its own list number, 2 to 7. The basket button above
    // uses 1.
    const std::pair<QPushButton *, int> durumlar[] = {{alinditus, 2},         {onaylanditus, 3},  {goruldutus, 4},
                                                      {parcalihazirlandi, 5}, {hazirlanditus, 6}, {sevktus, 7}};
    for (const auto &[dugme, n] : durumlar)
        connect(dugme, &QPushButton::clicked, this, [this, n = n] { CariSepetYaz(n); });
}

Tseccari::~Tseccari() = default;

QWidget *Tseccari::dugmeleriKur()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(u"Panel3"_s);
    auto *lay = new QHBoxLayout(panel);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(4);
    // All eight top buttons share this bold 27-pixel font and red text.
    QFont f(u"Tahoma"_s);
    f.setPixelSize(27);
    f.setBold(true);
    auto dugme = [&](const QString &ad, const QString &ipucu, const QString &ikon) {
        auto *b = new QPushButton(panel);
        b->setObjectName(ad);
        b->setToolTip(ipucu);
        b->setIcon(assetIcon(ikon));
        b->setIconSize({30, 30});
        b->setFixedSize(155, 60);
        b->setFont(f);
        b->setAutoDefault(false);
        QPalette p = b->palette();
        p.setColor(QPalette::ButtonText, Qt::red);
        b->setPalette(p);
        lay->addWidget(b);
        return b;
    };
    // The hints break lines where the system's texts hold "\r\n".
    sBitBtn2 = dugme(u"sBitBtn2"_s, u"Tüm Carileri Listeler"_s, u"search"_s);
    sepettus = dugme(u"sepettus"_s, u"Sipariş sepetinde \nstok olan carileri listeler."_s, u"tab-basket"_s);
    alinditus = dugme(u"alinditus"_s, u"Yeni Alınan \nSiparişleri Listeler"_s, u"new"_s);
    onaylanditus = dugme(u"onaylanditus"_s, u"Onaylanan Siparişler"_s, u"yes"_s);
    goruldutus = dugme(u"goruldutus"_s, u"Görülen Siparişler"_s, u"tab-orders"_s);
    parcalihazirlandi = dugme(u"parcalihazirlandi"_s, u"Eksik Hazırlanan siparişler"_s, u"stock-status-2"_s);
    hazirlanditus = dugme(u"hazirlanditus"_s, u"Hazırlanan Siparişler"_s, u"stock-status-1"_s);
    sevktus = dugme(u"sevktus"_s, u"Sevk Edilen Siparişler"_s, u"next"_s);
    lay->addStretch(1);
    return panel;
}

void Tseccari::kolonlariKur()
{
    QList<GridColumn> kolonlar;
    for (const auto &[alan, gorunur] : kolonTablosu) {
        GridColumn c;
        c.fieldName = QLatin1String(alan);
        // Column names are built the same way the footer summary refers to them.
        c.name = gorunum + c.fieldName;
        c.visible = gorunur;
        c.listed = true;
        kolonlar << c;
    }
    cxGrid1->setColumns(kolonlar);
}

void Tseccari::menuyuKur()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    auto oge = [this](const QString &ad, const QString &baslik) {
        QAction *a = PopupMenu1->addAction(baslik);
        a->setObjectName(ad);
        return a;
    };
    C1 = oge(u"C1"_s, u"Cari Özeti Göster"_s);
    connect(C1, &QAction::triggered, this, &Tseccari::C1Click);
    PopupMenu1->addSeparator()->setObjectName(u"N1"_s);
    B1 = oge(u"B1"_s, u"Bakiyelerini Göster"_s);
    connect(B1, &QAction::triggered, this, &Tseccari::B1Click);
    PopupMenu1->addSeparator()->setObjectName(u"N2"_s);
    CariAlSatTablosuSatcl1 = oge(u"CariAlSatTablosuSatcl1"_s, u"Cari Alış Satış Tablosu (Satıcılı)"_s);
    CariTopluAlacakVadeleri1 = oge(u"CariTopluAlacakVadeleri1"_s, u"Cari Toplu Alacak Vadeleri"_s);
    connect(CariAlSatTablosuSatcl1, &QAction::triggered, this, &Tseccari::CariAlSatTablosuSatcl1Click);
    connect(CariTopluAlacakVadeleri1, &QAction::triggered, this, &Tseccari::CariTopluAlacakVadeleri1Click);
    // The menu opens at the requested point. Its items act on the focused row through odakliCari.
    connect(cxGrid1, &GridView::contextMenuRequested, this,
            [this](int, const QString &, const QPoint &pos) { PopupMenu1->popup(pos); });
}

// Returns the CARINO of the focused row. It returns 0 when no row is focused, the list is
// inactive, or the field is missing or null. The salesperson is filled in before the final check,
// so a row whose number is below 1 may still fill it.
qint32 Tseccari::odakliCari(QString *satici) const
{
    const int satir = cxGrid1->focusedRow();
    const int alan = CARILER->isActive() ? CARILER->fieldIndex(u"CARINO"_s) : -1;
    if (satir < 0 || alan < 0 || satir >= CARILER->rowCount() || CARILER->isNull(satir, alan))
        return 0;
    if (satici)
        *satici = CariKarti::alanMetni(CARILER, satir, u"SATICISI"_s);
    const double carino = CARILER->doubleValue(satir, alan);
    // A number below 1 names no customer.
    return carino > 0 ? qint32(carino) : 0;
}

void Tseccari::B1Click()
{
    if (const qint32 carino = odakliCari(); carino > 0)
        m_oturum->bakiyeleriGoster(this, carino);
}

void Tseccari::C1Click()
{
    QString satici;
    const qint32 carino = odakliCari(&satici);
    QDate t1, t2;
    // The customer must be known before the date question is asked. A cancelled date question
    // opens nothing.
    if (carino <= 0 || !Ttarihsec::Sor(this, true, &t1, &t2))
        return;
    // Report 6 covers the single day t1, which is passed as both first and last day; t2 is not
    // used.
    const double gun = ClientDataSet::dateToDays(t1);
    RaporAc(6, carino, gun, gun, satici);
}

void Tseccari::CariAlSatTablosuSatcl1Click()
{
    QString satici;
    // The table is asked for the customer of the row the menu was opened on.
    const qint32 carino = odakliCari(&satici);
    QDate t1, t2;
    if (carino <= 0 || !Ttarihsec::Sor(this, false, &t1, &t2))
        return;
    // Report 7 covers the days from t1 to t2.
    RaporAc(7, carino, ClientDataSet::dateToDays(t1), ClientDataSet::dateToDays(t2), satici);
}

void Tseccari::CariTopluAlacakVadeleri1Click()
{
    QDate t1, t2;
    if (!Ttarihsec::Sor(this, true, &t1, &t2))
        return;
    const TSonucBilgisi &b = m_oturum->sbilgi();
    const double gun = ClientDataSet::dateToDays(t1);
    // Customer number 0 with t1 as both days. The salesperson name is FADI only when FMusteriTipi
    // is 1, otherwise ".".
    RaporAc(6, 0, gun, gun, b.FMusteriTipi == 1 ? b.FADI : u"."_s);
}

void Tseccari::RaporAc(int raporno, qint32 carino, double tarih1, double tarih2, const QString &saticiadi)
{
    // The path depends on the folder, the report number and the customer, and the download writes
    // there.
    const QString yol = RaporDosyaYolu(RaporKlasoru(), raporno, carino);
    // The session values are read here on the dialog and captured by value, so the call does not
    // touch the session later.
    const qint32 idno = m_oturum->sbilgi().FSirano;
    cagir(
        [=](TServerMethods1Client &c) {
            // BelgeIndirKaydet is given a fetch callback; RaporGetir reports the file's size
            // through `boy`.
            return BelgeIndirKaydet(yol, [&](qint64 &boy) {
                return c.RaporGetir(raporno, raporno, idno, carino, saticiadi, tarih1, tarih2, boy);
            });
        },
        [this](const BelgeSonucu &s) {
            const QString dosya = QDir::toNativeSeparators(s.yol);
            // Any detail is appended on its own line only when there is one.
            const QString ek = s.ayrinti.isEmpty() ? QString() : u"\n"_s + s.ayrinti;
            switch (s.durum) {
            case BelgeSonucu::Tamam:
                // RaporAcildi is emitted only when the shell opened the file.
                if (shellOpen(s.yol))
                    Q_EMIT RaporAcildi(s.yol);
                else
                    MesajGoster(u"Rapor dosyası açılamadı:\n"_s + dosya, MsgKind::Warning, MsgButton::Ok);
                break;
            case BelgeSonucu::Indirilemedi:
                // A report the server could not give opens nothing, without a message.
                break;
            case BelgeSonucu::KlasorYok:
                MesajGoster(u"Rapor için yazılabilir bir klasör bulunamadı."_s + ek, MsgKind::Warning, MsgButton::Ok);
                break;
            case BelgeSonucu::EskisiSilinemedi:
                MesajGoster(u"Rapor dosyası yenisiyle değiştirilemedi (başka bir programda açık olabilir):\n"_s + dosya + ek,
                            MsgKind::Warning, MsgButton::Ok);
                break;
            case BelgeSonucu::Yazilamadi:
                MesajGoster(u"Rapor dosyası yazılamadı:\n"_s + dosya + ek, MsgKind::Warning, MsgButton::Ok);
                break;
            }
        });
}

bool Tseccari::Ac(Oturum *oturum, QWidget *parent)
{
    Tseccari masa(oturum, parent);
    // Two calls of their own: a count that cannot be read does not keep the other from being tried.
    masa.SepetSayisiYaz();
    masa.TusSonuclari();
    // exec blocks until the dialog closes. Only CariSec accepts it, so true means a customer was
    // written into the session.
    return masa.exec() == QDialog::Accepted;
}

template <typename Is, typename Devam> void Tseccari::cagir(Is is, Devam devam, std::function<void()> sonunda)
{
    // The count rises before the call starts. bitti lowers it on both paths, as the error hook and
    // after the continuation, and runs `sonunda` before lowering it.
    ++m_bekleyen;
    auto bitti = [this, sonunda = std::move(sonunda)] {
        if (sonunda)
            sonunda();
        --m_bekleyen;
        Q_EMIT CagriBitti();
    };
    SunucuIsiAyari ayar;
    ayar.tekDeneme = true;
    ayar.hatali = bitti;
    SunucuIsi(
        *m_oturum, this, this, std::move(is),
        [devam = std::move(devam), bitti](auto sonuc) mutable {
            devam(std::move(sonuc));
            bitti();
        },
        ayar);
}

void Tseccari::SepetSayisiYaz()
{
    // The shared_ptr owns the session copy taken now. Copies of the lambda share it instead of
    // copying it again.
    cagir([kopya = std::shared_ptr<TSonucBilgisi>(m_oturum->kopya())](
              TServerMethods1Client &c) { return c.SepetSayisi(OturumKopyasi(*kopya)); },
          [this](qint32 n) { sepettus->setText(n < 1 ? QString() : sayacMetni(n)); });
}

void Tseccari::TusSonuclari()
{
    cagir(
        [kopya = std::shared_ptr<TSonucBilgisi>(m_oturum->kopya())](TServerMethods1Client &c) {
            // The result goes into a shared_ptr so the continuation can take it, and it is then
            // copied into m_tus.
            auto tus = std::make_shared<TTusSonuclari>();
            tus->Kopyala(c.TusSonuclariVer(OturumKopyasi(*kopya)));
            return tus;
        },
        [this](std::shared_ptr<TTusSonuclari> tus) {
            // m_tus keeps the last counts, and each of the six state buttons shows its own one.
            m_tus.Kopyala(tus.get());
            alinditus->setText(sayacMetni(m_tus.FAlindi));
            onaylanditus->setText(sayacMetni(m_tus.FOnaylandi));
            goruldutus->setText(sayacMetni(m_tus.FGoruldu));
            parcalihazirlandi->setText(sayacMetni(m_tus.FParcaliHazirlandi));
            hazirlanditus->setText(sayacMetni(m_tus.FHazirlandi));
            sevktus->setText(sayacMetni(m_tus.FSevkEdildi));
        });
}

void Tseccari::CariAraYaz()
{
    const QString aranan = CariAramaMetni(NEdit1->text());
    cagir(
        [kopya = std::shared_ptr<TSonucBilgisi>(m_oturum->kopya()), aranan](TServerMethods1Client &c) {
            return std::shared_ptr<ClientDataSet>(c.CariAra(OturumKopyasi(*kopya), aranan));
        },
        [this](std::shared_ptr<ClientDataSet> ds) { listeyiYukle(ds.get()); },
        [this] { aramaKutusunaDon(); });
}

void Tseccari::CariSepetYaz(int n)
{
    cagir(
        [kopya = std::shared_ptr<TSonucBilgisi>(m_oturum->kopya()), n](TServerMethods1Client &c) {
            return std::shared_ptr<ClientDataSet>(c.CariSepetVer(OturumKopyasi(*kopya), n));
        },
        [this](std::shared_ptr<ClientDataSet> ds) { listeyiYukle(ds.get()); },
        [this, n] {
            // Only the basket list returns focus to the search box; the state lists leave focus
            // where it is.
            if (n == 1)
                aramaKutusunaDon();
        });
}

void Tseccari::listeyiYukle(ClientDataSet *yeni)
{
    // A null result loads this empty set, so the rows of an earlier list never stay on show.
    ClientDataSet bos;
    // Updates are held while the content is swapped and numbers are formatted. Column widths are
    // fitted after the update ends.
    cxGrid1->beginUpdate();
    CARILER->takeContentFrom(yeni ? *yeni : bos);
    SayiFormatla(CARILER);
    cxGrid1->endUpdate();
    cxGrid1->bestFit();
    // A non-empty list focuses its first row. An empty one leaves the grid's focused row as it is,
    // and the card is shown for that row.
    if (CARILER->rowCount() > 0)
        cxGrid1->setFocusedRow(0);
    kart->goster(CARILER, cxGrid1->focusedRow());
}

void Tseccari::CariSec()
{
    const int row = cxGrid1->focusedRow();
    if (row < 0 || !CARILER->isActive() || row >= CARILER->rowCount())
        return;
    const int no = CARILER->fieldIndex(u"CARINO"_s);
    if (no < 0 || CARILER->isNull(row, no))
        return;
    const double carino = CARILER->doubleValue(row, no);
    // The negated test also turns away a NaN number, along with 0 and negatives.
    if (!(carino > 0))
        return;
    // Writes into the session record the opener owns. The opener reads it after exec returns
    // Accepted.
    TSonucBilgisi &bilgi = m_oturum->sbilgi();
    bilgi.FCARINO = qint32(carino);
    bilgi.Fcarikod = CariKarti::alanMetni(CARILER, row, u"CARIKOD"_s);
    bilgi.FCariAdi = CariKarti::alanMetni(CARILER, row, u"CARIADI"_s);
    accept();
}

void Tseccari::aramaKutusunaDon()
{
    NEdit1->selectAll();
    NEdit1->setFocus();
}

void Tseccari::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_yerlesti makes the placement happen on the first show only. Later shows keep whatever size
    // the user gave the dialog.
    if (m_yerlesti)
        return;
    m_yerlesti = true;
    if (QScreen *s = screen()) {
        const QRect alan = s->availableGeometry();
        // Fills the screen's available area less 50 pixels on each side.
        setGeometry(alan.left() + 50, alan.top() + 50, alan.width() - 100, alan.height() - 100);
    }
    NEdit1->setFocus();
}

bool Tseccari::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == NEdit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Both Return and the keypad Enter search. Returning true keeps the key from reaching the
        // box and the dialog.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CariAraYaz();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
