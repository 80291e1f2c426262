/*
 * Turns database rows into small HTML documents and renders them to A4 PDF through htmlToPdf.
 * receiptPdf and each branch of reportPdf run their queries, return an empty array when the wanted
 * row is missing, pass text columns through esc, put header's style sheet and titles first, and
 * hand the HTML to htmlToPdf, which renders one document at a time under a mutex. Dates are day
 * numbers counted from 1899-12-30, which dateText floors, so only the day is shown.
 */
#include "pdfreport.h"

#include "accounts.h"
#include "pricing.h"
#include "schema.h"
#include "database.h"

#include <QBuffer>
#include <QDate>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <cmath>
#include <mutex>

namespace telmora::server {

namespace {

QString dateText(double day)
{
    // Flooring rather than truncating keeps negative fractions on the earlier day: -0.5 becomes
    // day -1, not day 0.
    return QDate(1899, 12, 30).addDays(qint64(std::floor(day))).toString(QStringLiteral("dd.MM.yyyy"));
}

QString esc(const QString &s)
{
    return s.toHtmlEscaped();
}

// The class r right-aligns the money and quantity cells in every table.
const char kStyle[] = "<style>body{font-family:'DejaVu Sans';font-size:10pt}h1{font-size:16pt;color:#1f3c64}"
                      "table{border-collapse:collapse}td,th{border:1px solid #889;padding:3px}th{background:#dde4ee}"
                      ".r{text-align:right}</style>";

QString header(const QString &title)
{
    return QString::fromUtf8(kStyle) + QStringLiteral("<h1>Telmora Otomotiv</h1><h2>") + esc(title) + QStringLiteral("</h2>");
}

} // namespace

QByteArray htmlToPdf(const QString &title, const QString &html)
{
    // Font and text layout state is shared inside Qt; one document at a time.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    QByteArray bytes;
    // QBuffer appends everything the writer produces into bytes.
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buf);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Telmora Otomotiv"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        QTextDocument doc;
        doc.setHtml(html);
        doc.print(&writer);
    }
    return bytes;
}

QByteArray receiptPdf(Database &db, qint32 sirano)
{
    Statement st(db, "SELECT p.sirano, p.kartsahibi, p.kartno, p.banka, p.taksit, p.onaykodu, p.tutar, p.tarih, "
                     "c.carikod, c.cariadi, t.evrakno FROM sanalpos p JOIN tahsilat t ON t.idno = p.tahsilat "
                     "JOIN cari c ON c.carino = t.carino WHERE p.sirano = ?");
    st.bind(1, sirano);
    if (!st.step())
        return {};
    const QString title = QStringLiteral("Sanal POS Ödeme Makbuzu");
    QString html = header(title) + QStringLiteral("<table>");
    // Indexes follow the SELECT column order; numbers are formatted directly, and every text
    // column is escaped.
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("Makbuz No"), QString::number(st.int64(0))},
        {QStringLiteral("Evrak No"), esc(st.text(10))},
        {QStringLiteral("Tarih"), dateText(st.real(7))},
        {QStringLiteral("Cari"), esc(st.text(8) + u" - " + st.text(9))},
        {QStringLiteral("Kart Sahibi"), esc(st.text(1))},
        {QStringLiteral("Kart No"), esc(st.text(2))},
        {QStringLiteral("Banka"), esc(st.text(3))},
        {QStringLiteral("Taksit"), QString::number(st.int64(4))},
        {QStringLiteral("Onay Kodu"), esc(st.text(5))},
        {QStringLiteral("Tutar"), trMoney(st.real(6)) + QStringLiteral(" TL")},
    };
    for (const auto &[k, v] : rows)
        html += QStringLiteral("<tr><th>%1</th><td>%2</td></tr>").arg(k, v);
    html += QStringLiteral("</table><p>Ödemeniz için teşekkür ederiz. Bu makbuz elektronik ortamda düzenlenmiştir.</p>");
    return htmlToPdf(title, html);
}

QByteArray reportPdf(Database &db, qint32 raporno, qint32 carino, const QString &salesperson, double from, double to,
                     const std::function<bool(qint32 carino)> &shown)
{
    // The customer summary measures overdue amounts against today, while the bulk list below
    // measures them against the requested day `from`.
    const double today = std::floor(dayNumberNow());
    if (raporno == 6 && carino > 0) {
        Statement c(db, "SELECT carikod, cariadi, yetkili, adres1, ilce, il, tel1, vade, indirim FROM cari WHERE carino = ?");
        c.bind(1, carino);
        if (!c.step())
            return {};
        const QString title = QStringLiteral("Cari Özeti");
        QString html = header(title);
        html += QStringLiteral("<p><b>%1 - %2</b><br>Yetkili: %3<br>%4 %5/%6<br>Telefon: %7<br>Vade: %8 gün, İndirim: %%9<br>"
                               "Satıcı: %10<br>Tarih: %11</p>")
                    .arg(esc(c.text(0)), esc(c.text(1)), esc(c.text(2)), esc(c.text(3)), esc(c.text(4)), esc(c.text(5)),
                         esc(c.text(6)), QString::number(c.int64(7)), QString::number(c.real(8)), esc(salesperson),
                         dateText(from));
        html += QStringLiteral("<p>Bakiye: <b>%1 TL</b><br>Vadesi geçmiş: <b>%2 TL</b></p>")
                    .arg(trMoney(customerBalance(db, carino)), trMoney(overdueAmount(db, carino, today)));
        html += QStringLiteral("<table><tr><th>Tarih</th><th>Tür</th><th>Evrak</th><th>Borç</th><th>Alacak</th></tr>");
        // The 20 newest movements up to and including day `from`, with sirano breaking ties within
        // a day: for from = 100.7 the bound is 101, so all of day 100 is included.
        Statement m(db, "SELECT tarih, turadi, evrak, borc, alacak FROM carihareket WHERE carino = ? AND tarih < ? "
                        "ORDER BY tarih DESC, sirano DESC LIMIT 20");
        m.bind(1, carino).bind(2, std::floor(from) + 1);
        while (m.step())
            html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td class=r>%4</td><td class=r>%5</td></tr>")
                        .arg(dateText(m.real(0)), esc(m.text(1)), esc(m.text(2)), trMoney(m.real(3)), trMoney(m.real(4)));
        html += QStringLiteral("</table>");
        return htmlToPdf(title, html);
    }
    if (raporno == 6) {
        const QString title = QStringLiteral("Cari Toplu Alacak Vadeleri");
        QString html = header(title) + QStringLiteral("<p>Tarih: %1 &nbsp; Satıcı: %2</p>").arg(dateText(from), esc(salesperson));
        html += QStringLiteral("<table><tr><th>Cari Kod</th><th>Cari Adı</th><th>Vade (Gün)</th><th>Bakiye</th><th>Vadesi Geçmiş</th></tr>");
        Statement c(db, "SELECT carino, carikod, cariadi, vade FROM cari ORDER BY carikod");
        // The totals cover only the rows printed, that is customers that `shown` accepts and whose
        // balance is not zero.
        double sum = 0, sumOverdue = 0;
        while (c.step()) {
            if (!shown(c.int32(0)))
                continue;
            const double bal = customerBalance(db, c.int32(0));
            const double over = overdueAmount(db, c.int32(0), std::floor(from));
            // A balance below half a kuruş counts as zero and its customer is left out, even with
            // an overdue amount.
            if (std::fabs(bal) < 0.005)
                continue;
            sum += bal;
            sumOverdue += over;
            html += QStringLiteral("<tr><td>%1</td><td>%2</td><td class=r>%3</td><td class=r>%4</td><td class=r>%5</td></tr>")
                        .arg(esc(c.text(1)), esc(c.text(2)), QString::number(c.int64(3)), trMoney(bal), trMoney(over));
        }
        html += QStringLiteral("<tr><th colspan=3>Toplam</th><th class=r>%1</th><th class=r>%2</th></tr></table>")
                    .arg(trMoney(sum), trMoney(sumOverdue));
        return htmlToPdf(title, html);
    }
    // An unknown customer, including carino 0, gives an empty array.
    if (raporno == 7) {
        Statement c(db, "SELECT carikod, cariadi FROM cari WHERE carino = ?");
        c.bind(1, carino);
        if (!c.step())
            return {};
        const QString title = QStringLiteral("Cari Alış Satış Tablosu (Satıcılı)");
        QString html = header(title)
                       + QStringLiteral("<p><b>%1 - %2</b><br>%3 - %4<br>Satıcı: %5</p>")
                             .arg(esc(c.text(0)), esc(c.text(1)), dateText(from), dateText(to), esc(salesperson));
        html += QStringLiteral("<table><tr><th>Stok Kodu</th><th>Açıklama</th><th>Miktar</th><th>Tutar</th></tr>");
        // Each line's amount applies ind1 and then ind2 as successive percentage discounts: 2 ×
        // 100 with ind1 10 and ind2 5 gives 200 × 0.90 × 0.95 = 171; lines are grouped per stock,
        // largest amount first.
        Statement l(db, "SELECT s.kod, s.adi, SUM(l.miktar), SUM(l.miktar * l.birimfiyat * (100 - l.ind1) / 100 * (100 - l.ind2) / 100) "
                        "FROM faturasatir l JOIN fatura f ON f.idno = l.idno JOIN stok s ON s.stokno = l.stokno "
                        "WHERE f.carino = ? AND f.tarih >= ? AND f.tarih < ? GROUP BY s.stokno ORDER BY 4 DESC");
        // Whole days from floor(from) through floor(to): from 10.4 and to 12.2 select dates in
        // [10, 13).
        l.bind(1, carino).bind(2, std::floor(from)).bind(3, std::floor(to) + 1);
        double total = 0;
        while (l.step()) {
            total += l.real(3);
            html += QStringLiteral("<tr><td>%1</td><td>%2</td><td class=r>%3</td><td class=r>%4</td></tr>")
                        .arg(esc(l.text(0)), esc(l.text(1)), QString::number(l.real(2)), trMoney(l.real(3)));
        }
        html += QStringLiteral("<tr><th colspan=3>Toplam</th><th class=r>%1</th></tr></table>").arg(trMoney(total));
        return htmlToPdf(title, html);
    }
    // Any other report number gives an empty array.
    return {};
}

} // namespace telmora::server
