/*
 * Runs the sign-in dialog in two background steps. Button1Click fetches the public IP address;
 * Devamet stores it and sends the sign-in call on a cloned connection. girisSonucu, back on the
 * user-interface thread, acts on the answer: it opens the update window or the request form, opens
 * the session with the optional desk choice, or re-enables the form for another try. Each
 * continuation holds the window through a QPointer and does nothing once it is gone, and the
 * destructor sets the shared cancel flag so that pending IP retries stop.
 */
#include "app/girisform.h"

#include "core/await.h"
#include "core/baglantiac.h"
#include "app/disip.h"
#include "app/dosyaindir.h"
#include "app/formistekyeni.h"
#include "app/girisayarlari.h"
#include "app/yaziayarlari.h"
#include "core/istasyon.h"
#include "core/kurulumayarlari.h"
#include "core/mesajgoster.h"
#include "core/oturum.h"
#include "core/sonlandir.h"
#include "desk/masakancalari.h"
#include "platform/sounds.h"
#include "platform/widgets/busyindicator.h"
#include "platform/widgets/upperlineedit.h"
#include "remote/baglantiu.h"
#include "remote/connection.h"
#include "remote/giris.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QGridLayout>
#include <QImage>
#include <QPaintEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSvgRenderer>

#include <exception>
#include <future>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Sent with the sign-in request; a server version other than this one opens the update window.
constexpr int kProgramVersiyonu = 3;

Tgirisform::MasaAcici &masaAcici()
{
    // By default this opens the desk's customer choice. A false result ends the process in
    // girisSonucu, and an empty function (set through setMasaAcici) skips the choice.
    static Tgirisform::MasaAcici a = [](Tgirisform *login, Oturum *oturum) {
        return GiristenSonraCariSec(login, oturum);
    };
    return a;
}

// The logo on its light card, as the window shows it: the logo's dark lettering sits on a light
// card, not on the dark blue. Safe on any thread (a picture, no widget).
QImage logoKartiCiz(qreal dpr)
{
    QSvgRenderer logo(u":/icons/logo.svg"_s);
    // An unreadable logo gives a null image, which paintEvent then does not draw.
    if (!logo.isValid())
        return {};
    // Example: a 400x100 logo scales to 220x55, so the card is 248x71 logical pixels, or 496x142
    // real pixels at ratio 2.
    const QSize ls = logo.defaultSize().scaled(220, 110, Qt::KeepAspectRatio);
    QImage kart((QSizeF(ls + QSize(28, 16)) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    kart.setDevicePixelRatio(dpr);
    kart.fill(Qt::transparent);
    QPainter p(&kart);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRoundedRect(QRectF(0, 0, ls.width() + 28, ls.height() + 16), 10, 10);
    logo.render(&p, QRectF(14, 8, ls.width(), ls.height()));
    return kart;
}

// The card drawn ahead on a second thread (Tgirisform::OnceHazirla); empty when not started or
// already taken by a window.
std::shared_future<QImage> &onceCizilenKart()
{
    static std::shared_future<QImage> kart;
    return kart;
}

// The window's background ("Image1"): a vertical gradient, the logo's card and the program's
// name, painted straight into the window (no full-size picture of its own to fill first).
class ArkaPlan : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(24, 56, 102));
        g.setColorAt(0.45, QColor(52, 104, 168));
        g.setColorAt(1, QColor(226, 234, 241));
        p.fillRect(rect(), g);
        // The card is fetched before the area check so that a ratio change is noticed on any
        // repaint.
        const QImage &kart = logoKarti();
        const QSizeF ks = kart.deviceIndependentSize();
        const QRectF yer((width() - ks.width()) / 2.0, 28, ks.width(), ks.height());
        // The busy animation below repaints only its own corner.
        if (!kart.isNull() && event->rect().intersects(yer.toAlignedRect()))
            p.drawImage(yer.topLeft(), kart);
        // The title band runs from y = 156 to 186, just above the panel, which starts at 200.
        const QRect baslik(0, 156, width(), 30);
        if (event->rect().intersects(baslik)) {
            p.setPen(Qt::white);
            QFont f(u"Tahoma"_s);
            f.setPixelSize(20);
            f.setBold(true);
            p.setFont(f);
            p.drawText(baslik, Qt::AlignCenter, u"Telmora Otomotiv B2B"_s);
        }
    }

private:
    // Made again when the window moves to a screen of another pixel ratio.
    const QImage &logoKarti()
    {
        const qreal dpr = devicePixelRatioF();
        // m_kartOrani starts at 0, so the first paint always enters this branch.
        if (m_kartOrani != dpr) {
            m_kartOrani = dpr;
            if (onceCizilenKart().valid())
                m_kart = std::exchange(onceCizilenKart(), {}).get();
            // A card drawn ahead for another pixel ratio is drawn again here.
            if (m_kart.isNull() || m_kart.devicePixelRatio() != dpr)
                m_kart = logoKartiCiz(dpr);
        }
        return m_kart;
    }

    qreal m_kartOrani = 0;   // the pixel ratio m_kart was made for
    QImage m_kart;
};

// Turns an exception into text for the sign-in error box; a non-standard exception gives a fixed
// text.
QString hataMetni(const std::exception_ptr &e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        return QString::fromUtf8(ex.what());
    } catch (...) {
        return u"Bilinmeyen hata"_s;
    }
}


} // namespace

// The sign-in's shared record: written by the background procedure, read by the continuation.
struct GirisGorevi {
    bool basarili = false;   // the sign-in call was answered
    QString hata;            // text of an error raised by the sign-in call
    TSonucBilgisi sonuc;     // Version and Varmi always; the account's record after a full success
    bool sifreDogru = false;
    // Set only when the answer also counted as a full success.
    bool aktif = false;
    QString token;
    std::optional<remote::KurulumOzeti> kurulum;   // published with a version answer
};

void Tgirisform::OnceHazirla()
{
    // Returns early while a card drawn ahead is waiting to be taken.
    if (onceCizilenKart().valid())
        return;
    // This is the application's ratio; logoKarti redraws the card if the window's screen differs.
    const qreal dpr = qGuiApp->devicePixelRatio();
    onceCizilenKart() = std::async(std::launch::async, [dpr] {
                            // The font database is read once for the whole program; the
                            // window's first text would otherwise wait for it.
                            YaziAyarlariniBekle();
                            QFontDatabase::families();
                            return logoKartiCiz(dpr);
                        }).share();
}

void Tgirisform::setMasaAcici(MasaAcici acici)
{
    masaAcici() = std::move(acici);
}

// m_bagim and m_bilgim point into the Oturum object, so it must outlive the window.
Tgirisform::Tgirisform(Oturum *oturum, QWidget *parent)
    : QDialog(parent), m_oturum(oturum), m_bagim(&oturum->bagc()), m_bilgim(&oturum->sbilgi()),
      m_iptal(std::make_shared<std::atomic_bool>(false))
{
    YaziAyarlariniBekle();
    setObjectName(u"girisform"_s);
    setWindowTitle(u"Giriş"_s);
    // A tool window (small title bar, fixed size); having no parent it keeps its own taskbar entry.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(368, 550);

    m_resim = new ArkaPlan(this);
    m_resim->setObjectName(u"Image1"_s);
    // The background is created first and fills the fixed-size window, so the widgets created
    // after it stack above it.
    m_resim->setGeometry(rect());

    auto *panel = new QWidget(this);
    panel->setObjectName(u"girispaneli"_s);
    panel->setGeometry(24, 200, 320, 340);
    panel->setAttribute(Qt::WA_TranslucentBackground);
    auto *lay = new QGridLayout(panel);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setVerticalSpacing(6);

    QFont etiketFont(u"Tahoma"_s);
    etiketFont.setPixelSize(13);
    etiketFont.setBold(true);

    auto *label1 = new QLabel(u" Kullanıcı Adı:"_s, panel);
    label1->setObjectName(u"Label1"_s);
    label1->setFont(etiketFont);
    m_adi = new UpperLineEdit(panel);
    m_adi->setObjectName(u"adi"_s);
    auto *label2 = new QLabel(u" Şifre:"_s, panel);
    label2->setObjectName(u"Label2"_s);
    label2->setFont(etiketFont);
    m_sifre = new UpperLineEdit(panel);
    m_sifre->setObjectName(u"sifre"_s);
    m_sifre->setEchoMode(QLineEdit::Password);
    for (QLineEdit *e : {m_adi, m_sifre}) {
        e->setMinimumHeight(28);
        // Enter in these fields is handled in eventFilter.
        e->installEventFilter(this);
    }

    m_hatirla = new QCheckBox(u"Beni hatırla"_s, panel);
    m_hatirla->setObjectName(u"benihatirla"_s);
    m_hatirla->setChecked(true);

    m_giris = new QPushButton(u"Giriş"_s, panel);
    m_giris->setObjectName(u"Button1"_s);
    // With autoDefault off, Enter does not click a button; eventFilter decides what Enter does.
    m_giris->setAutoDefault(false);
    m_vazgec = new QPushButton(u"Vazgeç"_s, panel);
    m_vazgec->setObjectName(u"Button2"_s);
    m_vazgec->setAutoDefault(false);
    m_animasyon = new BusyIndicator(panel);
    m_animasyon->setObjectName(u"RxGIFAnimator1"_s);
    m_animasyon->hide();

    auto *dugmeler = new QHBoxLayout;
    dugmeler->addWidget(m_giris, 1);
    dugmeler->addWidget(m_animasyon);
    dugmeler->addWidget(m_vazgec, 1);

    m_adres = new QLabel(panel);
    m_adres->setObjectName(u"RxLabel1"_s);
    m_adres->setAlignment(Qt::AlignCenter);
    m_adres->setWordWrap(true);
    m_adres->setText(m_kurulum.adresSatirlari.join(u'\n'));

    lay->addWidget(label1, 0, 0);
    lay->addWidget(m_adi, 1, 0);
    lay->addWidget(label2, 2, 0);
    lay->addWidget(m_sifre, 3, 0);
    lay->addWidget(m_hatirla, 4, 0);
    lay->addLayout(dugmeler, 5, 0);
    lay->setRowStretch(6, 1);
    lay->addWidget(m_adres, 7, 0);

    connect(m_giris, &QPushButton::clicked, this, &Tgirisform::Button1Click);
    // Vazgeç ends the process rather than only closing the dialog.
    connect(m_vazgec, &QPushButton::clicked, this, [] { Sonlandir(); });

    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());

    // The workstation ID goes into the sign-in request and into the request form's address.
    m_idsi = BilgisayarIdVer();
    AyarOku();
    m_adi->setFocus();
}

Tgirisform::~Tgirisform()
{
    *m_iptal = true;
}

void Tgirisform::AyarOku()
{
    const auto ayar = GirisAyarlari::oku(GirisAyarlari::dosyaYolu());
    if (!ayar)
        return;
    m_hatirla->setChecked(ayar->hatirla);
    if (ayar->hatirla) {
        m_adi->setText(ayar->isim);
        m_sifre->setText(ayar->sifre);
    }
}

void Tgirisform::AyarKaydet()
{
    GirisAyarlari::kaydet(GirisAyarlari::dosyaYolu(), {m_adi->text(), m_sifre->text(), m_hatirla->isChecked()});
}

bool Tgirisform::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Returning true keeps QDialog's own Enter handling from also acting on the key.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_adi) {
                if (m_adi->text().trimmed().isEmpty()) {
                    bosAlanUyarisi(m_adi, u"Lütfen kullanıcı adını giriniz !"_s);
                } else {
                    m_sifre->selectAll();
                    m_sifre->setFocus();
                }
                return true;
            }
            if (watched == m_sifre) {
                // Login is started only while the button is enabled, so Enter cannot start a
                // second sign-in during one in progress.
                if (m_sifre->text().trimmed().isEmpty())
                    bosAlanUyarisi(m_sifre, u"Lütfen kullanıcı şifresini giriniz !"_s);
                else if (m_giris->isEnabled())
                    Button1Click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tgirisform::bosAlanUyarisi(QLineEdit *alan, const QString &metin)
{
    playSystemSound(SystemSound::Hand);
    QMessageBox box(QMessageBox::Warning, windowTitle(), metin, QMessageBox::NoButton, this);
    box.setDefaultButton(box.addButton(u"Tamam"_s, QMessageBox::AcceptRole));
    box.exec();
    alan->selectAll();
    alan->setFocus();
}

void Tgirisform::animasyon(bool calisiyor)
{
    m_animasyon->setVisible(calisiyor);
}

void Tgirisform::Button1Click()
{
    m_giris->setText(u"Bağlanıyor..."_s);
    // The button stays disabled until Devamet or girisSonucu re-enables it for another try.
    m_giris->setEnabled(false);
    animasyon(true);

    struct IpGorevi {
        std::optional<QString> ip;
    };
    auto gorev = std::make_shared<IpGorevi>();
    const QUrl servis(m_kurulum.ipServisi);
    auto iptal = m_iptal;
    // No attempt limit is given, so the lookup retries until it succeeds or the window's
    // destructor cancels it.
    Async([gorev, servis, iptal] { gorev->ip = DisIpAl(servis, iptal.get()); })
        ->Await([self = QPointer<Tgirisform>(this), gorev] {
            if (!self)
                return;
            self->m_giris->setText(u"Giriş!"_s);
            self->animasyon(false);
            // A cancelled lookup gives nullopt, which becomes an empty string and leads to the
            // error in Devamet.
            self->Devamet(gorev->ip.value_or(QString()));
        });
}

void Tgirisform::Devamet(const QString &ip)
{
    // An empty address, whether from a failure or from an empty answer, stops the sign-in here.
    if (ip.trimmed().isEmpty()) {
        HataGoster(u"Bağlantı Kurulamıyor Lütfen Tekrar Deneyiniz !"_s);
        m_giris->setEnabled(true);
        return;
    }
    // The IP is stored in the session record before it is copied into the task's record.
    m_bilgim->FDisip = ip;
    m_kurulum.sunucuyaYonelt(*m_bagim);
    animasyon(true);

    auto gorev = std::make_shared<GirisGorevi>();
    // Starting from a copy of the current record keeps its fields when the answer brings no full
    // record.
    gorev->sonuc.Kopyala(*m_bilgim);
    // The shared_ptr takes ownership of the clone, so the background task uses its own connection.
    std::shared_ptr<DSConnection> klon(m_bagim->clone());
    const remote::GirisIstegi istek{m_idsi, m_adi->text(), m_sifre->text(), kProgramVersiyonu};
    const QUrl servis(m_kurulum.ipServisi);
    auto iptal = m_iptal;
    // GirisYap: the server checks version, workstation, name and password, in the login's order.
    Async([gorev, klon, istek, servis, iptal] {
        if (!BaglantiAc(*klon, false))
            return;
        try {
            remote::GirisCevabi cevap = remote::GirisYap(*klon, istek);
            if (cevap.basarili())
                gorev->sonuc.Kopyala(*cevap.bilgi);
            gorev->sonuc.FVersion = cevap.surum;
            gorev->sonuc.FVarmi = cevap.varmi;
            // The password field is cleared so that it is not kept in the session record.
            gorev->sonuc.FSIFRE.clear();
            gorev->sifreDogru = cevap.sifreDogru;
            gorev->aktif = cevap.aktif && cevap.basarili();
            gorev->token = cevap.token;
            gorev->kurulum = cevap.kurulum;
        } catch (...) {
            gorev->hata = hataMetni(std::current_exception());
            return;
        }
        // The connection is closed before the local details are gathered and before the second IP
        // lookup, which can take a long time.
        klon->close();
        gorev->sonuc.FBilgiSayarAdi = BilgisayarAdiVer();
        gorev->sonuc.FBilgisayarKullanici = KullaniciAdiVer();
        gorev->sonuc.FIcip = IcIpVer();
        gorev->sonuc.FBILGISAYARID = BilgisayarIdVer();
        // This lookup also retries without limit; when it is cancelled, the address found before
        // the sign-in is kept.
        gorev->sonuc.FDisip = DisIpAl(servis, iptal.get()).value_or(gorev->sonuc.FDisip);
        gorev->basarili = true;
    })->Await([self = QPointer<Tgirisform>(this), gorev] {
        if (self)
            self->girisSonucu(*gorev);
    });
}

void Tgirisform::girisSonucu(const GirisGorevi &gorev)
{
    animasyon(false);
    // A sign-in error is shown in its own box before the general failure message.
    if (!gorev.basarili) {
        if (!gorev.hata.isEmpty()) {
            QMessageBox box(QMessageBox::NoIcon, windowTitle(), gorev.hata, QMessageBox::NoButton, this);
            box.setDefaultButton(box.addButton(u"Tamam"_s, QMessageBox::AcceptRole));
            box.exec();
        }
        HataGoster(u"Bağlantı Kurulamadı !"_s);
        tekrarDene(m_adi);
        return;
    }
    // The record is replaced only after a completed call.
    m_bilgim->Kopyala(gorev.sonuc);

    if (m_bilgim->FVersion != kProgramVersiyonu) {
        Tdosyaindir indir(this, m_bilgim->FVersion, QUrl(m_kurulum.kurulumHost), gorev.kurulum);
        // Every outcome of the update window ends the process.
        indir.exec();
        return;   // the update window has ended the process
    }
    if (!m_bilgim->FVarmi) {
        Tformistekyeni istek(this);
        istek.setWindowTitle(u"Telmora Otomotiv B2B İstek Formu"_s);
        istek.sayfaAc(Tformistekyeni::istekAdresi(m_kurulum.webSitesi, m_idsi));
        istek.exec();
        // A workstation the server does not know only sees the form; the process then ends.
        Sonlandir();
        return;
    }
    // The server compared name and password (exactly, letter case included) and told the rest.
    if (gorev.sifreDogru) {
        // The settings are saved as soon as the password is correct, even when the account is not
        // active.
        AyarKaydet();
        // The server's aktif flag and the record's FAKTIF == 1 must both hold.
        if (gorev.aktif && m_bilgim->FAKTIF == 1) {
            // The session is marked open with the token before the desk choice can run.
            m_oturum->oturumAcildi(gorev.token);
            // Only customer types 1 and 2 go through the desk choice; other types close the dialog
            // right away.
            if (m_bilgim->FMusteriTipi == 1 || m_bilgim->FMusteriTipi == 2) {
                const MasaAcici &acici = masaAcici();
                if (acici && !acici(this, m_oturum)) {
                    Sonlandir();
                    return;
                }
            }
            accept();
            return;
        }
    }
    // A wrong password and an inactive account get the same message.
    MesajGoster(u"Kullanıcı Adı ve Şifre Hatalı Lütfen Tekrar Deneyiniz !"_s, MsgKind::Warning, MsgButton::Ok);
    tekrarDene(m_adi);
}

void Tgirisform::tekrarDene(QLineEdit *secilecek)
{
    // Re-enables the button that the click disabled and selects the given field for new input.
    m_giris->setEnabled(true);
    secilecek->selectAll();
    secilecek->setFocus();
}
