/*
 * Hosts the balances window as an embedded child of this tab page. The window is built and loaded
 * when the page is shown, and let go when the page is hidden or the session's customer changes.
 * The QPointer m_pencere is the only link to it. Letting go either deletes the window at once or,
 * while it is busy, hides and detaches it and leaves its deletion to its Serbest signal.
 */
#include "account/bakiyelersekmesi.h"

#include "account/bakiyesiparisler.h"
#include "core/oturum.h"

#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

BakiyelerSekmesi::BakiyelerSekmesi(Oturum *oturum, QWidget *parent) : QWidget(parent), m_oturum(oturum)
{
    setObjectName(u"sTabbakiyeler"_s);
    auto *duzen = new QVBoxLayout(this);
    duzen->setContentsMargins(0, 0, 0, 0);
    connect(oturum, &Oturum::CariDegisti, this, &BakiyelerSekmesi::cariDegisti);
}

QString BakiyelerSekmesi::baslik()
{
    return u"Bakiyeler"_s;
}

void BakiyelerSekmesi::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Spontaneous show and hide events, such as the main window being minimised and restored, are
    // skipped; only real page switches build or let go of the window.
    if (!e->spontaneous())
        sTabbakiyelerShow();
}

void BakiyelerSekmesi::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    if (!e->spontaneous())
        sTabbakiyelerHide();
}

void BakiyelerSekmesi::sTabbakiyelerShow()
{
    // A second show must not stack another window or start another load.
    if (m_pencere)
        return;
    auto *w = new Tbakiyesiparisler(m_oturum, m_oturum->sbilgi().FCARINO, Tbakiyesiparisler::Acilis::Sekme, this);
    w->setGomulu(true);
    layout()->addWidget(w);
    m_pencere = w;
    w->show();
    w->BakiyeAlalim();
}

void BakiyelerSekmesi::sTabbakiyelerHide()
{
    birak();
}

void BakiyelerSekmesi::birak()
{
    Tbakiyesiparisler *w = m_pencere.data();
    // The pointer is cleared first, so yukleniyor(), benimbakiyesiparisler() and a later show see
    // no window even while a busy one waits to be deleted.
    m_pencere = nullptr;
    if (!w)
        return;
    if (!w->mesgul()) {
        delete w;
        return;
    }
    layout()->removeWidget(w);
    w->hide();
    // deleteLater rather than delete, because Serbest is emitted from inside the window's own
    // handlers.
    connect(w, &Tbakiyesiparisler::Serbest, w, &QObject::deleteLater);
}

void BakiyelerSekmesi::cariDegisti()
{
    // Visibility is read before birak() clears m_pencere.
    const bool gorunur = m_pencere && isVisible();
    birak();
    Q_EMIT BaslikDegisti(baslik());
    // Built again only if the tab is still shown once the change has been handled: the frame
    // usually moves to the stock list, and a load started here would be let go at once.
    if (gorunur)
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && !m_pencere)
                sTabbakiyelerShow();
        });
}

Tbakiyesiparisler *BakiyelerSekmesi::benimbakiyesiparisler() const
{
    return m_pencere.data();
}

bool BakiyelerSekmesi::yukleniyor() const
{
    return m_pencere && m_pencere->yukleniyor();
}
