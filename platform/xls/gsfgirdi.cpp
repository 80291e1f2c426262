#include "platform/xls/gsfgirdi.h"

#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include <QFile>

#include <mutex>

GsfPtr<GsfInput> gsfDosyaAc(const QString &path, QString *error)
{
    static std::once_flag once;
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
