/*
 * Drives one simulated customer against the server. run() first reads the basket, then loops until
 * stop: each step is either a search or one basket change drawn at random, and for a change it
 * predicts the basket the change should leave. Every server call goes through call() on the shared
 * m_connection, which times answered calls into m_counts and keeps the server's text of a refusal
 * in m_refusal. A change that is refused or gets no answer goes to settle(), which rereads the
 * basket through readBasket() and accepts only the unchanged or the fully done state. Faults
 * gather as text in m_faults, and s_answered is the only counter shared by all customers.
 */
#include "customer.h"

#include "platform/dataset/clientdataset.h"
#include "remote/errors.h"
#include "remote/servermethods1client.h"

#include <QElapsedTimer>

#include <chrono>
#include <climits>
#include <optional>
#include <thread>

namespace {

// After the end of the run a call left without an answer is still settled; the server may be
// restarting then.
constexpr int kSettleAfterStopMs = 30000;

// Renders a basket as stock-x-miktar items in stock order, with a trailing * on lines whose sec is
// nonzero; for example, stock 12 at 3 selected and stock 40 at 1 unselected gives {12x3* 40x1}.
QString describe(const LoadCustomer::Basket &b)
{
    QStringList parts;
    for (const auto &[stokno, line] : b)
        parts << QStringLiteral("%1x%2%3").arg(stokno).arg(line.miktar).arg(line.sec ? QStringLiteral("*") : QString());
    return u'{' + parts.join(u' ') + u'}';
}

} // namespace

// The seed fixes this customer's whole sequence of random draws, so given the same seed and the
// same server answers it makes the same choices.
LoadCustomer::LoadCustomer(const DSConnectionSettings &settings, const TSonucBilgisi &bilgi, const Choices &choices,
                           quint32 seed)
    : m_connection(settings), m_choices(choices), m_random(seed)
{
    m_bilgi.Kopyala(bilgi);
}

// Builds the order a SiparisKaydet call is expected to store: each line with a nonzero sec, mapped
// to its miktar. Unselected lines stay out, so a basket with nothing selected yields an empty
// order.
LoadCustomer::Order LoadCustomer::selected(const Basket &b)
{
    Order o;
    for (const auto &[stokno, line] : b) {
        if (line.sec)
            o[stokno] = line.miktar;
    }
    return o;
}

// Prefixes the customer's carino so that faults from every customer can be merged into one list in
// main.
void LoadCustomer::fault(const QString &text)
{
    m_faults << QStringLiteral("customer %1: %2").arg(m_bilgi.FCARINO).arg(text);
}

// Indexed by Kind, so the table must keep the enum's order; KindCount itself is past the end of
// the table.
const char *LoadCustomer::kindName(Kind k)
{
    static const char *const names[KindCount] = {"search", "add", "change", "delete", "selection", "order", "basket read"};
    return names[k];
}

// Incremented by every customer thread and read only as a running total; no other data is ordered
// by it, hence the relaxed operations.
std::atomic<qint64> LoadCustomer::s_answered{0};

// Records one answered call. Nanoseconds become microseconds, clipped at INT32_MAX (about 35
// minutes) so the value cannot wrap; for example, 2 500 000 ns is stored as 2500 in both the
// overall and the per-kind list.
void LoadCustomer::answered(Kind kind, qint64 ns)
{
    s_answered.fetch_add(1, std::memory_order_relaxed);
    const qint32 us = qint32(std::min<qint64>(ns / 1000, INT32_MAX));
    m_counts.latencyUs.push_back(us);
    m_counts.latencyUsByKind[kind].push_back(us);
}

// Runs one server method through a fresh TServerMethods1Client on the shared connection. A
// ServerError means the server answered with a refusal, so it still counts as answered and its
// text is kept. A RemoteError means no answer came: no latency is recorded, the connection is
// closed so the next open starts over, and only the per-kind unanswered count grows.
template <typename F> LoadCustomer::Outcome LoadCustomer::call(Kind kind, F &&f)
{
    QElapsedTimer clock;
    clock.start();
    try {
        m_connection.open();
        TServerMethods1Client client(&m_connection);
        f(client);
        answered(kind, clock.nsecsElapsed());
        return Outcome::Done;
    } catch (const ServerError &e) {
        answered(kind, clock.nsecsElapsed());
        m_refusal = e.message();
        return Outcome::Refused;
    } catch (const RemoteError &) {
        // A dropped connection, or the balancer's word that the server behind it died.
        m_connection.close();
        ++m_counts.unansweredByKind[kind];
        return Outcome::Unanswered;
    }
}

// Reads the basket through SepetVer2 into out, and stock number to line number into lineNos when
// that is given; both are written only after every row is parsed. With waitForServer it retries
// while no answer comes, and once stop is seen it keeps trying for kSettleAfterStopMs more before
// giving up. A refusal is a fault and is never retried.
bool LoadCustomer::readBasket(Basket *out, std::map<qint32, qint32> *lineNos, const std::atomic_bool &stop,
                              bool waitForServer)
{
    QElapsedTimer afterStop;
    for (;;) {
        // The settle clock starts the first time stop is seen, not when the read began, so a read
        // that was already retrying still gets the full 30 s after the stop.
        if (stop && !afterStop.isValid())
            afterStop.start();
        if (afterStop.isValid() && afterStop.hasExpired(kSettleAfterStopMs))
            return false;
        QElapsedTimer clock;
        clock.start();
        try {
            m_connection.open();
            TServerMethods1Client client(&m_connection);
            const std::unique_ptr<ClientDataSet> set = client.SepetVer2(m_bilgi.FCARINO);
            answered(ReadCall, clock.nsecsElapsed());
            ++m_counts.reads;
            // Column positions are looked up by name once per read and then reused for every row.
            const int stokF = set->fieldIndex(QStringLiteral("STOKNO")), miktarF = set->fieldIndex(QStringLiteral("MIKTAR"));
            const int secF = set->fieldIndex(QStringLiteral("SEC")), siraF = set->fieldIndex(QStringLiteral("SIRANO"));
            Basket b;
            std::map<qint32, qint32> nos;
            for (int r = 0; r < set->rowCount(); ++r) {
                // Every value arrives as a double; the stock number, sec and line number are
                // truncated to integers.
                const qint32 stokno = qint32(set->doubleValue(r, stokF));
                // A repeated stock number is reported, and the later row overwrites the earlier
                // one in both maps.
                if (b.count(stokno))
                    fault(QStringLiteral("stock %1 is twice in the basket").arg(stokno));
                b[stokno] = Line{set->doubleValue(r, miktarF), int(set->doubleValue(r, secF))};
                nos[stokno] = qint32(set->doubleValue(r, siraF));
            }
            *out = std::move(b);
            if (lineNos)
                *lineNos = std::move(nos);
            return true;
        } catch (const ServerError &e) {
            fault(QStringLiteral("reading the basket refused: %1").arg(e.message()));
            return false;
        } catch (const RemoteError &) {
            m_connection.close();
            ++m_counts.unansweredByKind[ReadCall];
            if (!waitForServer)
                return false;
            // Paces the retries while the server restarts or the balancer moves to another
            // instance.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
}

// Decides what a change that was refused or unanswered did, by matching a fresh read against the
// two possible baskets. A match with ifDone counts as done only when ifDone differs from before,
// so a change that would leave the basket unchanged (an order with nothing selected) is counted as
// not done. A done settle also records the order. Any third state is a fault, and the basket just
// read becomes the new expectation so the same difference is not reported again at every later
// comparison.
void LoadCustomer::settle(const QString &what, const Basket &before, const Basket &ifDone, const Order *order,
                          const std::atomic_bool &stop)
{
    Basket now;
    // m_lineNos is refreshed here too, so the next change sends the line numbers the server now
    // holds.
    if (!readBasket(&now, &m_lineNos, stop, true)) {
        fault(QStringLiteral("the basket could not be read to settle an unanswered %1").arg(what));
        return;
    }
    if (now == ifDone && !(ifDone == before)) {
        ++m_counts.settledDone;
        m_basket = ifDone;
        if (order)
            m_orders.push_back(*order);
    } else if (now == before) {
        ++m_counts.settledNotDone;
        m_basket = before;
    } else {
        fault(QStringLiteral("after an unanswered %1 the basket is %2, neither %3 (not done) nor %4 (done)")
                  .arg(what, describe(now), describe(before), describe(ifDone)));
        m_basket = now;
    }
}

// Sends one randomly chosen search and treats a done search with no rows as a fault. A search
// leaves the basket alone, so after an unanswered search the basket is reread and must still equal
// m_basket.
void LoadCustomer::search(const std::atomic_bool &stop)
{
    // run() calls this only when searches is not empty, so the modulo never divides by zero.
    const QString text = m_choices.searches[std::size_t(m_random() % std::size_t(m_choices.searches.size()))];
    // Stays -1 unless the call is done; the rows check is made only for Outcome::Done.
    int rows = -1;
    const Outcome outcome = call(SearchCall, [&](TServerMethods1Client &c) {
        rows = c.StokAraGetir(text, OturumKopyasi(m_bilgi))->rowCount();
    });
    if (outcome == Outcome::Refused) {
        fault(QStringLiteral("the search for \"%1\" refused by the server: %2").arg(text, m_refusal));
    } else if (outcome == Outcome::Done && rows <= 0) {
        // Every text is taken from an item of the catalogue.
        fault(QStringLiteral("the search for \"%1\" found nothing").arg(text));
    } else if (outcome == Outcome::Unanswered) {
        // Wait for a server again; the basket must be as the calls left it.
        Basket now;
        if (readBasket(&now, &m_lineNos, stop, true) && !(now == m_basket)) {
            fault(QStringLiteral("after an unanswered search the basket is %1, expected %2").arg(describe(now), describe(m_basket)));
            m_basket = now;
        }
    }
}

// Loops one step at a time until stop. A change is chosen by percent: below 40 add, 40 to 59
// change, 60 to 71 delete, 72 to 87 selection, 88 to 99 order. While fewer than two lines are
// held, every draw becomes an add, so change, delete and selection always have a held stock to
// use. After a done change the basket is read back and must equal the prediction.
void LoadCustomer::run(const std::atomic_bool &stop)
{
    // The expectation starts as whatever the server holds; if that cannot be read, this customer
    // does nothing.
    if (!readBasket(&m_basket, &m_lineNos, stop, true))
        return;
    std::uniform_int_distribution<int> percent(0, 99), quantity(1, 9);
    const qint32 carino = m_bilgi.FCARINO;
    while (!stop) {
        if (!m_choices.searches.isEmpty() && percent(m_random) < m_choices.searchPercent) {
            search(stop);
            continue;
        }
        const Basket before = m_basket;
        Basket ifDone = before;
        std::vector<qint32> held;
        for (const auto &[stokno, line] : before)
            held.push_back(stokno);
        // One held stock is drawn for change, delete and selection, along with its line number
        // from the last read; 0 means nothing is held.
        const qint32 anyHeld = held.empty() ? 0 : held[std::size_t(m_random() % held.size())];
        const qint32 lineNo = anyHeld ? m_lineNos[anyHeld] : 0;
        int p = percent(m_random);
        if (held.empty() && p >= 40 && p < 80)
            p = 0;   // nothing to change yet: add

        QString what;
        Kind kind = AddCall;
        Outcome outcome;
        bool resultRight = true;
        std::optional<Order> order;
        if (p < 40 || held.size() < 2) {
            what = QStringLiteral("add");
            kind = AddCall;
            const qint32 stokno = m_choices.stock[std::size_t(m_random() % m_choices.stock.size())];
            const double q = quantity(m_random);
            // The predicted add: an existing line's miktar grows by q and keeps its sec, and a new
            // line is expected to be selected. For example, adding 3 of stock 12 to an empty
            // basket predicts {12x3*}.
            Line &l = ifDone[stokno];
            l.miktar += q;
            if (!before.count(stokno))
                l.sec = 1;
            qint32 r = -1;
            outcome = call(kind, [&](TServerMethods1Client &c) {
                r = c.SepetEkle2(OturumKopyasi(m_bilgi), carino, stokno, QString(), QString(), q, 20, 1, 0, m_bilgi.FSirano, 0,
                                 0, 0, 0);
            });
            // Only a result of 1 is taken as right; any other value is reported once the outcome
            // is Done.
            resultRight = r == 1;
        } else if (p < 60) {
            what = QStringLiteral("change");
            kind = ChangeCall;
            double q = quantity(m_random);
            // The new miktar must differ from the held one, or done and not done would look alike
            // when settling; for example, held 4 and drawn 4 sends 14.
            if (q == before.at(anyHeld).miktar)
                q += 10;
            ifDone[anyHeld].miktar = q;
            qint32 r = -1;
            outcome = call(kind, [&](TServerMethods1Client &c) {
                r = c.SepetGuncelle2(OturumKopyasi(m_bilgi), carino, anyHeld, QString(), QString(), q, 20, 1, 0,
                                     m_bilgi.FSirano, lineNo, 0, 0, 0);
            });
            resultRight = r == 1;
        } else if (p < 72) {
            what = QStringLiteral("delete");
            kind = DeleteCall;
            ifDone.erase(anyHeld);
            qint32 r = -1;
            // The delete names the basket line by its line number, not by its stock number.
            outcome = call(kind, [&](TServerMethods1Client &c) { r = c.SepetSatirSil(OturumKopyasi(m_bilgi), lineNo, QString()); });
            resultRight = r == 1;
        } else if (p < 88) {
            what = QStringLiteral("selection");
            kind = SelectionCall;
            // Toggles sec: any nonzero value becomes 0 and 0 becomes 1. The call returns nothing,
            // so resultRight stays true.
            ifDone[anyHeld].sec = before.at(anyHeld).sec ? 0 : 1;
            outcome = call(kind, [&](TServerMethods1Client &c) { c.SepetSecimGuncelle(lineNo, ifDone[anyHeld].sec); });
        } else {
            what = QStringLiteral("order");
            kind = OrderCall;
            // The order is expected to take exactly the selected lines out of the basket and to
            // leave the unselected ones in it.
            order = selected(before);
            for (const auto &[stokno, q] : *order)
                ifDone.erase(stokno);
            bool r = false;
            outcome = call(kind, [&](TServerMethods1Client &c) {
                r = c.SiparisKaydet(OturumKopyasi(m_bilgi), carino, m_choices.teslim, m_choices.kargo,
                                    QStringLiteral("Yük testi"), m_bilgi.FSirano, m_choices.firma);
            });
            // A true result is expected exactly when something was selected. An empty order is
            // then dropped, so it is neither recorded nor expected in the database.
            resultRight = r == !order->empty();
            if (order->empty())
                order.reset();
        }

        switch (outcome) {
        case Outcome::Done:
            ++m_counts.done;
            if (!resultRight)
                fault(QStringLiteral("%1 answered an unexpected result").arg(what));
            // The prediction is adopted even when the result looked wrong, so the read below tests
            // what the server really holds.
            m_basket = ifDone;
            if (what == QLatin1String("order") && order) {
                m_orders.push_back(*order);
                ++m_counts.orders;
            }
            break;
        case Outcome::Refused:
            // A refusal is a fault, yet the basket is still settled to learn which of the two
            // states the server holds.
            fault(QStringLiteral("%1 refused by the server: %2").arg(what, m_refusal));
            settle(what, before, ifDone, order ? &*order : nullptr, stop);
            break;
        case Outcome::Unanswered:
            ++m_counts.unanswered;
            settle(what, before, ifDone, order ? &*order : nullptr, stop);
            continue;   // the basket was read while settling
        }
        // The program reloads the basket after every change (SepetYukle): it must be what the calls left.
        Basket now;
        // If the read fails, the comparison is skipped and the loop goes on, ending once stop is
        // set.
        if (!readBasket(&now, &m_lineNos, stop, true))
            continue;
        if (!(now == m_basket)) {
            fault(QStringLiteral("after a done %1 the basket is %2, expected %3").arg(what, describe(now), describe(m_basket)));
            m_basket = now;
        }
    }
}
