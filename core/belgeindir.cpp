/*
 * Downloads a document and writes it in place, turning each failure into a BelgeSonucu state
 * instead of an exception. The steps run in a fixed order: folder, old file, download, length
 * check, then an atomic save. A stop at any step returns the path together with whatever detail is
 * known.
 */
#include "core/belgeindir.h"

#include "remote/streamread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <exception>

BelgeSonucu BelgeIndirKaydet(const QString &yol, const std::function<QByteArray(qint64 &boy)> &indir)
{
    BelgeSonucu s;
    s.yol = yol;
    if (yol.isEmpty()) {
        s.durum = BelgeSonucu::KlasorYok;
        return s;
    }
    const QFileInfo bilgi(yol);
    if (!QDir().mkpath(bilgi.absolutePath())) {
        s.durum = BelgeSonucu::KlasorYok;
        s.ayrinti = QDir::toNativeSeparators(bilgi.absolutePath());
        return s;
    }
    // The old file goes first, so whatever opens afterwards is this download.
    if (bilgi.exists() || bilgi.isSymLink()) {
        QFile eski(yol);
        if (!eski.remove()) {
            s.durum = BelgeSonucu::EskisiSilinemedi;
            s.ayrinti = eski.errorString();
            return s;
        }
    }
    QByteArray akim;
    qint64 boy = 0;
    try {
        akim = indir(boy);
    } catch (const std::exception &e) {
        s.durum = BelgeSonucu::Indirilemedi;
        s.ayrinti = QString::fromUtf8(e.what());
        return s;
    } catch (...) {
        s.durum = BelgeSonucu::Indirilemedi;
        return s;
    }
    const QByteArray icerik = streamIcerikOku(akim, boy);
    if (icerik.isEmpty()) {
        s.durum = BelgeSonucu::Indirilemedi;
        return s;
    }
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves no
    // partial file at the path.
    QSaveFile dosya(yol);
    if (!dosya.open(QIODevice::WriteOnly) || dosya.write(icerik) != icerik.size() || !dosya.commit()) {
        s.durum = BelgeSonucu::Yazilamadi;
        s.ayrinti = dosya.errorString();
        return s;
    }
    s.durum = BelgeSonucu::Tamam;
    return s;
}
