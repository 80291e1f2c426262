/*
 * Builds one demo panel holding the platform widgets, stacked top to bottom as a header, a search
 * bar, a tab widget, a status legend and two marquees. The constructor does all of the building:
 * firstPage supplies the first tab's contents, and bannerFrame draws the flat coloured images used
 * as the banner's GIF frames, the picture marquee's strip and one picture box's picture. Only the
 * banner and the two marquees are kept as members. settle must be called after construction,
 * because the number of steps it advances the marquees depends on the panel's current width.
 */
#pragma once

// All platform widgets on one panel, laid out roughly as the main window uses them; rendered by
// the widget tests and kept as docs/screenshots/widgets.png.

#include "platform/widgets/busyindicator.h"
#include "platform/widgets/gifanimator.h"
#include "platform/widgets/iconassets.h"
#include "platform/widgets/marqueelabel.h"
#include "platform/widgets/moneyedit.h"
#include "platform/widgets/picturebox.h"
#include "platform/widgets/picturemarquee.h"
#include "platform/widgets/splitbutton.h"
#include "platform/widgets/statuslegend.h"
#include "platform/widgets/stockstatus.h"
#include "platform/widgets/upperlineedit.h"
#include "platform/widgets/wholenumberspinbox.h"

#include "gifbytes.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

class WidgetsShowcase : public QWidget
{
public:
    WidgetsShowcase()
    {
        using namespace Qt::StringLiterals;
        // The locale is set on the panel before any child is built, because firstPage hands
        // locale() to each MoneyEdit and reads it at that moment.
        setLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
        resize(980, 640);
        setAutoFillBackground(true);
        // Together with setAutoFillBackground above, this makes the panel paint a palette built
        // from this one colour instead of leaving its background to the parent.
        setPalette(QColor(245, 247, 250));
        auto *root = new QVBoxLayout(this);
        root->setContentsMargins(8, 8, 8, 8);

        // Header: logo, banner animation, menu split button.
        auto *header = new QHBoxLayout;
        auto *logo = new QLabel(this);
        logo->setObjectName(u"logo"_s);
        logo->setPixmap(assetIcon(u"logo"_s).pixmap(210, 70));
        header->addWidget(logo);
        header->addStretch(1);
        banner = new GifAnimator(this);
        banner->setObjectName(u"headerBanner"_s);
        // The frames below are drawn at 204x35, about half of this fixed 409x70 box, and
        // stretching is switched on for the animator.
        banner->setFixedSize(409, 70);
        banner->setStretch(true);
        QList<QImage> frames;
        // n runs 0, 1, 2, so each frame gets a different one of bannerFrame's three background
        // colours and the animation visibly changes.
        for (int i = 0; i < 3; ++i)
            frames.append(bannerFrame(QSize(204, 35), i));
        banner->loadGif(TestGif::animatedGif(frames, 50));
        header->addWidget(banner);
        auto *menuButton = new SplitButton(u"Menü"_s, this);
        menuButton->setObjectName(u"menuButton"_s);
        menuButton->setIcon(assetIcon(u"menu"_s));
        menuButton->menu()->addAction(u"Mail Gönder"_s);
        menuButton->menu()->addAction(u"Çıkış"_s);
        header->addWidget(menuButton);
        root->addLayout(header);

        // Search bar.
        auto *search = new QHBoxLayout;
        auto *searchIcon = new QLabel(this);
        searchIcon->setObjectName(u"searchIcon"_s);
        searchIcon->setPixmap(assetIcon(u"search"_s).pixmap(20, 20));
        search->addWidget(searchIcon);
        auto *edit = new UpperLineEdit(this);
        edit->setObjectName(u"searchEdit"_s);
        edit->setFixedWidth(340);
        QFont big = edit->font();
        big.setPixelSize(20);
        edit->setFont(big);
        edit->setText(u"fren balatası"_s);
        search->addWidget(edit);
        // The object names come out as "searchButton" and "clearButton", built from the icon name,
        // so each button can be found by name.
        for (const char *icon : {"search", "clear"}) {
            auto *b = new QToolButton(this);
            b->setObjectName(QLatin1String(icon) + u"Button"_s);
            b->setIcon(assetIcon(QLatin1String(icon)));
            b->setIconSize({22, 22});
            b->setAutoRaise(true);
            search->addWidget(b);
        }
        auto *busy = new BusyIndicator(this);
        busy->setObjectName(u"busy"_s);
        busy->setFixedSize(28, 27);
        busy->show();
        search->addWidget(busy);
        search->addStretch(1);
        root->addLayout(search);

        // Tabs with their icons, the basket line dialog's boxes inside the first.
        auto *tabs = new QTabWidget(this);
        tabs->setObjectName(u"tabs"_s);
        tabs->setIconSize({24, 24});
        // Each entry pairs an icon asset name with the caption shown on its tab, and the eight
        // tabs are added in this order.
        const QList<std::pair<const char *, QString>> tabList{
            {"tab-stock", u"25=Stok Listesi"_s}, {"tab-basket", u"4=Sepet"_s},
            {"tab-orders", u"Önceki Siparişler"_s}, {"tab-statement", u"Cari Ekstre"_s},
            {"tab-new", u"10=Yeni Stoklar"_s}, {"tab-campaign", u"2=Kampanyalı"_s},
            {"tab-announcements", u"7=Duyurular"_s}, {"tab-balances", u"1250,5=Bakiyeler"_s}};
        for (const auto &[icon, caption] : tabList) {
            // count() is 0 only on the first pass, so only the first tab gets the built form page
            // and the other seven get empty widgets. addTab takes ownership of each page.
            QWidget *page = tabs->count() == 0 ? firstPage() : new QWidget;
            tabs->addTab(page, assetIcon(QLatin1String(icon)), caption);
        }
        root->addWidget(tabs, 1);

        auto *legend = new StatusLegend(this);
        legend->setObjectName(u"legend"_s);
        legend->setFixedHeight(27);
        root->addWidget(legend);

        pictures = new PictureMarquee(this);
        pictures->setObjectName(u"pictureMarquee"_s);
        pictures->setBackgroundColor(QColor(226, 234, 241));
        pictures->setFixedHeight(40);
        const QImage strip = bannerFrame(QSize(360, 32), 1);
        // The handler ignores the item index and returns the same captured image; with an item
        // count of 1 the marquee has a single item to draw.
        pictures->setDrawItemHandler([strip](int) { return strip; });
        pictures->setItemCount(1);
        root->addWidget(pictures);

        text = new MarqueeLabel(this);
        text->setObjectName(u"textMarquee"_s);
        text->setBackgroundColor(QColor(253, 253, 253));
        QFont arial = text->font();
        arial.setFamily(u"Arial"_s);
        arial.setPixelSize(24);
        text->setFont(arial);
        text->setFixedHeight(40);
        // A single item mixes bold, coloured and italic markup in one string.
        text->addItem(u"<b>Kampanya:</b> <font color=\"#c0392b\">Fren balatalarında %15 indirim</font> — "
                      u"<i>yeni ürünler</i> stokta"_s);
        root->addWidget(text);
    }

    // Moves the marquees so their content is in view.
    void settle()
    {
        // The text marquee advances width()-30 times and the picture marquee width()-300 times. At
        // the initial 980 px width that is 950 and 680 steps; at 300 px or less the picture
        // marquee does not move at all.
        for (int i = 0; i < width() - 30; ++i) {
            text->advance();
            if (i < width() - 300)
                pictures->advance();
        }
    }

private:
    // Returns an unparented page; ownership passes to the tab widget when the constructor adds it
    // as the first tab. The form takes all spare width, and the two picture boxes keep a fixed
    // 220x180 size.
    QWidget *firstPage()
    {
        using namespace Qt::StringLiterals;
        auto *page = new QWidget;
        auto *row = new QHBoxLayout(page);
        auto *form = new QFormLayout;
        auto *adet = new WholeNumberSpinBox(1, 10000, 4, page);
        adet->setObjectName(u"adet"_s);
        form->addRow(u"Adet:"_s, adet);
        const QList<std::pair<QString, double>> money{
            {u"Fiyat:"_s, 1234.5}, {u"İndirim: %10+5"_s, 1055.5}, {u"KDV Dahil:"_s, 1266.6}, {u"Tutar:"_s, 5066.4}};
        for (const auto &[caption, value] : money) {
            auto *box = new MoneyEdit(page);
            // The spin box already sits in row 0, so the four boxes are named money1 to money4.
            // The check below leaves only money1 (Fiyat) editable and makes the other three
            // read-only.
            box->setObjectName(u"money"_s + QString::number(form->rowCount()));
            box->setLocale(locale());
            box->setValue(value);
            box->setReadOnly(form->rowCount() > 1);
            form->addRow(caption, box);
        }
        auto *icons = new QHBoxLayout;
        // One label per stock status from 0 to StockStatusCount-1, followed by the named asset
        // icons.
        for (int s = 0; s < StockStatusCount; ++s) {
            auto *l = new QLabel(page);
            l->setPixmap(stockStatusIcon(s).pixmap(24, 24));
            icons->addWidget(l);
        }
        for (const char *name : {"picture", "new", "campaign", "yes", "no", "prev", "next", "close"}) {
            auto *l = new QLabel(page);
            l->setPixmap(assetIcon(QLatin1String(name)).pixmap(24, 24));
            icons->addWidget(l);
        }
        icons->addStretch(1);
        form->addRow(u"Simgeler:"_s, icons);
        row->addLayout(form, 1);

        // The first box is given no picture, while the second gets a 300x200 frame inside its
        // 220x180 box.
        auto *placeholder = new PictureBox(page);
        placeholder->setObjectName(u"placeholder"_s);
        placeholder->setBackgroundColor(Qt::white);
        placeholder->setFixedSize(220, 180);
        row->addWidget(placeholder);
        auto *picture = new PictureBox(page);
        picture->setObjectName(u"picture"_s);
        picture->setBackgroundColor(Qt::white);
        picture->setFixedSize(220, 180);
        picture->setPicture(bannerFrame(QSize(300, 200), 2));
        row->addWidget(picture);
        return page;
    }

    // Fills the image with one of three colours picked by n % 3, paints the left third in amber
    // and paints the lower half of the middle third white. Integer division sets the edges: for
    // 204x35 the amber strip is 68 px wide and the white block covers x 68 to 135 and y 17 to 33.
    static QImage bannerFrame(QSize size, int n)
    {
        QImage img(size, QImage::Format_RGB32);
        const QColor colours[] = {QColor(31, 95, 168), QColor(192, 57, 43), QColor(39, 174, 96)};
        img.fill(colours[n % 3]);
        QPainter p(&img);
        p.fillRect(QRect(0, 0, size.width() / 3, size.height()), QColor(242, 182, 50));
        p.fillRect(QRect(size.width() / 3, size.height() / 2, size.width() / 3, size.height() / 2), Qt::white);
        return img;
    }

    // settle drives pictures and text; banner is kept alongside them.
    GifAnimator *banner = nullptr;
    PictureMarquee *pictures = nullptr;
    MarqueeLabel *text = nullptr;
};
