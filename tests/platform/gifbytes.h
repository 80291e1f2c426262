#pragma once

// Builds small animated GIF files for tests. Qt reads GIF but cannot write it; the frames are
// stored with literal-only LZW codes (a clear code every 100 pixels keeps the code width at 9 bits),
// which any GIF reader accepts.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>

namespace TestGif {

inline void putLe16(QByteArray &out, int v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

// Frames must share one size and use at most 256 distinct colours together.
inline QByteArray animatedGif(const QList<QImage> &frames, int delayCentiseconds = 10)
{
    const QSize size = frames.first().size();
    QList<QRgb> palette;
    for (const QImage &f : frames)
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb c = f.pixel(x, y) | 0xFF000000u;
                if (!palette.contains(c))
                    palette.append(c);
            }
    Q_ASSERT(palette.size() <= 256);
    palette.resize(256, qRgb(0, 0, 0));

    QByteArray out("GIF89a");
    putLe16(out, size.width());
    putLe16(out, size.height());
    out += char(0xF7);  // global colour table of 256 entries
    out += char(0);
    out += char(0);
    for (QRgb c : palette) {
        out += char(qRed(c));
        out += char(qGreen(c));
        out += char(qBlue(c));
    }
    out += QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);  // loop for ever

    for (const QImage &f : frames) {
        out += QByteArray("\x21\xF9\x04\x04", 4);  // graphic control: keep previous frame
        putLe16(out, delayCentiseconds);
        out += char(0);
        out += char(0);
        out += char(0x2C);
        putLe16(out, 0);
        putLe16(out, 0);
        putLe16(out, size.width());
        putLe16(out, size.height());
        out += char(0);
        out += char(8);  // LZW minimum code size

        QByteArray codes;
        quint32 acc = 0;
        int bits = 0;
        auto put = [&](int code) {
            acc |= quint32(code) << bits;
            bits += 9;
            while (bits >= 8) {
                codes += char(acc & 0xFF);
                acc >>= 8;
                bits -= 8;
            }
        };
        int sinceClear = 0;
        put(256);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                if (sinceClear == 100) {
                    put(256);
                    sinceClear = 0;
                }
                put(int(palette.indexOf(f.pixel(x, y) | 0xFF000000u)));
                ++sinceClear;
            }
        put(257);
        if (bits > 0)
            codes += char(acc & 0xFF);
        for (qsizetype i = 0; i < codes.size(); i += 255) {
            const QByteArray block = codes.mid(i, 255);
            out += char(block.size());
            out += block;
        }
        out += char(0);
    }
    out += char(0x3B);
    return out;
}

inline QImage solid(QSize size, QColor colour)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

} // namespace TestGif
