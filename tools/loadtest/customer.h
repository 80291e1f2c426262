#pragma once

#include "remote/baglantiu.h"
#include "remote/connection.h"

#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <map>
#include <random>
#include <vector>

// One simulated customer: signed in, searching the stock, adding, changing, selecting and deleting
// basket lines and sending orders with the real TServerMethods1Client, one call at a time, like the
// program does.
// It keeps what the server must hold (`basket`, `orders`) from the calls answered as done. A call
// that got no answer (the server was killed) is settled by reading the basket again: it must show
// the call either wholly done or not at all; anything else is a fault.
class LoadCustomer
{
public:
    struct Line {
        double miktar = 0;
        int sec = 1;
        bool operator==(const Line &) const = default;
    };
    using Basket = std::map<qint32, Line>;           // by stock number
    using Order = std::map<qint32, double>;          // stock number -> quantity

    struct Choices {
        std::vector<qint32> stock;   // stock numbers to order from
        QStringList searches;        // texts typed into the search box
        int searchPercent = 0;       // share of the calls that are searches
        qint32 teslim = 1, kargo = 1, firma = 1;
    };

    // The kinds of call, for the figures per kind.
    enum Kind { SearchCall, AddCall, ChangeCall, DeleteCall, SelectionCall, OrderCall, ReadCall, KindCount };
    static const char *kindName(Kind k);

    struct Counts {
        qint64 done = 0;                 // changes answered as done
        qint64 unanswered = 0;           // changes without an answer (server gone)
        qint64 settledDone = 0;          // ... found done when the basket was read again
        qint64 settledNotDone = 0;       // ... found not done
        qint64 reads = 0;
        qint64 orders = 0;
        std::vector<qint32> latencyUs;   // of every answered call
        std::array<std::vector<qint32>, KindCount> latencyUsByKind;
        std::array<qint64, KindCount> unansweredByKind{};   // searches and reads included
    };

    LoadCustomer(const DSConnectionSettings &settings, const TSonucBilgisi &bilgi, const Choices &choices, quint32 seed);

    // Runs until `stop`; the faults it saw are in faults().
    void run(const std::atomic_bool &stop);

    qint32 carino() const { return m_bilgi.FCARINO; }
    const Basket &basket() const { return m_basket; }
    const std::vector<Order> &orders() const { return m_orders; }
    const Counts &counts() const { return m_counts; }
    const QStringList &faults() const { return m_faults; }

    static Order selected(const Basket &b);
    // Calls answered so far by all customers together.
    static qint64 answeredTotal() { return s_answered.load(std::memory_order_relaxed); }

private:
    enum class Outcome { Done, Unanswered, Refused };
    template <typename F> Outcome call(Kind kind, F &&f);
    void answered(Kind kind, qint64 ns);
    void search(const std::atomic_bool &stop);
    bool readBasket(Basket *out, std::map<qint32, qint32> *lineNos, const std::atomic_bool &stop, bool waitForServer);
    void settle(const QString &what, const Basket &before, const Basket &ifDone, const Order *order,
                const std::atomic_bool &stop);
    void fault(const QString &text);

    DSConnection m_connection;
    TSonucBilgisi m_bilgi;
    Choices m_choices;
    std::mt19937 m_random;
    Basket m_basket;
    std::map<qint32, qint32> m_lineNos;   // stock number -> basket line number, from the last read
    std::vector<Order> m_orders;
    Counts m_counts;
    QStringList m_faults;
    QString m_refusal;   // the server's text of the last refused call
    static std::atomic<qint64> s_answered;
};
