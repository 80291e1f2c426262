/*
 * Shows the opening adverts in a dialog, one page at a time, and fetches each advert from the
 * server when it is asked for. Ac takes the session's connection and asks for page 1. REsimGoster
 * runs the fetch as a background task that fills a shared Sonuc; its continuation passes that
 * result to yuklendi, which draws the page, stores the count and action text, and turns paging
 * back on. The buttons and arrow keys change m_sirasi before the fetch starts, so the label moves
 * at once.
 */
#include "catalogue/acilisreklam.h"

#include "core/await.h"
#include "core/baglantiac.h"
#include "core/hexcoz.h"
#include "core/oturum.h"
#include "platform/jpegdecoder.h"
#include "platform/widgets/busyindicator.h"
#include "platform/widgets/iconassets.h"
#include "platform/widgets/picturebox.h"
#include "remote/mobilstokunit.h"
#include "remote/servermethods1client.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Hex text becomes bytes, and the bytes become a JPEG image. Text that does not decode, or decodes
// to no bytes, gives a null QImage, which callers treat as "no picture".
QImage ReklamResmi(const QString &hex)
{
    const std::optional<QByteArray> bytes = HexCoz(hex);
    if (!bytes || bytes->isEmpty())
        return {};
    return decodeJpeg(*bytes);
}

// The result of one background fetch: the task writes it, and it is read only after the task has
// ended.
struct Tacilisreklam::Sonuc {
    bool cagrildi = false; // the server answered
    qint32 adet = 0;
    bool var = false;      // an advert came with a picture that can be shown
    QString baslik, arama;
    QImage resim;
};

Tacilisreklam::Tacilisreklam(Oturum *oturum, QWidget *parent) : QDialog(parent), m_oturum(oturum)
{
    setObjectName(u"acilisreklam"_s);
    setWindowTitle(u"Duyuru"_s);
    initIconAssets();
    // Keys reach the window itself: no control takes the focus.
    setFocusPolicy(Qt::StrongFocus);

    Label1 = new QLabel(this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    QFont bf = Label1->font();
    bf.setBold(true);
    bf.setPixelSize(16);
    Label1->setFont(bf);

    cxImage1 = new PictureBox(this);
    cxImage1->setObjectName(u"cxImage1"_s);
    cxImage1->setCursor(Qt::PointingHandCursor);
    // Every control refuses focus, so Left, Right and every other key reach keyPressEvent rather
    // than a button or the slider.
    cxImage1->setFocusPolicy(Qt::NoFocus);
    cxImage1->setEnlarge(true);

    auto dugme = [this](const QString &ad, const QString &ikon, const QString &ipucu) {
        auto *b = new QToolButton(this);
        b->setObjectName(ad);
        b->setIcon(assetIcon(ikon));
        b->setIconSize({24, 24});
        b->setToolTip(ipucu);
        b->setFixedSize(49, 35);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    Button1 = dugme(u"Button1"_s, u"prev"_s, u"Önceki"_s);
    Button2 = dugme(u"Button2"_s, u"next"_s, u"Sonraki"_s);
    gifstokara = new BusyIndicator(this);
    gifstokara->setObjectName(u"gifstokara"_s);
    gifstokara->setFixedSize(35, 27);
    gifstokara->hide();
    Label2 = new QLabel(this);
    Label2->setObjectName(u"Label2"_s);
    Label2->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    cxImage1Zoom = new QSlider(Qt::Horizontal, this);
    cxImage1Zoom->setObjectName(u"cxImage1Zoom"_s);
    // Zoom in percent, from half size to double size; each change goes straight to the picture's
    // setZoom.
    cxImage1Zoom->setRange(50, 200);
    cxImage1Zoom->setValue(100);
    cxImage1Zoom->setFixedWidth(110);
    cxImage1Zoom->setToolTip(u"Yakınlaştır"_s);
    cxImage1Zoom->setFocusPolicy(Qt::NoFocus);
    connect(cxImage1Zoom, &QSlider::valueChanged, cxImage1, &PictureBox::setZoom);
    Button1xxx = new QPushButton(assetIcon(u"close"_s), u"Kapat"_s, this);
    Button1xxx->setObjectName(u"Button1xxx"_s);
    Button1xxx->setFixedWidth(131);
    Button1xxx->setFocusPolicy(Qt::NoFocus);
    Button1xxx->setAutoDefault(false);

    auto *alt = new QWidget(this);
    alt->setObjectName(u"Panel1"_s);
    alt->setFixedHeight(41);
    auto *altDuzen = new QHBoxLayout(alt);
    altDuzen->setContentsMargins(4, 3, 4, 3);
    altDuzen->addWidget(Button1);
    altDuzen->addWidget(Button2);
    altDuzen->addWidget(gifstokara);
    altDuzen->addWidget(Label2, 1);
    altDuzen->addWidget(cxImage1Zoom);
    altDuzen->addWidget(Button1xxx);

    auto *duzen = new QVBoxLayout(this);
    duzen->setContentsMargins(0, 10, 0, 0);
    duzen->setSpacing(10);
    duzen->addWidget(Label1);
    duzen->addWidget(cxImage1, 1);
    duzen->addWidget(alt);
    resize(606, 480);

    connect(Button1, &QToolButton::clicked, this, &Tacilisreklam::Button1Click);
    connect(Button2, &QToolButton::clicked, this, &Tacilisreklam::Button2Click);
    connect(Button1xxx, &QPushButton::clicked, this, &Tacilisreklam::Button1xxxClick);
    connect(cxImage1, &PictureBox::clicked, this, &Tacilisreklam::cxImage1Click);
}

Tacilisreklam::~Tacilisreklam() = default;

void Tacilisreklam::Ac()
{
    // Taken afresh on each Ac. A load already running keeps the connection it captured, because
    // the task holds its own copy of con.
    con = std::shared_ptr<DSConnection>(m_oturum->baglanti());
    m_sirasi = 1;
    REsimGoster(1);
}

bool Tacilisreklam::REsimGoster(int i)
{
    // Refused while a load runs, before Ac has supplied a connection, or for a page below 1.
    if (m_yukleniyor || !con || i < 1)
        return false;
    m_yukleniyor = true;
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    gifstokara->show();

    auto sonuc = std::make_shared<Sonuc>();
    Async([sonuc, con = con, i] {
        // If the connection cannot be opened, the task ends with an untouched result: cagrildi is
        // false and there is no picture, so the old count stays and the page shows empty.
        if (!BaglantiAc(*con, true))
            return;
        BaglantiKapatici kapat(con.get());
        try {
            TServerMethods1Client c(con.get());
            // The count is asked for before the advert, so it is known even when the advert itself
            // is missing.
            sonuc->adet = c.AcilisReklamAdet();
            sonuc->cagrildi = true;
            // Pages count from 1 and the server's index from 0, so page 1 asks for advert 0.
            if (const TAcilisEkran *e = c.AcilisREklamVer(i - 1)) {
                sonuc->resim = ReklamResmi(e->FResim);
                sonuc->var = !sonuc->resim.isNull();
                sonuc->baslik = e->FBaslik;
                sonuc->arama = e->FArama;
            }
        } catch (...) {
            // The window keeps what it showed.
        }
    })->Await([self = QPointer<Tacilisreklam>(this), sonuc, i] {
        // The QPointer is null once the window is destroyed, so a late result is dropped.
        if (self)
            self->yuklendi(i, *sonuc);
    });
    return true;
}

void Tacilisreklam::yuklendi(int i, const Sonuc &s)
{
    // Button2Click stops at m_adet, so with a count of 3 paging goes no further than page 3. A
    // call that got no answer keeps the old count.
    if (s.cagrildi)
        m_adet = s.adet;
    // The page moved before the load: an advert that is missing or cannot be shown leaves its page
    // empty (no picture, no action), and the paging goes on past it.
    if (i == m_sirasi) {
        Label1->setText(s.var ? s.baslik : QString());
        if (s.var)
            cxImage1->setPicture(s.resim);
        else
            cxImage1->clearPicture();
        m_arama = s.var ? s.arama : QString();
    }
    // Runs after every load, whether an advert was shown or not, so the busy indicator and the
    // buttons are always restored.
    sayfaYaz();
    m_yukleniyor = false;
    Button1->setEnabled(true);
    Button2->setEnabled(true);
    gifstokara->hide();
    Q_EMIT Yuklendi(s.var);
}

void Tacilisreklam::sayfaYaz()
{
    Label2->setText(QString::number(m_sirasi) + u" / "_s + QString::number(m_adet));
}

void Tacilisreklam::Button1Click()
{
    if (m_yukleniyor || m_sirasi <= 1)
        return;
    // The page number moves before the load, so the label shows the new page at once; sayfaYaz
    // runs again when the load ends.
    --m_sirasi;
    sayfaYaz();
    REsimGoster(m_sirasi);
}

void Tacilisreklam::Button2Click()
{
    // Until the first count arrives m_adet is 0, so Next is refused until a load has been
    // answered.
    if (m_yukleniyor || m_sirasi >= m_adet)
        return;
    ++m_sirasi;
    sayfaYaz();
    REsimGoster(m_sirasi);
}

void Tacilisreklam::Button1xxxClick()
{
    reject();
}

void Tacilisreklam::cxImage1Click()
{
    // An action text that is blank or only whitespace closes with Cancel; any other closes with
    // OK, and the caller reads arama().
    if (m_arama.trimmed().isEmpty())
        reject();
    else
        accept();
}

void Tacilisreklam::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        Button1Click();
        break;
    case Qt::Key_Right:
        Button2Click();
        break;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        // A modifier alone is no key yet.
        return;
    // Every other key, Escape and Enter included, closes the window with Cancel.
    default:
        reject();
        break;
    }
    event->accept();
}
