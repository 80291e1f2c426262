/*
 * Builds the "Bakiye Değiştir" tool dialog: plain-text labels that the caller fills from the
 * focused order line, and a whole-number box for the new balance. The caller sets the starting
 * value with setEskiBakiye before exec(). When the dialog shows, the box takes focus with its text
 * selected. "Değiştir" or Enter in the box accepts the dialog and "Vazgeç" rejects it. The caller
 * reads adet->value() only after an Accepted result.
 */
#include "account/bakiyedegistir.h"

#include "platform/widgets/wholenumberspinbox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

Tbakiyedegistir::Tbakiyedegistir(QWidget *parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(u"bakiyedegistir"_s);
    setWindowTitle(u"Bakiye Değiştir"_s);

    auto *form = new QFormLayout;
    // Each value label is parented to the dialog and shows plain text, so server strings such as
    // descriptions are never read as rich text. Word wrap lets a long description grow its row
    // instead of widening the dialog.
    auto deger = [this](const QString &ad) {
        auto *l = new QLabel(this);
        l->setObjectName(ad);
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        return l;
    };
    barkod = deger(u"barkod"_s);
    adi = deger(u"adi"_s);
    finishkod = deger(u"finishkod"_s);
    marka = deger(u"marka"_s);
    model = deger(u"model"_s);
    alinansiparis = deger(u"alinansiparis"_s);
    teslimedilen = deger(u"teslimedilen"_s);
    elimizde = deger(u"elimizde"_s);
    eskibakiye = deger(u"eskibakiye"_s);
    form->addRow(u"Barkod:"_s, barkod);
    form->addRow(u"Açıklama:"_s, adi);
    form->addRow(u"Finish Kod:"_s, finishkod);
    form->addRow(u"Marka:"_s, marka);
    form->addRow(u"Model:"_s, model);
    form->addRow(u"Alınan sipariş:"_s, alinansiparis);
    form->addRow(u"Teslim Edilen:"_s, teslimedilen);
    // The caption is kept as its own member so the caller can hide it together with `elimizde`
    // when the stock in hand must not be shown.
    elimizdeBaslik = new QLabel(u"Elimizde:"_s, this);
    elimizdeBaslik->setObjectName(u"Label8"_s);
    form->addRow(elimizdeBaslik, elimizde);
    form->addRow(u"Eski bakiye:"_s, eskibakiye);
    adet = new WholeNumberSpinBox(1, 1000, 1, this);
    adet->setObjectName(u"adet"_s);
    QFont buyuk = adet->font();
    buyuk.setPixelSize(18);
    adet->setFont(buyuk);
    // The filter sees key presses before the spin box does, so Enter is handled in eventFilter
    // below.
    adet->installEventFilter(this);
    form->addRow(u"Yeni bakiye:"_s, adet);

    Button1 = new QPushButton(u"Değiştir"_s, this);
    Button1->setObjectName(u"Button1"_s);
    Button2 = new QPushButton(u"Vazgeç"_s, this);
    Button2->setObjectName(u"Button2"_s);
    for (QPushButton *b : {Button1, Button2}) {
        // With no auto-default button, Enter is never routed to "Değiştir" by the dialog; only the
        // filter's number check can accept.
        b->setAutoDefault(false);
        b->setMinimumSize(110, 34);
    }
    auto *dugmeler = new QHBoxLayout;
    dugmeler->addStretch(1);
    dugmeler->addWidget(Button1);
    dugmeler->addWidget(Button2);

    auto *duzen = new QVBoxLayout(this);
    duzen->addLayout(form);
    duzen->addLayout(dugmeler);
    setMinimumWidth(420);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void Tbakiyedegistir::setEskiBakiye(double kalan)
{
    // A NaN or infinite balance starts at 1. Otherwise the balance is rounded and clamped: 2.6
    // gives 3, 0.4 rounds to 0 and is raised to 1, and 2500 is cut to 1000.
    const double yuvarlak = std::isfinite(kalan) ? std::round(kalan) : 1;
    adet->setValue(int(std::clamp(yuvarlak, double(adet->minimum()), double(adet->maximum()))));
}

void Tbakiyedegistir::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus and selection come after the base show so they act on a visible widget; the first
    // keystroke replaces the old balance.
    adet->setFocus();
    adet->selectAll();
}

bool Tbakiyedegistir::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == adet && event->type() == QEvent::KeyPress) {
        const int tus = static_cast<QKeyEvent *>(event)->key();
        if (tus == Qt::Key_Return || tus == Qt::Key_Enter) {
            bool ok = false;
            // Enter accepts only when typedNumber reports a number above 0. Either way the key is
            // consumed, so an empty or zero entry neither closes the dialog nor reaches it.
            const int n = adet->typedNumber(&ok);
            if (ok && n > 0)
                accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
