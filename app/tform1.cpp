/*
 * Builds the main window from top to bottom: the header, an animated strip of zero height, the
 * search bar, the tab widget, the status legend and the marquee strip. The general menu comes
 * next, and baglantilariKur runs last to wire the tabs' signals to each other and to the window.
 * The session is prepared before the constructor body, taken over as a child, and handed to every
 * tab together with the datasets made here. Pictures are drawn on the first show rather than
 * during construction. Baslat then runs the modal login and the rest of the start-up. While the
 * session reports it is busy, MesgulKilidi objects lock the search bar and the tab bar.
 */
#include "app/tform1.h"

#include "account/bakiyelersekmesi.h"
#include "account/bakiyesiparisler.h"
#include "account/cariekstresekmesi.h"
#include "account/oncekisiparislersekmesi.h"
#include "account/tumsiparisler.h"
#include "app/anabilgi.h"
#include "app/girisform.h"
#include "app/musteritipi.h"
#include "app/odaktutucu.h"
#include "app/tembelikon.h"
#include "basket/sepetsekmesi.h"
#include "catalogue/aracfiltresi.h"
#include "catalogue/barkodokuyucu.h"
#include "catalogue/duyurularsekmesi.h"
#include "catalogue/hizlisiparis.h"
#include "catalogue/kampanyalisekmesi.h"
#include "catalogue/stoklistesikurallari.h"
#include "catalogue/stoklistesisekmesi.h"
#include "catalogue/yenilersekmesi.h"
#include "core/istasyon.h"
#include "core/kurulumayarlari.h"
#include "core/mesajgoster.h"
#include "core/modalbitince.h"
#include "core/sonlandir.h"
#include "core/sunucuisi.h"
#include "desk/raporform.h"
#include "desk/seccari.h"
#include "platform/dataset/clientdataset.h"
#include "platform/grid/gridview.h"
#include "platform/widgets/busyindicator.h"
#include "platform/widgets/gifanimator.h"
#include "platform/widgets/marqueelabel.h"
#include "platform/widgets/picturemarquee.h"
#include "platform/widgets/splitbutton.h"
#include "platform/widgets/statuslegend.h"
#include "platform/widgets/upperlineedit.h"
#include "platform/shell.h"
#include "requests/kullanicikayit.h"
#include "requests/mailform.h"
#include "requests/websitesi.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTableView>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The objectName lets later code find the label by name, as the header's lookups by name expect.
QLabel *etiket(const QString &ad, const QString &metin, QWidget *parent)
{
    auto *l = new QLabel(metin, parent);
    l->setObjectName(ad);
    return l;
}

// The icon is lazy, so the SVG is read only when the button is first painted.
QToolButton *hizliDugme(const QString &ad, const QString &ipucu, const QString &ikon, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(ad);
    b->setToolTip(ipucu);
    b->setIcon(TembelIkon(ikon));
    b->setIconSize({22, 22});
    b->setAutoRaise(true);
    b->setFixedWidth(40);
    return b;
}

// Draws an SVG centred in a transparent pixmap of the given size, keeping its aspect ratio; an
// invalid file gives a fully transparent pixmap. Example: a default size of 400x100 drawn into
// 220x90 scales to 220x55 and is placed at x 0, y (90-55)/2 = 17.5.
QPixmap svgResim(const QString &yol, QSize boy)
{
    QSvgRenderer r(yol);
    QPixmap pm(boy);
    pm.fill(Qt::transparent);
    if (r.isValid()) {
        QPainter p(&pm);
        const QSize s = r.defaultSize().scaled(boy, Qt::KeepAspectRatio);
        r.render(&p, QRectF((boy.width() - s.width()) / 2.0, (boy.height() - s.height()) / 2.0, s.width(), s.height()));
    }
    return pm;
}

} // namespace

Oturum *TForm1::OturumuHazirla(Oturum *oturum)
{
    // Step 5: the session record with the workstation identity.
    TSonucBilgisi &bilgi = oturum->sbilgi();
    bilgi.FBilgiSayarAdi = BilgisayarAdiVer();
    bilgi.FBilgisayarKullanici = KullaniciAdiVer();
    bilgi.FIcip = IcIpVer();
    bilgi.FBILGISAYARID = BilgisayarIdVer();
    // Steps 6 and 7; an https address may name another port.
    oturum->bagc().setPort(sunucuPortu);
    // This runs after setPort, so whatever port it sets replaces 9090.
    KurulumAyarlari::ver().sunucuyaYonelt(oturum->bagc());
    return oturum;
}

// Delegates so the session is fully prepared before any tab receives it; the other constructor
// then makes the window its parent.
TForm1::TForm1(QWidget *parent) : TForm1(OturumuHazirla(new Oturum), parent)
{
}

TForm1::TForm1(Oturum *oturum, QWidget *parent) : QMainWindow(parent), m_oturum(oturum)
{
    // From here the window owns the session, and Qt deletes it together with the window's other
    // children.
    m_oturum->setParent(this);
    setObjectName(u"Form1"_s);
    // Start-up steps 1-4: fields, captions. The message font is the message dialog's own.
    _acilisadet = 0;
    _acilisgoruldu = false;
    setWindowTitle(u"Telmora Otomotiv B2B Programı"_s);
    // The application title. The display name follows it without being set on its own, since a
    // set display name is appended to every window's caption by the platform.
    QCoreApplication::setApplicationName(u"Telmora Otomotiv B2B"_s);

    QFont f(u"Tahoma"_s);
    f.setPixelSize(13);
    f.setBold(true);
    setFont(f);
    resize(1350, 652);

    // Each dataset is parented to the window, so it lives for the whole run; several of them are
    // shared among the tabs created in sekmeleriKur.
    auto veriSeti = [this](const char *ad) {
        auto *ds = new ClientDataSet(this);
        ds->setObjectName(QLatin1String(ad));
        return ds;
    };
    m_stok = veriSeti("stok");
    m_sepet = veriSeti("sepet");
    m_kargo = veriSeti("kargo");
    m_oncekiler = veriSeti("ONCEKILER");
    m_ekstre = veriSeti("EKSTRE");
    m_yeniler = veriSeti("YENILER");
    m_kampstok = veriSeti("kampstok");

    auto *merkez = new QWidget(this);
    merkez->setObjectName(u"merkez"_s);
    auto *lay = new QVBoxLayout(merkez);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(basligiKur());
    // Its fixed height of 0 means the strip takes no room in the layout.
    auto *seritUst = new GifAnimator(merkez);
    seritUst->setObjectName(u"RxGIFAnimator2"_s);
    seritUst->setAutoHeight(true);
    seritUst->setCentre(true);
    seritUst->setFixedHeight(0);
    lay->addWidget(seritUst);
    lay->addWidget(aramaCubugunuKur());
    // With stretch factor 1 the tabs take all the height left over. At the initial 652 pixels that
    // is 652 - 100 - 35 - 27 - 40 = 450, the other rows being fixed.
    lay->addWidget(sekmeleriKur(), 1);
    auto *lejant = new StatusLegend(merkez);
    lejant->setObjectName(u"Panel3"_s);
    lejant->setFixedHeight(27);
    lay->addWidget(lejant);
    lay->addWidget(altSeridiKur());
    setCentralWidget(merkez);
    // This must follow basligiKur, because it attaches the menu to m_menuDugmesi.
    menuyuKur();

    // The action exists only after menuyuKur. Its caption, taken from the setup settings, is read
    // back by WebSitesiClick as the address to open.
    findChild<QAction *>(u"httpwwworvantacom1"_s)->setText(KurulumAyarlari::ver().webSitesi);
    // Runs last, because the connections use the tab pointers, the search bar controls, the menu
    // actions and the busy indicators created above.
    baglantilariKur();
    // The search box has the focus when the window opens.
    m_araedit->setFocus();
}

TForm1::~TForm1()
{
    // The controls go after this; their focus changes are nothing to follow any more.
    delete m_odakTutucu;
}

QWidget *TForm1::basligiKur()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(u"Panel1"_s);
    panel->setFixedHeight(100);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 255));
    panel->setPalette(pal);

    auto *logo = new QLabel(panel);
    logo->setObjectName(u"Image1"_s);
    // Left empty here; resimleriCiz fills it on the first show.
    m_logo = logo;
    logo->setFixedSize(230, 100);

    auto *bilgiler = new QWidget(panel);
    bilgiler->setObjectName(u"basliketiketleri"_s);
    auto *grid = new QGridLayout(bilgiler);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(4);
    m_kullanici = etiket(u"kullanicilbl"_s, {}, bilgiler);
    m_cariAdi = etiket(u"cariadilbl"_s, {}, bilgiler);
    m_satici = etiket(u"saticilbl"_s, {}, bilgiler);
    m_satici->setWordWrap(true);
    // Row i holds the caption "Label(i+1)" in column 0 and the value label in column 1, and column
    // 1 stretches to the free width. For example, row 2 gets Label3 "Temsilci: " beside saticilbl,
    // which wraps because AnaBilgiAl fills it with the name, phone and e-mail together.
    const QList<std::pair<QString, QLabel *>> ciftler{
        {u"Kullanıcı: "_s, m_kullanici}, {u"Firma: "_s, m_cariAdi}, {u"Temsilci: "_s, m_satici}};
    for (int i = 0; i < ciftler.size(); ++i) {
        auto *baslik = etiket(u"Label"_s + QString::number(i + 1), ciftler[i].first, bilgiler);
        baslik->setAlignment(Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(baslik, i, 0);
        grid->addWidget(ciftler[i].second, i, 1);
        ciftler[i].second->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    grid->setColumnStretch(1, 1);

    auto *banner = new GifAnimator(panel);
    banner->setObjectName(u"RxGIFAnimator1"_s);
    banner->setFixedSize(409, 100);
    banner->setStretch(true);
    banner->setCentre(true);
    m_banner = banner;

    // Its menu is attached later, in menuyuKur.
    m_menuDugmesi = new SplitButton(u"Menü"_s, panel);
    m_menuDugmesi->setObjectName(u"Button3"_s);
    m_menuDugmesi->setIcon(TembelIkon(u":/icons/menu.svg"_s));
    m_menuDugmesi->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_menuDugmesi->setIconSize({32, 32});
    m_menuDugmesi->setFixedSize(90, 80);

    auto *lay = new QHBoxLayout(panel);
    lay->setContentsMargins(0, 0, 6, 0);
    lay->addWidget(logo);
    lay->addWidget(bilgiler, 1);
    lay->addWidget(banner);
    lay->addWidget(m_menuDugmesi);
    return panel;
}

QWidget *TForm1::aramaCubugunuKur()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(u"Panel2"_s);
    panel->setFixedHeight(35);
    // Kept for mesgul, which locks the whole bar while the session is busy.
    m_aramaCubugu = panel;
    auto *lay = new QHBoxLayout(panel);
    lay->setContentsMargins(6, 2, 6, 2);
    lay->setSpacing(4);

    auto *ikon = new QLabel(panel);
    ikon->setObjectName(u"Image2"_s);
    m_araIkonu = ikon;
    ikon->setFixedWidth(20);
    auto *ara = new UpperLineEdit(panel);
    m_araedit = ara;
    ara->setObjectName(u"araedit"_s);
    QFont af = ara->font();
    af.setPixelSize(20);
    ara->setFont(af);
    ara->setFixedWidth(340);

    lay->addWidget(ikon);
    lay->addWidget(ara);
    m_ara = hizliDugme(u"SpeedButton2"_s, u"Ara"_s, u":/icons/search.svg"_s, panel);
    m_temizle = hizliDugme(u"SpeedButton1"_s, u"Temizle"_s, u":/icons/clear.svg"_s, panel);
    lay->addWidget(m_ara);
    lay->addWidget(m_temizle);
    m_aracFiltresi = new AracFiltresi(m_oturum, panel);
    lay->addWidget(m_aracFiltresi);
    m_musteriTus = new QPushButton(u"Başka Cari Seç"_s, panel);
    m_musteriTus->setObjectName(u"musteritus"_s);
    m_musteriTus->hide();
    lay->addWidget(m_musteriTus);
    // Six hidden indicators sit on the bar. sekmeleriKur finds five of them by objectName, so this
    // method must run first. The first one, gifstokara, is kept in m_gifstokara for the stock
    // search.
    for (const char *ad : {"gifstokara", "gifyeniler", "gifkampanyali", "gifduyuru", "gifekstre", "gifoncekiler"}) {
        auto *b = new BusyIndicator(panel);
        b->setObjectName(QLatin1String(ad));
        b->setFixedSize(28, 27);
        b->hide();
        lay->addWidget(b);
        if (!m_gifstokara)
            m_gifstokara = b;
    }
    lay->addStretch(1);
    return panel;
}

QWidget *TForm1::sekmeleriKur()
{
    m_sekmeler = new QTabWidget(this);
    m_sekmeler->setObjectName(u"sPageControl1"_s);
    m_sekmeler->setIconSize({24, 24});
    // The tabs are at least 120 x 50 and all fit beside each other at the design width (a tab bar
    // cannot wrap into rows); narrower, they shrink and elide their captions instead of scrolling.
    m_sekmeler->setUsesScrollButtons(false);
    m_sekmeler->setElideMode(Qt::ElideRight);
    // On the tab bar alone: a style sheet on the tab widget would restyle every page's widgets.
    m_sekmeler->tabBar()->setStyleSheet(u"QTabBar::tab { min-width: 120px; min-height: 50px; }"_s);
    // The stock list, new items and campaign tabs all receive m_sepet, so items added from any of
    // them land in the same basket dataset, which the basket tab shows.
    m_stokListesi = new StokListesiSekmesi(m_oturum, m_stok, m_sepet, this);
    m_sepetSekmesi = new SepetSekmesi(m_oturum, m_sepet, m_kargo, this);
    // Found by the names given in aramaCubugunuKur.
    m_cariEkstre = new CariEkstreSekmesi(m_oturum, m_ekstre, findChild<QWidget *>(u"gifekstre"_s), this);
    m_oncekiSekmesi =
        new OncekiSiparislerSekmesi(m_oturum, m_oncekiler, findChild<QWidget *>(u"gifoncekiler"_s), this);
    m_bakiyelerSekmesi = new BakiyelerSekmesi(m_oturum, this);
    m_yeniSekmesi = new YenilerSekmesi(m_oturum, m_yeniler, m_sepet, findChild<QWidget *>(u"gifyeniler"_s), this);
    m_kampanyaSekmesi =
        new KampanyaliSekmesi(m_oturum, m_kampstok, m_sepet, findChild<QWidget *>(u"gifkampanyali"_s), this);
    m_duyuruSekmesi = new DuyurularSekmesi(m_oturum, findChild<QWidget *>(u"gifduyuru"_s), this);
    // The list order is the tab order, with index 0 being the stock list made current below. Each
    // tab icon is lazy, so its SVG is read only when the tab bar paints it.
    const QList<std::tuple<QWidget *, QString, QString>> sekmeler{
        {m_stokListesi, StokListesiSekmesi::baslik(), u"tab-stock"_s},
        {m_sepetSekmesi, SepetSekmesi::baslik(), u"tab-basket"_s},
        {m_oncekiSekmesi, OncekiSiparislerSekmesi::baslik(), u"tab-orders"_s},
        {m_cariEkstre, CariEkstreSekmesi::baslik(), u"tab-statement"_s},
        {m_yeniSekmesi, YenilerSekmesi::baslik(), u"tab-new"_s},
        {m_kampanyaSekmesi, KampanyaliSekmesi::baslik(), u"tab-campaign"_s},
        {m_duyuruSekmesi, DuyurularSekmesi::baslik(), u"tab-announcements"_s},
        {m_bakiyelerSekmesi, BakiyelerSekmesi::baslik(), u"tab-balances"_s},
    };
    for (const auto &[sayfa, baslik, ikon] : sekmeler)
        m_sekmeler->addTab(sayfa, TembelIkon(u":/icons/"_s + ikon + u".svg"_s), baslik);
    m_sekmeler->setCurrentIndex(0);
    return m_sekmeler;
}

QWidget *TForm1::altSeridiKur()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(u"Panel5"_s);
    panel->setFixedHeight(40);
    auto *lay = new QVBoxLayout(panel);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    // The picture strip and the image start hidden, so only the 40-pixel text marquee fills the
    // 40-pixel panel.
    auto *resimSerit = new PictureMarquee(panel);
    resimSerit->setObjectName(u"RealTimeMarquee1"_s);
    resimSerit->setFixedHeight(0);
    resimSerit->hide();
    auto *resim = new QLabel(panel);
    resim->setObjectName(u"Image3"_s);
    resim->hide();
    auto *yazi = new MarqueeLabel(panel);
    yazi->setObjectName(u"kayanyazi"_s);
    yazi->setFixedHeight(40);
    QFont yf(u"Arial"_s);
    yf.setPixelSize(24);
    yazi->setFont(yf);
    yazi->setAutoFillBackground(true);
    QPalette pal = yazi->palette();
    pal.setColor(QPalette::Window, QColor(253, 253, 253));
    yazi->setPalette(pal);
    // The same near-white colour is given both through the palette and to the marquee itself.
    yazi->setBackgroundColor(QColor(253, 253, 253));
    yazi->setSpacing(5);

    lay->addWidget(resimSerit);
    lay->addWidget(resim);
    lay->addWidget(yazi);
    return panel;
}

void TForm1::menuyuKur()
{
    m_genelMenu = new QMenu(this);
    m_genelMenu->setObjectName(u"Genelmenu"_s);
    // Every action gets an objectName, so the constructor, WebSitesiClick and baglantilariKur can
    // find it with findChild.
    auto oge = [this](const QString &ad, const QString &baslik) {
        QAction *a = m_genelMenu->addAction(baslik);
        a->setObjectName(ad);
        return a;
    };
    m_hizliSiparis = oge(u"HizliSiparis"_s, u"Hızlı Sipariş"_s);
    m_hizliSiparis->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_hizliSiparis->setShortcutContext(Qt::WindowShortcut);
    addAction(m_hizliSiparis);   // the shortcut works while the menu is closed
    m_genelMenu->addSeparator();
    connect(oge(u"M1"_s, u"Mail Gönder"_s), &QAction::triggered, this, &TForm1::M1Click);
    m_genelMenu->addSeparator();
    connect(oge(u"N4"_s, u"Şifre Değiştirme İsteği"_s), &QAction::triggered, this, &TForm1::N4Click);
    m_genelMenu->addSeparator();
    // Created with no caption. The constructor sets the configured web address as its text, and
    // WebSitesiClick turns that text back into a URL.
    connect(oge(u"httpwwworvantacom1"_s, QString()), &QAction::triggered, this, &TForm1::WebSitesiClick);
    m_genelMenu->addSeparator();
    QAction *cikis = oge(u"G1"_s, u"Çıkış"_s);
    connect(cikis, &QAction::triggered, this, &QWidget::close);
    m_genelMenu->addSeparator();
    // Hidden here; baglantilariKur connects it by its name R1.
    oge(u"R1"_s, u"Raporlar"_s)->setVisible(false);
    m_menuDugmesi->setMenu(m_genelMenu);
    // The button's face opens the menu as its arrow does.
    connect(m_menuDugmesi, &QToolButton::clicked, m_menuDugmesi, &QToolButton::showMenu);
}

void TForm1::baglantilariKur()
{
    // The search bar drives the stock list.
    m_araedit->setTypedCharacterMapping([](QChar c) { return QString(AraHarfCevir(c)); });
    // The window filters the box's events. Return and Enter search, Down moves to the results, and
    // re-enabling the box runs a search held in m_bekleyenArama.
    m_araedit->installEventFilter(this);
    connect(m_ara, &QToolButton::clicked, this, &TForm1::aramaBaslat);
    // A scanner's code opens the line dialog of its item; a vehicle chosen narrows the searches.
    connect(new BarkodOkuyucu(m_araedit), &BarkodOkuyucu::Okundu, this, [this](const QString &kod) {
        if (m_araedit->isEnabled())
            m_stokListesi->BarkodAra(kod);
    });
    connect(m_aracFiltresi, &AracFiltresi::FiltreDegisti, this, [this](const QString &marka, const QString &model) {
        m_stokListesi->AracFiltresiKoy(marka, model);
        // A vehicle change searches again only when there is text in the box or a brand was
        // chosen; clearing the filter with an empty box just stores the empty filter.
        if (!m_araedit->text().trimmed().isEmpty() || !marka.isEmpty())
            aramaBaslat();
    });
    connect(m_temizle, &QToolButton::clicked, this, [this] {
        // Ignored while a search runs.
        if (!m_araedit->isEnabled())
            return;
        m_stokListesi->Temizle();
        m_sekmeler->setCurrentWidget(m_stokListesi);
        m_araedit->clear();
        aramaKutusunaDon();
    });
    connect(m_stokListesi, &StokListesiSekmesi::AramaBasladi, this, [this] {
        // Disabling the box is the "search running" mark that aramaBaslat, the barcode handler,
        // the clear button and DuyuruEylemi all check.
        m_araedit->setEnabled(false);
        m_gifstokara->show();
        if (m_sekmeler->currentWidget() != m_stokListesi)
            m_sekmeler->setCurrentWidget(m_stokListesi);
    });
    connect(m_stokListesi, &StokListesiSekmesi::AramaBitti, this, [this] {
        // Enabling the box first raises the EnabledChange that eventFilter uses to queue a pending
        // announcement search.
        m_araedit->setEnabled(true);
        aramaKutusunaDon();
        m_gifstokara->hide();
    });
    // Enter on a stock row does what a double-click does.
    connect(m_stokListesi->cxGrid1, &GridView::activated, m_stokListesi,
            [this] { m_stokListesi->cxGrid1DBTableView1DblClick(); });

    // Captions.
    connect(m_stokListesi, &StokListesiSekmesi::BaslikDegisti, this,
            [this](const QString &b) { sekmeBasligi(m_stokListesi, b); });
    connect(m_sepetSekmesi, &SepetSekmesi::BaslikDegisti, this,
            [this](const QString &b) { sekmeBasligi(m_sepetSekmesi, b); });

    // A line added or changed from a catalogue list reloads the basket.
    connect(m_stokListesi, &StokListesiSekmesi::SepetDegisti, m_sepetSekmesi, [this] { m_sepetSekmesi->SepetYukle(); });
    connect(m_stokListesi, &StokListesiSekmesi::SepetYuklendi, m_sepetSekmesi, &SepetSekmesi::SepetGoster);
    connect(m_sepetSekmesi, &SepetSekmesi::AramaKutusunaDon, this, [this] {
        if (m_araedit->isEnabled())
            aramaKutusunaDon();
    });
    // The order just sent comes first in the previous orders; a reorder reloads the basket.
    connect(m_sepetSekmesi, &SepetSekmesi::SiparisGonderildi, m_oncekiSekmesi, &OncekiSiparislerSekmesi::YeniSiparis);
    connect(m_oncekiSekmesi, &OncekiSiparislerSekmesi::SepetDegisti, m_sepetSekmesi, [this] { m_sepetSekmesi->SepetYukle(); });

    // The quick order window; what it adds reloads the basket.
    connect(m_hizliSiparis, &QAction::triggered, this, [this] {
        if (sunucuBekleniyor())
            return;
        Thizlisiparis pencere(m_oturum, this);
        connect(&pencere, &Thizlisiparis::SepetDegisti, m_sepetSekmesi, [this] { m_sepetSekmesi->SepetYukle(); });
        pencere.exec();
        aramaKutusunaDon();
    });

    // The order history and the balances, from the stock list's menu and from the desk.
    connect(m_stokListesi, &StokListesiSekmesi::SiparisleriGoster, this,
            [this](qint32 stokno) { Ttumsiparisler::SiparisHareketAc(m_oturum, this, m_stokListesi, stokno); });
    connect(m_stokListesi, &StokListesiSekmesi::BakiyeleriGoster, this,
            [this] { Tbakiyesiparisler::BakiyeSiparisleriAc(m_oturum, this); });
    connect(m_oturum, &Oturum::BakiyelerIstendi, this,
            [this](QWidget *sahip, qint32 carino) { Tbakiyesiparisler::MasadanAc(m_oturum, sahip, carino); });

    // Another customer: the header and the basket follow. Every list of the previous customer
    // (stock list, basket, new and campaign items, previous orders, statement, balances) was
    // emptied already by its own loader, which drops that customer's late answers too.
    connect(m_musteriTus, &QPushButton::clicked, this, &TForm1::BaskaCariSec);
    // A new customer refreshes the header labels, reloads the basket and brings the stock list
    // forward.
    connect(m_oturum, &Oturum::CariDegisti, this, [this] {
        AnaBilgiAl();
        m_sepetSekmesi->SepetYukle();
        if (m_sekmeler->currentWidget() != m_stokListesi)
            m_sekmeler->setCurrentWidget(m_stokListesi);
        aramaKutusunaDon();
    });
    connect(m_bakiyelerSekmesi, &BakiyelerSekmesi::BaslikDegisti, this,
            [this](const QString &b) { sekmeBasligi(m_bakiyelerSekmesi, b); });

    // The new items, campaign items and announcements.
    const QList<KatalogSekmesi *> katalog{m_yeniSekmesi, m_kampanyaSekmesi};
    for (KatalogSekmesi *k : katalog) {
        connect(k, &KatalogSekmesi::BaslikDegisti, this, [this, k](const QString &b) { sekmeBasligi(k, b); });
        connect(k, &KatalogSekmesi::SepetDegisti, m_sepetSekmesi, [this] { m_sepetSekmesi->SepetYukle(); });
        connect(k, &KatalogSekmesi::SepetYuklendi, m_sepetSekmesi, &SepetSekmesi::SepetGoster);
    }
    connect(m_duyuruSekmesi, &DuyurularSekmesi::EylemIstendi, this, &TForm1::DuyuruEylemi);

    // "Raporlar" of the general menu (salespeople only).
    if (QAction *raporlar = findChild<QAction *>(u"R1"_s))
        connect(raporlar, &QAction::triggered, this, [this] { Traporform::RaporlariAc(m_oturum, this); });

    // While a window waits for the server, the search bar and the tabs refuse input.
    connect(m_oturum, &Oturum::mesgulDegisti, this, &TForm1::mesgul);

    // The focus stays with the control the user works in while its page waits for the server.
    m_odakTutucu = new OdakTutucu(this);
}

// Relies on MesgulKilidi's lifetime. While the pointers hold locks, the search bar and the tab bar
// refuse input, and resetting the pointers releases both.
void TForm1::mesgul(bool mesgul)
{
    if (mesgul) {
        m_cubukKilidi = std::make_unique<MesgulKilidi>(m_aramaCubugu);
        m_sekmeKilidi = std::make_unique<MesgulKilidi>(m_sekmeler->tabBar());
    } else {
        m_cubukKilidi.reset();
        m_sekmeKilidi.reset();
    }
}

void TForm1::aramaBaslat()
{
    // A disabled box means a search is already running, so no second search starts.
    if (m_araedit->isEnabled())
        m_stokListesi->Ara(m_araedit->text());
}

void TForm1::aramaKutusunaDon()
{
    // Selecting everything lets the next typed text replace the previous search.
    m_araedit->selectAll();
    m_araedit->setFocus();
}

void TForm1::sekmeBasligi(QWidget *sayfa, const QString &baslik)
{
    // A page that is not in the tab widget gives -1 and is ignored.
    const int i = m_sekmeler->indexOf(sayfa);
    if (i >= 0)
        m_sekmeler->setTabText(i, baslik);
}

bool TForm1::sunucuBekleniyor() const
{
    // True as soon as any one of these is busy: session jobs in progress, the stock search, a line
    // operation on any list, or the load of any tab.
    return m_oturum->bekleyenIsler() > 0 || m_stokListesi->araniyor() || m_stokListesi->satirIslemi->calisiyor()
           || m_sepetSekmesi->yukleniyor() || m_sepetSekmesi->satirIslemi->calisiyor()
           || m_cariEkstre->yukleniyor() || m_oncekiSekmesi->yukleniyor() || m_bakiyelerSekmesi->yukleniyor()
           || m_yeniSekmesi->yukleniyor() || m_yeniSekmesi->satirIslemi->calisiyor() || m_kampanyaSekmesi->yukleniyor()
           || m_kampanyaSekmesi->satirIslemi->calisiyor() || m_duyuruSekmesi->yukleniyor();
}

void TForm1::DuyuruEylemi(const QString &arama)
{
    // Blank or whitespace-only text does nothing.
    if (arama.trimmed().isEmpty())
        return;
    // A tab switch under a modal dialog could take away the page the dialog belongs to.
    ModalBitince(this, [this, arama] {
        if (arama == u"#KAMPANYA#"_s) {
            // A customer without campaigns never sees the campaign tab, from here neither.
            if (m_sekmeler->isTabVisible(m_sekmeler->indexOf(m_kampanyaSekmesi)))
                m_sekmeler->setCurrentWidget(m_kampanyaSekmesi);
        } else if (arama == u"#YENİ#"_s) {
            m_sekmeler->setCurrentWidget(m_yeniSekmesi);
        } else if (m_araedit->isEnabled()) {
            m_araedit->setText(arama);
            aramaBaslat();
        } else {
            // The search box waits for a call: the search runs when it is enabled again.
            m_bekleyenArama = arama;
        }
    });
}

void TForm1::M1Click()
{
    Tmailform::Ac(m_oturum, this);
}

void TForm1::N4Click()
{
    Tkullanicikayit::Ac(m_oturum, this);
}

void TForm1::WebSitesiClick()
{
    // The address comes from the action's caption. An invalid URL opens nothing, but focus still
    // returns to the search box.
    const QUrl adres = WebSitesiAdresi(findChild<QAction *>(u"httpwwworvantacom1"_s)->text());
    if (adres.isValid())
        shellOpenUrl(adres);
    aramaKutusunaDon();
}

void TForm1::BaskaCariSec()
{
    // The desk runs modally; cariSecildi follows once it returns.
    Tseccari::Ac(m_oturum, this);
    // Whatever way the desk closed.
    m_oturum->cariSecildi();
}

void TForm1::sonuclaraGec()
{
    // shownRows lists the rows the grid shows. With none, Down leaves the focus in the search box.
    GridView *grid = m_stokListesi->cxGrid1;
    const QList<int> satirlar = grid->shownRows();
    if (satirlar.isEmpty())
        return;
    if (m_sekmeler->currentWidget() != m_stokListesi)
        m_sekmeler->setCurrentWidget(m_stokListesi);
    // Focuses the first shown row, then gives the table keyboard focus so that further arrow keys
    // move within the results.
    grid->setFocusedRow(satirlar.first());
    grid->tableView()->setFocus(Qt::TabFocusReason);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // Reacts only when the box has just become enabled and a search is waiting.
    if (watched == m_araedit && event->type() == QEvent::EnabledChange && m_araedit->isEnabled()
        && !m_bekleyenArama.isEmpty()) {
        // After the change has been delivered: the search disables the box again.
        QMetaObject::invokeMethod(this, [this] {
            // Checked again, since the box may have been disabled or the pending text taken before
            // the queued call ran.
            if (m_bekleyenArama.isEmpty() || !m_araedit->isEnabled())
                return;
            // Empties m_bekleyenArama before searching, so the EnabledChange at the end of this
            // search does not run it a second time.
            m_araedit->setText(std::exchange(m_bekleyenArama, QString()));
            aramaBaslat();
        }, Qt::QueuedConnection);
    }
    if (watched == m_araedit && event->type() == QEvent::KeyPress) {
        const int tus = static_cast<QKeyEvent *>(event)->key();
        // Both the main Return key and the keypad Enter key search. Returning true keeps the key
        // from reaching the box.
        if (tus == Qt::Key_Return || tus == Qt::Key_Enter) {
            aramaBaslat();
            return true;
        }
        if (tus == Qt::Key_Down) {
            sonuclaraGec();
            return true;
        }
    }
    // All other events take the base class's usual path.
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Skipped while a search runs; otherwise the stock list adjusts itself to the window's new
    // width.
    if (m_stokListesi && !m_stokListesi->araniyor())
        m_stokListesi->StokListesiDuzenle(width());
}

void TForm1::showEvent(QShowEvent *event)
{
    // The flag makes the drawing happen once, on the first show, so the pictures are not drawn
    // while the window is built behind the login.
    if (!m_resimlerCizildi) {
        m_resimlerCizildi = true;
        resimleriCiz();
    }
    QMainWindow::showEvent(event);
}

void TForm1::resimleriCiz()
{
    // 220x90 fits inside the 230x100 logo label.
    m_logo->setPixmap(svgResim(u":/icons/logo.svg"_s, {220, 90}));
    // The design picture until the server sends a banner.
    if (m_banner->isEmpty())
        m_banner->setPicture(svgResim(u":/icons/banner.svg"_s, {409, 100}).toImage());
    // 20x20 matches the icon label's fixed width of 20.
    m_araIkonu->setPixmap(QIcon(u":/icons/search.svg"_s).pixmap(20, 20));
}

bool TForm1::Baslat()
{
    bool girildi = false;
    {
        Tgirisform giris(m_oturum);
        girildi = giris.exec() == QDialog::Accepted;
    }
    return GirisSonrasi(girildi);
}

bool TForm1::GirisSonrasi(bool girildi)
{
    if (!girildi) {
        Sonlandir();
        return false;
    }
    // A blank FDisip in the session record ends the program, just as a refused login does.
    if (sbilgi().FDisip.trimmed().isEmpty()) {
        Sonlandir();
        return false;
    }
    // The window adapts to the customer type before the start-up task begins.
    MusteriTipineUyarla(sbilgi().FMusteriTipi);
    BaslangicGoreviniBaslat(this, baslangicAdimlari());
    return true;
}

void TForm1::MusteriTipineUyarla(int musteriTipi)
{
    MusteriTipiUyarlamasi::uygula(this, musteriTipi);
}

void TForm1::AnaBilgiAl()
{
    const TSonucBilgisi &b = sbilgi();
    m_kullanici->setText(b.FADI);
    m_cariAdi->setText(b.FCariAdi);
    // Builds one line, for example "A Telefonu: 1 email: m" from the name A, the phone 1 and the
    // e-mail m.
    m_satici->setText(b.FSaticiAdi + u" Telefonu: "_s + b.FSaticiTelefon + u" email: "_s + b.FSaticiMail);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // The event is always ignored, so the window never closes here; Sonlandir runs only when Yes
    // is chosen, and No leaves everything open.
    event->ignore();
    if (MesajGoster(u"Programdan Çıkmak İstiyor musunuz ?"_s, MsgKind::Confirmation, MsgButton::Yes | MsgButton::No, 0,
                    MsgButton::Yes)
        == MsgButton::Yes)
        Sonlandir();
}
