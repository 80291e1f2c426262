/*
 * Implements the shared base of the catalogue list tabs. A subclass constructs it and then calls
 * gridKur, which creates the grid and the SekmeYukleyici that loads the tab's dataset with the
 * subclass's yukleme. Each non-spontaneous show starts a load; its continuation writes the row
 * count into the caption, lays out the columns and emits Yuklendi. Grid resizes re-run the layout
 * through the event filter, and a double-click or activation on a row passes it to
 * SepetSatiriIslemi with the tab's stock source.
 */
#include "catalogue/katalogsekmesi.h"

#include "catalogue/stokayarintiislem.h"
#include "catalogue/stoklistesikurallari.h"
#include "core/oturum.h"
#include "platform/dataset/clientdataset.h"
#include "platform/grid/columnwidths.h"
#include "platform/grid/gridview.h"
#include "platform/widgets/iconassets.h"

#include <QEvent>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

KatalogSekmesi::KatalogSekmesi(Oturum *oturum, ClientDataSet *veri, ClientDataSet *sepet, QWidget *mesgul,
                               StokKaynagi kaynak, const QString &sayac, QWidget *parent)
    : QWidget(parent), m_oturum(oturum), m_veri(veri), m_kaynak(kaynak), m_sayac(sayac), m_mesgul(mesgul)
{
    initIconAssets();
    // Basket line changes go through this helper, and its two signals are forwarded unchanged, so
    // the tab's owner connects only to the tab.
    satirIslemi = new SepetSatiriIslemi(oturum, sepet, this);
    connect(satirIslemi, &SepetSatiriIslemi::SepetDegisti, this, &KatalogSekmesi::SepetDegisti);
    connect(satirIslemi, &SepetSatiriIslemi::SepetYuklendi, this, &KatalogSekmesi::SepetYuklendi);
}

// Has to run before Yukle, yukleniyor, CiftTiklama or Duzenle: m_grid and m_yukleyici stay nullptr
// until here, and those methods dereference them.
void KatalogSekmesi::gridKur(const QString &ad, const QList<GridColumn> &kolonlar, const QString &sayacKolonu,
                             const QFont &yazi)
{
    m_grid = new GridView(this);
    m_grid->setObjectName(ad);
    m_grid->setReadOnly(true);
    m_grid->setRowSelect(true);
    m_grid->setIncrementalSearch(true);
    m_grid->setFilterButtonsVisible(true);
    m_grid->setCustomisationEnabled(true);
    m_grid->setHeaderHeight(40);
    m_grid->setRowHeight(60);
    m_grid->setGridFont(yazi);
    m_grid->setSelectionColor(StokSeciliRenk(), Qt::black);
    m_grid->setColumns(kolonlar);
    m_grid->setFooterVisible(true);
    // The footer shows a row count on the column named by sayacKolonu, for example
    // YeniSayacKolonu's cxGridDBColumn1.
    m_grid->setFooterSummaries({{sayacKolonu, SummaryKind::Count, {}}});
    m_grid->attachDataSet(m_veri);
    // Lets eventFilter see the grid's resize events.
    m_grid->installEventFilter(this);

    m_yukleyici = new SekmeYukleyici(&m_oturum->bagc(), m_veri, m_grid, m_mesgul, this);
    // Prices and counts are the customer's: another customer empties the list and its caption.
    m_yukleyici->setCariyeBagli(m_oturum);
    // mid(1) drops the first character of the suffix, so "=Yeni Stoklar" becomes the caption "Yeni
    // Stoklar" when the list is emptied.
    connect(m_yukleyici, &SekmeYukleyici::Bosaltildi, this, [this] { Q_EMIT BaslikDegisti(m_sayac.mid(1)); });
    // A double-click and activation (Enter) both go to the same handler.
    connect(m_grid, &GridView::doubleClicked, this, [this] { CiftTiklama(); });
    connect(m_grid, &GridView::activated, this, [this] { CiftTiklama(); });

    auto *duzen = new QVBoxLayout(this);
    duzen->setContentsMargins(0, 0, 0, 0);
    duzen->addWidget(m_grid);
}

bool KatalogSekmesi::yukleniyor() const
{
    return m_yukleyici->yukleniyor();
}

bool KatalogSekmesi::Yukle()
{
    // Returns baslat's result; the continuation runs when the load ends, whether it succeeded or
    // not. On success, for example, 42 rows with sayac "=Yeni Stoklar" give the caption "42=Yeni
    // Stoklar".
    return m_yukleyici->baslat(yukleme(), [this](bool basarisiz) {
        // After a failure the caption stays as it was.
        if (!basarisiz)
            Q_EMIT BaslikDegisti(QString::number(m_veri->rowCount()) + m_sayac);
        // Layout runs after every load, including a failed one.
        Duzenle();
        Q_EMIT Yuklendi(!basarisiz);
    });
}

void KatalogSekmesi::CiftTiklama()
{
    const int satir = m_grid->focusedRow();
    // No focused row gives -1. A double-click during a running load is also ignored, because the
    // dataset's rows may be replaced under the index.
    if (satir < 0 || yukleniyor())
        return;
    satirIslemi->KatalogdanSepeteEkle(m_veri, satir, m_kaynak);
}

void KatalogSekmesi::Duzenle()
{
    // Skipped while the grid is disabled or the tab hidden; the resize filter and each load's end
    // call it again.
    if (!m_grid->isEnabled() || !isVisible())
        return;
    const QScreen *ekran = screen();
    // On screens wider than 1152 pixels, the columns are spread over the grid's width. On narrower
    // or unknown screens, each column gets its best-fit width instead, inside one update batch.
    if (ekran && ekran->geometry().width() > 1152) {
        KolonlariDagit(m_grid, m_grid->width());
    } else {
        m_grid->beginUpdate();
        m_grid->bestFit();
        m_grid->endUpdate();
    }
}

void KatalogSekmesi::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example a restored window, so only
    // a real switch to the tab reloads it.
    if (!event->spontaneous())
        Yukle();
}

bool KatalogSekmesi::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::Resize)
        Duzenle();
    // The event is not consumed here, so the grid still handles its resize.
    return QWidget::eventFilter(watched, event);
}
