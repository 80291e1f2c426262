/*
 * Turns picture bytes into a QImage. pictureFormat identifies the format from the leading bytes,
 * and decodePicture dispatches on it: JPEG goes to decodeJpeg, and GIF, PNG and BMP go to
 * QImageReader after a header-only size check. decodeJpeg drives libjpeg through decodeInto, whose
 * ErrorManager turns every libjpeg error and warning into a longjmp back to the decoder. On both
 * paths the pixel count is checked against MaxPicturePixels before the image is allocated, the
 * error text is set on every failure, and it is cleared on success.
 */
#include "platform/jpegdecoder.h"

#include <QBuffer>
#include <QImageReader>

#include <csetjmp>
#include <cstring>

#include <jpeglib.h>

using namespace Qt::StringLiterals;

namespace {

// libjpeg's default error handling calls exit(); ours jumps back to the decoder with the text.
struct ErrorManager
{
    // This must stay the first member: onError casts libjpeg's pointer to the jpeg_error_mgr back
    // to the whole ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];   // libjpeg's own text, for the log
    QString reason;                  // what the user reads, when it is not damaged data
};

// libjpeg requires that error_exit never returns, so this function formats libjpeg's message into
// the buffer and then jumps to the setjmp point in decodeInto.
[[noreturn]] void onError(j_common_ptr cinfo)
{
    auto *mgr = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, mgr->message);
    std::longjmp(mgr->jump, 1);
}

// Levels of 0 and above are trace output and are ignored.
void onMessage(j_common_ptr cinfo, int level)
{
    // Warnings (level -1) mean damaged data; the library would go on and fill the rest with grey.
    if (level < 0)
        onError(cinfo);
}

void cmykToRgb(const uchar *in, uchar *out, int width, bool inverted)
{
    // Example without the Adobe marker: a stored value of 0 for every channel means no ink, so
    // each channel becomes 255 and the pixel is 255 * 255 / 255 = 255, white. Full cyan (c = 255)
    // becomes 0, so red is 0. The output is in R, G, B, X order, to match Format_RGBX8888.
    for (int x = 0; x < width; ++x, in += 4, out += 4) {
        int c = in[0], m = in[1], y = in[2], k = in[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // Adobe writes CMYK inverted: the stored values are already 255 - ink.
        out[0] = uchar(c * k / 255);
        out[1] = uchar(m * k / 255);
        out[2] = uchar(y * k / 255);
        out[3] = 255;
    }
}

// Only plain data lives across setjmp here; the picture is written through a pointer.
bool decodeInto(const uchar *data, unsigned long size, QImage *out, ErrorManager *mgr)
{
    jpeg_decompress_struct cinfo;
    // The error manager is installed before jpeg_create_decompress, which can itself report
    // errors.
    cinfo.err = jpeg_std_error(&mgr->pub);
    mgr->pub.error_exit = onError;
    mgr->pub.emit_message = onMessage;
    mgr->message[0] = '\0';
    // setjmp returns 0 when it is first called, and non-zero when onError jumps back here; on that
    // path the partly filled image is dropped.
    if (setjmp(mgr->jump)) {
        jpeg_destroy_decompress(&cinfo);
        *out = QImage();
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);

    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    const bool gray = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    // JCS_EXT_RGBX gives four bytes per pixel, which is the layout of Format_RGBX8888, so the
    // scanlines are read straight into the image. libjpeg turns YCCK into CMYK, and that is
    // converted row by row below.
    cinfo.out_color_space = cmyk ? JCS_CMYK : gray ? JCS_GRAYSCALE : JCS_EXT_RGBX;
    // The header gives the size before any pixel memory is allocated. The limit is 67,108,864
    // pixels: 8192 x 8192 is exactly the limit and passes, while 10000 x 10000 is refused.
    if (qint64(cinfo.image_width) * cinfo.image_height > MaxPicturePixels) {
        mgr->reason = u"resim çok büyük (%1 x %2)"_s.arg(cinfo.image_width).arg(cinfo.image_height);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);

    const int width = int(cinfo.output_width);
    const int height = int(cinfo.output_height);
    *out = QImage(width, height, gray ? QImage::Format_Grayscale8 : QImage::Format_RGBX8888);
    // A null QImage here means the allocation failed.
    if (out->isNull()) {
        mgr->reason = u"bellek yetmedi (%1 x %2)"_s.arg(width).arg(height);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (cmyk) {
        // CMYK rows need four bytes per pixel in a separate buffer from libjpeg's image pool,
        // which libjpeg frees on finish or destroy; each row is converted into the picture as it
        // is read.
        JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                    JDIMENSION(width * 4), 1);
        while (cinfo.output_scanline < cinfo.output_height) {
            uchar *line = out->scanLine(int(cinfo.output_scanline));
            jpeg_read_scanlines(&cinfo, row, 1);
            cmykToRgb(row[0], line, width, cinfo.saw_Adobe_marker);
        }
    } else {
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW line = out->scanLine(int(cinfo.output_scanline));
            jpeg_read_scanlines(&cinfo, &line, 1);
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

QImage decodeJpeg(const QByteArray &data, QString *error)
{
    // Every early return sets the error text, so a caller never reads a stale text.
    if (data.isEmpty()) {
        setError(error, u"JPEG resmi çözülemedi: veri boş"_s);
        return {};
    }
    // Every JPEG stream begins with these two marker bytes; other data is refused before libjpeg
    // is started.
    if (!data.startsWith("\xFF\xD8")) {
        setError(error, u"JPEG resmi çözülemedi: veri JPEG biçiminde değil"_s);
        return {};
    }
    QImage image;
    ErrorManager mgr;
    if (!decodeInto(reinterpret_cast<const uchar *>(data.constData()), static_cast<unsigned long>(data.size()),
                    &image, &mgr)) {
        // libjpeg's text is English and technical: it goes to the log, the user reads a sentence.
        if (mgr.reason.isEmpty()) {
            qWarning("JPEG: %s", mgr.message);
            mgr.reason = u"veri bozuk ya da eksik"_s;
        }
        setError(error, u"JPEG resmi çözülemedi: "_s + mgr.reason);
        return {};
    }
    // Success clears the error text.
    setError(error, QString());
    return image;
}

PictureFormat pictureFormat(const QByteArray &data)
{
    // The JPEG check asks for three marker bytes here, while decodeJpeg itself checks only two.
    if (data.startsWith("\xFF\xD8\xFF"))
        return PictureFormat::Jpeg;
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        return PictureFormat::Gif;
    if (data.startsWith("\x89PNG\r\n\x1A\n"))
        return PictureFormat::Png;
    if (data.startsWith("BM") && data.size() >= 26)
        return PictureFormat::Bmp;
    return PictureFormat::Unknown;
}

namespace {

// Reads a little-endian 32-bit value; the caller must make sure that bytes at through at + 3
// exist.
quint32 le32(const QByteArray &d, int at)
{
    return quint32(uchar(d[at])) | quint32(uchar(d[at + 1])) << 8 | quint32(uchar(d[at + 2])) << 16
           | quint32(uchar(d[at + 3])) << 24;
}

// An uncompressed BMP holds every row it declares; one that claims millions of rows in a few bytes
// would have the reader allocate and walk them all before finding out.
bool bmpShorterThanDeclared(const QByteArray &data)
{
    // In the BMP header, offset 30 holds the compression, 18 the width, 22 the height (negative
    // for top-down rows, hence the absolute value), 28 the bits per pixel, and 10 the offset of
    // the pixel data.
    if (data.size() < 34 || le32(data, 30) != 0)   // not BI_RGB: compressed rows have no fixed size
        return false;
    const qint64 width = qint32(le32(data, 18));
    const qint64 height = qAbs(qint64(qint32(le32(data, 22))));
    const qint64 bits = quint16(uchar(data[28]) | uchar(data[29]) << 8);
    // Rows are padded to whole 4-byte words: a width of 3 at 24 bits gives (72 + 31) / 32 * 4 = 12
    // bytes.
    const qint64 rowBytes = (qAbs(width) * bits + 31) / 32 * 4;
    const qint64 room = data.size() - qint64(le32(data, 10));
    if (room < 0)
        return true;
    // Example: with 100 bytes of pixel data and 12-byte rows there is room for 8 rows, so a
    // declared height of 1,000,000 is refused.
    return rowBytes > 0 && height > room / rowBytes;
}

} // namespace

QImage decodePicture(const QByteArray &data, QString *error)
{
    const char *format = nullptr;
    switch (pictureFormat(data)) {
    case PictureFormat::Jpeg:
        return decodeJpeg(data, error);
    case PictureFormat::Gif:
        format = "gif";
        break;
    case PictureFormat::Png:
        format = "png";
        break;
    case PictureFormat::Bmp:
        if (bmpShorterThanDeclared(data)) {
            setError(error, u"Resim çözülemedi: veri bozuk ya da eksik"_s);
            return {};
        }
        format = "bmp";
        break;
    case PictureFormat::Unknown:
        setError(error, data.isEmpty() ? u"Resim verisi boş"_s : u"Resim biçimi tanınmadı"_s);
        return {};
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // The pixels come back as stored, with no orientation transform.
    reader.setAutoTransform(false);
    // size() reads only the header, so oversized pictures are refused before any decoding; when
    // the size can't be read, the check is skipped and read() decides.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > MaxPicturePixels) {
        setError(error, u"Resim çözülemedi: resim çok büyük (%1 x %2)"_s.arg(size.width()).arg(size.height()));
        return {};
    }
    // For a GIF, read() returns the first frame.
    QImage image = reader.read();
    if (image.isNull()) {
        qWarning("%s: %s", format, qPrintable(reader.errorString()));
        setError(error, u"Resim çözülemedi: veri bozuk ya da eksik"_s);
        return {};
    }
    setError(error, QString());
    return image;
}
