/*
 * Carries out the rules that kAccessRules declares: a Markdown rendering of the table, an
 * account's customer scope, and authorize. authorize takes each named guard of the called method,
 * finds its argument by declared position and resolves it to a customer. The customer may be given
 * directly, or come from a session record, from the account registered at a workstation, or from
 * the row that owns an invoice, collection, receipt, basket line, order or order line. A customer
 * outside Scope::mayActFor throws Forbidden. A session record that passes has the caller's type,
 * number and salesperson written into it.
 */
#include "authorization.h"

#include "database.h"

#include <QStringList>

#include "remote/baglantiu.h"

namespace telmora::server {

namespace {

// The customer of a numbered thing; 0 when there is no such thing.
qint32 ownerOf(Database &db, Names n, qint64 number)
{
    // Kinds without a table here, and numbers that match no row, give 0, which requireCustomer
    // lets pass. A receipt reaches its customer through the collection that its virtual-POS row
    // refers to.
    const char *sql = nullptr;
    switch (n) {
    case Names::Invoice: sql = "SELECT carino FROM fatura WHERE idno = ?"; break;
    case Names::Collection: sql = "SELECT carino FROM tahsilat WHERE idno = ?"; break;
    case Names::Receipt: sql = "SELECT t.carino FROM sanalpos p JOIN tahsilat t ON t.idno = p.tahsilat WHERE p.sirano = ?"; break;
    case Names::BasketLine: sql = "SELECT carino FROM sepet WHERE sirano = ?"; break;
    case Names::Order: sql = "SELECT carino FROM siparis WHERE idno = ?"; break;
    case Names::OrderLine: sql = "SELECT carino FROM siparissatir WHERE sirano = ?"; break;
    default: return 0;
    }
    Statement st(db, sql);
    st.bind(1, number);
    return st.step() ? st.int32(0) : 0;
}

QString refusal(remote::Method m, const Guard &g, const QString &what)
{
    // The message names the thing first, then the method and the guarded parameter.
    return QStringLiteral("Bu işlem için yetkiniz yok: %1 bu kullanıcının işlem yapabileceği carilerden birine ait değil (%2, %3).")
        .arg(what, QLatin1String(remote::methodInfo(m).name), QString::fromLatin1(g.param.data(), qsizetype(g.param.size())));
}

std::size_t ordinalOf(remote::Method m, std::string_view param)
{
    // The guard's position in the declared parameters is its index into the decoded arguments.
    const auto params = declaredParams(m);
    for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i].name == param)
            return i;
    throw std::logic_error("guard names no parameter");   // the compile-time check rules this out
}

} // namespace

const char *namesText(Names n)
{
    switch (n) {
    case Names::None: return "";
    case Names::Customer: return "customer";
    case Names::Session: return "session record";
    case Names::Workstation: return "workstation";
    case Names::Invoice: return "invoice";
    case Names::Collection: return "collection";
    case Names::Receipt: return "virtual-POS receipt";
    case Names::BasketLine: return "basket line";
    case Names::Order: return "order";
    case Names::OrderLine: return "order line";
    }
    return "";
}

QString accessTableMarkdown()
{
    QString out = QStringLiteral("| # | Method | Token | Arguments checked against the caller's customers |\n|---|---|---|---|\n");
    for (const AccessRule &r : kAccessRules) {
        QStringList checked;
        for (const Guard &g : r.guards)
            if (!g.param.empty())
                checked << QStringLiteral("`%1` (%2)").arg(QLatin1String(g.param.data(), qsizetype(g.param.size())),
                                                         QLatin1String(namesText(g.names)));
        if (r.list)
            checked << QStringLiteral("list kept to them");
        const remote::MethodInfo &m = remote::methodInfo(r.method);
        out += QStringLiteral("| %1 | `%2` | %3 | %4 |\n")
                   .arg(m.number)
                   .arg(QLatin1String(m.name), r.open ? QStringLiteral("not needed") : QStringLiteral("required"),
                        checked.isEmpty() ? QStringLiteral("none") : checked.join(QStringLiteral(", ")));
    }
    return out;
}

bool Scope::mayActFor(Database &db, qint32 customer) const
{
    // Type 1 needs the customer's row to carry the account's salesperson; short-circuiting skips
    // the query when the account has none. Types 3 and 4 match only their own customer, and any
    // other type is refused.
    switch (customerType) {
    case 2: return true;
    case 1: {
        Statement st(db, "SELECT 1 FROM cari WHERE carino = ? AND saticino = ?");
        st.bind(1, customer).bind(2, saticino);
        return saticino > 0 && st.step();
    }
    case 3:
    case 4: return carino > 0 && customer == carino;
    default: return false;
    }
}

std::string Scope::sql(const char *carinoCol, const char *saticinoCol, int first) const
{
    // With first 3 this gives (?3 = 2 OR (?3 = 1 AND ?4 > 0 AND S = ?4) OR (?3 >= 3 AND ?5 > 0 AND
    // C = ?5)), where S and C are the column names passed in.
    const std::string t = "?" + std::to_string(first), s = "?" + std::to_string(first + 1), c = "?" + std::to_string(first + 2);
    return "(" + t + " = 2 OR (" + t + " = 1 AND " + s + " > 0 AND " + saticinoCol + " = " + s + ") OR (" + t + " >= 3 AND "
           + c + " > 0 AND " + carinoCol + " = " + c + "))";
}

void Scope::bind(Statement &st, int first) const
{
    // The order (type, salesperson, customer) matches the placeholders that sql() writes.
    st.bind(first, customerType).bind(first + 1, saticino).bind(first + 2, carino);
}

void authorize(Database &db, const Account &account, remote::Method m, std::vector<remote::Value> &args)
{
    const Scope scope = Scope::of(account);
    auto requireCustomer = [&](const Guard &g, qint64 customer, const QString &what) {
        // Numbers of 0 or less pass. Larger ones are capped at INT32_MAX before narrowing, so a
        // 64-bit value cannot wrap onto a smaller customer number.
        if (customer > 0 && !scope.mayActFor(db, qint32(std::min<qint64>(customer, INT32_MAX))))
            throw Forbidden(refusal(m, g, what));
    };
    for (const Guard &g : accessRule(m).guards) {
        if (g.param.empty())
            continue;
        // at() throws when the call carried fewer arguments than that position.
        remote::Value &v = args.at(ordinalOf(m, g.param));
        switch (g.names) {
        case Names::None: break;
        case Names::Customer: {
            qint64 customer = 0;
            // A number is taken as it is. A text is parsed, and a text that is not a number gives
            // 0 and passes.
            if (const auto *n = std::get_if<qint64>(&v)) {
                customer = *n;
            } else if (const auto *t = std::get_if<QString>(&v)) {
                // A text that is not a number names no customer; the method refuses it itself.
                customer = t->trimmed().toLongLong();
            }
            requireCustomer(g, customer, QStringLiteral("%1 numaralı cari").arg(customer));
            break;
        }
        case Names::Session: {
            auto *p = std::get_if<remote::RecordPtr>(&v);
            auto *s = p && *p ? dynamic_cast<TSonucBilgisi *>(p->get()) : nullptr;
            if (!s)
                break;   // absent or of another class: the method answers that itself
            requireCustomer(g, s->FCARINO, QStringLiteral("Oturum bilgisindeki %1 numaralı cari").arg(s->FCARINO));
            // These are written only after the check, into the record that the argument points to,
            // so the method sees the token's account.
            s->FMusteriTipi = account.customerType;
            s->FSirano = account.sirano;
            s->FSaticiNo = account.saticino;
            break;
        }
        case Names::Workstation: {
            const auto *id = std::get_if<QString>(&v);
            // A value that is not text, or an account allowed every customer, skips the lookup.
            if (!id || scope.all())
                break;
            Statement st(db, "SELECT k.sirano, k.carino FROM istasyon i JOIN kullanici k ON k.sirano = i.kullanici "
                             "WHERE i.bilgisayarid = ?");
            st.bind(1, *id);
            if (!st.step() || st.int32(0) == account.sirano)
                break;   // unknown (nothing to give away) or the caller's own
            const qint32 customer = st.int32(1);
            // Another account's workstation passes only if that account has a customer the caller
            // may act for; an account without a customer is refused.
            if (customer <= 0 || !scope.mayActFor(db, customer))
                throw Forbidden(refusal(m, g, QStringLiteral("%1 bilgisayarının hesabı").arg(*id)));
            break;
        }
        default: {
            const auto *n = std::get_if<qint64>(&v);
            if (!n || *n <= 0)
                break;
            const qint32 owner = ownerOf(db, g.names, *n);
            // The table is indexed by the enum value. The first four slots belong to the kinds
            // handled above, so Invoice (4) reads "fatura".
            static const char *const kinds[] = {"", "", "", "", "fatura", "tahsilat", "sanal POS makbuzu", "sepet satırı",
                                                "sipariş", "sipariş satırı"};
            requireCustomer(g, owner, QStringLiteral("%1 numaralı %2").arg(*n).arg(QString::fromUtf8(kinds[int(g.names)])));
            break;
        }
        }
    }
}

} // namespace telmora::server
