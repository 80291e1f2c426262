/*
 * Draws the demo pictures in memory with QPainter and returns them as encoded bytes. drawPart
 * paints one of eight simple part shapes, scaled to a rectangle. Both the stock part picture and
 * the posters place that shape on their own background. bannerFrame paints a gradient strip with
 * one line of text. The two animated banners pass such frames to encodeGif, and the bottom banner
 * saves a single frame as BMP. All sizes are in pixels.
 */
#include "demomedia.h"

#include "gifwriter.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace telmora::server {

namespace {

QByteArray toJpeg(const QImage &img, int quality = 82)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", quality);
    return bytes;
}

QFont font(int pixelSize, bool bold = true)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // A pixel size keeps the text the same height on the image whatever the screen resolution.
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

void drawPart(QPainter &p, int kind, const QRectF &r)
{
    const QPointF c = r.center();
    // s is the shorter side, so each shape fits a square centred in r; for the 360 x 300 stock
    // area s is 300 and the disc's outer radius is 126.
    const double s = std::min(r.width(), r.height());
    // This is the default outline; cases 3 and 4 change the pen for one stroke and then set this
    // one back.
    p.setPen(QPen(QColor(40, 44, 52), 4));
    switch (kind) {
    case 0: { // brake disc
        p.setBrush(QColor(150, 155, 162));
        p.drawEllipse(c, s * 0.42, s * 0.42);
        p.setBrush(QColor(200, 204, 210));
        p.drawEllipse(c, s * 0.18, s * 0.18);
        for (int i = 0; i < 5; ++i) {
            const double a = i * 2 * M_PI / 5;
            p.setBrush(QColor(60, 60, 60));
            p.drawEllipse(QPointF(c.x() + std::cos(a) * s * 0.1, c.y() + std::sin(a) * s * 0.1), s * 0.025, s * 0.025);
        }
        break;
    }
    case 1: { // brake pads
        p.setBrush(QColor(70, 74, 82));
        p.drawRoundedRect(QRectF(c.x() - s * 0.4, c.y() - s * 0.3, s * 0.35, s * 0.6), 20, 20);
        p.drawRoundedRect(QRectF(c.x() + s * 0.05, c.y() - s * 0.3, s * 0.35, s * 0.6), 20, 20);
        p.setBrush(QColor(180, 120, 60));
        p.drawRect(QRectF(c.x() - s * 0.36, c.y() - s * 0.22, s * 0.27, s * 0.44));
        p.drawRect(QRectF(c.x() + s * 0.09, c.y() - s * 0.22, s * 0.27, s * 0.44));
        break;
    }
    case 2: { // filter
        p.setBrush(QColor(30, 90, 170));
        p.drawRoundedRect(QRectF(c.x() - s * 0.25, c.y() - s * 0.38, s * 0.5, s * 0.76), 18, 18);
        p.setPen(QPen(QColor(230, 230, 230), 3));
        // Seven ribs at steps of 0.095 s run from 0.285 s above the centre to 0.285 s below it.
        for (int i = 1; i < 8; ++i)
            p.drawLine(QPointF(c.x() - s * 0.2, c.y() - s * 0.38 + i * s * 0.095),
                       QPointF(c.x() + s * 0.2, c.y() - s * 0.38 + i * s * 0.095));
        break;
    }
    case 3: { // spring / shock absorber
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(200, 40, 40), 10));
        QPainterPath path;
        path.moveTo(c.x() - s * 0.15, c.y() - s * 0.4);
        // Eight segments each drop 0.1 s while x swaps sides, giving a zigzag from 0.4 s above the
        // centre to 0.4 s below it.
        for (int i = 0; i < 8; ++i)
            path.lineTo(c.x() + (i % 2 ? -s * 0.15 : s * 0.15), c.y() - s * 0.4 + (i + 1) * s * 0.1);
        p.drawPath(path);
        p.setPen(QPen(QColor(40, 44, 52), 4));
        p.setBrush(QColor(90, 90, 90));
        // The rod is drawn after the spring so it lies on top of the zigzag.
        p.drawRect(QRectF(c.x() - s * 0.05, c.y() - s * 0.45, s * 0.1, s * 0.9));
        break;
    }
    case 4: { // belt
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(25, 25, 25), 14));
        p.drawRoundedRect(QRectF(c.x() - s * 0.4, c.y() - s * 0.25, s * 0.8, s * 0.5), s * 0.25, s * 0.25);
        p.setPen(QPen(QColor(40, 44, 52), 4));
        p.setBrush(QColor(170, 170, 175));
        p.drawEllipse(QPointF(c.x() - s * 0.2, c.y()), s * 0.14, s * 0.14);
        p.drawEllipse(QPointF(c.x() + s * 0.22, c.y()), s * 0.09, s * 0.09);
        break;
    }
    case 5: { // bulb / lamp
        p.setBrush(QColor(255, 220, 90));
        p.drawEllipse(QPointF(c.x(), c.y() - s * 0.08), s * 0.25, s * 0.25);
        p.setBrush(QColor(160, 160, 160));
        p.drawRect(QRectF(c.x() - s * 0.11, c.y() + s * 0.15, s * 0.22, s * 0.2));
        break;
    }
    case 6: { // bearing
        p.setBrush(QColor(190, 190, 196));
        p.drawEllipse(c, s * 0.4, s * 0.4);
        p.setBrush(QColor(245, 245, 245));
        p.drawEllipse(c, s * 0.24, s * 0.24);
        p.setBrush(QColor(120, 120, 128));
        for (int i = 0; i < 10; ++i) {
            const double a = i * 2 * M_PI / 10;
            p.drawEllipse(QPointF(c.x() + std::cos(a) * s * 0.32, c.y() + std::sin(a) * s * 0.32), s * 0.05, s * 0.05);
        }
        break;
    }
    default: { // boxed part
        p.setBrush(QColor(240, 160, 40));
        p.drawRect(QRectF(c.x() - s * 0.35, c.y() - s * 0.25, s * 0.7, s * 0.5));
        p.setPen(QPen(QColor(40, 44, 52), 3));
        p.drawLine(QPointF(c.x() - s * 0.35, c.y() - s * 0.1), QPointF(c.x() + s * 0.35, c.y() - s * 0.1));
        break;
    }
    }
}

QImage bannerFrame(int w, int h, int shift, const QString &text, const QColor &base)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, base);
    g.setColorAt(1, base.darker(160));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::white);
    // The text is a third of the strip's height, at least 12 pixels: 33 for the 100-pixel header,
    // and 16 and 14 for the 48- and 44-pixel strips.
    p.setFont(font(std::max(12, h / 3)));
    // The text box starts at shift but keeps the full width, so text running past the right edge
    // is cut off.
    p.drawText(QRect(shift, 0, w, h), Qt::AlignVCenter | Qt::AlignLeft, text);
    return img;
}

} // namespace

QByteArray partPictureJpeg(int kind)
{
    QImage img(480, 360, QImage::Format_RGB32);
    img.fill(QColor(250, 250, 252));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A negative kind keeps a negative remainder and draws the default box; the drawing area ends
    // at y 320, leaving room for the caption at 330.
    drawPart(p, kind % partPictureKinds, QRectF(60, 20, 360, 300));
    p.setPen(QColor(120, 130, 140));
    p.setFont(font(16, false));
    p.drawText(QRect(0, 330, 480, 26), Qt::AlignCenter, QStringLiteral("Telmora Otomotiv — Orijinal Yedek Parça"));
    // Painting must end before the image is encoded.
    p.end();
    return toJpeg(img);
}

QByteArray posterJpeg(int width, int height, const QString &title, const QString &text, int hue)
{
    QImage img(width, height, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height);
    g.setColorAt(0, QColor::fromHsv(hue, 170, 230));
    g.setColorAt(1, QColor::fromHsv(hue, 220, 120));
    p.fillRect(img.rect(), g);
    // The hue picks the part: 210 / 45 = 4 draws the belt and 340 / 45 = 7 the box, placed in the
    // right 34 percent of the width.
    drawPart(p, (hue / 45) % partPictureKinds, QRectF(width * 0.62, height * 0.3, width * 0.34, height * 0.6));
    p.setPen(Qt::white);
    p.setFont(font(height / 9));
    p.drawText(QRect(24, 20, width - 48, height / 3), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, title);
    p.setFont(font(height / 20, false));
    // The body text box is 58 percent wide, so it stays left of the part drawn from 62 percent.
    p.drawText(QRect(24, height / 3 + 20, int(width * 0.58), height / 2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               text);
    p.end();
    return toJpeg(img, 85);
}

QByteArray headerBannerGif()
{
    QList<QImage> frames;
    const QString text = QStringLiteral("TELMORA OTOMOTİV  •  B2B");
    for (int i = 0; i < 6; ++i)
        frames.append(bannerFrame(409, 100, 12 + i * 10, text, QColor::fromHsv(210 + i * 4, 200, 200)));
    return encodeGif(frames, 25);
}

QByteArray topBannerGif()
{
    QList<QImage> frames;
    const QString texts[] = {QStringLiteral("Kampanyalı ürünlerde %25'e varan indirim"),
                             QStringLiteral("Saat 16:00'ya kadar verilen siparişler aynı gün kargoda"),
                             QStringLiteral("Yeni ürünler için 'Yeni Stoklar' sekmesine bakınız")};
    for (int i = 0; i < 3; ++i)
        frames.append(bannerFrame(1000, 48, 20, texts[i], QColor::fromHsv(10 + i * 100, 190, 190)));
    return encodeGif(frames, 250);
}

QByteArray bottomBannerBmp()
{
    const QImage img = bannerFrame(900, 44, 20,
                                   QStringLiteral("FREN • DEBRİYAJ • FİLTRE • AMORTİSÖR • TRİGER • AYDINLATMA • ŞANZIMAN"),
                                   QColor(30, 70, 120));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // The image is converted to 24-bit RGB before saving, so the BMP carries no unused fourth byte
    // per pixel.
    img.convertToFormat(QImage::Format_RGB888).save(&buf, "BMP");
    return bytes;
}

} // namespace telmora::server
