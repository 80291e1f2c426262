/*
 * Encodes and decodes the sign-in request and answer as compact JSON, and sends the sign-in and
 * the session end to the server. The nesne, metin, sayi and bayrak helpers read typed fields and
 * throw WireError on a wrong kind. When a field is optional and absent they give an empty text, 0
 * or false, which is what the toJson methods leave out. GirisYap posts through an open
 * DSConnection, while OturumuBitir builds its own short-lived client from the settings and does
 * not need an open connection.
 */
#include "remote/giris.h"

#include "remote/connection.h"
#include "remote/errors.h"
#include "remote/wire.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <httplib.h>

#include <cmath>

namespace remote {

namespace {

QJsonObject nesne(std::string_view body, const char *ne)
{
    QJsonParseError hata;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(body.data(), qsizetype(body.size())), &hata);
    if (hata.error != QJsonParseError::NoError || !doc.isObject())
        throw WireError(QStringLiteral("%1 is not a JSON object").arg(QLatin1String(ne)));
    return doc.object();
}

QString metin(const QJsonObject &o, const char *ad, bool gerekli)
{
    const QJsonValue v = o.value(QLatin1String(ad));
    if (v.isString())
        return v.toString();
    if (v.isUndefined() && !gerekli)
        return {};
    throw WireError(QStringLiteral("\"%1\" must be a text").arg(QLatin1String(ad)));
}

qint64 sayi(const QJsonObject &o, const char *ad, bool gerekli)
{
    const QJsonValue v = o.value(QLatin1String(ad));
    if (v.isUndefined() && !gerekli)
        return 0;
    // Passing NAN as the fallback makes a value that is not a number fail the whole-number test.
    // The 9e15 bound keeps values below 2^53, where doubles hold integers exactly; 1.5 fails
    // because floor gives 1.
    const double d = v.toDouble(NAN);
    if (!v.isDouble() || d != std::floor(d) || std::fabs(d) > 9e15)
        throw WireError(QStringLiteral("\"%1\" must be a whole number").arg(QLatin1String(ad)));
    return qint64(d);
}

bool bayrak(const QJsonObject &o, const char *ad)
{
    const QJsonValue v = o.value(QLatin1String(ad));
    if (v.isUndefined())
        return false;
    if (!v.isBool())
        throw WireError(QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(ad)));
    return v.toBool();
}

} // namespace

KurulumOzeti KurulumOzeti::hesapla(const QByteArray &kurulum)
{
    // toHex gives lower-case digits, which is the form GirisCevabi::fromJson requires for sha256.
    return {kurulum.size(), QCryptographicHash::hash(kurulum, QCryptographicHash::Sha256).toHex()};
}

QByteArray GirisIstegi::toJson() const
{
    return QJsonDocument(QJsonObject{{QStringLiteral("istasyon"), istasyon},
                                     {QStringLiteral("adi"), adi},
                                     {QStringLiteral("sifre"), sifre},
                                     {QStringLiteral("surum"), surum}})
        .toJson(QJsonDocument::Compact);
}

GirisIstegi GirisIstegi::fromJson(std::string_view body)
{
    const QJsonObject o = nesne(body, "the sign-in request");
    GirisIstegi i;
    i.istasyon = metin(o, "istasyon", true);
    i.adi = metin(o, "adi", true);
    i.sifre = metin(o, "sifre", true);
    const qint64 surum = sayi(o, "surum", true);
    // Checked on the 64-bit value before narrowing to int.
    if (surum < 0 || surum > 1000000)
        throw WireError(QStringLiteral("\"surum\" is out of range"));
    i.surum = int(surum);
    return i;
}

QByteArray GirisCevabi::toJson() const
{
    QJsonObject o{{QStringLiteral("surum"), surum},
                  {QStringLiteral("varmi"), varmi},
                  {QStringLiteral("sifredogru"), sifreDogru},
                  {QStringLiteral("aktif"), aktif}};
    // bekle is left out when it is 0 or below, and token and sure only go out together; fromJson
    // reads absent fields back as 0 and empty, so such answers come back with the same values.
    if (bekle > 0)
        o.insert(QStringLiteral("bekle"), bekle);
    if (!token.isEmpty()) {
        o.insert(QStringLiteral("token"), token);
        o.insert(QStringLiteral("sure"), sure);
    }
    if (bilgi)
        o.insert(QStringLiteral("bilgi"), bilgi->toJson());
    if (kurulum)
        o.insert(QStringLiteral("kurulum"), QJsonObject{{QStringLiteral("boyut"), kurulum->boyut},
                                                         {QStringLiteral("sha256"), QString::fromLatin1(kurulum->sha256)}});
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

GirisCevabi GirisCevabi::fromJson(std::string_view body)
{
    const QJsonObject o = nesne(body, "the sign-in answer");
    GirisCevabi c;
    c.surum = int(sayi(o, "surum", true));
    c.varmi = bayrak(o, "varmi");
    c.sifreDogru = bayrak(o, "sifredogru");
    c.aktif = bayrak(o, "aktif");
    c.bekle = int(sayi(o, "bekle", false));
    c.token = metin(o, "token", false);
    c.sure = sayi(o, "sure", false);
    const QJsonValue b = o.value(QLatin1String("bilgi"));
    // A null or absent bilgi leaves the record unset; a record error becomes WireError so that
    // callers catch a single kind.
    if (b.isObject()) {
        try {
            c.bilgi = std::make_unique<TSonucBilgisi>(TSonucBilgisi::fromJson(b.toObject()));
        } catch (const RecordFormatError &e) {
            throw WireError(QStringLiteral("the sign-in record: ") + e.message());
        }
    } else if (!b.isUndefined() && !b.isNull()) {
        throw WireError(QStringLiteral("\"bilgi\" must be a record"));
    }
    const QJsonValue k = o.value(QLatin1String("kurulum"));
    if (k.isObject()) {
        const QJsonObject ko = k.toObject();
        KurulumOzeti ozet;
        ozet.boyut = sayi(ko, "boyut", true);
        const QString sha = metin(ko, "sha256", true);
        static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
        // A size of 0 or less, upper-case hex, or any length other than 64 digits rejects the
        // whole answer, not just the kurulum part.
        if (ozet.boyut < 1 || !hex.match(sha).hasMatch())
            throw WireError(QStringLiteral("\"kurulum\" needs a size above 0 and 64 lower-case hex digits"));
        ozet.sha256 = sha.toLatin1();
        c.kurulum = ozet;
    } else if (!k.isUndefined() && !k.isNull()) {
        throw WireError(QStringLiteral("\"kurulum\" must be an object"));
    }
    return c;
}

GirisCevabi GirisYap(DSConnection &bag, const GirisIstegi &istek)
{
    const DSConnection::Reply r = bag.post(bag.restPath() + girisYolu, istek.toJson());
    // A status other than 200 becomes a ServerError whose text decodeError builds from the body
    // and the status.
    if (r.status != 200)
        throw ServerError(decodeError(r.body, r.status));
    try {
        return GirisCevabi::fromJson(r.body);
    } catch (const WireError &e) {
        // The exact parse error goes to the log, while the user sees a general message.
        qWarning("%s", e.what());
        throw WireError(QStringLiteral("Sunucudan gelen giriş cevabı okunamadı."));
    }
}

bool OturumuBitir(const DSConnectionSettings &ayarlar, int sureMs)
{
    // With no token, or with a host or port makeHttpClient rejects, this returns false without
    // touching the network.
    if (ayarlar.token.isEmpty())
        return false;
    std::unique_ptr<httplib::Client> istemci;
    try {
        istemci = DSConnection::makeHttpClient(ayarlar);
    } catch (const std::invalid_argument &) {
        return false;
    }
    httplib::Client &c = *istemci;
    const DSConnection yol(ayarlar);
    // All three time-outs share one value of at least 1 ms; for example 0 becomes 1 ms, which is
    // (0, 1000).
    const int ms = std::max(1, sureMs);
    c.set_connection_timeout(ms / 1000, (ms % 1000) * 1000);
    c.set_read_timeout(ms / 1000, (ms % 1000) * 1000);
    c.set_write_timeout(ms / 1000, (ms % 1000) * 1000);
    const httplib::Headers basliklar{{"Authorization", "Bearer " + ayarlar.token.toStdString()}};
    const httplib::Result r = c.Post(QByteArray(yol.restPath() + cikisYolu).toStdString(), basliklar, "{}", "application/json");
    // Only a 200 counts as success; a transport error or any other status gives false rather than
    // an exception.
    return r && r->status == 200;
}

} // namespace remote
