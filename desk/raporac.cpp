/*
 * Picks the report folder by trying the documents folder, the fallback and the temporary folder in
 * that order, taking the first that can be made and written, and names one PDF per report and
 * customer in it.
 */
#include "desk/raporac.h"

#include "core/istasyon.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// A folder that exists (made when missing) and may be written; empty otherwise.
QString yazilabilir(const QString &klasor)
{
    // Blank text is refused before absolutePath, which would turn it into the working directory.
    if (klasor.trimmed().isEmpty())
        return QString();
    const QString yol = QDir::cleanPath(QDir(klasor).absolutePath());
    // mkpath creates missing parents; the root is refused even when it is writable.
    if (QDir(yol).isRoot() || !QDir().mkpath(yol) || !QFileInfo(yol).isWritable())
        return QString();
    return yol;
}

} // namespace

QString RaporKlasoru(const QString &belgeler, const QString &yedek)
{
    for (const QString &k : {belgeler, yedek, QDir::tempPath()}) {
        const QString yol = yazilabilir(k);
        if (!yol.isEmpty())
            return yol;
    }
    return QString();
}

QString RaporKlasoru()
{
    return RaporKlasoru(BelgelerKlasoru(), IndirmeKlasoru());
}

QString RaporDosyaYolu(const QString &klasor, int raporno, int carino)
{
    if (klasor.isEmpty())
        return QString();
    // Folder "/x", report 3, customer 42 give "/x/rapor3-42.pdf"; an empty folder gives empty
    // text.
    return QDir(klasor).filePath(u"rapor"_s + QString::number(raporno) + u'-' + QString::number(carino) + u".pdf"_s);
}
