/*
 * Sorts each key press in the watched box. Quick digits extend m_patlama and a slow digit starts
 * it afresh. Any other key clears it, after checking whether that key was a scanner's closing
 * Enter.
 */
#include "catalogue/barkodokuyucu.h"

#include <QKeyEvent>
#include <QLineEdit>

BarkodOkuyucu::BarkodOkuyucu(QLineEdit *kutu, int aralikMs, int enAzHane)
    : QObject(kutu), m_kutu(kutu), m_aralikMs(aralikMs), m_enAzHane(enAzHane)
{
    kutu->installEventFilter(this);
}

bool BarkodOkuyucu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_kutu || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *k = static_cast<QKeyEvent *>(event);
    const bool cabuk = m_sonTus.isValid() && m_sonTus.elapsed() <= m_aralikMs;
    m_sonTus.start();
    const QString metin = k->text();
    if (metin.size() == 1 && metin.front().isDigit() && !(k->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))) {
        m_patlama = cabuk ? m_patlama + metin : metin;
        return false;
    }
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    const QString patlama = std::exchange(m_patlama, QString());
    // Comparing with the box's text excludes digits typed after other text that was already there.
    if (enter && cabuk && patlama.size() >= m_enAzHane && m_kutu->text().trimmed() == patlama && m_kutu->isEnabled()) {
        Q_EMIT Okundu(patlama);
        return true;
    }
    return false;
}
