/*
 * Shows the customer's earlier orders in a grid that is reloaded on each non-spontaneous show
 * through SekmeYukleyici. Here the loader queues a newer load behind a running one and empties the
 * grid on a customer change. When a load ends, bitir refits the columns and, if YeniSiparis named
 * a just-sent order, brings that row into focus at the top. The context menu opens the focused
 * order's detail dialog through a server job, opens the order-balance and all-orders windows, or
 * places a repeat order, which reports through SepetDegisti.
 */
#include "account/oncekisiparislersekmesi.h"

#include "account/ayrintisiparis.h"
#include "account/bakiyesiparisler.h"
#include "account/siparisgridi.h"
#include "account/tekrarsiparis.h"
#include "account/tumsiparisler.h"
#include "core/oturum.h"
#include "core/sekmeyukleyici.h"
#include "core/sunucuisi.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasethelpers.h"
#include "platform/grid/gridview.h"
#include "remote/baglantiu.h"
#include "remote/servermethods1client.h"

#include <QMenu>
#include <QPointer>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString gorunum = u"cxGridDBTableView2"_s;

// sabit columns are kept out of the user's column list, and gorunur only sets the start
// visibility. For example, CARIKOD and CARIADI start hidden but can be shown by the user.
struct OncekiKolonu {
    const char *alan;
    const char *baslik;
    bool gorunur;
    bool sabit;
};

const OncekiKolonu kolonTablosu[] = {
    {"CARINO", nullptr, false, true},        {"IDNO", "Sipariş No", true, false},
    {"TARIH", "Tarih", true, false},          {"KUR", "Kur", false, true},
    {"KURTL", "Kur TL", false, true},         {"VERENIDNO", nullptr, false, true},
    {"KARGO", "Kargo Türü", true, false},     {"TESLIM", "Teslim", true, false},
    {"VEREN", "Veren", true, false},          {"CARIKOD", "Cari Kod", false, false},
    {"CARIADI", "Cari Adı", false, false},    {"VERGI", "Vergi Tutarı", true, false},
    {"NETTUTAR", "Net Tutar", true, false},   {"TUTAR", "Tutar", true, false},
    {"DURUM", "Durum", true, false},          {"KARGOADI", "Kargo Adı", true, false},
    {"VERENINNOTU", "Verenin Notu", true, false}, {"ALANNOTU", "Alanın Notu", true, false},
};
} // namespace

OncekiSiparislerSekmesi::OncekiSiparislerSekmesi(Oturum *oturum, ClientDataSet *oncekiler, QWidget *mesgul,
                                                 QWidget *parent)
    : QWidget(parent), m_oturum(oturum), m_oncekiler(oncekiler)
{
    setObjectName(u"sonceki"_s);

    cxGrid3 = new GridView(this);
    cxGrid3->setObjectName(u"cxGrid3"_s);
    cxGrid3->setReadOnly(true);
    cxGrid3->setRowSelect(true);
    cxGrid3->setIncrementalSearch(true);
    cxGrid3->setRowHeight(60);
    cxGrid3->setHeaderHeight(40);
    cxGrid3->setFilterButtonsVisible(true);
    cxGrid3->setCustomisationEnabled(true);
    kolonlariKur();
    cxGrid3->setFooterVisible(true);
    // The IDNO footer counts the orders, and the three amount columns are summed.
    cxGrid3->setFooterSummaries({{gorunum + u"IDNO"_s, SummaryKind::Count, {}},
                                 {gorunum + u"VERGI"_s, SummaryKind::Sum, u"#,###,##0.00"_s},
                                 {gorunum + u"NETTUTAR"_s, SummaryKind::Sum, u"#,###,##0.00"_s},
                                 {gorunum + u"TUTAR"_s, SummaryKind::Sum, u"#,###,##0.00"_s}});
    cxGrid3->attachDataSet(m_oncekiler);

    poponceki = new QMenu(this);
    poponceki->setObjectName(u"poponceki"_s);
    S1 = poponceki->addAction(u"Siparişi İncele"_s);
    S1->setObjectName(u"S1"_s);
    poponceki->addSeparator()->setObjectName(u"N1"_s);
    SipariBakiyeleriniz1 = poponceki->addAction(u"Sipariş Bakiyeleriniz"_s);
    SipariBakiyeleriniz1->setObjectName(u"SipariBakiyeleriniz1"_s);
    poponceki->addSeparator()->setObjectName(u"N2"_s);
    T1 = poponceki->addAction(u"Tüm Siparişler"_s);
    T1->setObjectName(u"T1"_s);
    poponceki->addSeparator()->setObjectName(u"N3"_s);
    TekrarSiparisVer1 = poponceki->addAction(u"Tekrar Sipariş Ver"_s);
    TekrarSiparisVer1->setObjectName(u"TekrarSiparisVer1"_s);

    auto *duzen = new QVBoxLayout(this);
    duzen->setContentsMargins(0, 0, 0, 0);
    duzen->addWidget(cxGrid3);

    m_yukleyici = new SekmeYukleyici(&oturum->bagc(), m_oncekiler, cxGrid3, mesgul, this);
    // Shown again while a load runs: the newest load follows.
    m_yukleyici->setSirala(true);
    m_yukleyici->setCariyeBagli(oturum);
    // The order just sent belongs to the previous customer.
    connect(m_yukleyici, &SekmeYukleyici::Bosaltildi, this, [this] { m_yeniSiparis = 0; });

    connect(S1, &QAction::triggered, this, &OncekiSiparislerSekmesi::S1Click);
    connect(SipariBakiyeleriniz1, &QAction::triggered, this, &OncekiSiparislerSekmesi::SipariBakiyeleriniz1Click);
    connect(T1, &QAction::triggered, this, &OncekiSiparislerSekmesi::T1Click);
    connect(TekrarSiparisVer1, &QAction::triggered, this, &OncekiSiparislerSekmesi::TekrarSiparisVer1Click);
    connect(cxGrid3, &GridView::doubleClicked, this, [this] { S1Click(); });
    connect(cxGrid3, &GridView::activated, this, [this] { S1Click(); });
    connect(cxGrid3, &GridView::contextMenuRequested, this,
            [this](int, const QString &, const QPoint &yer) { poponceki->popup(yer); });
}

QString OncekiSiparislerSekmesi::baslik()
{
    return u"Önceki Siparişler"_s;
}

void OncekiSiparislerSekmesi::kolonlariKur()
{
    QList<GridColumn> kolonlar;
    for (const OncekiKolonu &k : kolonTablosu) {
        GridColumn c;
        c.fieldName = QLatin1String(k.alan);
        c.name = gorunum + c.fieldName;
        if (k.baslik)
            c.caption = QString::fromUtf8(k.baslik);
        c.visible = k.gorunur;
        c.listed = !k.sabit;
        if (c.fieldName == u"VERENINNOTU"_s || c.fieldName == u"ALANNOTU"_s)
            c.wordWrap = true;
        kolonlar << c;
    }
    cxGrid3->setColumns(kolonlar);
}

void OncekiSiparislerSekmesi::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!e->spontaneous())
        soncekiShow();
}

bool OncekiSiparislerSekmesi::yukleniyor() const
{
    return m_yukleyici->yukleniyor();
}

void OncekiSiparislerSekmesi::soncekiShow()
{
    const qint32 carino = m_oturum->sbilgi().FCARINO;
    // The customer number is captured when the load starts, so the request always asks for the
    // customer current at that moment.
    m_yukleyici->baslat([carino](TServerMethods1Client &c) { return c.OncekiSiparisler(carino); },
                        [this](bool basarisiz) { bitir(basarisiz); });
}

void OncekiSiparislerSekmesi::bitir(bool basarisiz)
{
    // bestFit sizes every column to its content inside one update. The two word-wrapped note
    // columns are then fixed at 200, so long notes wrap instead of widening the grid.
    cxGrid3->beginUpdate();
    cxGrid3->bestFit();
    cxGrid3->setColumnWidth(gorunum + u"VERENINNOTU"_s, 200);
    cxGrid3->setColumnWidth(gorunum + u"ALANNOTU"_s, 200);
    cxGrid3->endUpdate();

    const int alan = m_oncekiler->isActive() ? m_oncekiler->fieldIndex(u"IDNO"_s) : -1;
    // Runs only after a successful load, with a pending order number and an IDNO field. If the
    // order is not among the rows, m_yeniSiparis stays set for the next load.
    if (!basarisiz && m_yeniSiparis > 0 && alan >= 0) {
        for (int r = 0; r < m_oncekiler->rowCount(); ++r) {
            // IDNO is stored as a number; for example, 4521.0 matches order 4521.
            if (qint32(m_oncekiler->doubleValue(r, alan)) != m_yeniSiparis)
                continue;
            const QList<int> sira = cxGrid3->shownRows();
            // If the new order is not the first shown row, filters are dropped and the rows are
            // sorted by TARIH descending, newest first.
            if (sira.isEmpty() || sira.first() != r) {
                cxGrid3->clearFilters();
                cxGrid3->sortBy(gorunum + u"TARIH"_s, Qt::DescendingOrder);
            }
            cxGrid3->setFocusedRow(r);
            cxGrid3->tableView()->scrollToTop();
            // Cleared so later reloads do not jump to the same order again.
            m_yeniSiparis = 0;
            break;
        }
    }
    // Emitted whether or not the load failed, after the focus handling.
    Q_EMIT Yuklendi(basarisiz);
}

void OncekiSiparislerSekmesi::YeniSiparis(qint32 idno)
{
    // The number is only stored here; the jump happens in bitir at the end of the next load.
    m_yeniSiparis = idno;
}

void OncekiSiparislerSekmesi::S1Click()
{
    // OdakSayisi gives the focused row's IDNO; zero or below means there is nothing to open.
    const qint32 idno = qint32(OdakSayisi(cxGrid3, "IDNO"));
    if (idno <= 0)
        return;
    const qint32 carino = m_oturum->sbilgi().FCARINO;
    // Both parts are shared pointers, so the result can be handed by value from the server step to
    // the dialog step.
    struct Siparis {
        std::shared_ptr<ClientDataSet> satirlar;
        std::shared_ptr<TSiparisDipAyrinti> dip;
    };
    SunucuIsi(
        *m_oturum, this, this,
        [carino, idno](TServerMethods1Client &c) {
            Siparis s;
            // The rows and the footer are both requested with the customer number and the order
            // number.
            s.satirlar = c.SiparisAyrintisi2(carino, idno);
            // The footer asked with the customer's own number, so the server checks the order is
            // this customer's. Without a footer the window still opens.
            try {
                if (const TSiparisDipAyrinti *d = c.SiparisAytintisiDip(carino, idno)) {
                    s.dip = std::make_shared<TSiparisDipAyrinti>();
                    // The returned footer is copied into an object this result owns, instead of
                    // keeping the client's pointer.
                    s.dip->Kopyala(*d);
                }
            } catch (const std::exception &) {
                s.dip.reset();
            }
            return s;
        },
        [this, idno](Siparis s) {
            // The dialog lives on the stack until exec returns. The lambda below that captures &d
            // therefore runs only while d exists, and its connection ends with d.
            Tayrinti_siparis d(window());
            d.idno = idno;
            d.cxGrid2->beginUpdate();
            if (s.satirlar) {
                // The rows are moved into the dialog's basket and formatted between beginUpdate
                // and endUpdate.
                d.sepet->takeContentFrom(*s.satirlar);
                SayiFormatla(d.sepet);
            }
            d.cxGrid2->endUpdate();
            if (s.dip)
                d.asagi->Kopyala(*s.dip);
            // SepetHesapla and DipYaz run only once both the rows and the footer are in place.
            d.SepetHesapla();
            d.DipYaz();
            d.Goster();
            connect(&d, &Tayrinti_siparis::TekrarSiparisIstendi, this,
                    [this, &d](qint32 no) { TekrarSiparisVer(no, &d); });
            d.exec();
        });
}

void OncekiSiparislerSekmesi::SipariBakiyeleriniz1Click()
{
    Tbakiyesiparisler::BakiyeSiparisleriAc(m_oturum, this);
}

void OncekiSiparislerSekmesi::T1Click()
{
    Ttumsiparisler::SiparisHareketAc(m_oturum, this, this, 0);
}

void OncekiSiparislerSekmesi::TekrarSiparisVer1Click()
{
    TekrarSiparisVer(qint32(OdakSayisi(cxGrid3, "IDNO")), this);
}

void OncekiSiparislerSekmesi::TekrarSiparisVer(qint32 idno, QWidget *bekleyen)
{
    ::TekrarSiparisVer(*m_oturum, this, bekleyen, idno, [this] { Q_EMIT SepetDegisti(); });
}
