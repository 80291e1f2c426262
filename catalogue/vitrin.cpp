/*
 * Turns what the server sent at start-up into widget state: the marquee text, the three banner
 * pictures and the five counter captions. Each function works only on the widgets handed in and
 * keeps no state of its own. AltBannerYaz is the exception: it leaves a draw handler on the
 * picture marquee that reads the picture back from the label each time the marquee draws.
 */
#include "catalogue/vitrin.h"

#include "remote/yuvarla.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/numberformat.h"
#include "platform/widgets/gifanimator.h"
#include "platform/widgets/marqueelabel.h"
#include "platform/widgets/picturemarquee.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>

using namespace Qt::StringLiterals;

void KayanYaziYaz(MarqueeLabel *kayanyazi, const QString &metin)
{
    kayanyazi->stop();
    kayanyazi->clearItems();
    if (!metin.trimmed().isEmpty())
        kayanyazi->addItem(metin, true);
    kayanyazi->rewind();
    kayanyazi->start();
}

void BannerYaz(GifAnimator *banner, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    // A refused picture leaves the one shown.
    banner->loadGif(bytes);
}

void UstBannerYaz(GifAnimator *serit, qint64 boy, const QByteArray &bytes)
{
    // Size 0 is checked before the bytes, so an announced empty strip collapses to height 0 even
    // when bytes came with it.
    if (boy == 0) {
        serit->clear();
        serit->setFixedHeight(0);
        return;
    }
    // The height is taken only from a picture that loaded, so a failed load keeps both the old
    // picture and the strip's old height.
    if (bytes.isEmpty() || !serit->loadGif(bytes))
        return;
    serit->setFixedHeight(serit->pictureSize().height());
}

void AltBannerYaz(PictureMarquee *marquee, QLabel *image3, QWidget *panel5, qint64 boy, const QByteArray &bytes)
{
    if (boy == 0) {
        panel5->setFixedHeight(40);
        return;
    }
    if (bytes.size() < 11)
        return;
    const QImage resim = QImage::fromData(bytes, "BMP");
    if (resim.isNull())
        return;
    image3->setPixmap(QPixmap::fromImage(resim));
    // Each drawing takes a copy of the holder's picture.
    marquee->setDrawItemHandler([holder = QPointer<QLabel>(image3)](int) {
        return holder ? holder->pixmap().toImage() : QImage();
    });
    marquee->setItemCount(1);
    marquee->setBackgroundColor(QColor(226, 234, 241));
    marquee->setFixedHeight(resim.height());
    marquee->show();
    marquee->start();
    // The panel grows by the picture's height on top of the same 40 pixels it keeps when there is
    // no banner.
    panel5->setFixedHeight(resim.height() + 40);
}

QString BakiyeYazisi(double bakiye, const QLocale &locale)
{
    // An amount: rounded to cents first, so the binary rest of a sum (0.1 + 0.2) never shows.
    return formatGeneral(Yuvarla(bakiye, QLocale::c()) + 0.0, locale);
}

QStringList BalonBasliklari(const ClientDataSet &sayaclar, const QLocale &locale)
{
    // No rows or fewer than five fields gives an empty list rather than partial captions.
    if (!sayaclar.isActive() || sayaclar.rowCount() == 0 || sayaclar.fieldCount() < 5)
        return {};
    const int r = sayaclar.rowCount() - 1;
    // Counts are truncated toward zero through qint64, so 12.9 reads as 12.
    auto tam = [&](int alan) { return QString::number(qint64(sayaclar.doubleValue(r, alan))); };
    return {tam(0) + u"=Sepet"_s, tam(1) + u"=Yeni Stoklar"_s, tam(2) + u"=Kampanyalı"_s, tam(3) + u"=Duyurular"_s,
            BakiyeYazisi(sayaclar.doubleValue(r, 4), locale) + u"=Bakiyeler"_s};
}
