/*
 * Builds the read-only account statement tab. It has a grid bound to the main window's dataset, a
 * context menu with one action and a button bar for Excel and PDF export. Each non-spontaneous
 * show starts a load through SekmeYukleyici. The load's server step fetches the statement and
 * fills BAKIYE and D with BakiyeHesapla before the rows reach the grid, and the buttons stay
 * disabled until the load finishes. Double-click, Enter and the menu action all go to H1Click,
 * which opens the invoice or collection behind the focused row, and every grid resize hands the
 * new width to KolonlariDagit.
 */
#include "account/cariekstresekmesi.h"

#include "account/ayrintifatura.h"
#include "account/ayrintitahsilat.h"
#include "account/ekstrekurallari.h"
#include "account/ekstrepdf.h"
#include "core/kurulumayarlari.h"
#include "core/oturum.h"
#include "core/sekmeyukleyici.h"
#include "platform/dataset/clientdataset.h"
#include "platform/grid/columnwidths.h"
#include "platform/grid/gridexport.h"
#include "platform/grid/gridview.h"
#include "remote/servermethods1client.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Prefix of every column name. The footer summaries name their columns as this prefix plus the
// field, e.g. "cxGridDBTableView4BORC", so both places must build names the same way.
const QString gorunum = u"cxGridDBTableView4"_s;

// One entry of the column table below. gorunur sets both the start visibility and whether the
// column is offered in the user's column list; agirlik becomes the column's weight; a right
// alignment also makes the column numeric.
struct EkstreKolonu {
    const char *alan;
    const char *baslik;   // nullptr: the field name
    bool gorunur;
    int agirlik;
    Qt::Alignment hiza;
};

// The statement grid's columns in order; the hidden ones are fixed (never offered to the user).
const EkstreKolonu ekstreKolonlari[] = {
    {"CARINO", nullptr, false, 0, {}},
    {"TARIH", "Tarih", true, 2, {}},
    {"TURADI", "Tür Adı", true, 3, {}},
    {"EVRAK", "Evrak No", true, 3, {}},
    {"BORC", "Borç", true, 2, Qt::AlignRight},
    {"ALACAK", "Alacak", true, 2, Qt::AlignRight},
    {"KUR", "Kur", true, 1, {}},
    {"BAKIYE", "Bakiye", true, 2, Qt::AlignRight},
    {"D", nullptr, true, 1, Qt::AlignHCenter},
    {"IDNO", nullptr, false, 0, {}},
    {"ACIKLAMA", "Açıklama", true, 5, {}},
};
} // namespace

CariEkstreSekmesi::CariEkstreSekmesi(Oturum *oturum, ClientDataSet *ekstre, QWidget *gifekstre, QWidget *parent)
    : QWidget(parent), m_oturum(oturum), m_ekstre(ekstre)
{
    setObjectName(u"sccariekstre"_s);

    cxGrid5 = new GridView(this);
    cxGrid5->setObjectName(u"cxGrid5"_s);
    cxGrid5->setReadOnly(true);
    cxGrid5->setRowSelect(true);
    cxGrid5->setIncrementalSearch(true);
    cxGrid5->setRowHeight(40);
    cxGrid5->setHeaderHeight(40);
    cxGrid5->setFilterButtonsVisible(true);
    cxGrid5->setCustomisationEnabled(true);
    // The rows stay in the order the running balance was computed in.
    cxGrid5->setSortingAllowed(false);
    // The columns must exist before the footer summaries that name them are set.
    kolonlariKur();
    cxGrid5->setFooterVisible(true);
    cxGrid5->setFooterSummaries({{gorunum + u"BORC"_s, SummaryKind::Sum, u"#,###,##0.00"_s},
                                 {gorunum + u"ALACAK"_s, SummaryKind::Sum, u"#,###,##0.00"_s}});
    // Lets this page see the grid's resize events; see eventFilter.
    cxGrid5->installEventFilter(this);

    popekstre = new QMenu(this);
    popekstre->setObjectName(u"popekstre"_s);
    H1 = popekstre->addAction(u"Hareket İncele"_s);
    H1->setObjectName(u"H1"_s);

    m_dugmeler = new QWidget(this);
    m_dugmeler->setObjectName(u"Panel7"_s);
    excelkaydet = new QPushButton(u"Excel Kaydet"_s, m_dugmeler);
    excelkaydet->setObjectName(u"excelkaydet"_s);
    excelkaydet->setMinimumHeight(34);
    ekstrepdf = new QPushButton(u"Ekstre PDF"_s, m_dugmeler);
    ekstrepdf->setObjectName(u"ekstrepdf"_s);
    ekstrepdf->setMinimumHeight(34);
    auto *dugmeDuzen = new QHBoxLayout(m_dugmeler);
    dugmeDuzen->setContentsMargins(4, 4, 4, 4);
    dugmeDuzen->addStretch(1);
    dugmeDuzen->addWidget(excelkaydet);
    dugmeDuzen->addWidget(ekstrepdf);

    auto *duzen = new QVBoxLayout(this);
    duzen->setContentsMargins(0, 0, 0, 0);
    duzen->setSpacing(0);
    duzen->addWidget(cxGrid5, 1);
    duzen->addWidget(m_dugmeler);

    cxGrid5->attachDataSet(m_ekstre);
    m_yukleyici = new SekmeYukleyici(&oturum->bagc(), m_ekstre, cxGrid5, gifekstre, this);
    m_yukleyici->setCariyeBagli(oturum);

    connect(H1, &QAction::triggered, this, &CariEkstreSekmesi::H1Click);
    connect(cxGrid5, &GridView::doubleClicked, this, [this] { H1Click(); });
    connect(cxGrid5, &GridView::activated, this, [this] { H1Click(); });
    connect(cxGrid5, &GridView::contextMenuRequested, this,
            [this](int, const QString &, const QPoint &yer) { popekstre->popup(yer); });
    connect(excelkaydet, &QPushButton::clicked, this, &CariEkstreSekmesi::ExcelKaydetClick);
    connect(ekstrepdf, &QPushButton::clicked, this, &CariEkstreSekmesi::EkstrePdfClick);
}

CariEkstreSekmesi::~CariEkstreSekmesi() = default;

QString CariEkstreSekmesi::baslik()
{
    return u"Cari Ekstre"_s;
}

void CariEkstreSekmesi::kolonlariKur()
{
    QList<GridColumn> kolonlar;
    for (const EkstreKolonu &k : ekstreKolonlari) {
        GridColumn c;
        c.fieldName = QLatin1String(k.alan);
        c.name = gorunum + c.fieldName;
        if (k.baslik)
            c.caption = QString::fromUtf8(k.baslik);
        // TARIH is the only date column; every other column starts as text. Right-aligned columns
        // become numbers below, so BORC, ALACAK and BAKIYE end as Number while KUR and D stay
        // Text.
        c.kind = c.fieldName == u"TARIH"_s ? ColumnKind::Date : ColumnKind::Text;
        c.visible = k.gorunur;
        // Hidden columns (CARINO, IDNO) are also left out of the list the user can choose columns
        // from. IDNO therefore stays hidden but is still readable by H1Click.
        c.listed = k.gorunur;
        c.weight = k.agirlik;
        c.alignment = k.hiza;
        // Plain text cells, the amounts as their display format shows them.
        if (k.hiza == Qt::AlignRight)
            c.kind = ColumnKind::Number;
        kolonlar << c;
    }
    cxGrid5->setColumns(kolonlar);
}

void CariEkstreSekmesi::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Spontaneous shows come from the window system, such as restoring a minimised window. Only
    // shows Qt generates itself, like switching to this tab, reload the statement.
    if (!e->spontaneous())
        sccariekstreShow();
}

bool CariEkstreSekmesi::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cxGrid5 && event->type() == QEvent::Resize)
        KolonlariDagit(cxGrid5, cxGrid5->width());
    return QWidget::eventFilter(watched, event);
}

bool CariEkstreSekmesi::yukleniyor() const
{
    return m_yukleyici->yukleniyor();
}

bool CariEkstreSekmesi::sccariekstreShow()
{
    const qint32 carino = m_oturum->sbilgi().FCARINO;
    // Shared by the last two callbacks: the finish callback stores the failure flag and the final
    // one emits it. The shared pointer keeps the flag alive for as long as the loader holds either
    // callback.
    auto basarisiz = std::make_shared<bool>(false);
    // Export is blocked while the rows are replaced. The finish callback re-enables the buttons
    // whether or not the load failed.
    m_dugmeler->setEnabled(false);
    // EkstreYukle: the running balance is written into the fresh rows before the loader applies
    // SayiFormatla and before they reach the grid.
    return m_yukleyici->baslat(
        [carino](TServerMethods1Client &istemci) {
            // Runs with the server client the loader supplies; a null dataset is returned
            // untouched, without a balance pass.
            std::unique_ptr<ClientDataSet> ds = istemci.CariEkstreVer(carino);
            if (ds)
                BakiyeHesapla(*ds);
            return ds;
        },
        [this, basarisiz](bool b) {
            *basarisiz = b;
            m_dugmeler->setEnabled(true);
        },
        [self = QPointer<CariEkstreSekmesi>(this), basarisiz] {
            if (self)
                Q_EMIT self->Yuklendi(*basarisiz);
        });
}

void CariEkstreSekmesi::H1Click()
{
    // Nothing opens while the page is disabled, while a load is replacing the rows, or while the
    // dataset is closed.
    if (!isEnabled() || m_yukleyici->yukleniyor() || !m_ekstre->isActive())
        return;
    const int satir = cxGrid5->focusedRow();
    // With no focused row the index is negative and is ignored, as is an index beyond the
    // dataset's rows.
    if (satir < 0 || satir >= m_ekstre->rowCount())
        return;
    const int tur = m_ekstre->fieldIndex(u"TURADI"_s);
    const int idno = m_ekstre->fieldIndex(u"IDNO"_s);
    // Without either field the row cannot be resolved to a document.
    if (tur < 0 || idno < 0)
        return;
    // IDNO is stored as a number and truncated to the integer document id, e.g. 1534.0 becomes
    // 1534.
    const qint32 id = static_cast<qint32>(m_ekstre->doubleValue(satir, idno));
    // A null kind becomes an empty string, which EvrakTuru maps to Yok. For example, "Tahsilat"
    // opens the collection window and "Satış Faturası" the invoice window.
    switch (EvrakTuru(m_ekstre->isNull(satir, tur) ? QString() : m_ekstre->textValue(satir, tur))) {
    case EvrakCinsi::Fatura:
        Tayrinti_fatura::FaturaAc(m_oturum, this, id);
        break;
    case EvrakCinsi::Tahsilat:
        Tayrinti_tahsilat::TahsilatAc(m_oturum, this, id);
        break;
    case EvrakCinsi::Yok:
        break;
    }
}

void CariEkstreSekmesi::ExcelKaydetClick()
{
    ExcelKaydet(cxGrid5, this);
}

void CariEkstreSekmesi::EkstrePdfClick()
{
    // The PDF header gets the session customer's code and name plus the installation's address
    // lines. The rows come from the grid as it is currently filtered.
    EkstrePdfBilgisi bilgi;
    bilgi.cariKod = m_oturum->sbilgi().Fcarikod;
    bilgi.cariAdi = m_oturum->sbilgi().FCariAdi;
    bilgi.adresSatirlari = KurulumAyarlari::ver().adresSatirlari;
    EkstrePdfKaydet(cxGrid5, bilgi, this);
}
