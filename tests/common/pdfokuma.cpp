/*
 * Reads PDFs back by running poppler's pdftotext and pdftoppm, each given 30 seconds. A tool that
 * is missing, slow or exits nonzero yields an empty string or false.
 */
#include "common/pdfokuma.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace Qt::StringLiterals;

QString pdfMetni(const QString &yol)
{
    QProcess p;
    p.start(u"pdftotext"_s, {u"-layout"_s, yol, u"-"_s});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool pdfResmi(const QString &pdf, const QString &png)
{
    // With -singlefile, pdftoppm appends ".png" to the prefix it is given, so the prefix is png's
    // path without its last extension ("a.b.png" gives "a.b").
    const QString onEk = QFileInfo(png).absoluteDir().filePath(QFileInfo(png).completeBaseName());
    QProcess p;
    p.start(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"80"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-singlefile"_s, pdf, onEk});
    return p.waitForFinished(30000) && p.exitCode() == 0 && QFile::exists(png);
}
