// TServerMethods1Client against the real reference server on loopback.

#include "common/demogiris.h"
#include "common/testserver.h"
#include "server/authorization.h"
#include "server/database.h"
#include "platform/dataset/clientdataset.h"
#include "remote/connection.h"
#include "remote/records.h"
#include "remote/servermethods1client.h"
#include "remote/streamread.h"

#include <QTest>

#include <algorithm>
#include <map>

using namespace remote;
using namespace Qt::StringLiterals;

namespace {

// A session record whose destruction is counted: shows when the client frees a consumed argument.
int trackedDestroyed = 0;
class TrackedSonuc : public TSonucBilgisi
{
public:
    // The counter is reset by the test just before the call, so a value of 1 afterwards means
    // exactly this object was deleted during the call; the `override` also shows the base
    // destructor is virtual, so deleting through a TSonucBilgisi pointer reaches this body.
    ~TrackedSonuc() override { ++trackedDestroyed; }
};

// Checks that an answer value holds the variant alternative expected for a declared kind: Int32
// and Int64 both arrive as qint64, Record and Object accept a null RecordPtr, Table and DataPacket
// need a non-null data set, and Callback never matches because no answer value stands for a
// callback.
bool hasKind(const Value &v, Kind k)
{
    switch (k) {
    case Kind::None: return std::holds_alternative<std::monostate>(v);
    case Kind::Text: return std::holds_alternative<QString>(v);
    case Kind::Int32:
    case Kind::Int64: return std::holds_alternative<qint64>(v);
    case Kind::Double: return std::holds_alternative<double>(v);
    case Kind::Bool: return std::holds_alternative<bool>(v);
    case Kind::Record:
    case Kind::Object: return std::holds_alternative<RecordPtr>(v); // null = absent, allowed
    case Kind::Table:
    case Kind::DataPacket: return std::holds_alternative<DataSetPtr>(v) && std::get<DataSetPtr>(v) != nullptr;
    case Kind::Stream: return std::holds_alternative<QByteArray>(v);
    case Kind::JsonArray: return std::holds_alternative<QJsonArray>(v);
    case Kind::Callback: return false;
    }
    // Reached only for a Kind value outside the listed enumerators, which then counts as a
    // mismatch.
    return false;
}

} // namespace

// The tests share one server, the connection bagc and the session sbilgi, all prepared once in
// initTestCase; QTest runs the slots in declaration order, which is why the data-changing sweep
// over every method is placed last.
class TestClient : public QObject
{
    Q_OBJECT

    TestServer server;
    // Opened once in initTestCase and reused by every test that does not need its own connection.
    DSConnection bagc;
    TSonucBilgisi sbilgi; // the signed-in customer's session record
    qint32 stokno = 0;    // a stock that has a picture
    // Filled from the server's database with the smallest id of each kind for the signed-in
    // customer; initTestCase fails if any of them is not positive.
    std::map<telmora::server::Names, qint64> kendi; // a number of each kind of the customer's own things

    // Gives each call its own copy of the session record, so a method that consumes its record
    // argument can free it while sbilgi stays intact.
    std::unique_ptr<TSonucBilgisi> kopya() const
    {
        auto k = std::make_unique<TSonucBilgisi>();
        k->Kopyala(sbilgi);
        return k;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        bagc.setHostName(server.host());
        bagc.setPort(server.port());
        QString hata;
        // Signs in as the demo customer and fills sbilgi; on failure the reason is written to hata
        // and shown in the failure message.
        QVERIFY2(demoGirisi(bagc, sbilgi, u"DEMO-MUSTERI"_s, u"MUSTERI"_s, u"MUSTERI1"_s, &hata), qPrintable(hata));
        bagc.open();
        QVERIFY(sbilgi.FVarmi);
        QVERIFY(sbilgi.FCARINO > 0);
        {
            // Numbers of things of the signed-in customer, for the arguments that name them.
            telmora::server::Database db(server.databasePath());
            // Binds the customer number to the first placeholder and returns column 0 of the first
            // row, or 0 when the query yields no row.
            auto ilk = [&](const char *sql) {
                telmora::server::Statement st(db, sql);
                st.bind(1, sbilgi.FCARINO);
                return st.step() ? st.int64(0) : qint64(0);
            };
            using telmora::server::Names;
            kendi[Names::Invoice] = ilk("SELECT MIN(idno) FROM fatura WHERE carino = ?");
            kendi[Names::Collection] = ilk("SELECT MIN(t.idno) FROM tahsilat t JOIN sanalpos p ON p.tahsilat = t.idno WHERE t.carino = ?");
            kendi[Names::Receipt] = ilk("SELECT MIN(p.sirano) FROM tahsilat t JOIN sanalpos p ON p.tahsilat = t.idno WHERE t.carino = ?");
            kendi[Names::BasketLine] = ilk("SELECT MIN(sirano) FROM sepet WHERE carino = ?");
            kendi[Names::Order] = ilk("SELECT MIN(idno) FROM siparis WHERE carino = ?");
            kendi[Names::OrderLine] = ilk("SELECT MIN(sirano) FROM siparissatir WHERE carino = ?");
            for (const auto &[ne, no] : kendi)
                QVERIFY2(no > 0, telmora::server::namesText(ne));
        }

        TServerMethods1Client client(&bagc);

        // Searches for stocks and then probes them one by one for a picture; stokno stays 0 if
        // none has one, and the check below then fails the whole test case.
        const auto stok = client.StokAraGetir(u"FREN"_s, kopya());
        QVERIFY(stok && stok->rowCount() > 0);
        const int col = stok->fieldIndex(u"STOK_STOKNO"_s);
        QVERIFY(col >= 0);
        // The `!stokno` condition stops the loop at the first stock whose picture arrives
        // complete.
        for (int r = 0; r < stok->rowCount() && !stokno; ++r) {
            qint64 boy = -1;
            const qint32 no = qint32(stok->value(r, col).toInt());
            const QByteArray jpeg = client.ResimVer5(no, boy);
            // boy starts at -1, so a size the call never wrote is not taken for a real one; a
            // picture only counts when the byte count equals the announced size.
            if (boy > 0 && jpeg.size() == boy)
                stokno = no;
        }
        QVERIFY2(stokno, "no stock with a picture among the search results");
    }

    void connection_opensWithHandshakeAndClonesUnopened()
    {
        DSConnection c;
        c.setHostName(server.host());
        c.setPort(server.port());
        QVERIFY(!c.connected());
        c.open();
        QVERIFY(c.connected());
        // The clone copies the settings but not the open state; Port is kept as text, hence the
        // comparison with QString::number.
        const auto kopyaBag = c.clone();
        QVERIFY(!kopyaBag->connected());
        QCOMPARE(kopyaBag->settings().HostName, server.host());
        QCOMPARE(kopyaBag->settings().Port, QString::number(server.port()));
        QCOMPARE(kopyaBag->settings().DriverName, u"DataSnap"_s);
        QCOMPARE(kopyaBag->settings().DatasnapContext, u"datasnap/"_s);
        c.close();
        QVERIFY(!c.connected());

        // Nothing listens: the open fails as an ordinary connection error.
        DSConnection kapali;
        kapali.setHostName(server.host());
        kapali.setPort(TestServer::freePort());
        QVERIFY_THROWS_EXCEPTION(ConnectionError, kapali.open());
        QVERIFY(!kapali.connected());
        // A call on a closed connection is refused without touching the network.
        TServerMethods1Client client(&kapali);
        // The call throws ConnectionError because kapali never opened.
        QVERIFY_THROWS_EXCEPTION(ConnectionError, client.KayanYaziGetir());
    }

    void client_needsAConnection()
    {
        // Building a client with a null connection throws std::invalid_argument at construction.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, TServerMethods1Client(nullptr));
    }

    void resultKinds_tablesAndDataPackets()
    {
        TServerMethods1Client client(&bagc);
        // Table without parameters: the result is at ordinal 0.
        const auto teslim = client.TeslimVer();
        QVERIFY(teslim);
        QVERIFY(teslim->fieldCount() > 0);
        QVERIFY(teslim->rowCount() > 0);
        // Data packet.
        const auto stok = client.StokAraGetir(u"FREN BALATASI"_s, kopya());
        QVERIFY(stok->rowCount() > 0);
        QVERIFY(stok->fieldIndex(u"ADI"_s) >= 0);
        // An empty text finds nothing: the columns still come.
        const auto bos = client.StokAraGetir(QString(), kopya());
        QCOMPARE(bos->rowCount(), 0);
        QCOMPARE(bos->fieldCount(), stok->fieldCount());
    }

    void resultKinds_streams()
    {
        TServerMethods1Client client(&bagc);
        qint64 boy = -1;
        const QByteArray jpeg = client.ResimVer5(stokno, boy);
        QCOMPARE(jpeg.size(), boy);
        // streamIcerikOku hands the bytes back unchanged when their length equals the announced
        // size.
        QCOMPARE(streamIcerikOku(jpeg, boy), jpeg);
        // FF D8 is the JPEG start-of-image marker, so the bytes are a picture and not an error
        // text.
        QVERIFY(jpeg.startsWith("\xFF\xD8"));
        // The same bytes as a JSON array of byte values.
        qint64 boy6 = -1;
        const QJsonArray bytes = client.ResimVer6(stokno, boy6);
        QCOMPARE(boy6, boy);
        QCOMPARE(bytes.size(), jpeg.size());
        // The second element matches the second JPEG byte, 0xD8, so the array carries raw byte
        // values in order.
        QCOMPARE(bytes.at(1).toInt(), 0xD8);
        // A stock that does not exist: announced size 0, no content.
        boy = -1;
        // -5 names a stock that does not exist; the server then announces size 0.
        const QByteArray yok = client.ResimVer5(-5, boy);
        QCOMPARE(boy, 0);
        QVERIFY(streamIcerikOku(yok, boy).isEmpty());
        // A stream whose announced size is not its length is dropped.
        QVERIFY(streamIcerikOku(jpeg, jpeg.size() + 1).isEmpty());
    }

    void resultKinds_scalarsAndRecords()
    {
        TServerMethods1Client client(&bagc);
        QVERIFY(!client.KayanYaziGetir().isEmpty());
        QVERIFY(client.AcilisReklamAdet() > 0);
        // Index 0 is expected to exist because the count above is positive; index -1 gives a null
        // pointer rather than an error.
        const TAcilisEkran *ekran = client.AcilisREklamVer(0);
        QVERIFY(ekran);
        QVERIFY(!ekran->FBaslik.isEmpty());
        QCOMPARE(client.AcilisREklamVer(-1), nullptr); // absent
        QVERIFY(client.CarileriVer().size() > 0);
        client.SepetSecimGuncelle(0, 1); // returns nothing; must not throw
        // Nothing selected after deselecting every line: the order is refused with false.
        const auto sepet = client.SepetVer2(sbilgi.FCARINO);
        const int sirano = sepet->fieldIndex(u"SIRANO"_s);
        QVERIFY(sirano >= 0);
        // Every basket line is deselected first, so the order below has nothing selected and must
        // come back false.
        for (int r = 0; r < sepet->rowCount(); ++r)
            client.SepetSecimGuncelle(sepet->value(r, sirano).toInt(), 0);
        QCOMPARE(client.SiparisKaydet(kopya(), sbilgi.FCARINO, 1, 1, u"test"_s, sbilgi.FSirano, 1), false);
    }

    void outParameters_atTheirOrdinals()
    {
        TServerMethods1Client client(&bagc);
        qint64 size = -1;
        QString adi = u"önceki"_s;
        // BelgeIndir2 writes both size and adi; the returned byte count must equal the written
        // size.
        const QByteArray belge = client.BelgeIndir2(1, size, adi, kopya());
        QCOMPARE(size, belge.size());
        // Passes either when the name was overwritten or when a negative size reports that no
        // document exists.
        QVERIFY(adi != u"önceki"_s || size < 0); // the out parameter was written from the answer
        double usd = 0, eur = 0;
        client.KurlariAl(usd, eur);
        QVERIFY(usd > 0);
        QVERIFY(eur > 0);
    }

    void serverError_reachesTheCallerWithItsText()
    {
        TServerMethods1Client client(&bagc);
        try {
            // A null session record makes the server answer with an error, whose text starts with
            // the method name and the parameter it rejects.
            client.StokAraGetir(u"FREN"_s, nullptr); // the session record is required
            QFAIL("no error");
        } catch (const ServerError &e) {
            QVERIFY2(e.message().startsWith(u"StokAraGetir: bilgi"_s), qPrintable(e.message()));
        }
        // The connection stays usable after an error answer.
        QVERIFY(!client.KayanYaziGetir().isEmpty());
    }

    void recordArgument_isConsumedAndSessionUnchanged()
    {
        // Snapshot of the session as JSON, compared after the call to prove the consumed copy was
        // separate.
        const QByteArray before = sbilgi.toJsonText();
        auto copy = std::make_unique<TrackedSonuc>();
        copy->Kopyala(sbilgi);
        // Counting starts from zero here, so only a destruction during the call is counted.
        trackedDestroyed = 0;
        TServerMethods1Client client(&bagc);
        std::unique_ptr<TSonucBilgisi> arg(copy.release());
        const qint32 sayi = client.SepetSayisi(std::move(arg));
        QCOMPARE(trackedDestroyed, 1); // freed by the call, the client still alive
        QVERIFY(sayi >= 0);
        // sbilgi is byte-for-byte unchanged because only the copy was passed.
        QCOMPARE(sbilgi.toJsonText(), before);
    }

    void commands_createdOnFirstUseAndReused()
    {
        // The senior salesperson may read the sign-in record of every workstation.
        DSConnection yonetici;
        yonetici.setHostName(server.host());
        yonetici.setPort(server.port());
        TSonucBilgisi bilgi;
        QVERIFY(demoGirisi(yonetici, bilgi, u"DEMO-YONETICI"_s, u"YONETICI"_s, u"YONETICI1"_s));
        yonetici.open();
        TServerMethods1Client client(&yonetici);
        // No command exists for a method until it is first called on this client.
        QCOMPARE(client.command(Method::BuyukGetir), nullptr);
        const TSonucBilgisi *first = client.BuyukGetir(u"DEMO-MUSTERI"_s);
        const DSCommand *cmd = client.command(Method::BuyukGetir);
        QVERIFY(cmd);
        QCOMPARE(cmd->text(), u"TServerMethods1.BuyukGetir"_s);
        // The command owns the last result; `first` is only compared afterwards and never read,
        // because the second execution frees it.
        QCOMPARE(cmd->ownedResult(), first);
        const TSonucBilgisi *second = client.BuyukGetir(u"DEMO-BAYI"_s);
        QCOMPARE(client.command(Method::BuyukGetir), cmd);
        QCOMPARE(cmd->executions(), 2);
        QCOMPARE(cmd->ownedResult(), second); // the first result was released at this execution
        QCOMPARE(second->FADI, u"BAYI"_s);
        // A method never called on this client still has no command.
        QCOMPARE(client.command(Method::TeslimVer), nullptr);
    }

    void callbackMethod_returnsItsCount()
    {
        TServerMethods1Client client(&bagc);
        int calls = 0;
        const qint32 bulunan = client.MobilStokaraGeri(u"FREN"_s, kopya(), 0, 5,
                                                       [&](const QJsonValue &) { ++calls; });
        QVERIFY(bulunan > 0);
        QCOMPARE(calls, 0); // the reference server sends the callback nothing
    }

    // Last: some of these calls change the demo data (baskets, orders, balances).
    void everyMethod_answersWithItsDeclaredKind_data()
    {
        // One row per server method, named after it; the stored value is the method number minus
        // one, the value passed to Method() at 392.
        QTest::addColumn<int>("method");
        for (const MethodInfo &m : serverMethods())
            QTest::newRow(m.name) << int(m.number - 1);
    }
    void everyMethod_answersWithItsDeclaredKind()
    {
        QFETCH(int, method);
        const MethodInfo &m = methodInfo(Method(method));
        // One argument per declared parameter, in declaration order; out parameters get an empty
        // placeholder that the answer fills.
        std::vector<Value> args;
        for (const ParamInfo &p : m.params) {
            const QByteArray name = QByteArray(p.name).toLower();
            if (p.out) {
                args.emplace_back(std::monostate{});
                continue;
            }
            // An argument that names a thing of a customer names one of the signed-in customer's.
            const auto &kural = telmora::server::accessRule(Method(method));
            const auto koruma = std::find_if(kural.guards.begin(), kural.guards.end(),
                                             [&](const auto &g) { return g.param == std::string_view(p.name); });
            if (koruma != kural.guards.end() && kendi.count(koruma->names)) {
                args.emplace_back(kendi.at(koruma->names));
                continue;
            }
            // All other inputs get a value chosen by kind and lower-cased name; for example, an
            // integer named raporno gets 6 and any unmatched integer gets 1.
            switch (p.kind) {
            case Kind::Text:
                if (name.contains("idsi"))
                    args.emplace_back(u"DEMO-MUSTERI"_s);
                else if (name == "carino") // StokAra takes the customer number as text
                    args.emplace_back(QString::number(sbilgi.FCARINO));
                else if (name == "kod" || name == "s" || name == "aranan" || name == "value")
                    args.emplace_back(u"FREN"_s);
                else
                    args.emplace_back(u"TEST"_s);
                break;
            case Kind::Int32:
            case Kind::Int64:
                if (name.contains("carino") || name == "cario")
                    args.emplace_back(qint64(sbilgi.FCARINO));
                else if (name == "stokno")
                    args.emplace_back(qint64(stokno));
                else if (name == "raporno" || name == "bolum")
                    args.emplace_back(qint64(6));
                else if (name == "sira" || name == "neresi" || name == "ilk")
                    args.emplace_back(qint64(0));
                else
                    args.emplace_back(qint64(1));
                break;
            case Kind::Double:
                if (name == "tarih1")
                    args.emplace_back(45000.0);
                else if (name == "tarih2")
                    args.emplace_back(47000.0);
                else if (name == "kdv")
                    args.emplace_back(20.0);
                else if (name == "fiyat")
                    args.emplace_back(100.0);
                else if (name.startsWith("ind"))
                    args.emplace_back(0.0);
                else
                    args.emplace_back(1.0);
                break;
            case Kind::Bool: args.emplace_back(false); break;
            case Kind::Record:
            // Each record argument gets its own copy, since the call consumes it.
            case Kind::Object: args.emplace_back(RecordPtr(kopya())); break;
            case Kind::Callback: args.emplace_back(ServerCallback([](const QJsonValue &) {})); break;
            // QFAIL returns from the test function, so no call is made with an incomplete argument
            // list.
            default: QFAIL("unexpected parameter kind");
            }
        }
        TServerMethods1Client client(&bagc);
        Answer a;
        try {
            // Any RemoteError becomes a test failure that carries the server's text.
            a = client.call(Method(method), std::move(args));
        } catch (const RemoteError &e) {
            QFAIL(qPrintable(u"failed: "_s + e.message()));
        }
        // An answer holds one value per parameter, in order, followed by the result as the last
        // value.
        QCOMPARE(a.values.size(), m.params.size() + 1);
        // Only out parameters are checked; the values at in-parameter positions are not examined.
        for (std::size_t i = 0; i < m.params.size(); ++i)
            if (m.params[i].out)
                QVERIFY2(hasKind(a.values[i], m.params[i].kind), m.params[i].name);
        QVERIFY2(hasKind(a.values.back(), m.result), kindName(m.result));
        // For a non-null record result, the type name must end in "." followed by the declared
        // record class.
        if (m.result == Kind::Record) {
            if (const auto &r = std::get<RecordPtr>(a.values.back()))
                QVERIFY(r->typeName().endsWith(u'.' + QString::fromLatin1(m.recordClass)));
        }
    }
};

QTEST_GUILESS_MAIN(TestClient)
#include "tst_client.moc"
