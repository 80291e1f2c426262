/*
 * Follows the last focused control inside one window through QApplication::focusChanged and an
 * event filter on that control. When the control is disabled, it is marked as waiting and later
 * focus moves within the window are ignored. When it is enabled again, geriVer returns the focus
 * to it. The object is a child of the window and is deleted with it.
 */
#include "app/odaktutucu.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

OdakTutucu::OdakTutucu(QWidget *pencere) : QObject(pencere), m_pencere(pencere)
{
    m_izleme = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *yeni) { odakDegisti(yeni); });
}

OdakTutucu::~OdakTutucu()
{
    disconnect(m_izleme);
}

void OdakTutucu::odakDegisti(QWidget *yeni)
{
    if (!yeni || yeni == m_son || !m_pencere->isAncestorOf(yeni))
        return;
    // While the control waits, the focus found elsewhere in the window is only where the window
    // put it.
    if (m_son && m_bekliyor && m_son->isVisible())
        return;
    if (m_son)
        m_son->removeEventFilter(this);
    m_son = yeni;
    m_bekliyor = false;
    yeni->installEventFilter(this);
}

bool OdakTutucu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_son && event->type() == QEvent::EnabledChange) {
        if (!m_son->isEnabled())
            m_bekliyor = true;
        else if (m_bekliyor)
            geriVer();
    }
    return false;
}

void OdakTutucu::geriVer()
{
    m_bekliyor = false;
    QWidget *modal = QApplication::activeModalWidget();
    // If another modal dialog or another window holds the input, the focus stays where it is.
    if (modal && modal != m_pencere)
        return;
    const QWidget *simdi = QApplication::focusWidget();
    if (simdi && simdi->window() != m_pencere)
        return;
    if (m_son->isVisible() && m_son != simdi)
        m_son->setFocus(Qt::OtherFocusReason);
}
