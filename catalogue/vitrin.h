#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

class ClientDataSet;
class GifAnimator;
class MarqueeLabel;
class PictureMarquee;
class QLabel;
class QWidget;

// What the start-up steps do to the main window's marquee, banners and captions once the server
// has answered. User-interface thread; the server calls are the caller's (on a worker).

// KayanYaziAl: the marquee stopped and emptied; a text that is not blank becomes its one item,
// HTML-formatted; the marquee started again (also when it stays empty).
void KayanYaziYaz(MarqueeLabel *kayanyazi, const QString &metin);

// BannerREsimAl: `bytes` (the stream already read against its announced size; empty when the
// size was 0 or did not match) as a GIF animation; nothing changes for empty or unreadable bytes.
void BannerYaz(GifAnimator *banner, const QByteArray &bytes);

// BannerREsimAlUst: size 0 empties the strip (height 0); otherwise the strip takes the GIF and
// its height. Unreadable bytes change nothing.
void UstBannerYaz(GifAnimator *serit, qint64 boy, const QByteArray &bytes);

// BannerREsimAlAlt: size 0 leaves the bottom panel 40 pixels high; complete bytes of at least 11
// bytes that are a BMP picture go into `image3`, and the picture marquee shows it: visible,
// started, as high as the picture, the panel 40 pixels higher. Anything else is ignored.
void AltBannerYaz(PictureMarquee *marquee, QLabel *image3, QWidget *panel5, qint64 boy, const QByteArray &bytes);

// BalonYaz: the five captions of a counters row of BalonGetir (basket, new items, campaign items,
// announcements, balance), from the last row; empty when there is none.
QStringList BalonBasliklari(const ClientDataSet &sayaclar, const QLocale &locale = QLocale());

// A balance rounded to cents, in the locale's general format: no group separators, only the
// decimals needed (1250,5 with a decimal comma; 0.1 + 0.2 shows as 0,3).
QString BakiyeYazisi(double bakiye, const QLocale &locale = QLocale());
