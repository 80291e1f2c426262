/*
 * Reads account and balance data from the database and formats money and order states. recordWhere
 * runs one query that joins the account to its customer and to a salesperson, and fills a session
 * record from the first matching row. The balance helpers sum a customer's movements and round
 * them to cents; overdueAmount derives its figure from customerBalance. orderStatusSql builds its
 * CASE from orderStatusText, so SQL and C++ give the same texts.
 */
#include "accounts.h"

#include "pricing.h"
#include "database.h"

#include <QLocale>
#include <QVariant>

namespace telmora::server {

namespace {

// The record of the account the WHERE clause (one parameter) picks.
std::unique_ptr<TSonucBilgisi> recordWhere(Database &db, const QString &workstation, const char *where,
                                           const QVariant &key)
{
    auto rec = std::make_unique<TSonucBilgisi>();
    rec->FBILGISAYARID = workstation;
    rec->FVersion = 3;
    // The salesperson is the customer's when the account has a customer and the account's own
    // otherwise. COALESCE turns a missing customer or salesperson into empty texts and 0.
    const std::string sql = std::string("SELECT k.sirano, k.adi, k.mail, k.musteritipi, k.carino, k.aktif, k.versiyon, "
                                        "COALESCE(c.cariadi, ''), COALESCE(c.carikod, ''), COALESCE(sp.saticino, 0), COALESCE(sp.adi, ''), "
                                        "COALESCE(sp.telefon, ''), COALESCE(sp.mail, '') FROM kullanici k "
                                        "LEFT JOIN cari c ON c.carino = k.carino "
                                        "LEFT JOIN satici sp ON sp.saticino = CASE WHEN k.carino > 0 THEN c.saticino ELSE k.saticino END "
                                        "WHERE ") + where;
    Statement st(db, sql.c_str());
    // sessionRecord passes the workstation text and accountRecord a 64-bit number; the bind
    // follows the key's type.
    if (key.typeId() == QMetaType::QString)
        st.bind(1, key.toString());
    else
        st.bind(1, key.toLongLong());
    // Only the first row is read. With no row, the record keeps the workstation and version 3, and
    // FVarmi is never set.
    if (st.step()) {
        rec->FVarmi = true;
        rec->FSirano = st.int32(0);
        rec->FADI = st.text(1);
        rec->FKullanicimail = st.text(2);
        rec->FMusteriTipi = st.int32(3);
        rec->FCARINO = st.int32(4);
        rec->FAKTIF = st.int32(5);
        rec->FVersion = st.int32(6);
        rec->FCariAdi = st.text(7);
        rec->Fcarikod = st.text(8);
        rec->FSaticiNo = st.int32(9);
        rec->FSaticiAdi = st.text(10);
        rec->FSaticiTelefon = st.text(11);
        rec->FSaticiMail = st.text(12);
    }
    return rec;
}

} // namespace

std::unique_ptr<TSonucBilgisi> sessionRecord(Database &db, const QString &workstation)
{
    return recordWhere(db, workstation, "k.sirano = (SELECT kullanici FROM istasyon WHERE bilgisayarid = ?)", workstation);
}

std::unique_ptr<TSonucBilgisi> accountRecord(Database &db, qint32 sirano, const QString &workstation)
{
    return recordWhere(db, workstation, "k.sirano = ?", qint64(sirano));
}

double customerBalance(Database &db, qint32 carino)
{
    Statement st(db, "SELECT COALESCE(SUM(borc - alacak), 0) FROM carihareket WHERE carino = ?");
    st.bind(1, carino);
    return st.step() ? roundCents(st.real(0)) : 0.0;
}

double overdueAmount(Database &db, qint32 carino, double today)
{
    // The debits not yet due are those whose vade is on or after today; the overdue part is the
    // amount by which the balance exceeds them. Example: a balance of 500 with 200 not yet due
    // gives 300; with 600 not yet due it gives -100, which is reported as 0.
    Statement st(db, "SELECT COALESCE(SUM(CASE WHEN borc > 0 AND vade >= ?2 THEN borc ELSE 0 END), 0) "
                     "FROM carihareket WHERE carino = ?1");
    st.bind(1, carino).bind(2, today);
    const double notDue = st.step() ? st.real(0) : 0.0;
    const double overdue = roundCents(customerBalance(db, carino) - notDue);
    return overdue > 0 ? overdue : 0.0;
}

QString overdueWarning(Database &db, qint32 carino, double today)
{
    const double overdue = overdueAmount(db, carino, today);
    if (overdue <= 0)
        return {};
    return QStringLiteral("Vadesi geçmiş %1 TL bakiyeniz bulunmaktadır. Lütfen ödemenizi yapınız.").arg(trMoney(overdue));
}

QString trMoney(double value)
{
    static const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    return tr.toString(roundCents(value), 'f', 2);
}

QString orderStatusText(int durum)
{
    switch (durum) {
    case 1: return QStringLiteral("Alındı");
    case 2: return QStringLiteral("Onaylandı");
    case 3: return QStringLiteral("Görüldü");
    case 4: return QStringLiteral("Parçalı Hazırlandı");
    case 5: return QStringLiteral("Hazırlandı");
    case 6: return QStringLiteral("Sevk Edildi");
    default: return QString();
    }
}

QByteArray orderStatusSql(const char *col)
{
    QByteArray sql = "CASE ";
    for (int d = 1; d <= 6; ++d)
        sql += "WHEN " + QByteArray(col) + " = " + QByteArray::number(d) + " THEN '" + orderStatusText(d).toUtf8() + "' ";
    return sql + "ELSE '' END";
}

} // namespace telmora::server
