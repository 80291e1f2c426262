/*
 * Builds the basket line dialog in three stacked parts: a header of caption/value labels, an
 * expanding picture, and a bottom panel with the quantity box, the read-only money boxes and the
 * confirm and cancel buttons. Callers fill it with BaslikYaz and FiyatlariYaz before showing it.
 * The show handler computes the opening amount from kdvlifiyat and selects the quantity. After
 * that, quantity changes and key releases in the money boxes recompute the line amount from the
 * VAT-included box, and Enter in the quantity box goes to accept, which closes only on a valid
 * whole number.
 */
#include "catalogue/stokayarinti.h"

#include "core/mesajgoster.h"
#include "remote/yuvarla.h"
#include "platform/widgets/moneyedit.h"
#include "platform/widgets/picturebox.h"
#include "platform/widgets/wholenumberspinbox.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Text colour shared by every label made with etiket.
const QColor yaziRengi(67, 76, 88);

// Makes a Tahoma label of the given pixel size in yaziRengi; an empty ad leaves the object name
// unset, as for the header's caption labels.
QLabel *etiket(const QString &metin, int piksel, const QString &ad, QWidget *parent)
{
    auto *l = new QLabel(metin, parent);
    if (!ad.isEmpty())
        l->setObjectName(ad);
    QFont f(u"Tahoma"_s);
    f.setPixelSize(piksel);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, yaziRengi);
    l->setPalette(pal);
    return l;
}

QFont kutuYazisi()
{
    QFont f(u"Tahoma"_s);
    f.setPixelSize(20);
    return f;
}
} // namespace

Tstokayarinti::Tstokayarinti(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"stokayarinti"_s);
    setWindowTitle(u"Sepete Ekle"_s);
    resize(550, 631);

    // Header panel: five caption/value pairs.
    auto *ust = new QWidget(this);
    ust->setObjectName(u"Panel1"_s);
    ust->setFixedHeight(97);
    auto *ustDuzen = new QGridLayout(ust);
    ustDuzen->setContentsMargins(10, 4, 10, 4);
    ustDuzen->setVerticalSpacing(1);
    // Each entry pairs a caption with a pointer to the member that receives its value label, so
    // the loop fills all five header members.
    const struct { const char16_t *baslik; const char16_t *ad; QLabel **hedef; } basliklar[] = {
        {u"Barkod:", u"barkod", &barkod},         {u"Açıklama:", u"adi", &adi},
        {u"Finish Kod:", u"finishkod", &finishkod}, {u"Marka:", u"marka", &marka},
        {u"Model:", u"model", &model},
    };
    int satir = 0;
    for (const auto &b : basliklar) {
        // The caption goes in column 0, and the value label in column 1; the value label is plain
        // text, so markup in the data shows literally.
        ustDuzen->addWidget(etiket(QString::fromUtf16(b.baslik), 11, QString(), ust), satir, 0);
        *b.hedef = etiket(QString(), 11, QString::fromUtf16(b.ad), ust);
        (*b.hedef)->setTextFormat(Qt::PlainText);
        ustDuzen->addWidget(*b.hedef, satir, 1);
        ++satir;
    }
    // Column 1 takes the spare width, giving long descriptions room.
    ustDuzen->setColumnStretch(1, 1);

    Image1 = new PictureBox(this);
    Image1->setEnlarge(true);
    Image1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    Image1->setObjectName(u"Image1"_s);

    // Bottom panel: quantity, prices and amount, buttons on the right.
    auto *alt = new QWidget(this);
    alt->setObjectName(u"Panel2"_s);
    alt->setFixedHeight(190);
    auto *altDuzen = new QHBoxLayout(alt);
    auto *degerler = new QGridLayout;
    degerler->setVerticalSpacing(2);
    altDuzen->addLayout(degerler, 1);

    Label1 = etiket(u"Adet:"_s, 20, u"Label1"_s, alt);
    Label2 = etiket(u"Fiyat:"_s, 20, u"Label2"_s, alt);
    indirimoran = etiket(u"İndirim:"_s, 20, u"indirimoran"_s, alt);
    Label3 = etiket(u"KDV Dahil:"_s, 20, u"Label3"_s, alt);
    sLabel6 = etiket(u"Tutar:"_s, 20, u"sLabel6"_s, alt);

    // The box's minimum and maximum are what MiktarHatasi reports and what Miktar falls back to.
    adet = new WholeNumberSpinBox(1, 10000, 1, alt);
    adet->setObjectName(u"adet"_s);
    adet->setFont(kutuYazisi());
    QPalette adetPal = adet->palette();
    adetPal.setColor(QPalette::Base, QColor(246, 249, 251));
    adet->setPalette(adetPal);

    // Every money box starts read-only and is filtered so that its key releases recompute the
    // amount; FiyatlariYaz may make birimfiyat editable.
    auto paraKutusu = [&](const QString &ad) {
        auto *m = new MoneyEdit(alt);
        m->setObjectName(ad);
        m->setFont(kutuYazisi());
        m->setReadOnly(true);
        m->installEventFilter(this);
        return m;
    };
    birimfiyat = paraKutusu(u"birimfiyat"_s);
    indtutar = paraKutusu(u"indtutar"_s);
    kdvdahiltutar = paraKutusu(u"kdvdahiltutar"_s);
    geneltutar = paraKutusu(u"geneltutar"_s);

    // Caption/box pairs fill the value grid row by row, in display order.
    const QList<QPair<QLabel *, QWidget *>> satirlar{{Label1, adet}, {Label2, birimfiyat}, {indirimoran, indtutar},
                                                     {Label3, kdvdahiltutar}, {sLabel6, geneltutar}};
    for (int i = 0; i < satirlar.size(); ++i) {
        degerler->addWidget(satirlar[i].first, i, 0);
        degerler->addWidget(satirlar[i].second, i, 1);
    }

    ParcaliTus1 = new QPushButton(u"Sipariş ekle"_s, alt);
    ParcaliTus1->setObjectName(u"ParcaliTus1"_s);
    ParcaliTus2 = new QPushButton(u"Vazgeç"_s, alt);
    ParcaliTus2->setObjectName(u"ParcaliTus2"_s);
    for (QPushButton *b : {ParcaliTus1, ParcaliTus2}) {
        // Enter belongs to the quantity and price boxes, never to a default button.
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumHeight(50);
        b->setMinimumWidth(130);
    }
    auto *tuslar = new QVBoxLayout;
    tuslar->addStretch();
    tuslar->addWidget(ParcaliTus1);
    tuslar->addWidget(ParcaliTus2);
    tuslar->addStretch();
    altDuzen->addLayout(tuslar);

    auto *duzen = new QVBoxLayout(this);
    duzen->setContentsMargins(0, 0, 0, 0);
    duzen->setSpacing(0);
    duzen->addWidget(ust);
    duzen->addWidget(Image1, 1);
    duzen->addWidget(alt);

    // Confirm goes through the overridden accept, so an invalid quantity keeps the dialog open.
    connect(ParcaliTus1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ParcaliTus2, &QPushButton::clicked, this, &QDialog::reject);
    // Every change of the text, typed or stepped; a text that is not a whole number counts as the
    // minimum for the amount at once.
    connect(adet, &WholeNumberSpinBox::textChanged, this, &Tstokayarinti::adetChange);
    // The spin box's inner line edit receives the keys, so both it and the box are filtered;
    // eventFilter recognises the line edit by its parent.
    QLineEdit *adetYazisi = adet->findChild<QLineEdit *>();
    adet->installEventFilter(this);
    adetYazisi->installEventFilter(this);
    // Focus given to the dialog goes to the quantity box.
    setFocusProxy(adet);
}

void Tstokayarinti::BaslikYaz(const QString &barkodText, const QString &adiText, const QString &finishkodText,
                              const QString &markaText, const QString &modelText)
{
    barkod->setText(barkodText);
    adi->setText(adiText);
    finishkod->setText(finishkodText);
    marka->setText(markaText);
    model->setText(modelText);
}

void Tstokayarinti::FiyatlariYaz(const AyrintiFiyatlari &f)
{
    // Each optional caption replaces the constructor's text only when set. The basket line case
    // sets the title and button text, and the campaign cases set the price caption.
    if (f.pencereBasligi)
        setWindowTitle(*f.pencereBasligi);
    if (f.onayYazisi)
        ParcaliTus1->setText(*f.onayYazisi);
    if (f.fiyatBasligi)
        Label2->setText(*f.fiyatBasligi);
    if (f.indirimBasligi)
        indirimoran->setText(*f.indirimBasligi);
    birimfiyat->setValue(f.birimfiyat);
    indtutar->setValue(f.indtutar);
    kdvdahiltutar->setValue(f.kdvdahiltutar);
    kdvlifiyat = f.kdvlifiyat;
    // birimfiyat becomes editable only when the price table allows it.
    birimfiyat->setReadOnly(!f.birimFiyatDuzenlenir);
    // Blocks textChanged while the quantity is set, so adetChange does not recompute the amount
    // before showEvent writes the opening one.
    const QSignalBlocker sessiz(adet);
    adet->setValue(f.adet);
}

bool Tstokayarinti::MiktarOku(int *miktar) const
{
    bool ok = false;
    // typedNumber reports through ok whether the text is a whole number. miktar may be nullptr
    // when only validity is wanted, as in accept.
    const int n = adet->typedNumber(&ok);
    if (ok && miktar)
        *miktar = n;
    return ok;
}

QString Tstokayarinti::MiktarHatasi() const
{
    // The bounds are read from the box itself, so the message follows its range.
    return u"Adet yalnızca %1 ile %2 arasında bir tam sayı olabilir."_s.arg(adet->minimum()).arg(adet->maximum());
}

void Tstokayarinti::accept()
{
    // Only validity is checked here. On failure a warning is shown, focus goes back to the
    // quantity box, and the dialog stays open with the typed text.
    if (!MiktarOku(nullptr)) {
        MesajGoster(MiktarHatasi(), MsgKind::Warning, MsgButton::Ok);
        adet->setFocus();
        return;
    }
    QDialog::accept();
}

int Tstokayarinti::Miktar() const
{
    // Falls back to the minimum when the text is not a whole number, so an amount can still be
    // computed while the user types.
    return adet->valueOrMinimum();
}

void Tstokayarinti::TutarHesapla()
{
    // The amount is the VAT-included box times the quantity, rounded by Yuvarla: 3 × 12.50 gives
    // 37.50.
    geneltutar->setValue(Yuvarla(kdvdahiltutar->value() * Miktar()));
}

void Tstokayarinti::adetChange()
{
    // The opening amount is based on kdvlifiyat; from the first change on, on the VAT-included box.
    geneltutar->setValue(Yuvarla(Miktar() * kdvlifiyat));
    // TutarHesapla runs last, so its value is the one that remains in geneltutar.
    TutarHesapla();
}

void Tstokayarinti::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Opening amount, for example quantity 2 with kdvlifiyat 60 gives 120; it is written here
    // because FiyatlariYaz blocked the quantity's signal.
    geneltutar->setValue(Yuvarla(Miktar() * kdvlifiyat));
    adet->setFocus();
    // Selecting the text lets the first keystroke replace the quantity.
    adet->selectAll();
}

void Tstokayarinti::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    // Also runs on every reactivation, such as after a message box closes.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        adet->selectAll();
}

bool Tstokayarinti::eventFilter(QObject *watched, QEvent *event)
{
    // The inner line edit counts as the quantity box through its parent.
    const bool adetKutusu = watched == adet || watched->parent() == adet;
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Enter in the quantity box confirms the dialog, and the event is consumed.
        if (enter && adetKutusu) {
            accept();
            return true;
        }
        // Enter in the unit price box is swallowed, so it neither confirms nor reaches the box.
        if (enter && watched == birimfiyat)
            return true;
    } else if (event->type() == QEvent::KeyRelease && !adetKutusu) {
        // A key release in any money box recomputes the amount, including edits of birimfiyat; the
        // quantity box is excluded because its own text changes already do this.
        if (watched == birimfiyat || watched == indtutar || watched == kdvdahiltutar || watched == geneltutar)
            TutarHesapla();
    }
    return QDialog::eventFilter(watched, event);
}
