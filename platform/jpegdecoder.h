#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Pictures sent by the server (stock pictures, adverts, announcements, banners).
//
// decodeJpeg: through libjpeg directly. Corrupt or truncated data is an error, not a partly grey
// picture: any libjpeg warning (premature end of data, corrupt entropy data) fails the decode.
// On failure the result is a null QImage and *error (when given) holds a readable text.
QImage decodeJpeg(const QByteArray &data, QString *error = nullptr);

enum class PictureFormat { Unknown, Jpeg, Gif, Png, Bmp };

// Recognises the format from the first bytes, never from a name.
PictureFormat pictureFormat(const QByteArray &data);

// JPEG through decodeJpeg, GIF (first frame), PNG and BMP through QImageReader.
QImage decodePicture(const QByteArray &data, QString *error = nullptr);

// Largest picture accepted, in pixels: a corrupt header must not make us allocate gigabytes.
inline constexpr qint64 MaxPicturePixels = 64LL * 1024 * 1024;
