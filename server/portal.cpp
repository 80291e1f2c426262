/*
 * Serves the browser portal: static files held in memory, a password sign-in that opens a session
 * at the WEB workstation, and two customer actions run through the dispatcher with the caller's
 * token. Each entry point returns an Answer with status, body, content type and a log text, and
 * error bodies come from remote::encodeError. Failed sign-ins are counted under two keys, the
 * upper-cased user name and the remote address, and a block on either one refuses the attempt.
 * Until loadFiles succeeds, file answers 503. Basket totals and the statement PDF find the columns
 * of the returned table by name, so an absent column gives empty or zero cells rather than a
 * failure.
 */
#include "portal.h"

#include "accounts.h"
#include "dispatcher.h"
#include "passwords.h"
#include "pdfreport.h"
#include "pricing.h"
#include "sessions.h"
#include "storage.h"

#include "remote/toplamkurali.h"
#include "remote/wire.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace telmora::server {

namespace {

// The workstation a browser's session is opened at.
const QString kWebWorkstation = QStringLiteral("WEB");

// The log falls back to the text shown to the user when no separate log text is given, so the
// server log still says why the call failed.
Portal::Answer error(int status, const QString &text, const QString &log = {})
{
    Portal::Answer a;
    a.status = status;
    a.body = remote::encodeError(text);
    a.log = log.isEmpty() ? text : log;
    return a;
}

// Status is left at Answer's default and the body is compact JSON.
Portal::Answer json(const QJsonObject &o, const QString &log = QStringLiteral("ok"))
{
    Portal::Answer a;
    a.body = QJsonDocument(o).toJson(QJsonDocument::Compact);
    a.log = log;
    return a;
}

// The first suffix that matches wins, and the match is case-sensitive. For example, "app.js.map"
// gets application/json, and "INDEX.HTML" falls through to application/octet-stream.
std::string contentTypeOf(const QString &name)
{
    static const std::pair<const char *, const char *> types[] = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},   {".svg", "image/svg+xml"},
        {".png", "image/png"},                 {".ico", "image/x-icon"},
        {".json", "application/json"},         {".woff2", "font/woff2"},
        {".map", "application/json"},          {".txt", "text/plain; charset=utf-8"},
    };
    for (const auto &[suffix, type] : types)
        if (name.endsWith(QLatin1String(suffix)))
            return type;
    return "application/octet-stream";
}

// Invalid JSON or a top level that is not an object gives an empty object, so callers see missing
// keys instead of an error.
QJsonObject bodyObject(std::string_view body)
{
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(body.data(), qsizetype(body.size())), &e);
    if (e.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    return doc.object();
}

// {"carino":N} with N a whole number; -1 when it is not.
qint32 carinoOf(std::string_view body)
{
    const QJsonValue v = bodyObject(body).value(QLatin1String("carino"));
    const double d = v.toDouble(NAN);
    if (!v.isDouble() || d != std::floor(d) || d < 0 || d > INT32_MAX)
        return -1;
    return qint32(d);
}

// The table a one-argument method answers for customer `carino`, through the dispatcher: the same
// token check and access table as any call. An error answer when the call failed.
std::optional<Portal::Answer> callTable(Dispatcher &dispatcher, const char *method, qint32 carino, const QString &token,
                                        QJsonObject *table)
{
    // The body is built by hand because carino is an integer and needs no escaping. The dispatcher
    // receives it exactly as if a client had sent the call.
    const QByteArray body = "{\"_parameters\":[" + QByteArray::number(carino) + "]}";
    const Dispatcher::Reply r = dispatcher.call(method, std::string_view(body.constData(), std::size_t(body.size())), token);
    // A failed call is passed through unchanged, with the dispatcher's outcome as the log text.
    if (r.status != 200) {
        Portal::Answer a;
        a.status = r.status;
        a.body = r.body;
        a.log = r.outcome;
        return a;
    }
    // A result that is not a two-element array leaves the table empty. columnOf then returns -1
    // for every name, and there are no rows.
    const QJsonArray result = QJsonDocument::fromJson(r.body).object().value(QLatin1String("result")).toArray();
    *table = result.size() == 2 ? result.at(1).toObject() : QJsonObject();
    return std::nullopt;
}

// Returns the index of the first column whose name matches exactly, or -1 when there is none.
int columnOf(const QJsonObject &table, const char *name)
{
    const QJsonArray cols = table.value(QLatin1String("columns")).toArray();
    for (qsizetype i = 0; i < cols.size(); ++i)
        if (cols.at(i).toObject().value(QLatin1String("name")).toString() == QLatin1String(name))
            return int(i);
    return -1;
}

QString money(double v)
{
    // Uses Turkish grouping and decimal marks with two decimals, so 1234.5 prints as "1.234,50".
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(v, 'f', 2);
}

QString dayText(double dayNumber)
{
    // floor drops the time of day, so day numbers 2.0 and 2.9 print as the same date.
    return QDate(1899, 12, 30).addDays(qint64(std::floor(dayNumber))).toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

// Both limiters use the same failure count and window from limits. They differ only in the keys
// signIn gives them.
Portal::Portal(Storage &storage, Sessions &sessions, Dispatcher &dispatcher, SignIn::Limits limits)
    : m_storage(storage), m_sessions(sessions), m_dispatcher(dispatcher),
      m_byUser(storage, limits.failures, limits.window), m_byAddress(storage, limits.failures, limits.window)
{
}

const QString &Portal::noWebAccessText()
{
    static const QString t = QStringLiteral("Bu hesapla web üzerinden giriş izni yok. Web erişimi için lütfen firmamızla görüşünüz.");
    return t;
}

// Used for every sign-in refusal except blocking, missing fields and missing web access. A wrong
// name, a wrong password, oversized input and an inactive account all look the same to the
// browser.
const QString &Portal::wrongPasswordText()
{
    static const QString t = QStringLiteral("Kullanıcı Adı ve Şifre Hatalı Lütfen Tekrar Deneyiniz !");
    return t;
}

const std::vector<std::pair<std::string, std::string>> &Portal::securityHeaders()
{
    // Scripts, styles, pictures and calls from this origin only; no inline script or style
    // element, no plugins, no framing by any page.
    static const std::vector<std::pair<std::string, std::string>> h = {
        {"Content-Security-Policy",
         "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data: blob:; connect-src 'self'; "
         "font-src 'self'; manifest-src 'self'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'"},
        {"X-Content-Type-Options", "nosniff"},
        {"X-Frame-Options", "DENY"},
        {"Referrer-Policy", "no-referrer"},
        {"Cross-Origin-Opener-Policy", "same-origin"},
        {"Cross-Origin-Resource-Policy", "same-origin"},
        {"Permissions-Policy", "camera=(), microphone=(), geolocation=(), payment=()"},
    };
    return h;
}

// The first folder that holds an index.html wins, tried beside the executable and then under
// ../share. When neither has one, the first path is returned so that loadFiles can report the
// missing index.html there.
QString Portal::defaultFolder()
{
    const QString exe = QCoreApplication::applicationDirPath();
    for (const QString &candidate : {QString(exe + u"/portal"_s), QString(exe + u"/../share/telmora-server/portal"_s)})
        if (QFileInfo::exists(candidate + u"/index.html"_s))
            return QDir::cleanPath(candidate);
    return QString(exe + u"/portal"_s);
}

// Every file under the folder, including subfolders, is read into memory. If any file cannot be
// read, loading stops and the files already loaded stay in use, because m_files is replaced only
// at the end.
bool Portal::loadFiles(const QString &folder, QString *errorText)
{
    const QDir dir(folder);
    if (!dir.exists(QStringLiteral("index.html"))) {
        *errorText = QStringLiteral("no index.html in %1").arg(QDir::cleanPath(dir.absolutePath()));
        return false;
    }
    QHash<QString, File> files;
    QDirIterator it(dir.absolutePath(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            *errorText = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
            return false;
        }
        // Keys are paths relative to the folder, and file() looks these up exactly as given.
        const QString name = dir.relativeFilePath(path);
        files.insert(name, {f.readAll(), contentTypeOf(name)});
    }
    m_files = std::move(files);
    return true;
}

// The lookup searches only the in-memory map, so a path can name only a file that was loaded. An
// empty path means index.html.
Portal::Answer Portal::file(std::string_view path) const
{
    const QString name = path.empty() ? QStringLiteral("index.html") : QString::fromUtf8(path.data(), qsizetype(path.size()));
    const auto it = m_files.constFind(name);
    if (it == m_files.constEnd()) {
        Answer a;
        // 503 means nothing was loaded at all, and 404 means the portal is loaded but has no such
        // file.
        a.status = m_files.isEmpty() ? 503 : 404;
        a.contentType = "text/plain; charset=utf-8";
        a.body = m_files.isEmpty() ? QByteArrayLiteral("Web portalı bu sunucuda kurulu değil.")
                                   : QByteArrayLiteral("Sayfa bulunamadı.");
        a.log = m_files.isEmpty() ? QStringLiteral("portal not installed") : QStringLiteral("no such file");
        return a;
    }
    Answer a;
    a.body = it->body;
    a.contentType = it->contentType;
    a.log = QStringLiteral("ok");
    return a;
}

Portal::Answer Portal::signIn(std::string_view body, const QString &remoteAddress)
{
    const QJsonObject o = bodyObject(body);
    const QJsonValue adiV = o.value(QLatin1String("adi")), sifreV = o.value(QLatin1String("sifre"));
    if (!adiV.isString() || !sifreV.isString())
        return error(400, QStringLiteral("Giriş isteği okunamadı."), QStringLiteral("malformed web sign-in"));
    const QString adi = adiV.toString(), sifre = sifreV.toString();
    if (adi.trimmed().isEmpty())
        return error(400, QStringLiteral("Lütfen kullanıcı adını giriniz !"));
    if (sifre.trimmed().isEmpty())
        return error(400, QStringLiteral("Lütfen kullanıcı şifresini giriniz !"));
    // Oversized input gets the wrong-password answer without a database lookup and without
    // counting a failure.
    if (adi.size() > 100 || sifre.size() > 200)
        return error(401, wrongPasswordText(), QStringLiteral("wrong name or password"));

    // Upper-casing makes "ali" and "ALI" share one failure counter.
    const QString userKey = u"web:"_s + adi.toUpper();
    const QString addrKey = u"ip:"_s + remoteAddress;
    // The longer of the two remaining waits decides. A block on the name or on the address is
    // enough.
    const int wait = std::max(m_byUser.blockedFor(userKey), m_byAddress.blockedFor(addrKey));
    // An attempt made while blocked counts as another failure on both keys, and the password is
    // not checked, so retrying keeps the block going.
    if (wait > 0) {
        m_byUser.failed(userKey);
        m_byAddress.failed(addrKey);
        return error(429,
                     QStringLiteral("Çok fazla hatalı giriş denemesi yapıldı. Lütfen %1 saniye sonra tekrar deneyiniz.").arg(wait),
                     QStringLiteral("blocked for %1 s after failed sign-ins").arg(wait));
    }

    qint32 sirano = 0;
    QString hash;
    int active = 0, web = 0;
    {
        // sirano stays 0 when no row matches, and 0 is what marks an unknown name below.
        Statement st(m_storage.db(), "SELECT sirano, sifre, aktif, webgiris FROM kullanici WHERE adi = ?");
        st.bind(1, adi);
        if (st.step()) {
            sirano = st.int32(0);
            hash = st.text(1);
            active = st.int32(2);
            web = st.int32(3);
        }
    }
    // A hash is checked whatever the name, so an unknown name takes as long as a wrong password.
    static const QString unknownNameHash = hashPassword(randomHex(16));
    if (!verifyPassword(sirano ? hash : unknownNameHash, sifre) || sirano == 0) {
        m_byUser.failed(userKey);
        m_byAddress.failed(addrKey);
        return error(401, wrongPasswordText(), QStringLiteral("wrong name or password"));
    }
    // Both counters are told of success before the active and web checks. A correct password
    // therefore counts as a success even for an inactive account or one without web access.
    m_byUser.succeeded(userKey);
    m_byAddress.succeeded(addrKey);
    if (active != 1)
        return error(401, wrongPasswordText(), QStringLiteral("inactive account"));
    if (web != 1)
        return error(403, noWebAccessText(), QStringLiteral("no web access"));

    // The account record is built before the session opens, and both use the WEB workstation.
    const std::unique_ptr<TSonucBilgisi> bilgi = accountRecord(m_storage.db(), sirano, kWebWorkstation);
    const QString token = m_sessions.open(sirano, kWebWorkstation);
    return json({{QStringLiteral("token"), token},
                 {QStringLiteral("sure"), m_sessions.lifetimeSeconds()},
                 {QStringLiteral("bilgi"), bilgi->toJson()}});
}

Portal::Answer Portal::basketTotals(std::string_view body, const QString &token)
{
    // Customer 0 is accepted here, unlike in statementPdf, which needs a number above zero.
    const qint32 carino = carinoOf(body);
    if (carino < 0)
        return error(400, QStringLiteral("\"carino\" must be a whole number"));
    QJsonObject table;
    if (auto failed = callTable(m_dispatcher, "SepetVer2", carino, token, &table))
        return *failed;
    const int tutar = columnOf(table, "TUTAR"), indirim = columnOf(table, "INDIRIMTUTAR"), sec = columnOf(table, "SEC");
    // The program's own totals rule over the selected lines.
    QList<ToplamSatiri> secilenler;
    int lines = 0;
    for (const QJsonValue &rowV : table.value(QLatin1String("rows")).toArray()) {
        const QJsonArray row = rowV.toArray();
        // lines counts every row, but only rows whose SEC cell equals 1 are totalled. Without a
        // SEC column, no row is selected.
        ++lines;
        if (sec < 0 || row.at(sec).toDouble() != 1)
            continue;
        // A missing TUTAR or INDIRIMTUTAR column passes an empty QVariant for that part of each
        // line.
        secilenler << ToplamSatiri{tutar >= 0 ? row.at(tutar).toVariant() : QVariant(),
                                   indirim >= 0 ? row.at(indirim).toVariant() : QVariant()};
    }
    const Toplamlar t = ToplamHesapla(secilenler);
    const int selected = int(secilenler.size());
    return json({{QStringLiteral("satir"), lines},
                 {QStringLiteral("secili"), selected},
                 {QStringLiteral("aratoplam"), t.aratoplam},
                 {QStringLiteral("indirim"), t.indirim},
                 {QStringLiteral("net"), t.net},
                 {QStringLiteral("vergi"), t.vergi},
                 {QStringLiteral("genel"), t.genel}});
}

Portal::Answer Portal::statementPdf(std::string_view body, const QString &token)
{
    // Zero and negative numbers are refused before any dispatcher call.
    const qint32 carino = carinoOf(body);
    if (carino <= 0)
        return error(400, QStringLiteral("\"carino\" must be a customer number"));
    QJsonObject table;
    if (auto failed = callTable(m_dispatcher, "CariEkstreVer", carino, token, &table))
        return *failed;
    // With no matching cari row, both stay empty and the header shows only " - ".
    QString kod, adi;
    {
        Statement st(m_storage.db(), "SELECT carikod, cariadi FROM cari WHERE carino = ?");
        st.bind(1, carino);
        if (st.step()) {
            kod = st.text(0);
            adi = st.text(1);
        }
    }
    const int tarih = columnOf(table, "TARIH"), tur = columnOf(table, "TURADI"), evrak = columnOf(table, "EVRAK"),
              borc = columnOf(table, "BORC"), alacak = columnOf(table, "ALACAK"), bakiye = columnOf(table, "BAKIYE"),
              d = columnOf(table, "D");
    const QString title = QStringLiteral("Cari Hesap Ekstresi");
    // The customer code and name are escaped before they go into the HTML, as are the text cells
    // of each row.
    QString html = u"<html><body style=\"font-family: Arial; font-size: 9pt\"><h2>"_s + title + u"</h2><p>Cari: <b>"_s
                   + QString(kod + u" - "_s + adi).toHtmlEscaped() + u"</b><br>Düzenleme Tarihi: "_s
                   + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))
                   + u"</p><table width=\"100%\" cellspacing=\"0\" cellpadding=\"3\" border=\"1\"><thead><tr>"
                     u"<th>Tarih</th><th>Evrak Türü</th><th>Evrak No</th><th>Borç</th><th>Alacak</th><th>Bakiye</th><th></th>"
                     u"</tr></thead><tbody>"_s;
    // last ends up as the BAKIYE of the final row, taken as the closing balance. Debit and credit
    // are summed over all rows.
    double last = 0;
    double sumDebit = 0, sumCredit = 0;
    for (const QJsonValue &rowV : table.value(QLatin1String("rows")).toArray()) {
        const QJsonArray r = rowV.toArray();
        auto text = [&](int c) { return c >= 0 ? r.at(c).toString().toHtmlEscaped() : QString(); };
        auto num = [&](int c) { return c >= 0 ? r.at(c).toDouble() : 0.0; };
        last = num(bakiye);
        sumDebit += num(borc);
        sumCredit += num(alacak);
        // Each cell falls back to empty text or 0,00 when its column is absent.
        html += u"<tr><td>"_s + (tarih >= 0 ? dayText(num(tarih)) : QString()) + u"</td><td>"_s + text(tur) + u"</td><td>"_s
                + text(evrak) + u"</td><td align=right>"_s + money(num(borc)) + u"</td><td align=right>"_s + money(num(alacak))
                + u"</td><td align=right>"_s + money(std::fabs(last)) + u"</td><td align=center>"_s + text(d) + u"</td></tr>"_s;
    }
    // The totals are rounded to cents before formatting. The balance is printed without its sign
    // and marked B when above 0.004 or A when below -0.004. For example, 12.5 shows "12,50 B",
    // -12.5 shows "12,50 A", and 0.003 shows "0,00" with no letter.
    html += u"</tbody></table><p>Toplam Borç: <b>"_s + money(roundCents(sumDebit)) + u"</b> &nbsp; Toplam Alacak: <b>"_s
            + money(roundCents(sumCredit)) + u"</b> &nbsp; Bakiye: <b>"_s + money(std::fabs(last))
            + (last > 0.004 ? u" B"_s : last < -0.004 ? u" A"_s : QString()) + u"</b></p></body></html>"_s;
    Answer a;
    a.body = htmlToPdf(title, html);
    a.contentType = "application/pdf";
    // A carino of 42 downloads as ekstre-42.pdf. The number is a positive integer, so the quoted
    // filename needs no escaping.
    a.disposition = "attachment; filename=\"ekstre-" + std::to_string(carino) + ".pdf\"";
    a.log = QStringLiteral("ok");
    return a;
}

} // namespace telmora::server
