/*
 * Turns a configured site name into a root URL: it strips leading http/https prefixes, collapses
 * slashes and adds one final slash, then parses the result strictly.
 */
#include "requests/websitesi.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

QUrl WebSitesiAdresi(const QString &site)
{
    QString metin = site.trimmed();
    QString sema = u"http"_s;
    static const QRegularExpression semalar(u"^(?:https?://+)+"_s, QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = semalar.match(metin);
    if (m.hasMatch()) {
        const QString onek = m.captured(0).toLower();
        // The scheme written last is the one meant.
        sema = onek.sliced(onek.lastIndexOf(u"http"_s)).startsWith(u"https"_s) ? u"https"_s : u"http"_s;
        metin = metin.sliced(m.capturedLength());
    } else if (metin.contains(u"://"_s)) {
        return {};
    }
    static const QRegularExpression cokluBolu(u"/{2,}"_s);
    metin.replace(cokluBolu, u"/"_s);
    while (metin.startsWith(u'/'))
        metin.remove(0, 1);
    if (metin.isEmpty())
        return {};
    if (!metin.endsWith(u'/'))
        metin += u'/';
    QUrl adres(sema + u"://"_s + metin, QUrl::StrictMode);
    // A name such as "a@b" has user information and is refused.
    if (!adres.isValid() || adres.host().isEmpty() || !adres.userInfo().isEmpty())
        return {};
    return adres;
}
