/*
 * Edits an order line's unit price and discount rate in a tool window, showing the resulting net
 * and VAT-included price as the user types. Each edit of either field goes through NetHesapla,
 * which also enables "Değiştir" and shows a red warning while gecerli fails. The button checks
 * gecerli again before accepting, so a caller reading _fiyat and _iskonto after an accept gets
 * valid values.
 */
#include "account/fiyatdegistir.h"

#include "platform/dataset/numberformat.h"
#include "platform/widgets/moneyedit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Places the edit with a "TL" label to its right; the edit takes all the extra width.
QWidget *tlKutusu(MoneyEdit *e, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(e, 1);
    l->addWidget(new QLabel(u"TL"_s, w));
    return w;
}
} // namespace

Tfiyatdegistir::Tfiyatdegistir(QWidget *parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(u"fiyatdegistir"_s);
    setWindowTitle(u"Fiyat Değiştir"_s);
    setSizeGripEnabled(true);

    _fiyat = new MoneyEdit(this);
    _fiyat->setObjectName(u"_fiyat"_s);
    _iskonto = new MoneyEdit(this);
    _iskonto->setObjectName(u"_iskonto"_s);
    LBLNET = new QLabel(this);
    LBLNET->setObjectName(u"LBLNET"_s);
    LABELKDV = new QLabel(this);
    LABELKDV->setObjectName(u"LABELKDV"_s);
    QFont kalin = LBLNET->font();
    kalin.setBold(true);
    kalin.setPixelSize(16);
    LBLNET->setFont(kalin);
    LABELKDV->setFont(kalin);
    uyari = new QLabel(this);
    uyari->setObjectName(u"uyari"_s);
    uyari->setWordWrap(true);
    QPalette kirmizi = uyari->palette();
    kirmizi.setColor(QPalette::WindowText, Qt::red);
    uyari->setPalette(kirmizi);

    auto *form = new QFormLayout;
    form->addRow(u"Fiyat:"_s, tlKutusu(_fiyat, this));
    form->addRow(u"İndirim Oranı %:"_s, tlKutusu(_iskonto, this));
    form->addRow(u"Net Fiyat:"_s, LBLNET);
    form->addRow(u"KDV Dahil Fiyat:"_s, LABELKDV);

    Button1 = new QPushButton(u"Değiştir"_s, this);
    Button1->setObjectName(u"Button1"_s);
    Button1->setDefault(true);
    Button2 = new QPushButton(u"Vazgeç"_s, this);
    Button2->setObjectName(u"Button2"_s);
    for (QPushButton *b : {Button1, Button2})
        b->setMinimumSize(110, 34);
    auto *dugmeler = new QHBoxLayout;
    dugmeler->addStretch(1);
    dugmeler->addWidget(Button1);
    dugmeler->addWidget(Button2);

    auto *duzen = new QVBoxLayout(this);
    duzen->addLayout(form);
    duzen->addWidget(uyari);
    duzen->addLayout(dugmeler);
    setMinimumWidth(380);

    // textEdited is emitted only for user typing, so programmatic changes such as setDegerler must
    // call NetHesapla themselves.
    connect(_fiyat, &QLineEdit::textEdited, this, &Tfiyatdegistir::NetHesapla);
    connect(_iskonto, &QLineEdit::textEdited, this, &Tfiyatdegistir::NetHesapla);
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (gecerli())
            accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfiyatdegistir::setDegerler(double fiyat, double iskonto)
{
    _fiyat->setValue(fiyat);
    _iskonto->setValue(iskonto);
    // Needed because setting values in code emits no textEdited. Without this call the labels and
    // the button would keep their previous state.
    NetHesapla();
}

double Tfiyatdegistir::net(double fiyat, double iskonto)
{
    // Example: a price of 200 at 15 % gives 200 - 15 × 200 / 100 = 170, shown VAT-included as 204.
    return iskonto > 0 ? fiyat - iskonto * fiyat / 100 : fiyat;
}

bool Tfiyatdegistir::gecerli() const
{
    const double f = _fiyat->hasValidNumber() ? _fiyat->value() : 0;
    // An unreadable rate becomes -1 so it fails the range check, while NetHesapla treats it as 0
    // for the preview.
    const double i = _iskonto->hasValidNumber() ? _iskonto->value() : -1;
    return f > 0 && i >= 0 && i <= 100;
}

void Tfiyatdegistir::NetHesapla()
{
    const double fiyat = _fiyat->hasValidNumber() ? _fiyat->value() : 0;
    // Unreadable fields count as 0 here, so the labels still show a figure while the warning
    // explains why the button is off.
    const double iskonto = _iskonto->hasValidNumber() ? _iskonto->value() : 0;
    const double n = net(fiyat, iskonto);
    LBLNET->setText(formatFloat(u"#,###,##00.00"_s, n, locale()));
    LABELKDV->setText(formatFloat(u"#,###,##00.00"_s, n * 1.2, locale()));
    const bool tamam = gecerli();
    Button1->setEnabled(tamam);
    uyari->setText(tamam ? QString() : u"Fiyat 0'dan büyük, indirim oranı 0 ile 100 arasında olmalıdır."_s);
}
