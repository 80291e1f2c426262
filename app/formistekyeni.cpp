/*
 * Shows the request form page. sayfaAc stores the address and, in builds with an embedded browser,
 * loads it there. In builds without one, it shows the address in a read-only box and opens it
 * through the replaceable opener or the desktop's default browser.
 */
#include "app/formistekyeni.h"

#include "core/kurulumayarlari.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#ifdef TELMORA_HAVE_WEBENGINE
#include <QWebEngineView>
#endif

using namespace Qt::StringLiterals;

namespace {

// One opener is shared by all windows; while it is empty, QDesktopServices opens the address.
Tformistekyeni::Acici &acici()
{
    static Tformistekyeni::Acici a;
    return a;
}

} // namespace

void Tformistekyeni::setAcici(Acici a)
{
    acici() = std::move(a);
}

Tformistekyeni::Tformistekyeni(QWidget *owner) : QDialog(owner)
{
    setObjectName(u"formistekyeni"_s);
    resize(780, 555);

#ifdef TELMORA_HAVE_WEBENGINE
    auto *sitem = new QWebEngineView(this);
#else
    auto *sitem = new QWidget(this);
    auto *aciklama = new QLabel(u"İstek formu varsayılan web tarayıcınızda açıldı.\n"
                                "Tarayıcı açılmadıysa aşağıdaki adresi tarayıcınıza yazınız."_s,
                                sitem);
    aciklama->setObjectName(u"aciklama"_s);
    aciklama->setAlignment(Qt::AlignCenter);
    aciklama->setWordWrap(true);
    m_adresKutusu = new QLineEdit(sitem);
    m_adresKutusu->setObjectName(u"adres"_s);
    m_adresKutusu->setReadOnly(true);
    auto *tekrar = new QPushButton(u"Tarayıcıda Aç"_s, sitem);
    tekrar->setObjectName(u"tarayicidaac"_s);
    // The button reopens the last address given to sayfaAc.
    connect(tekrar, &QPushButton::clicked, this, [this] { sayfaAc(m_adres); });
    auto *sitemLay = new QVBoxLayout(sitem);
    sitemLay->addStretch(1);
    sitemLay->addWidget(aciklama);
    sitemLay->addWidget(m_adresKutusu);
    sitemLay->addWidget(tekrar, 0, Qt::AlignCenter);
    sitemLay->addStretch(1);
#endif
    // The name is set in both builds; the embedded-browser branch of sayfaAc finds the view by it.
    sitem->setObjectName(u"sitem"_s);

    auto *alt = new QWidget(this);
    alt->setObjectName(u"Panel1"_s);
    auto *kapat = new QPushButton(u"Kapat"_s, alt);
    kapat->setObjectName(u"Button1"_s);
    connect(kapat, &QPushButton::clicked, this, &QDialog::close);
    auto *altLay = new QHBoxLayout(alt);
    altLay->addStretch(1);
    altLay->addWidget(kapat);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(sitem, 1);
    lay->addWidget(alt);

    // Centres the window on the available area of its screen.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

QString Tformistekyeni::istekAdresi(const QString &webSitesi, const QString &bilgisayarId)
{
    // The workstation ID is appended as it is, right after "id=", with no encoding.
    return KurulumAyarlari::SiteAdresi(webSitesi, u"formmailgonder.aspx?carino=0&kullanici= &id="_s) + bilgisayarId;
}

void Tformistekyeni::sayfaAc(const QString &adres)
{
    m_adres = adres;
    // Tolerant parsing percent-encodes the blank after "kullanici=" on the wire only.
    const QUrl url(adres, QUrl::TolerantMode);
#ifdef TELMORA_HAVE_WEBENGINE
    findChild<QWebEngineView *>(u"sitem"_s)->setUrl(url);
#else
    m_adresKutusu->setText(adres);
    if (acici())
        acici()(url);
    else
        QDesktopServices::openUrl(url);
#endif
}
