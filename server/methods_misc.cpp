// Session, messages and media: the sign-in record, marquee, banners, announcements and adverts,
// documents, exchange rates and mails to the wholesaler (into the outbox).

#include "accounts.h"
#include "remote/mobilstokunit.h"
#include "schema.h"
#include "servercall.h"
#include "sqltable.h"
#include "storage.h"

#include <QJsonObject>

namespace telmora::server::methods {

namespace {

// Runs a query with one bound key and returns the first column of its first row as bytes; no
// matching row gives an empty array, so callers see a missing row and an empty blob alike.
QByteArray blobOf(Database &db, const char *sql, qint64 key)
{
    Statement st(db, sql);
    st.bind(1, key);
    return st.step() ? st.blob(0) : QByteArray();
}

QString setting(Database &db, const char *key)
{
    Statement st(db, "SELECT deger FROM ayar WHERE anahtar = ?");
    st.bind(1, key);
    return st.step() ? st.text(0) : QString();
}

template <Method M> void bannerCall(ServerContext &ctx, Call<M> &call, int no)
{
    // The three banner methods differ only in this number; the size out parameter comes from the
    // same bytes, so an absent banner answers size 0 with an empty result.
    const QByteArray bytes = blobOf(ctx.storage.db(), "SELECT veri FROM banner WHERE no = ?", no);
    call.setOut("size", qint64(bytes.size()));
    call.setResult(bytes);
}

TAcilisEkran screen(Statement &st)
{
    TAcilisEkran e;
    e.FSiraNo = st.int32(0);
    // The image travels as upper-case hex text, two characters per byte: the bytes 0x0A 0xFF
    // become "0AFF".
    e.FResim = QString::fromLatin1(st.blob(1).toHex().toUpper());
    e.FBaslik = st.text(2);
    e.FArama = st.text(3);
    return e;
}

// List must offer items() holding TAcilisEkran values; the opening argument picks the acilis set,
// and ties in sira fall back to sirano so the order is the same from call to call.
template <class List> std::unique_ptr<List> screens(Database &db, int opening)
{
    auto list = std::make_unique<List>();
    Statement st(db, "SELECT sira, resim, baslik, arama FROM duyuru WHERE acilis = ? ORDER BY sira, sirano");
    st.bind(1, opening);
    while (st.step())
        list->items().push_back(screen(st));
    return list;
}

remote::RawJson screenTable(Database &db, int opening)
{
    // The field list and the SELECT must name the same columns in the same order; here the image
    // is the last column, unlike the order screen() reads.
    return queryTable(db,
                      {{"SIRANO", FieldType::Int32}, {"BASLIK", FieldType::Text, 100}, {"ARAMA", FieldType::Text, 100},
                       {"RESIM", FieldType::Blob}},
                      "SELECT sira, baslik, arama, resim FROM duyuru WHERE acilis = ? ORDER BY sira, sirano", opening);
}

// Puts one mail to the wholesaler into the outbox; the number of mails queued (1).
qint64 queueMail(ServerContext &ctx, const QString &subject, const QString &body)
{
    // The insert runs inside storage.writeOne, which hands the callback its Database, while every
    // read in this file goes through storage.db().
    ctx.storage.writeOne([&](Database &db) {
        Statement st(db, "INSERT INTO giden (tarih, konu, govde) VALUES (?, ?, ?)");
        // tarih takes the current day number from dayNumberNow.
        st.bindAll(dayNumberNow(), subject, body);
        st.run();
    });
    return 1;
}

// "Name: value" per text parameter, in declared order.
QString mailBody(const CallBase &call)
{
    QString body;
    // With the text parameters baslik "Sipariş" and aciklama "acil" the body is "baslik:
    // Sipariş\naciklama: acil\n", so the subject also appears in the body.
    for (const auto &[name, value] : call.textParams())
        body += QString(name) + u": " + value + u'\n';
    return body;
}

// A stored document by number: its bytes, their size and its name (empty when there is none).
template <Method M> void documentCall(ServerContext &ctx, Call<M> &call)
{
    Statement st(ctx.storage.db(), "SELECT adi, veri FROM dosya WHERE sirano = ?");
    st.bind(1, call.int32("sirano"));
    // found is kept because the name is read from the same row after the blob; an unknown number
    // gives size 0, an empty name and empty bytes.
    const bool found = st.step();
    const QByteArray bytes = found ? st.blob(1) : QByteArray();
    call.setOut("size", qint64(bytes.size()));
    call.setOut("adi", found ? st.text(0) : QString());
    call.setResult(bytes);
}

remote::RawJson fileList(Database &db)
{
    // BOY is computed as length(veri) in SQL, so the list gives each size without loading the
    // document bytes.
    return queryTable(db, {{"SIRANO", FieldType::Int32}, {"ADI", FieldType::Text, 100}, {"BOY", FieldType::Int64}},
                      "SELECT sirano, adi, length(veri) FROM dosya ORDER BY sirano");
}

} // namespace

void DSServerModuleCreate(ServerContext &, Call<Method::DSServerModuleCreate> &) {}

void EchoString(ServerContext &, Call<Method::EchoString> &call) { call.setResult(call.text("Value")); }

void ReverseString(ServerContext &, Call<Method::ReverseString> &call)
{
    const QString s = call.text("Value");
    QString r;
    r.reserve(s.size());
    // Walks the UTF-16 units from the end: "a😀" is 'a', high, low and comes out as high, low, 'a',
    // the emoji intact in front, while a lone surrogate is copied as it stands.
    for (qsizetype i = s.size(); i > 0; --i) {
        const QChar c = s.at(i - 1);
        // Keep surrogate pairs in order.
        if (c.isLowSurrogate() && i > 1 && s.at(i - 2).isHighSurrogate()) {
            r += s.at(i - 2);
            r += c;
            --i;
        } else {
            r += c;
        }
    }
    call.setResult(r);
}

// The sign-in record of a workstation, without the password: Varmi false (and version 3, so the
// client shows the request page) when the workstation is not registered.
void BuyukGetir(ServerContext &ctx, Call<Method::BuyukGetir> &call)
{
    call.setResult(remote::RecordPtr(sessionRecord(ctx.storage.db(), call.text("idsi"))));
}

// The two announcement methods give the acilis 0 rows as a table; AcilisEkranlariVerData gives the
// acilis 1 rows in the same shape.
void DuyuruVer(ServerContext &ctx, Call<Method::DuyuruVer> &call) { call.setResult(screenTable(ctx.storage.db(), 0)); }
void DuyuruVer2(ServerContext &ctx, Call<Method::DuyuruVer2> &call) { call.setResult(screenTable(ctx.storage.db(), 0)); }
void AcilisEkranlariVerData(ServerContext &ctx, Call<Method::AcilisEkranlariVerData> &call) { call.setResult(screenTable(ctx.storage.db(), 1)); }

void AcilisEkranlarVer(ServerContext &ctx, Call<Method::AcilisEkranlarVer> &call)
{
    // The acilis 1 rows as a record list; AcilisEkranlarVer2 reads the acilis 0 rows into the
    // other list type.
    call.setResult(remote::RecordPtr(screens<TAcilisEkranlar>(ctx.storage.db(), 1)));
}

void AcilisEkranlarVer2(ServerContext &ctx, Call<Method::AcilisEkranlarVer2> &call)
{
    call.setResult(remote::RecordPtr(screens<TAcilisEkranlariki>(ctx.storage.db(), 0)));
}

void AcilisReklamAdet(ServerContext &ctx, Call<Method::AcilisReklamAdet> &call)
{
    // Counts the same acilis 1 rows that AcilisREklamVer pages through, so its positions run from
    // 0 to this count minus 1.
    call.setResult(queryInt(ctx.storage.db(), "SELECT COUNT(*) FROM duyuru WHERE acilis = 1"));
}

// Adverts are counted from 0; one past the end is absent.
void AcilisREklamVer(ServerContext &ctx, Call<Method::AcilisREklamVer> &call)
{
    const qint32 sira = call.int32("sira");
    if (sira < 0) {
        call.setResult(std::monostate{});
        return;
    }
    // The position is the OFFSET over the same ordering as screens(): with three adverts, sira 2
    // gives the third, and sira 3 finds no row and answers empty.
    Statement st(ctx.storage.db(),
                 "SELECT sira, resim, baslik, arama FROM duyuru WHERE acilis = 1 ORDER BY sira, sirano LIMIT 1 OFFSET ?");
    st.bind(1, sira);
    if (st.step())
        call.setResult(remote::RecordPtr(std::make_unique<TAcilisEkran>(screen(st))));
    else
        call.setResult(std::monostate{});
}

// A missing kayanyazi setting answers an empty marquee.
void KayanYaziGetir(ServerContext &ctx, Call<Method::KayanYaziGetir> &call) { call.setResult(setting(ctx.storage.db(), "kayanyazi")); }

void BannerResimVer(ServerContext &ctx, Call<Method::BannerResimVer> &call) { bannerCall(ctx, call, 1); }
void BannerResimVer2(ServerContext &ctx, Call<Method::BannerResimVer2> &call) { bannerCall(ctx, call, 2); }
void BannerResimVer3(ServerContext &ctx, Call<Method::BannerResimVer3> &call) { bannerCall(ctx, call, 3); }

void KurlariAl(ServerContext &ctx, Call<Method::KurlariAl> &call)
{
    Database &db = ctx.storage.db();
    // A rate that is missing or not a number is sent as 0.0; the result is 1 whatever the rates.
    call.setOut("usd", setting(db, "kur_usd").toDouble());
    call.setOut("eur", setting(db, "kur_eur").toDouble());
    call.setResult(qint64(1));
}

void DosyaIndir(ServerContext &ctx, Call<Method::DosyaIndir> &call)
{
    // Reads document number 0 and reports its size; KarveloVer returns the same bytes without a
    // size.
    const QByteArray bytes = blobOf(ctx.storage.db(), "SELECT veri FROM dosya WHERE sirano = ?", 0);
    call.setOut("size", qint64(bytes.size()));
    call.setResult(bytes);
}

void BelgeIndir(ServerContext &ctx, Call<Method::BelgeIndir> &call) { documentCall(ctx, call); }

void BelgeIndir2(ServerContext &ctx, Call<Method::BelgeIndir2> &call)
{
    call.sessionOrNull("bilgi");
    documentCall(ctx, call);
}

void KarveloVer(ServerContext &ctx, Call<Method::KarveloVer> &call)
{
    call.setResult(blobOf(ctx.storage.db(), "SELECT veri FROM dosya WHERE sirano = ?", 0));
}

void DosyaListesi(ServerContext &ctx, Call<Method::DosyaListesi> &call) { call.setResult(fileList(ctx.storage.db())); }
void DosyaListesi2(ServerContext &ctx, Call<Method::DosyaListesi2> &call) { call.setResult(fileList(ctx.storage.db())); }

void MailGonserCari(ServerContext &ctx, Call<Method::MailGonserCari> &call)
{
    // MailGonserCari and MailGonserCariNormal queue identical mails: the subject from baslik, the
    // body from every text parameter.
    call.setResult(queueMail(ctx, call.text("baslik"), mailBody(call)));
}

void MailGonserCariNormal(ServerContext &ctx, Call<Method::MailGonserCariNormal> &call)
{
    call.setResult(queueMail(ctx, call.text("baslik"), mailBody(call)));
}

// A password reminder for the account of the workstation goes into the outbox when the account has
// a mail address; mailvarmi tells whether it has one.
void SifremiUnuttum(ServerContext &ctx, Call<Method::SifremiUnuttum> &call)
{
    const QString id = call.text("idsi");
    // The join finds nothing when the workstation is unknown or its user row is missing; that case
    // and an empty address both answer mailvarmi 0 and false.
    Statement st(ctx.storage.db(), "SELECT k.adi, k.mail FROM istasyon i JOIN kullanici k ON k.sirano = i.kullanici "
                                   "WHERE i.bilgisayarid = ?");
    st.bind(1, id);
    if (!st.step()) {
        call.setOut("mailvarmi", qint64(0));
        call.setResult(false);
        return;
    }
    const QString user = st.text(0);
    const QString mail = st.text(1);
    call.setOut("mailvarmi", qint64(mail.isEmpty() ? 0 : 1));
    if (mail.isEmpty()) {
        call.setResult(false);
        return;
    }
    // The subject is fixed; the address, user name and workstation id go into the body, and the
    // mail joins the outbox like the other mails here.
    queueMail(ctx, QStringLiteral("Şifre hatırlatma"),
              QStringLiteral("Alıcı: %1\nKullanıcı: %2\nBilgisayar ID: %3\n").arg(mail, user, id));
    call.setResult(true);
}

} // namespace telmora::server::methods
