/*
 * Builds the order confirmation text and dialog: SiparisOzetiMetni turns an order summary into
 * aligned lines, and TONAYSIP shows that text above a red warning and a question, with Evet and
 * Hayır closing it as accepted or rejected. The caller fills the two labels before running the
 * dialog.
 */
#include "basket/onaysip.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QString SiparisOzetiMetni(const SiparisOzeti &o)
{
    // Each label part is padded to the same width, so with the fixed-pitch font of Label2 the
    // values start in one column; e.g. "Tutar    : " and "Açıklama : " are both eleven characters.
    const QStringList satirlar{
        u"Kullanıcı: "_s + o.kullanici,
        u"Cari     : "_s + o.cari,
        u"Teslim   : "_s + o.teslim,
        u"Kargo    : "_s + o.kargoTuru,
        u"Tutar    : "_s + o.tutar,
        u"Kargo    : "_s + o.kargoFirma,
        u"Açıklama : "_s + o.aciklama,
    };
    // Lines are joined with CR LF and no trailing separator, so seven lines give six breaks.
    return satirlar.join(u"\r\n"_s);
}

namespace {
// Asks for Courier New but also sets the typewriter hint and fixed pitch, so font matching can
// fall back to a monospaced family where that one is missing; the size is in pixels.
QFont sabitAralikli(int pikselBoyu)
{
    QFont f(u"Courier New"_s);
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPixelSize(pikselBoyu);
    f.setBold(true);
    return f;
}
} // namespace

TONAYSIP::TONAYSIP(QWidget *parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName(u"ONAYSIP"_s);
    setWindowTitle(u"Sipariş Onay"_s);
    setModal(true);

    Label2 = new QLabel(this);
    Label2->setObjectName(u"Label2"_s);
    Label2->setFont(sabitAralikli(16));
    // PlainText keeps order values such as the note from being read as rich text.
    Label2->setTextFormat(Qt::PlainText);

    Label3 = new QLabel(this);
    Label3->setObjectName(u"Label3"_s);
    Label3->setFont(sabitAralikli(16));
    Label3->setTextFormat(Qt::PlainText);
    Label3->setWordWrap(true);
    QPalette kirmizi = Label3->palette();
    kirmizi.setColor(QPalette::WindowText, Qt::red);
    Label3->setPalette(kirmizi);

    Label1 = new QLabel(u"Yukarıda bilgileri verilen siparişi onaylıyor musunuz ?"_s, this);
    Label1->setObjectName(u"Label1"_s);
    QFont soru = Label1->font();
    soru.setPixelSize(20);
    soru.setBold(true);
    Label1->setFont(soru);
    Label1->setAlignment(Qt::AlignCenter);

    Button1 = new QPushButton(u"Evet"_s, this);
    Button1->setObjectName(u"Button1"_s);
    Button2 = new QPushButton(u"Hayır"_s, this);
    Button2->setObjectName(u"Button2"_s);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto *alt = new QWidget(this);
    alt->setObjectName(u"Panel1"_s);
    auto *altDuzen = new QHBoxLayout(alt);
    altDuzen->addWidget(Button1);
    altDuzen->addStretch();
    altDuzen->addWidget(Button2);

    auto *duzen = new QVBoxLayout(this);
    duzen->addWidget(Label2);
    duzen->addWidget(Label3);
    duzen->addWidget(Label1);
    duzen->addWidget(alt);
    // SetFixedSize makes the window take its layout's size hint, so it grows to fit the summary
    // and cannot be resized by the user.
    duzen->setSizeConstraint(QLayout::SetFixedSize);
}
