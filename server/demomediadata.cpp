// Demo announcements, opening adverts, banners and the marquee text.

#include "demodata.h"
#include "demomedia.h"
#include "database.h"

namespace telmora::server {

void fillDemoMedia(Database &db)
{
    // opening is 0 or 1; it chooses both the poster size and which of the two numbered lists the
    // row joins.
    struct Poster {
        int opening;
        const char *title;
        const char *text;
        const char *action;
        int hue;
    };
    const Poster posters[] = {
        {0, "Kampanya Başladı!", "Seçili fren ve debriyaj ürünlerinde %25'e varan indirim. Kampanyalı Stoklar sekmesine göz atın.",
         "#KAMPANYA#", 0},
        {0, "Yeni Ürünler", "Bu ay kataloğumuza 400'ü aşkın yeni parça eklendi.", "#YENİ#", 120},
        {0, "Fren Balatalarında Stok Yenilendi", "Tüm binek araçlar için ön ve arka fren balatası stoklarımız tamamlandı.",
         "FREN BALATASI", 210},
        {0, "Bayram Tatili Duyurusu", "Bayram süresince depomuz kapalı olacaktır. İyi bayramlar dileriz.", "", 280},
        {1, "Triger Seti Fırsatı", "Triger setlerinde ikinci üründe ek indirim. Stoklarla sınırlıdır.", "TRIGER SETI", 30},
        {1, "Kampanyalı Ürünler", "Haftanın kampanyalı ürünlerini kaçırmayın!", "#KAMPANYA#", 340},
        {1, "Mobil Sipariş Yakında", "Siparişlerinizi yakında telefonunuzdan da verebileceksiniz.", "", 180},
    };
    Statement st(db, "INSERT INTO duyuru (acilis, sira, baslik, arama, resim) VALUES (?, ?, ?, ?, ?)");
    // There is one running order per opening value, so rows 1 to 4 carry opening 0 and rows 1 to 3
    // carry opening 1.
    int order[2] = {0, 0};
    for (const Poster &p : posters) {
        const QString title = QString::fromUtf8(p.title);
        // Opening adverts are 600 x 420; the others are 605 x 400.
        const QByteArray jpeg = p.opening ? posterJpeg(600, 420, title, QString::fromUtf8(p.text), p.hue)
                                          : posterJpeg(605, 400, title, QString::fromUtf8(p.text), p.hue);
        // bindAll fills the first four parameters, and the picture goes to the fifth as a blob.
        st.bindAll(p.opening, ++order[p.opening], title, QString::fromUtf8(p.action));
        st.bindBlob(5, jpeg);
        st.run();
        // Reset lets the one prepared statement run again with the next poster's values.
        st.reset();
    }

    Statement banner(db, "INSERT INTO banner (no, veri) VALUES (?, ?)");
    // Banner numbers 1, 2 and 3 follow this order: header, top strip, bottom picture.
    const QByteArray banners[] = {headerBannerGif(), topBannerGif(), bottomBannerBmp()};
    for (int i = 0; i < 3; ++i) {
        banner.bind(1, i + 1).bindBlob(2, banners[i]);
        banner.run();
        banner.reset();
    }

    Statement setting(db, "INSERT INTO ayar (anahtar, deger) VALUES (?, ?)");
    // kayanyazi holds the marquee text, with simple inline tags for bold, colour, underline and
    // italics.
    setting.bind(1, "kayanyazi")
        .bind(2, QStringLiteral("<b>Telmora Otomotiv</b> B2B sistemine hoş geldiniz. "
                                "<font color=\"#c00000\"><b>Kampanyalı ürünlerde %25'e varan indirim!</b></font> "
                                "Saat <u>16:00</u>'ya kadar verilen siparişler aynı gün kargoya teslim edilir. "
                                "<i>Sorularınız için satış temsilcinizi arayınız.</i>"));
    setting.run();
    setting.reset();
    // Exchange rates are stored as text with four decimals.
    setting.bind(1, "kur_usd").bind(2, "32.4150");
    setting.run();
    setting.reset();
    setting.bind(1, "kur_eur").bind(2, "35.1020");
    setting.run();
}

} // namespace telmora::server
