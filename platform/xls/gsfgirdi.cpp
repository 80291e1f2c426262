/*
 * Wraps the three libgsf steps used for reading: opening a file, opening a container inside it,
 * and reading a whole stream under a size cap. Each frees any GError and returns either an owning
 * GsfPtr or a status.
 */
#include "platform/xls/gsfgirdi.h"

#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include <QFile>

#include <mutex>

GsfPtr<GsfInput> gsfDosyaAc(const QString &path, QString *error)
{
    static std::once_flag once;
    // call_once runs gsf_init a single time, even when first calls arrive from several threads.
    std::call_once(once, [] { gsf_init(); });
    GError *err = nullptr;
    const QByteArray nativePath = QFile::encodeName(path);
    GsfPtr<GsfInput> file(gsf_input_stdio_new(nativePath.constData(), &err));
    if (err)
        g_error_free(err);
    if (!file && error)
        *error = QStringLiteral("Dosya açılamadı.");
    return file;
}

GsfPtr<GsfInfile> gsfKabAc(GsfInput *file, GsfInfile *(*open)(GsfInput *, GError **))
{
    GError *err = nullptr;
    GsfPtr<GsfInfile> container(open(file, &err));
    if (err)
        g_error_free(err);
    return container;
}

GsfOkuma gsfOku(GsfInput *in, gsf_off_t maxBytes, QByteArray *bytes)
{
    const gsf_off_t size = gsf_input_size(in);
    // A negative size, where the size is unknown, is refused as too large.
    if (size < 0 || size > maxBytes)
        return GsfOkuma::CokBuyuk;
    bytes->resize(qsizetype(size));
    if (size > 0 && !gsf_input_read(in, size_t(size), reinterpret_cast<guint8 *>(bytes->data())))
        return GsfOkuma::Bozuk;
    return GsfOkuma::Tamam;
}
