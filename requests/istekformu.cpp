/*
 * Base dialog giving request forms a send and a close button in one row, and a busy flag that
 * blocks sending and closing while a call runs.
 */
#include "requests/istekformu.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

IstekFormu::IstekFormu(QWidget *parent) : QDialog(parent)
{
    Button2 = new QPushButton(u"Gönder"_s, this);
    Button2->setObjectName(u"Button2"_s);
    // With autoDefault off, Enter in an edit presses neither button.
    Button2->setAutoDefault(false);
    Button1 = new QPushButton(u"Kapat"_s, this);
    Button1->setObjectName(u"Button1"_s);
    Button1->setAutoDefault(false);
    // The row has no parent here; the subclass places it through dugmeSatiri.
    m_dugmeler = new QHBoxLayout;
    m_dugmeler->addWidget(Button2);
    m_dugmeler->addStretch(1);
    m_dugmeler->addWidget(Button1);
    connect(Button1, &QPushButton::clicked, this, &IstekFormu::reject);
}

void IstekFormu::setMesgul(bool mesgul)
{
    m_mesgul = mesgul;
    Button2->setEnabled(!mesgul);
}

void IstekFormu::reject()
{
    // Escape and Kapat both land here, so neither closes a busy form.
    if (!m_mesgul)
        QDialog::reject();
}

void IstekFormu::closeEvent(QCloseEvent *event)
{
    if (m_mesgul) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
