#pragma once

#include <QByteArray>
#include <QString>

namespace telmora::server {

// Pictures of the demo data, drawn with QPainter (needs a QGuiApplication for the fonts).

constexpr int partPictureKinds = 8;
// A stock picture of one of the part kinds (disc, pad, filter, spring, belt, bulb, bearing, box), JPEG.
QByteArray partPictureJpeg(int kind);

// An announcement or advert picture with a title and a line of text, JPEG.
QByteArray posterJpeg(int width, int height, const QString &title, const QString &text, int hue);

QByteArray headerBannerGif();  // animated, 409 x 100
QByteArray topBannerGif();     // animated strip above the tabs
QByteArray bottomBannerBmp();  // the scrolling bottom picture

} // namespace telmora::server
