/*
 * Reads the installation's INI settings into a KurulumAyarlari value, keeping each default whose
 * key is missing or blank, and points a connection at the configured server. ver() reads the file
 * afresh on every call. The path comes from dosya(), which returns the one set by setDosya() under
 * a mutex, or else telmora.conf in the executable's folder.
 */
#include "core/kurulumayarlari.h"

#include "remote/connection.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

// Guards digerDosya, because ver() and dosya() may run on any thread while setDosya() writes it.
QMutex dosyaKilidi;
QString digerDosya;

// QSettings reads an unquoted value with commas as a list; an address line is one text.
QString metin(const QSettings &s, const QString &key)
{
    const QVariant v = s.value(key);
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(u", "_s).trimmed();
    return v.toString().trimmed();
}

void oku(const QSettings &s, const QString &key, QString *target)
{
    const QString v = metin(s, key);
    if (!v.isEmpty())
        *target = v;
}

} // namespace

KurulumAyarlari KurulumAyarlari::oku(const QString &path)
{
    KurulumAyarlari a;
    QSettings s(path, QSettings::IniFormat);
    ::oku(s, u"sunucu/host"_s, &a.sunucuHost);
    ::oku(s, u"sunucu/ca"_s, &a.sunucuCa);
    ::oku(s, u"web/site"_s, &a.webSitesi);
    a.webSitesi = SiteAdresi(a.webSitesi, QString());
    ::oku(s, u"web/ipservis"_s, &a.ipServisi);
    ::oku(s, u"web/kurulum"_s, &a.kurulumHost);
    ::oku(s, u"istasyon/yerine"_s, &a.yerineId);

    // The known IDs are split on commas whether QSettings gave a list or one text, and blank
    // entries are dropped.
    const QVariant bilinen = s.value(u"istasyon/bilinen"_s);
    const QStringList ids = bilinen.typeId() == QMetaType::QStringList
                                ? bilinen.toStringList()
                                : bilinen.toString().split(u',');
    for (const QString &id : ids) {
        if (!id.trimmed().isEmpty())
            a.bilinenIdler << id.trimmed();
    }

    // Numbers are read from adres1 upward and stop at the first one missing, so with adres1 and
    // adres3 only adres1 is read; a present but blank line is kept as an empty text.
    for (int i = 1;; ++i) {
        const QString key = u"toptanci/adres"_s + QString::number(i);
        if (!s.contains(key))
            break;
        a.adresSatirlari << metin(s, key);
    }
    return a;
}

QString KurulumAyarlari::SiteAdresi(const QString &kok, const QString &yol)
{
    QString adres = kok;
    while (adres.endsWith(u'/'))
        adres.chop(1);
    qsizetype bas = 0;
    while (bas < yol.size() && yol.at(bas) == u'/')
        ++bas;
    return adres + u'/' + QStringView(yol).mid(bas);
}

void KurulumAyarlari::sunucuyaYonelt(DSConnection &bag) const
{
    // An address the connection cannot use stays as written, so the connection's error names it.
    if (!bag.setServerAddress(sunucuHost))
        bag.setHostName(sunucuHost);
    bag.settings().caFile = sunucuCa;
}

KurulumAyarlari KurulumAyarlari::ver()
{
    return oku(dosya());
}

QString KurulumAyarlari::dosya()
{
    {
        QMutexLocker lock(&dosyaKilidi);
        if (!digerDosya.isEmpty())
            return digerDosya;
    }
    return QCoreApplication::applicationDirPath() + u"/telmora.conf"_s;
}

void KurulumAyarlari::setDosya(const QString &path)
{
    QMutexLocker lock(&dosyaKilidi);
    digerDosya = path;
}
