/*
 * Runs the announcements tab: a picture list whose rows hold an image, a title and an action text,
 * reloaded from the server each time the application shows the tab. Yukle gives SekmeYukleyici a
 * worker, which decodes the records into a shared vector, and a continuation, which rebuilds the
 * grid from that vector. A double-click or Enter on a row emits that row's action text.
 */
#include "catalogue/duyurularsekmesi.h"

#include "core/hexcoz.h"
#include "core/oturum.h"
#include "core/sekmeyukleyici.h"
#include "platform/grid/picturelistview.h"
#include "platform/jpegdecoder.h"
#include "remote/mobilstokunit.h"
#include "remote/servermethods1client.h"

#include <QKeyEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {
const QString kResim = u"cxGridduyuruBandedDuyuruduyuru"_s;
const QString kBaslik = u"cxGridduyuruBandedDuyurubaslik"_s;
const QString kArama = u"cxGridduyuruBandedDuyuruarama"_s;
} // namespace

// Stops at the first picture text that is not hexadecimal and returns false; the announcements
// before it are already in the vector. An empty picture text gives a row with no picture.
bool DuyurulariCoz(const TAcilisEkranlariki &kayit, std::vector<Duyuru> *duyurular)
{
    for (const TAcilisEkran &e : kayit.items()) {
        Duyuru d;
        d.baslik = e.FBaslik;
        d.arama = e.FArama;
        if (!e.FResim.isEmpty()) {
            const std::optional<QByteArray> bytes = HexCoz(e.FResim);
            if (!bytes)
                return false;
            d.resim = decodePicture(*bytes);
        }
        duyurular->push_back(std::move(d));
    }
    return true;
}

DuyurularSekmesi::DuyurularSekmesi(Oturum *oturum, QWidget *mesgul, QWidget *parent)
    : QWidget(parent), m_oturum(oturum)
{
    setObjectName(u"sTabSheetduyuru"_s);
    cxGridduyuru = new PictureListView(this);
    cxGridduyuru->setObjectName(u"cxGridduyuru"_s);
    cxGridduyuru->setColumnNames(kResim, {kBaslik, kArama});
    cxGridduyuru->setPictureWidth(605);
    cxGridduyuru->setRowHeight(405);
    cxGridduyuru->installEventFilter(this);
    connect(cxGridduyuru, &PictureListView::rowDoubleClicked, this,
            [this] { cxGridduyuruBandedDuyuruDblClick(); });

    m_yukleyici = new SekmeYukleyici(&oturum->bagc(), nullptr, nullptr, mesgul, this);
    // The loader reports failure and the signal reports success, so the flag is inverted.
    connect(m_yukleyici, &SekmeYukleyici::bitti, this, [this](bool basarisiz) { Q_EMIT Yuklendi(!basarisiz); });

    auto *duzen = new QVBoxLayout(this);
    duzen->setContentsMargins(0, 0, 0, 0);
    duzen->addWidget(cxGridduyuru);
}

QString DuyurularSekmesi::baslik()
{
    return u"Duyurular"_s;
}

bool DuyurularSekmesi::yukleniyor() const
{
    return m_yukleyici->yukleniyor();
}

bool DuyurularSekmesi::Yukle()
{
    if (yukleniyor())
        return false;
    // Filled on the worker, read by the continuation.
    auto gelen = std::make_shared<std::vector<Duyuru>>();
    auto alindi = std::make_shared<bool>(false);
    cxGridduyuru->setEnabled(false);
    // Repaints stay off until the continuation, so the grid is not redrawn while it is refilled.
    cxGridduyuru->setUpdatesEnabled(false);
    return m_yukleyici->baslat(
        [gelen, alindi](TServerMethods1Client &c) -> std::unique_ptr<ClientDataSet> {
            // alindi is set once this call returns, even with no record. If the call throws,
            // alindi stays false and the grid keeps its old rows.
            TAcilisEkranlariki *kayit = c.AcilisEkranlarVer2();
            *alindi = true;
            if (kayit && !DuyurulariCoz(*kayit, gelen.get()))
                throw std::runtime_error("announcement picture is not hexadecimal");
            // The rows travel in gelen, so the loader gets no dataset back.
            return nullptr;
        },
        [this, gelen, alindi](bool) {
            // The rows decoded before a failure stay, as they would have been added one by one.
            if (*alindi) {
                // With a null record the grid is only cleared and ends up empty.
                cxGridduyuru->clear();
                for (const Duyuru &d : *gelen) {
                    const int satir = cxGridduyuru->appendRow();
                    if (!d.resim.isNull())
                        cxGridduyuru->setPicture(satir, d.resim);
                    cxGridduyuru->setText(satir, kArama, d.arama);
                    cxGridduyuru->setText(satir, kBaslik, d.baslik);
                }
            }
            // Runs whatever the outcome flag says, so the grid is always re-enabled.
            cxGridduyuru->setUpdatesEnabled(true);
            cxGridduyuru->setEnabled(true);
        });
}

void DuyurularSekmesi::cxGridduyuruBandedDuyuruDblClick()
{
    const int satir = cxGridduyuru->focusedRow();
    // Ignored when no row has focus, or while a load may replace the rows.
    if (satir < 0 || yukleniyor())
        return;
    const QString arama = cxGridduyuru->text(satir, kArama);
    if (arama.trimmed().isEmpty())
        return;
    Q_EMIT EylemIstendi(arama);
}

void DuyurularSekmesi::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only a show the application makes, such as switching to the tab, reloads the list; a
    // spontaneous show from the window system does not.
    if (!event->spontaneous())
        Yukle();
}

bool DuyurularSekmesi::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cxGridduyuru && event->type() == QEvent::KeyPress) {
        const int tus = static_cast<QKeyEvent *>(event)->key();
        if (tus == Qt::Key_Return || tus == Qt::Key_Enter) {
            cxGridduyuruBandedDuyuruDblClick();
            // Enter is consumed even when the row has no action, so it goes no further.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
