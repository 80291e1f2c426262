// GIF bytes as the client shows them (banners, busy animations): GifAnimator::loadGif, then every
// frame in turn, as the animation would play them. Bytes that load stay within the size limit; bytes
// that do not are refused with a Turkish reason and leave the animator empty.

#include "platform/jpegdecoder.h"
#include "platform/widgets/gifanimator.h"

#include <QApplication>
#include <QByteArray>
#include <QImageReader>
#include <QMovie>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr qint64 FuzzedScreenPixels = 128 * 128;

void check(bool ok, const char *what, const QString &error)
{
    if (!ok) {
        std::fprintf(stderr, "GIF property broken: %s (%s)\n", what, qPrintable(error));
        std::abort();
    }
}

bool looksEnglish(const QString &text)
{
    for (const char *w : {"error", "invalid", "unexpected", "corrupt", "unsupported", "unable", "failed", "image"})
        if (text.contains(QLatin1String(w), Qt::CaseInsensitive))
            return true;
    return false;
}

QApplication &application()
{
    static int argc = 1;
    static char name[] = "fuzz_gif";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        // A frame may claim more room than its screen, and Qt's reader then allocates and clears
        // an image up to its own limit (256 MB) before the animator refuses it: most of the run's
        // time went there. Such frames are refused at 1 MB here; smaller ones decode as they would.
        QImageReader::setAllocationLimit(1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    application();
    // A screen larger than 128 x 128 and within the limit is decoded by the same code as a small
    // one, but its frame buffers are too large for the sanitized allocator's size classes: each is
    // mapped afresh, cleared and unmapped again, which took three quarters of the run and held it
    // to a few hundred inputs a second. Such screens are left to the hostile-answer tests' seeds; a
    // screen over the limit is still fed in (it is refused from the header, cheaply).
    if (size >= 10) {
        const qint64 screen = qint64(data[6] | data[7] << 8) * (data[8] | data[9] << 8);
        if (screen > FuzzedScreenPixels && screen <= MaxAnimationPixels)
            return 0;
    }
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    GifAnimator a;
    a.setAnimated(false);
    QString error;
    if (!a.loadGif(bytes, &error)) {
        check(error.startsWith(QStringLiteral("GIF resmi yüklenemedi: ")), "a refusal names what failed", error);
        check(!looksEnglish(error), "the reason is Turkish", error);
        check(a.isEmpty(), "a refused GIF leaves the animator empty", error);
        return 0;
    }
    check(error.isEmpty(), "a loaded GIF leaves no error", error);
    const QSize first = a.pictureSize();
    check(qint64(first.width()) * first.height() <= MaxAnimationPixels, "the first frame stays within the limit", error);
    // Further frames, as the animation would play them; a damaged later frame ends the movie. The
    // frames played repaint at most one largest screen's worth of pixels in all (a small screen
    // plays up to 32, the largest one a single further frame): every fresh frame buffer of the sanitized allocator
    // costs page faults, and a few large frames per input would otherwise take most of the run.
    QMovie *movie = a.movie();
    qint64 budget = MaxAnimationPixels;
    for (int i = 0; i < 32 && budget > 0 && movie->jumpToNextFrame(); ++i) {
        const QImage frame = a.currentImage();
        check(qint64(frame.width()) * frame.height() <= MaxAnimationPixels, "a frame stays within the limit", error);
        budget -= qMax<qint64>(qint64(frame.width()) * frame.height(), 1);
    }
    QString pictureError;
    (void)decodePicture(bytes, &pictureError);
    return 0;
}
