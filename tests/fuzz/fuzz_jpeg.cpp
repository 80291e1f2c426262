// Picture bytes as the client decodes them (stock pictures, adverts, announcements): JPEG through
// libjpeg, the other formats through decodePicture. A picture that decodes stays within the size
// limit; one that does not gives a null image and a Turkish reason.

#include "platform/jpegdecoder.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char *what, const QString &error)
{
    if (!ok) {
        std::fprintf(stderr, "picture property broken: %s (%s)\n", what, qPrintable(error));
        std::abort();
    }
}

// The words a library would put into an English message.
bool looksEnglish(const QString &text)
{
    for (const char *w : {"error", "invalid", "unexpected", "corrupt", "premature", "bogus", "unsupported",
                          "unable", "failed", "not a ", "timeout"})
        if (text.contains(QLatin1String(w), Qt::CaseInsensitive))
            return true;
    return false;
}

void probe(const QImage &img, const QString &error, const QString &prefix)
{
    if (img.isNull()) {
        check(error.startsWith(prefix), "a failure names what failed", error);
        check(!looksEnglish(error), "the reason is Turkish", error);
        return;
    }
    check(error.isEmpty(), "a success leaves no error", error);
    check(img.width() > 0 && img.height() > 0, "a picture has pixels", error);
    check(qint64(img.width()) * img.height() <= MaxPicturePixels, "a picture stays within the limit", error);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return true;
    }();
    (void)quiet;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const QImage jpeg = decodeJpeg(bytes, &error);
    probe(jpeg, error, QStringLiteral("JPEG resmi çözülemedi: "));
    if (pictureFormat(bytes) != PictureFormat::Jpeg) {
        const QImage other = decodePicture(bytes, &error);
        probe(other, error, QStringLiteral("Resim"));
    }
    return 0;
}
