// Catalogue search on the demo catalogue: codes, OEM and manufacturer numbers, name words.

#include "common/testdatabase.h"
#include "server/demodata.h"
#include "server/searchtext.h"
#include "server/database.h"
#include "server/stocksearch.h"
#include "server/storage.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <set>

using namespace telmora::server;

// One database in a temporary folder, filled with the demo catalogue once in initTestCase, serves
// every slot. The equivalents slot adds an item and deletes it again before it returns, so the
// slots after it see the catalogue unchanged.
class TestSearch : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Null until initTestCase; db() relies on it being set.
    std::unique_ptr<Storage> m_storage;

    Database &db() { return m_storage->db(); }

    // The column name is pasted into the SQL text and only stokno is bound, so callers pass fixed
    // column names. A missing item gives an empty string.
    QString column(const char *col, qint32 stokno)
    {
        Statement st(db(), (std::string("SELECT ") + col + " FROM stok WHERE stokno = ?").c_str());
        st.bind(1, stokno);
        return st.step() ? st.text(0) : QString();
    }
    // Reads the row of stok_ara whose rowid is the stock number; the name-word tests check their
    // words against this text.
    QString nameText(qint32 stokno)
    {
        Statement st(db(), "SELECT metin FROM stok_ara WHERE rowid = ?");
        st.bind(1, stokno);
        return st.step() ? st.text(0) : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_storage = std::make_unique<Storage>(testDatabase(m_dir.filePath(QStringLiteral("search.db"))));
        fillDemoData(db(), 1);
    }

    void codes_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("stokno");
        QTest::addColumn<QString>("style"); // how the user types the code
        QTest::newRow("stock code as stored") << QStringLiteral("kod") << 1 << QStringLiteral("asis");
        QTest::newRow("stock code, no separator, lower") << QStringLiteral("kod") << 777 << QStringLiteral("plainlower");
        QTest::newRow("OEM number as stored") << QStringLiteral("oem1") << 4321 << QStringLiteral("asis");
        QTest::newRow("OEM number, blanks removed") << QStringLiteral("oem1") << 12345 << QStringLiteral("plain");
        QTest::newRow("manufacturer code") << QStringLiteral("ureticikodu") << 19999 << QStringLiteral("asis");
        // "dashes" takes the code key and puts a dash after its third character, so 1K0698151A
        // would be typed as 1K0-698151A.
        QTest::newRow("manufacturer code, dashes") << QStringLiteral("ureticikodu") << 250 << QStringLiteral("dashes");
    }
    void codes()
    {
        QFETCH(QString, column);
        QFETCH(int, stokno);
        QFETCH(QString, style);
        const QString stored = this->column(column.toLatin1().constData(), stokno);
        QVERIFY(!stored.isEmpty());
        QString typed = stored;
        if (style.startsWith(u"plain"))
            typed = codeKey(stored);
        if (style == u"plainlower")
            typed = typed.toLower();
        if (style == u"dashes")
            typed = codeKey(stored).insert(3, u'-');
        const std::vector<qint32> ids = searchStock(db(), typed, {});
        QVERIFY2(!ids.empty(), qPrintable(typed));
        // The exact code comes first; other hits may share it (OEM numbers are shared by variants).
        const std::vector<qint32> exact = searchStock(db(), typed, {}, 1);
        const QString firstKey = codeKey(this->column(column.toLatin1().constData(), exact.front()));
        QCOMPARE(firstKey, codeKey(stored));
        // The item the row started from must still appear in the full result.
        QVERIFY(std::find(ids.begin(), ids.end(), stokno) != ids.end());
    }

    void codePrefix_findsLongerCodes()
    {
        // The dash drops out of the key, leaving the prefix DRF10012; every hit must carry a
        // stock, OEM or manufacturer code starting with it.
        const std::vector<qint32> ids = searchStock(db(), QStringLiteral("DRF-10012"), {});
        QVERIFY(ids.size() >= 10);
        for (qint32 id : ids)
            QVERIFY2(codeKey(column("kod", id)).startsWith(u"DRF10012") || codeKey(column("oem1", id)).startsWith(u"DRF10012")
                         || codeKey(column("ureticikodu", id)).startsWith(u"DRF10012"),
                     qPrintable(column("kod", id)));
    }

    void nameWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("mustContain");
        // The typed words and the stored names are compared in folded form, so the expected words
        // are written without Turkish letters.
        QTest::newRow("turkish letters typed") << QStringLiteral("fren balatası ön doblo") << QStringList{QStringLiteral("FREN BALATASI ON"), QStringLiteral("DOBLO")};
        QTest::newRow("folded as the client sends") << QStringLiteral("DEBRIYAJ SETI") << QStringList{QStringLiteral("DEBRIYAJ SETI")};
        QTest::newRow("word order free") << QStringLiteral("CLIO AMORTISOR") << QStringList{QStringLiteral("AMORTISOR"), QStringLiteral("CLIO")};
        // BALATA must also match longer words such as BALATASI.
        QTest::newRow("substring of a word") << QStringLiteral("BALATA") << QStringList{QStringLiteral("BALATA")};
        QTest::newRow("short word with long ones") << QStringLiteral("Z ROT EGEA") << QStringList{QStringLiteral("Z"), QStringLiteral("ROT"), QStringLiteral("EGEA")};
        QTest::newRow("maker name") << QStringLiteral("şimşek triger") << QStringList{QStringLiteral("SIMSEK"), QStringLiteral("TRIGER")};
    }
    void nameWords()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, mustContain);
        const std::vector<qint32> ids = searchStock(db(), text, {});
        QVERIFY2(!ids.empty(), qPrintable(text));
        // Every hit, not only the first, must contain every listed word, in any order.
        for (qint32 id : ids) {
            const QString hay = nameText(id);
            for (const QString &w : mustContain)
                QVERIFY2(hay.contains(w), qPrintable(hay + u" lacks " + w));
        }
    }

    void noMatchesAndHostileText_data()
    {
        QTest::addColumn<QString>("text");
        // Empty or blank text with no filter finds nothing; filters_narrowTheResult shows that the
        // same empty text with a filter lists items.
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("    ");
        QTest::newRow("unknown word") << QStringLiteral("QQQXYZW");
        QTest::newRow("sql") << QStringLiteral("'; DROP TABLE stok; --");
        QTest::newRow("fts syntax") << QStringLiteral("FREN\" OR \"X* NEAR( NOT");
        QTest::newRow("like wildcards") << QStringLiteral("%% __ %_");
        QTest::newRow("quotes only") << QStringLiteral("\"\"\"");
    }
    void noMatchesAndHostileText()
    {
        QFETCH(QString, text);
        const qint64 before = queryInt(db(), "SELECT COUNT(*) FROM stok");
        std::vector<qint32> ids;
        // Search syntax, quotes and wildcards in the text must neither throw nor change the table.
        try {
            ids = searchStock(db(), text, {});
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        QVERIFY2(ids.empty(), qPrintable(QString::number(ids.size())));
        QCOMPARE(queryInt(db(), "SELECT COUNT(*) FROM stok"), before);
    }

    void broadSearch_isCappedWithoutDuplicates()
    {
        const std::vector<qint32> ids = searchStock(db(), QStringLiteral("FREN"), {});
        // FREN matches more items than maxSearchRows, so the result is cut to exactly that many,
        // each item once.
        QCOMPARE(int(ids.size()), maxSearchRows);
        QCOMPARE(std::set<qint32>(ids.begin(), ids.end()).size(), ids.size());
    }

    void filters_narrowTheResult()
    {
        StockFilter f;
        f.newOnly = true;
        // Empty text with only the new-items filter lists new items up to the cap.
        const std::vector<qint32> fresh = searchStock(db(), QString(), f);
        QCOMPARE(qint64(fresh.size()), std::min<qint64>(maxSearchRows, queryInt(db(), "SELECT COUNT(*) FROM stok WHERE yeni <> 0")));
        f = {};
        f.mainGroup = QStringLiteral("FİLTRE");
        f.inStockOnly = true;
        // The filter is applied once to the search and again when the rows are loaded.
        const std::vector<StockRow> rows = loadStock(db(), searchStock(db(), QStringLiteral("HAVA"), f), {}, f);
        QVERIFY(!rows.empty());
        for (const StockRow &r : rows) {
            QCOMPARE(r.anagrup, QStringLiteral("FİLTRE"));
            QCOMPARE(r.durum, 1);
        }
    }

    // A vehicle narrows every kind of search to its items, and the limit counts only those: the
    // filtered search finds what the unfiltered one finds for that vehicle, without a cap in between.
    void vehicleFilter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("model");
        QTest::newRow("name word, brand and model") << QStringLiteral("FREN") << QStringLiteral("FIAT") << QStringLiteral("DOBLO 1.3 MJT 2010-");
        QTest::newRow("name word, brand only") << QStringLiteral("AMORTISOR") << QStringLiteral("RENAULT") << QString();
        QTest::newRow("short and long words") << QStringLiteral("Z ROT") << QStringLiteral("FORD") << QStringLiteral("FOCUS III 1.6 TDCI");
        QTest::newRow("code prefix") << QStringLiteral("DRF-1005") << QStringLiteral("VOLKSWAGEN") << QString();
        QTest::newRow("no text") << QString() << QStringLiteral("TOFAŞ") << QStringLiteral("ŞAHİN 1.6");
    }
    void vehicleFilter()
    {
        QFETCH(QString, text);
        QFETCH(QString, make);
        QFETCH(QString, model);
        StockFilter f;
        f.make = make;
        f.model = model;
        const std::vector<qint32> ids = searchStock(db(), text, f);
        QVERIFY(!ids.empty());
        std::set<qint32> expected;
        if (text.isEmpty()) {
            // Without text, the expected set is the vehicle's first maxSearchRows items by stock
            // number; an empty model matches any model.
            Statement st(db(), "SELECT stokno FROM stok WHERE marka = ? AND (? = '' OR model = ?) ORDER BY stokno LIMIT ?");
            st.bindAll(make, model, model, maxSearchRows);
            while (st.step())
                expected.insert(st.int32(0));
        } else {
            // With text, an unfiltered search with a very large limit is narrowed to the vehicle
            // by hand, so a cap applied before the vehicle filter would show up as missing items.
            for (qint32 id : searchStock(db(), text, {}, 1000000))
                if (column("marka", id) == make && (model.isEmpty() || column("model", id) == model))
                    expected.insert(id);
        }
        // The expected set must fit under the cap, or the comparison would be cut by the cap.
        QVERIFY(expected.size() <= std::size_t(maxSearchRows));
        QCOMPARE(std::set<qint32>(ids.begin(), ids.end()), expected);
    }

    void barcode_findsItsItemFirst()
    {
        Statement st(db(), "SELECT stokno, barkodno FROM stok WHERE stokno IN (1, 777, 19999)");
        int seen = 0;
        while (st.step()) {
            // The barcode is searched as its decimal digits, and the item must be the first hit.
            const std::vector<qint32> ids = searchStock(db(), QString::number(st.int64(1)), {});
            QVERIFY(!ids.empty());
            QCOMPARE(ids.front(), st.int32(0));
            ++seen;
        }
        QCOMPARE(seen, 3);
        // Another vehicle's filter hides it.
        StockFilter f;
        // Picks a make different from the one item 1 has, so that item 1 falls outside the filter.
        f.make = column("marka", 1) == u"FIAT" ? QStringLiteral("FORD") : QStringLiteral("FIAT");
        const std::vector<qint32> none = searchStock(db(), column("barkodno", 1), f);
        QVERIFY(std::find(none.begin(), none.end(), 1) == none.end());
    }

    // The codes an item can share with an equivalent.
    QSet<QString> sharedKeys(qint32 stokno)
    {
        QSet<QString> keys;
        for (const char *c : {"oem1", "oem2", "oem3", "oem4", "ureticikodu"}) {
            const QString k = codeKey(column(c, stokno));
            // Keys shorter than two characters are skipped, so empty or one-character codes do not
            // join unrelated items.
            if (k.size() >= 2)
                keys.insert(k);
        }
        return keys;
    }

    // Checked against every item of the catalogue, not the code index the function uses.
    void equivalents_areEveryItemSharingACode_inStockFirst()
    {
        // An out-of-stock item ("Yok"); a fresh item shares its manufacturer code only.
        const qint32 yok = qint32(queryInt(db(), "SELECT MIN(stokno) FROM stok WHERE durum = 0 AND stokno > 5000"));
        // The new item shares only the manufacturer code of the out-of-stock item.
        const QString uretici = column("ureticikodu", yok);
        const qint32 eklenen = qint32(queryInt(db(), "SELECT MAX(stokno) + 1 FROM stok"));
        {
            Statement ins(db(), "INSERT INTO stok (stokno, kod, adi, ureticikodu, durum, listefiyat) VALUES (?, 'TEST-1', 'TEST', ?, 1, 10)");
            ins.bindAll(eklenen, uretici);
            ins.run();
            // The new item is also entered in stok_kod under the code key, so an index lookup can
            // find it.
            Statement key(db(), "INSERT INTO stok_kod (anahtar, stokno) VALUES (?, ?)");
            key.bindAll(codeKey(uretici), eklenen);
            key.run();
        }
        const QSet<QString> keys = sharedKeys(yok);
        std::set<qint32> expected;
        // The expected set is built by scanning every other item's five code columns, excluding
        // the item itself.
        Statement all(db(), "SELECT stokno, oem1, oem2, oem3, oem4, ureticikodu FROM stok WHERE stokno <> ?");
        all.bind(1, yok);
        while (all.step())
            for (int c = 1; c <= 5; ++c)
                if (keys.contains(codeKey(all.text(c))))
                    expected.insert(all.int32(0));
        QVERIFY(expected.count(eklenen));
        QVERIFY(expected.size() >= 10);

        const std::vector<Equivalent> eq = findEquivalents(db(), yok, {});
        std::set<qint32> got;
        for (const Equivalent &e : eq) {
            got.insert(e.row.stokno);
            QVERIFY2(keys.contains(codeKey(e.sharedCode)), qPrintable(e.sharedCode));
        }
        // Equal sizes show that no item appears twice.
        QCOMPARE(got.size(), eq.size());
        QCOMPARE(got, expected);
        // In stock first, out of stock last, cheaper first within a status.
        auto rank = [](int d) { return d == 0 ? 9 : d; };
        QCOMPARE(eq.front().row.durum, 1);
        for (std::size_t i = 1; i < eq.size(); ++i) {
            const StockRow &a = eq[i - 1].row, &b = eq[i].row;
            QVERIFY(rank(a.durum) < rank(b.durum) || (rank(a.durum) == rank(b.durum) && a.price.net <= b.price.net));
        }
        const auto it = std::find_if(eq.begin(), eq.end(), [&](const Equivalent &e) { return e.row.stokno == eklenen; });
        QVERIFY(it != eq.end());
        QCOMPARE(it->sharedCode, uretici);

        // An unknown stock number gives an empty list rather than an error.
        QVERIFY(findEquivalents(db(), 999999999, {}).empty());
        // Removes the added item from both tables, so the slots after this one see the catalogue
        // as it was.
        db().execScript(QStringLiteral("DELETE FROM stok_kod WHERE stokno = %1; DELETE FROM stok WHERE stokno = %1").arg(eklenen).toUtf8().constData());
    }

    // A search for an OEM number brings every item carrying it, together before anything else.
    void oemNumber_bringsEveryCarrierFirst()
    {
        const QString oem = column("oem4", 4321);
        QVERIFY(!oem.isEmpty());
        std::set<qint32> carriers;
        // Carriers are counted over all four OEM columns, by code key.
        Statement st(db(), "SELECT stokno, oem1, oem2, oem3, oem4 FROM stok");
        while (st.step())
            for (int c = 1; c <= 4; ++c)
                if (codeKey(st.text(c)) == codeKey(oem))
                    carriers.insert(st.int32(0));
        QVERIFY(carriers.size() >= 20);
        const std::vector<qint32> ids = searchStock(db(), oem, {});
        QVERIFY(ids.size() >= carriers.size());
        // The first carriers.size() hits must be exactly the carriers, in any order among
        // themselves.
        QCOMPARE(std::set<qint32>(ids.begin(), ids.begin() + qsizetype(carriers.size())), carriers);
    }

    // The search answer is written straight from the database rows; it must be the same table as
    // the one built from loaded rows, in the order of the numbers given, unknown numbers skipped.
    void answerTable_sameAsLoadedRows_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<bool>("campaigns");
        QTest::addColumn<bool>("inStockOnly");
        QTest::newRow("list prices") << 0.0 << true << false;
        QTest::newRow("customer discount, campaigns") << 12.5 << true << false;
        QTest::newRow("dealer, no campaigns") << 7.0 << false << false;
        QTest::newRow("filtered to stock on hand") << 0.0 << true << true;
    }
    void answerTable_sameAsLoadedRows()
    {
        QFETCH(double, rate);
        QFETCH(bool, campaigns);
        QFETCH(bool, inStockOnly);
        // Campaign items and others, out of order, one number twice and one unknown.
        std::vector<qint32> ids;
        Statement st(db(), "SELECT stokno FROM stok WHERE kampanya <> 0 ORDER BY stokno DESC LIMIT 5");
        while (st.step())
            ids.push_back(st.int32(0));
        QVERIFY(!ids.empty());
        // Stock number 7 appears twice and 99999999 matches no item, so loadStock is tested on
        // duplicates, unknown numbers and an order that is not sorted.
        ids.insert(ids.end(), {7, 19999, 3, 99999999, 7, 12});
        StockFilter f;
        f.inStockOnly = inStockOnly;
        const CustomerTerms terms{rate, campaigns};
        const std::vector<StockRow> rows = loadStock(db(), ids, terms, f);
        std::vector<qint32> expected;
        // The duplicate 7 is expected twice, the unknown number is dropped, and with inStockOnly
        // only items with durum 1 are kept.
        for (qint32 id : ids)
            if (id != 99999999 && (!inStockOnly || column("durum", id) == QStringLiteral("1")))
                expected.push_back(id);
        std::vector<qint32> loaded;
        for (const StockRow &r : rows)
            loaded.push_back(r.stokno);
        QCOMPARE(loaded, expected);
        // The answer built straight from the database must equal the table built from the loaded
        // rows, text for text.
        QCOMPARE(stockAnswer(db(), ids, terms, f).text, stockTable(rows).text);
        // An empty list of numbers must also give the same empty table both ways.
        QCOMPARE(stockAnswer(db(), {}, terms, f).text, stockTable({}).text);
    }
};

QTEST_MAIN(TestSearch)
#include "tst_search.moc"
