#include "account/bakiyelersekmesi.h"

#include "account/bakiyesiparisler.h"
#include "core/oturum.h"

#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

BakiyelerSekmesi::BakiyelerSekmesi(Oturum *oturum, QWidget *parent) : QWidget(parent), m_oturum(oturum)
{
    setObjectName(u"sTabbakiyeler"_s);
    auto *duzen = new QVBoxLayout(this);
    duzen->setContentsMargins(0, 0, 0, 0);
}

QString BakiyelerSekmesi::baslik()
{
    return u"Bakiyeler"_s;
}

void BakiyelerSekmesi::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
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
    delete m_pencere.data();
}

void BakiyelerSekmesi::Bosalt()
{
    const bool gorunur = m_pencere && isVisible();
    sTabbakiyelerHide();
    if (gorunur)
        sTabbakiyelerShow();
}

Tbakiyesiparisler *BakiyelerSekmesi::benimbakiyesiparisler() const
{
    return m_pencere.data();
}

bool BakiyelerSekmesi::yukleniyor() const
{
    return m_pencere && m_pencere->yukleniyor();
}
