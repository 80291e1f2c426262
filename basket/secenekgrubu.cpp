/*
 * Radio-button group whose buttons are numbered by position in a QButtonGroup (0, 1, 2 in the
 * order added), while m_kimlikler keeps the server identifier of each at the same position;
 * idClicked is passed on as Tiklandi with that position.
 */
#include "basket/secenekgrubu.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

SecenekGrubu::SecenekGrubu(const QString &baslik, QWidget *parent)
    : QGroupBox(baslik, parent), m_grup(new QButtonGroup(this)), m_duzen(new QVBoxLayout(this))
{
    m_duzen->setContentsMargins(8, 4, 8, 4);
    m_duzen->setSpacing(2);
    // The stretch stays last: Ekle inserts each button before it, keeping the options packed at
    // the top.
    m_duzen->addStretch();
    connect(m_grup, &QButtonGroup::idClicked, this, &SecenekGrubu::Tiklandi);
}

void SecenekGrubu::Temizle()
{
    const QList<QAbstractButton *> dugmeler = m_grup->buttons();
    for (QAbstractButton *b : dugmeler) {
        m_grup->removeButton(b);
        delete b;
    }
    // Positions restart at 0 for the next Ekle, matching the emptied button group.
    m_kimlikler.clear();
}

void SecenekGrubu::Ekle(const QString &metin, int kimlik)
{
    auto *b = new QRadioButton(metin, this);
    b->setObjectName(objectName() + u"_"_s + QString::number(m_kimlikler.size()));
    m_grup->addButton(b, m_kimlikler.size());
    m_duzen->insertWidget(m_duzen->count() - 1, b);
    m_kimlikler << kimlik;
}

int SecenekGrubu::Sayi() const
{
    return m_kimlikler.size();
}

QString SecenekGrubu::Metin(int i) const
{
    QAbstractButton *b = m_grup->button(i);
    return b ? b->text() : QString();
}

int SecenekGrubu::Kimlik(int i) const
{
    // Out-of-range positions, including -1 for no selection, yield 0.
    return (i >= 0 && i < m_kimlikler.size()) ? m_kimlikler[i] : 0;
}

int SecenekGrubu::ItemIndex() const
{
    return m_grup->checkedId();
}

void SecenekGrubu::SetItemIndex(int i)
{
    if (QAbstractButton *b = m_grup->button(i)) {
        b->setChecked(true);
        return;
    }
    // Radio buttons of an exclusive group cannot be unchecked one by one.
    if (QAbstractButton *secili = m_grup->checkedButton()) {
        m_grup->setExclusive(false);
        secili->setChecked(false);
        m_grup->setExclusive(true);
    }
}
