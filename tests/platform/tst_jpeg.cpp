/*
 * Checks decodeJpeg and decodePicture against pictures that QImageWriter encodes in memory. A
 * round trip must keep the size, and the centre of each coloured quadrant must stay within near's
 * tolerance. Damaged input is made by editing bytes found through markerAt, and it must give a
 * null image and an error with a fixed prefix. The decodePicture rows also check that
 * pictureFormat recognises JPEG, PNG, BMP and GIF bytes; the GIF bytes come from
 * TestGif::animatedGif.
 */
#include "platform/jpegdecoder.h"

#include "gifbytes.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Four coloured quadrants: decoding errors (swapped channels, shifted rows) show at once.
QImage quadrants(QSize size)
{
    // Format_RGB32 carries no alpha, so the decoded pixels can be compared by colour alone.
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    // Halves are rounded down and the right and bottom quadrants take the remainder. For 33 x 17,
    // w = 16 and h = 8, so the right quadrants are 17 wide and the bottom ones are 9 tall.
    const int w = size.width() / 2, h = size.height() / 2;
    p.fillRect(0, 0, w, h, QColor(220, 30, 30));
    p.fillRect(w, 0, size.width() - w, h, QColor(30, 180, 40));
    p.fillRect(0, h, w, size.height() - h, QColor(30, 60, 220));
    p.fillRect(w, h, size.width() - w, size.height() - h, QColor(250, 250, 250));
    return img;
}

QByteArray encode(const QImage &img, const char *format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer must be open for writing before QImageWriter can put the encoded bytes into
    // `bytes`.
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // High quality keeps the flat quadrant centres close to the source colours, which the 12-level
    // tolerance in near relies on.
    writer.setQuality(95);
    writer.setProgressiveScanWrite(progressive);
    // A failed write only warns, so the empty or partial bytes fail later, in the decoder under
    // test.
    if (!writer.write(img))
        qWarning() << writer.errorString();
    return bytes;
}

// Each channel is compared on its own and alpha is ignored. For example, (220,30,30) against
// (210,35,28) passes because the largest difference, 10, is at most 12.
bool near(QRgb a, QRgb b, int tolerance = 12)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
        && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Offset of the first byte after a marker (FF xx), or -1.
qsizetype markerAt(const QByteArray &jpeg, uchar marker)
{
    // The scan starts at offset 2, past the two bytes that the "start marker only" row keeps. The
    // test `i + 1 < size` keeps the pair in range, and the first match wins.
    for (qsizetype i = 2; i + 1 < jpeg.size(); ++i)
        if (uchar(jpeg[i]) == 0xFF && uchar(jpeg[i + 1]) == marker)
            return i + 2;
    return -1;
}

} // namespace

class TestJpeg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decode_keepsSizeAndColours_data();
    void decode_keepsSizeAndColours();
    void decode_grayscale();
    void damaged_givesError_data();
    void damaged_givesError();
    void hugeDimensions_refusedWithoutAllocating();
    void decodePicture_recognisesFormat_data();
    void decodePicture_recognisesFormat();
    void decodePicture_unknownOrBroken_data();
    void decodePicture_unknownOrBroken();
};

void TestJpeg::decode_keepsSizeAndColours_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("progressive");
    QTest::newRow("baseline") << QSize(64, 48) << false;
    QTest::newRow("odd size") << QSize(33, 17) << false;
    QTest::newRow("progressive") << QSize(120, 80) << true;
    QTest::newRow("tall") << QSize(16, 400) << false;
}

void TestJpeg::decode_keepsSizeAndColours()
{
    QFETCH(QSize, size);
    QFETCH(bool, progressive);
    const QImage source = quadrants(size);
    // The error is preset to a non-empty text, so a successful decode is proven to clear it.
    QString error = u"stale"_s;
    const QImage img = decodeJpeg(encode(source, "jpeg", progressive), &error);
    QVERIFY2(!img.isNull(), qPrintable(error));
    QVERIFY(error.isEmpty());
    QCOMPARE(img.size(), size);
    // Sample the centre of every quadrant, away from the compression's blurred edges.
    const int w = size.width(), h = size.height();
    // For 33 x 17 the samples are (8,4), (24,4), (8,12) and (24,12). With w = 16 and h = 8, each
    // sample falls inside a different quadrant.
    for (QPoint p : {QPoint(w / 4, h / 4), QPoint(3 * w / 4, h / 4), QPoint(w / 4, 3 * h / 4), QPoint(3 * w / 4, 3 * h / 4)})
        QVERIFY2(near(img.pixel(p), source.pixel(p)),
                 qPrintable(u"pixel %1,%2: %3 vs %4"_s.arg(p.x()).arg(p.y()).arg(img.pixel(p), 0, 16).arg(source.pixel(p), 0, 16)));
}

void TestJpeg::decode_grayscale()
{
    // Builds a horizontal ramp from 0 to 234 in steps of 6, so the two samples below compare a
    // dark value and a light value.
    QImage gray(40, 30, QImage::Format_Grayscale8);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            gray.setPixel(x, y, qRgb(x * 6, x * 6, x * 6));
    const QImage img = decodeJpeg(encode(gray, "jpeg"));
    QCOMPARE(img.size(), gray.size());
    // A grayscale source must come back as a grayscale image, not as colour with equal channels
    // lost or changed.
    QVERIFY(img.isGrayscale());
    // x = 5 holds level 30 and x = 35 holds level 210, the two ends of the ramp.
    QVERIFY(near(img.pixel(5, 15), gray.pixel(5, 15)));
    QVERIFY(near(img.pixel(35, 15), gray.pixel(35, 15)));
}

void TestJpeg::damaged_givesError_data()
{
    QTest::addColumn<QByteArray>("data");
    const QByteArray good = encode(quadrants({64, 48}), "jpeg");
    // QVERIFY in a data function aborts the whole test function if the encoder produced no scan
    // marker.
    const qsizetype scan = markerAt(good, 0xDA);
    QVERIFY(scan > 0);
    QByteArray zeroWidth = good;
    const qsizetype sof = markerAt(good, 0xC0);
    QVERIFY(sof > 0);
    // markerAt returns the offset after the marker, so sof+5 and sof+6 are the two width bytes.
    // Zeroing both gives a frame of width 0.
    zeroWidth[sof + 5] = 0;  // length(2) precision(1) height(2) width(2)
    zeroWidth[sof + 6] = 0;
    QByteArray badTable = good;
    const qsizetype dht = markerAt(good, 0xC4);
    QVERIFY(dht > 0);
    // Offsets 3 to 18 skip the two length bytes and the table-id byte, covering the sixteen
    // code-count bytes. Setting every count to 255 makes the counts impossible for any code table.
    for (int i = 3; i < 19; ++i)
        badTable[dht + i] = char(0xFF);  // code counts that cannot form a Huffman table

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("start marker only") << good.left(2);
    // Cuts 20 bytes before the scan header, so the headers themselves are incomplete.
    QTest::newRow("header cut") << good.left(scan - 20);
    // Keeps half of the bytes that follow the scan marker, so the header is whole but the picture
    // data ends early.
    QTest::newRow("cut inside the picture data") << good.left(scan + (good.size() - scan) / 2);
    // Drops only the last two bytes, so the data is complete except for its closing marker.
    QTest::newRow("end marker missing") << good.left(good.size() - 2);
    QTest::newRow("not a jpeg") << QByteArray("GIF89a not at all a jpeg picture");
    QTest::newRow("zero width") << zeroWidth;
    QTest::newRow("broken huffman table") << badTable;
}

void TestJpeg::damaged_givesError()
{
    QFETCH(QByteArray, data);
    QString error;
    const QImage img = decodeJpeg(data, &error);
    QVERIFY(img.isNull());
    // The prefix is 23 characters long, so `size() > 24` demands at least two characters of detail
    // after it.
    QVERIFY2(error.startsWith(u"JPEG resmi çözülemedi: "_s) && error.size() > 24, qPrintable(error));
}

void TestJpeg::hugeDimensions_refusedWithoutAllocating()
{
    QByteArray data = encode(quadrants({64, 48}), "jpeg");
    const qsizetype sof = markerAt(data, 0xC0);
    // Offsets 3 and 5 are the high bytes of height and width. The other byte of each pair is
    // overwritten too, so both dimensions become 60000.
    for (int i : {3, 5}) {  // 60000 x 60000, inside libjpeg's own limit
        data[sof + i] = char(0xEA);
        data[sof + i + 1] = char(0x60);
    }
    QString error;
    QVERIFY(decodeJpeg(data, &error).isNull());
    // The message must name the dimensions, which shows the input was refused for its size and not
    // for a decoding fault.
    QVERIFY2(error.contains(u"60000 x 60000"_s), qPrintable(error));
}

void TestJpeg::decodePicture_recognisesFormat_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("format");
    const QImage img = quadrants({30, 20});
    // The format is stored as an int, so the enum needs no metatype registration to travel in the
    // test data.
    QTest::newRow("jpeg") << encode(img, "jpeg") << int(PictureFormat::Jpeg);
    QTest::newRow("png") << encode(img, "png") << int(PictureFormat::Png);
    QTest::newRow("bmp") << encode(img, "bmp") << int(PictureFormat::Bmp);
    // The GIF has two frames. Only the first frame holds the quadrants, and that is the frame
    // compared below.
    QTest::newRow("gif") << TestGif::animatedGif({img, TestGif::solid({30, 20}, Qt::black)}) << int(PictureFormat::Gif);
}

void TestJpeg::decodePicture_recognisesFormat()
{
    QFETCH(QByteArray, data);
    QFETCH(int, format);
    // Format detection is checked on its own, before decodePicture dispatches on it.
    QCOMPARE(int(pictureFormat(data)), format);
    QString error;
    const QImage img = decodePicture(data, &error);
    QVERIFY2(!img.isNull(), qPrintable(error));
    QCOMPARE(img.size(), QSize(30, 20));
    // In a 30 x 20 picture the quadrants split at x = 15 and y = 10. (7,5) lies in the red
    // top-left quadrant and (22,15) in the white bottom-right one.
    QVERIFY(near(img.pixel(7, 5), qRgb(220, 30, 30)));      // first frame of the GIF
    QVERIFY(near(img.pixel(22, 15), qRgb(250, 250, 250)));
}

void TestJpeg::decodePicture_unknownOrBroken_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("message");
    const QImage img = quadrants({30, 20});
    // The rows separate four outcomes: empty input, bytes of no known format, a recognised format
    // that fails to decode, and a JPEG failure that keeps decodeJpeg's own prefix.
    QTest::newRow("empty") << QByteArray() << u"Resim verisi boş"_s;
    QTest::newRow("text") << QByteArray("hello, this is not a picture") << u"Resim biçimi tanınmadı"_s;
    QTest::newRow("png cut") << encode(img, "png").left(40) << u"Resim çözülemedi: "_s;
    // Carries a GIF signature followed by only two more bytes, so the format is recognised but
    // decoding fails.
    QTest::newRow("gif header only") << QByteArray("GIF89a\x10\x00") << u"Resim çözülemedi: "_s;
    QTest::newRow("jpeg cut") << encode(img, "jpeg").left(200) << u"JPEG resmi çözülemedi: "_s;
}

void TestJpeg::decodePicture_unknownOrBroken()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, message);
    QString error;
    QVERIFY(decodePicture(data, &error).isNull());
    QVERIFY2(error.startsWith(message), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestJpeg)
#include "tst_jpeg.moc"
