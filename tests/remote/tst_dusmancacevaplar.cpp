// The real client stack (DSConnection, TServerMethods1Client, the picture decoders) against a server
// that answers the handshake properly and then every call with a crafted answer: malformed JSON,
// wrong kinds and counts, lying sizes, huge and endless bodies, stalls, error statuses, redirects,
// HTML. Each ends in an exception of the documented class with a Turkish text for the user, and a
// good call on a fresh connection works right after it.

#include "common/hostilepeer.h"

#include "platform/jpegdecoder.h"
#include "platform/widgets/gifanimator.h"
#include "remote/connection.h"
#include "remote/servermethods1client.h"
#include "remote/streamread.h"
#include "server/gifwriter.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// What a user may read: a Turkish sentence, not a library's English.
void verifyTurkish(const QString &text)
{
    // Word boundaries let these English library terms match only as whole words, and the
    // case-insensitive option also catches capitalised forms such as "Error:" at the start of a
    // message.
    static const QRegularExpression english(
        u"\\b(error|invalid|unexpected|timeout|timed out|malformed|expected|failed|exception|unable|bad request|not found|too large|overflow|out of range)\\b"_s,
        QRegularExpression::CaseInsensitiveOption);
    // Plain ASCII can pass as Turkish by accident, so the text must hold at least one of the
    // letters that only Turkish uses. A message made only of digits and punctuation fails here.
    static const QRegularExpression turkishLetter(u"[çğıöşüÇĞİÖŞÜ]"_s);
    QVERIFY2(!text.trimmed().isEmpty(), "an empty message");
    QVERIFY2(!english.match(text).hasMatch(), qPrintable(u"English words in: "_s + text));
    QVERIFY2(turkishLetter.match(text).hasMatch(), qPrintable(u"not Turkish: "_s + text));
}

// Warnings written while a call runs (the codec's detail of a malformed answer).
QStringList gWarnings;
// Keeps only warnings, which is where the codec logs why an answer was malformed. Debug and info
// output is dropped, so a case's detail can only be found in the message or among warnings.
void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        gWarnings << text;
}

// The calls the cases make, one per result kind.
enum class Call { Table, Packet, Stream, Record, Text, Int, Array, Outs, BigRequest };

// Gives the method name that the unreadable-answer message puts in parentheses. For Call::Table
// the expected start is "Sunucudan gelen cevap okunamadı (TeslimVer)".
QString methodName(Call c)
{
    switch (c) {
    case Call::Table: return u"TeslimVer"_s;
    case Call::Packet: return u"StokAraGetir"_s;
    case Call::Stream: return u"ResimVer5"_s;
    case Call::Record: return u"BuyukGetir"_s;
    case Call::Text: return u"KayanYaziGetir"_s;
    case Call::Int: return u"AcilisReklamAdet"_s;
    case Call::Array: return u"CarileriVer"_s;
    case Call::Outs: return u"KurlariAl"_s;
    case Call::BigRequest: return u"EchoString"_s;
    }
    return {};
}

// Makes one call of the given kind and throws its result away. Only the exception it raises
// matters; reaching the end means the hostile answer was taken as good.
void run(TServerMethods1Client &c, Call call)
{
    switch (call) {
    case Call::Table: (void)c.TeslimVer(); break;
    case Call::Packet: (void)c.StokAraGetir(u"FREN"_s, std::make_unique<TSonucBilgisi>()); break;
    case Call::Stream: {
        qint64 boy = 0;
        (void)c.ResimVer5(1, boy);
        break;
    }
    case Call::Record: (void)c.BuyukGetir(u"DEMO"_s); break;
    case Call::Text: (void)c.KayanYaziGetir(); break;
    case Call::Int: (void)c.AcilisReklamAdet(); break;
    case Call::Array: (void)c.CarileriVer(); break;
    case Call::Outs: {
        double usd = 0, eur = 0;
        (void)c.KurlariAl(usd, eur);
        break;
    }
    // 32 << 20 is 33554432 characters. The request is large enough that the peer can hang up while
    // the client is still writing it.
    case Call::BigRequest: (void)c.EchoString(QString(32 << 20, u'a')); break;
    }
}

// Each kind matches one catch clause in hostileAnswer_endsInATurkishError, which maps ServerError,
// WireError and ConnectionError onto it.
enum class Fails { Wire, Server, Connection };

struct Case {
    const char *name;
    Call call;
    // Runs on the peer's side for one connection and decides what bytes come back and whether the
    // socket stalls or closes.
    HostilePeer::Answer answer;
    Fails fails;
    // Compared with startsWith. When it equals kUnreadable, the test appends the method name and a
    // closing parenthesis before comparing.
    QString text;          // the start of the message the user reads
    // An empty detail is not checked. Otherwise it must appear in the message or in any warning
    // logged during the call.
    QString detail = {};   // a part of the logged detail, or of the message for transport limits
    // Changes the default settings for this case only, for example a shorter read time-out so that
    // a stall ends quickly.
    std::function<void(DSConnectionSettings &)> settings = {};
    bool answerBeforeBody = false;   // the peer answers (or closes) without reading the request's body
};

HostilePeer::Answer ok(const QByteArray &json)
{
    // The JSON is captured by value because the answer runs later, after the caller's argument is
    // gone.
    return [json](PeerConnection &c) { c.send(PeerConnection::http(200, json)); };
}

HostilePeer::Answer status(int code, const QByteArray &body, const QByteArray &headers = {})
{
    // Captures by value for the same reason. Headers are extra raw header lines, each ending in
    // CRLF.
    return [=](PeerConnection &c) { c.send(PeerConnection::http(code, body, headers)); };
}

HostilePeer::Answer raw(const QByteArray &bytes)
{
    // Sends the bytes exactly as given, with no HTTP framing added. This is used for broken status
    // lines, framing and lengths.
    return [bytes](PeerConnection &c) { c.send(bytes); };
}

// {"result":[table]} for TeslimVer.
QByteArray table(const QByteArray &columns, const QByteArray &rows)
{
    // With columns [..] and rows [[1,"a"]] this gives
    // {"result":[{"columns":[..],"rows":[[1,"a"]]}]}, a single table value.
    return R"({"result":[{"columns":)" + columns + R"(,"rows":)" + rows + "}]}";
}

// An int32 ID column and a text ADI column. Rows built on it must have two cells in that order.
const QByteArray kTwoColumns = R"([{"name":"ID","type":"int32","size":0},{"name":"ADI","type":"text","size":50}])";

QByteArray oneColumn(const char *type)
{
    // A single column named X with the given type, used to test how one cell of that type is
    // checked.
    return R"([{"name":"X","type":")" + QByteArray(type) + R"(","size":0}])";
}

// Three rows. verifyGoodCallWorks relies on this count and on the ADI text of the second row.
const QByteArray kGoodTable = table(kTwoColumns, R"([[1,"Depodan Teslim Alınacak"],[2,"Kargo ile Gönderilsin"],[3,"Servis Aracımızla Gönderilsin"]])");

QByteArray streamAnswer(qint64 boy, const QByteArray &stream)
{
    // The first slot is null because it belongs to ResimVer5's in parameter. Then come the
    // announced length and the stream object.
    return R"({"result":[null,)" + QByteArray::number(boy) + "," + stream + "]}";
}

// Builds column names C0, C1, …, C(n-1), all int32. For n = 4097 this is one column past the limit
// the expected detail names.
QByteArray manyColumns(int n)
{
    QByteArray cols = "[";
    for (int i = 0; i < n; ++i)
        cols += QByteArray(i ? "," : "") + R"({"name":"C)" + QByteArray::number(i) + R"(","type":"int32","size":0})";
    return cols + "]";
}

// An answer that streams chunks of padding for as long as the client reads.
HostilePeer::Answer endlessChunked()
{
    return [](PeerConnection &c) {
        // The first chunk is "b" in hex, which is 11 bytes: exactly `{"result":[`. So the body
        // starts as valid JSON that never closes.
        if (!c.send("HTTP/1.1 200 X\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"
                    "b\r\n{\"result\":[\r\n"))
            return;
        const QByteArray piece(65536, ' ');
        // The chunk size is written in hex, so 65536 becomes "10000" followed by CRLF, the padding
        // and CRLF.
        const QByteArray chunk = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        // Stops only when a send fails, which happens once the client gives up and closes. The
        // body has no end of its own.
        while (c.send(chunk)) {
        }
    };
}

// A small compressed body that inflates to 64 MB.
HostilePeer::Answer compressionBomb()
{
    return [](PeerConnection &c) {
        // The inflated body is valid JSON of about 64 MB, far past the 1 MB limit the case sets.
        const QByteArray inflated = "{\"result\":[\"" + QByteArray(64 << 20, 'A') + "\"]}";
        // Dropping the 4-byte length prefix leaves a plain zlib stream, which is what the deflate
        // content encoding carries.
        const QByteArray zlib = qCompress(inflated, 9).mid(4);   // qCompress puts the length first
        c.send(PeerConnection::http(200, zlib, "Content-Encoding: deflate\r\n"));
        // Keeps the socket open after sending, so only the client's size check can end the call,
        // not an end of stream.
        c.stall();
    };
}

// Also the marker the test checks for, to add the method name. It ends in "(" so the name and ")"
// follow directly.
const QString kUnreadable = u"Sunucudan gelen cevap okunamadı ("_s;
const QString kDropped = u"Sunucuyla bağlantı kesildi: "_s;

std::vector<Case> cases()
{
    // 400 ms instead of the default 20000, so the stall cases finish quickly.
    const auto shortRead = [](DSConnectionSettings &s) { s.readTimeoutMs = 400; };
    // 1 << 20 is 1048576 bytes, small enough that the endless and inflated bodies pass it fast.
    const auto smallAnswers = [](DSConnectionSettings &s) { s.maxAnswerBytes = 1 << 20; };
    // A limit on the whole answer rather than on each read. It is the only thing that ends a body
    // that keeps arriving in small pieces.
    const auto shortAnswer = [](DSConnectionSettings &s) { s.answerTimeoutMs = 600; };
    const QString http500 = u"Sunucu hatası (HTTP 500)"_s;
    std::vector<Case> v;
    // Every wire case expects WireError and the unreadable-answer text; only the detail differs
    // between them.
    const auto wire = [&v](const char *name, Call call, HostilePeer::Answer a, const char *detail) {
        v.push_back({name, call, std::move(a), Fails::Wire, kUnreadable, QString::fromUtf8(detail)});
    };

    // Not JSON, or not the answer's shape.
    wire("empty body", Call::Table, ok(""), "malformed JSON");
    // The body ends inside an object, so the JSON parser fails before any shape check runs.
    wire("cut inside the columns", Call::Table, ok(R"({"result":[{"columns":[{"name":"ID")"), "malformed JSON");
    wire("plain text", Call::Table, ok("Sunucu bakımda"), "malformed JSON");
    wire("HTML page", Call::Table, ok("<html><body><h1>Bakım</h1></body></html>"), "malformed JSON");
    wire("top level array", Call::Table, ok("[1,2,3]"), "expected a JSON object");
    // A good table followed by "}{". The whole body must be one JSON value, so extra bytes make it
    // unreadable.
    wire("trailing garbage", Call::Table, ok(kGoodTable + "}{"), "");
    wire("no result member", Call::Table, ok(R"({"sonuc":[]})"), "no \"result\" member");
    wire("result is an object", Call::Table, ok(R"({"result":{}})"), "expected a result array");
    wire("no result values", Call::Table, ok(R"({"result":[]})"), "0 result values, 1 expected");
    // chopped(2) removes the closing "]}", and ",1]}" adds a second result value where TeslimVer
    // declares one.
    wire("one value too many", Call::Table, ok(kGoodTable.chopped(2) + ",1]}"), "more than 1 result values");
    // 100000 opening brackets that never close test how deep the parser nests. The expected detail
    // is only "malformed JSON".
    wire("nesting bomb", Call::Table, ok(R"({"result":)" + QByteArray(100000, '[')), "malformed JSON");
    // The two raw bytes 0xFF and 0xFE cannot occur in UTF-8, so the text cell must be refused.
    wire("invalid UTF-8 in a text cell", Call::Table, ok(table(kTwoColumns, "[[1,\"\xff\xfe\"]]")), "");

    // Tables that do not hold together.
    wire("text where a table is declared", Call::Table, ok(R"({"result":["tablo"]})"), "expected a table object");
    // An object with neither member is reported with the same detail as one that is missing either
    // member.
    wire("empty table object", Call::Table, ok(R"({"result":[{}]})"), "needs \"columns\" and \"rows\"");
    wire("rows before columns", Call::Table, ok(R"({"result":[{"rows":[],"columns":)" + kTwoColumns + "}]}"),
         "\"columns\" must come before \"rows\"");
    wire("no columns at all", Call::Table, ok(table("[]", "[]")), "at least one column");
    wire("unknown column type", Call::Table, ok(table(oneColumn("uuid"), "[]")), "unknown column type");
    // "ID" and "id" differ only in case and are expected to count as duplicates.
    wire("duplicate column names", Call::Table,
         ok(table(R"([{"name":"ID","type":"int32"},{"name":"id","type":"text"}])", "[]")), "duplicate column");
    wire("empty column name", Call::Table, ok(table(R"([{"name":"","type":"int32"}])", "[]")), "non-empty \"name\"");
    // 1073741824 is 2^30, and the detail repeats the number exactly.
    wire("column size of a gigabyte", Call::Table, ok(table(R"([{"name":"A","type":"text","size":1073741824}])", "[]")),
         "column size 1073741824 out of range");
    wire("4097 columns", Call::Table, ok(table(manyColumns(4097), "[]")), "more than 4096 columns");
    // The first row is whole. The second has one cell, and the detail reports that count against
    // the two columns.
    wire("row one cell short", Call::Table, ok(table(kTwoColumns, R"([[1,"a"],[2]])")), "1 cells for 2 columns");
    wire("row one cell long", Call::Table, ok(table(kTwoColumns, R"([[1,"a",3]])")), "more than 2 cells");
    wire("row is an object", Call::Table, ok(table(kTwoColumns, R"([{"ID":1}])")), "a row must be an array");
    wire("text in an int32 column", Call::Table, ok(table(kTwoColumns, R"([["bir","a"]])")), "expected an integer");
    wire("fraction in an int32 column", Call::Table, ok(table(kTwoColumns, R"([[1.5,"a"]])")), "expected an integer");
    // 4294967296 is 2^32, past the largest int32 of 2147483647.
    wire("int32 column overflow", Call::Table, ok(table(kTwoColumns, R"([[4294967296,"a"]])")), "out of the int32 range");
    // 1e400 cannot be held as a double, and NaN and Infinity are not JSON literals. The details
    // are left empty because only the failure kind and the user's text are checked.
    wire("number beyond a double", Call::Table, ok(table(oneColumn("float"), "[[1e400]]")), "");
    wire("NaN", Call::Table, ok(table(oneColumn("float"), "[[NaN]]")), "");
    wire("Infinity", Call::Table, ok(table(oneColumn("currency"), "[[Infinity]]")), "");
    // A day count this large lands after the year 9999, while the negative count on the next case
    // lands before the year 1.
    wire("date after the year 9999", Call::Table, ok(table(oneColumn("date"), "[[1e300]]")), "outside the years 1 to 9999");
    wire("datetime before the year 1", Call::Table, ok(table(oneColumn("datetime"), "[[-700000]]")),
         "outside the years 1 to 9999");
    wire("number in a bool column", Call::Table, ok(table(oneColumn("bool"), "[[1]]")), "expected true or false");
    wire("broken base64 in a blob", Call::Table, ok(table(oneColumn("blob"), R"([["@@@="]])")), "invalid base64");
    // StokAraGetir's table comes in its third slot. The body ends inside a row, so the parse fails
    // part way through the data packet.
    wire("data packet cut in a row", Call::Packet, ok(R"({"result":[null,null,{"columns":)" + kTwoColumns + R"(,"rows":[[1,)"),
         "");

    // Streams whose size lies or whose data is broken.
    wire("stream shorter than announced", Call::Stream, ok(streamAnswer(100, R"({"size":100,"data":"JVBERg=="})")),
         "stream data of 4 bytes, 100 announced");
    // 2147483648 is 2^31, one past the int32 maximum, and is refused even though the data itself
    // holds 4 bytes.
    wire("stream of two gigabytes announced", Call::Stream,
         ok(streamAnswer(4, R"({"size":2147483648,"data":"JVBERg=="})")), "out of range");
    wire("negative stream size", Call::Stream, ok(streamAnswer(4, R"({"size":-4,"data":"JVBERg=="})")), "out of range");
    // "*" is not a base64 character, so the decoder rejects the data before its length is compared
    // with the size.
    wire("broken base64 in a stream", Call::Stream, ok(streamAnswer(4, R"({"size":4,"data":"JVB*Rg=="})")),
         "invalid base64");
    wire("stream without data", Call::Stream, ok(streamAnswer(4, R"({"size":4})")), "needs \"size\" and \"data\"");
    // "nul" is a broken literal, caught by the JSON parser before any slot rule is applied.
    wire("broken literal in an in parameter's slot", Call::Stream, ok(R"({"result":[nul,4,{"size":4,"data":"JVBERg=="}]})"),
         "malformed JSON");
    wire("value in an in parameter's slot", Call::Stream, ok(R"({"result":[7,4,{"size":4,"data":"JVBERg=="}]})"),
         "slot must be null");
    // The length out parameter must be a JSON number; the same digits inside quotes count as text.
    wire("length out parameter as text", Call::Stream, ok(R"({"result":[null,"4",{"size":4,"data":"JVBERg=="}]})"),
         "expected an integer");

    // Other result kinds.
    wire("record of another class", Call::Record,
         ok(R"({"result":[null,{"type":"baglantiu.TTusSonuclari","id":1,"fields":{}}]})"), "where a TSonucBilgisi");
    // An unknown record type is refused without a checked detail. The case before checks that a
    // known but wrong class is named against TSonucBilgisi.
    wire("record of no known class", Call::Record, ok(R"({"result":[null,{"type":"x.TYok","id":1,"fields":{}}]})"), "");
    wire("record field of the wrong kind", Call::Record,
         ok(R"({"result":[null,{"type":"baglantiu.TSonucBilgisi","id":1,"fields":{"FCARINO":"bir"}}]})"), "FCARINO");
    wire("number where a text is declared", Call::Text, ok(R"({"result":[42]})"), "expected a string");
    // 1099511627776 is 2^40, far past the int32 range.
    wire("int32 result of 2^40", Call::Int, ok(R"({"result":[1099511627776]})"), "out of the int32 range");
    wire("bool where an int32 is declared", Call::Int, ok(R"({"result":[true]})"), "expected an integer");
    wire("object where an array is declared", Call::Array, ok(R"({"result":[{"CARINO":1}]})"), "expected an array");
    // A rate with a decimal comma inside quotes is text, not a number, even though a person would
    // read it as 38.5.
    wire("rate as text", Call::Outs, ok(R"({"result":["38,5",41.2,0]})"), "expected a number");

    // Failure statuses, redirects and error texts.
    v.push_back({"500 with a Turkish text", Call::Table, status(500, R"({"error":"Veritabanına ulaşılamıyor"})"),
                 Fails::Server, u"Veritabanına ulaşılamıyor"_s});
    // With no body to give a reason, the message falls back to the status code.
    v.push_back({"500 without a body", Call::Table, status(500, ""), Fails::Server, http500});
    // A balancer's own pages: the server behind it died or none is up, as good as a dropped connection.
    const QString balancer = u"Sunucuyla bağlantı kesildi: aradaki dağıtıcı"_s;
    // 502, 503 and 504 with HTML or no body are treated as a dropped connection, not as a server
    // error.
    v.push_back({"503 with an HTML page", Call::Table, status(503, "<html>Service Unavailable</html>"), Fails::Connection,
                 balancer});
    v.push_back({"502 with an HTML page", Call::Table, status(502, "<html>Bad Gateway</html>"), Fails::Connection, balancer});
    v.push_back({"504 without a body", Call::Table, status(504, ""), Fails::Connection, balancer});
    // Once the body carries the server's own error text, a 503 counts as a server error and that
    // text is shown.
    v.push_back({"503 with the server's own text", Call::Table, status(503, R"({"error":"Veritabanı meşgul"})"),
                 Fails::Server, u"Veritabanı meşgul"_s});
    v.push_back({"502 with an empty error text", Call::Table, status(502, R"({"error":""})"), Fails::Server,
                 u"Sunucu hatası (HTTP 502)"_s});
    // An error text of only spaces is treated as empty, so the status code is shown instead.
    v.push_back({"404 with an empty error text", Call::Table, status(404, R"({"error":"  "})"), Fails::Server,
                 u"Sunucu hatası (HTTP 404)"_s});
    // "Çok uzun " is 10 bytes in UTF-8, so 20000 repeats make 200000 bytes. The expected ellipsis
    // shows that the text was shortened.
    v.push_back({"400 with an error text of 200000 characters", Call::Table,
                 status(400, R"({"error":")" + QByteArray("Çok uzun ").repeated(20000) + R"("})"), Fails::Server,
                 u"Çok uzun Çok uzun"_s, u"…"_s});
    // The Location points to port 1 on the same host. The redirect must not be followed; it is
    // reported as HTTP 302.
    v.push_back({"redirect elsewhere", Call::Table,
                 status(302, "", "Location: http://127.0.0.1:1/datasnap/rest/TServerMethods1/TeslimVer\r\n"),
                 Fails::Server, u"Sunucu hatası (HTTP 302)"_s});
    // An error member wins even under status 200, so the user sees the server's text.
    v.push_back({"200 carrying an error text", Call::Table, ok(R"({"error":"Oturum süresi doldu"})"), Fails::Server,
                 u"Oturum süresi doldu"_s});

    // The transport: sizes, stalls, trickles, broken framing.
    v.push_back({"10 GB Content-Length, refused before reading", Call::Table,
                 [](PeerConnection &c) {
                     // The declared length of 10000000000 bytes must be refused from the header
                     // alone. The body is never completed, and the number appears in the message.
                     c.send("HTTP/1.1 200 X\r\nContent-Type: application/json\r\nContent-Length: 10000000000\r\n\r\n{\"result\":[");
                     c.stall();
                 },
                 Fails::Wire, kUnreadable, u"10000000000 bayt"_s});
    v.push_back({"endless chunked body", Call::Table, endlessChunked(), Fails::Wire, kUnreadable, u"çok büyük"_s,
                 smallAnswers});
    v.push_back({"compressed body that inflates past the limit", Call::Table, compressionBomb(), Fails::Wire,
                 kUnreadable, u"çok büyük"_s, smallAnswers});
    v.push_back({"body stalls half way", Call::Table,
                 [](PeerConnection &c) {
                     // The last 40 bytes are held back, and the stall then lets the 400 ms read
                     // time-out end the call.
                     const QByteArray whole = PeerConnection::http(200, kGoodTable);
                     c.send(whole.left(whole.size() - 40));
                     c.stall();
                 },
                 Fails::Connection, kDropped + u"sunucunun cevabı alınamadı"_s, {}, shortRead});
    v.push_back({"headers never end", Call::Table,
                 [](PeerConnection &c) {
                     // Only one header line is sent and the blank line that ends the headers never
                     // arrives.
                     c.send("HTTP/1.1 200 X\r\nContent-Type: application/json\r\n");
                     c.stall();
                 },
                 Fails::Connection, kDropped, {}, shortRead});
    v.push_back({"no answer at all", Call::Table, [](PeerConnection &c) { c.stall(); }, Fails::Connection, kDropped, {},
                 shortRead});
    // The answer does nothing, so the peer closes the connection as soon as the request is in.
    v.push_back({"connection closed without an answer", Call::Table, [](PeerConnection &) {}, Fails::Connection,
                 kDropped});
    v.push_back({"body trickles a byte at a time", Call::Table,
                 [](PeerConnection &c) {
                     const QByteArray whole = PeerConnection::http(200, kGoodTable);
                     // The head ends after the blank line, 4 bytes past the start of "\r\n\r\n",
                     // so the headers go at once and only the body is slow.
                     const qsizetype head = whole.indexOf("\r\n\r\n") + 4;
                     if (c.send(whole.left(head)))
                         c.sendSlowly(whole.mid(head), 1, 50);
                 },
                 Fails::Connection, kDropped + u"sunucunun cevabı zamanında tamamlanmadı"_s, {}, shortAnswer});
    // The 20 declared bytes cut the JSON short, so the client reads a truncated body rather than
    // waiting for the rest.
    v.push_back({"Content-Length shorter than the JSON", Call::Table,
                 raw("HTTP/1.1 200 X\r\nContent-Type: application/json\r\nContent-Length: 20\r\n\r\n" + kGoodTable),
                 Fails::Wire, kUnreadable, u"malformed JSON"_s});
    // The peer hangs up while the request is still being sent: the call fails, the program goes on.
    v.push_back({"closed while a 32 MB request is being sent", Call::BigRequest, [](PeerConnection &) {},
                 Fails::Connection, kDropped, {}, {}, true});
    // A non-HTTP banner has no status line the client can parse, so it counts as a dropped
    // connection.
    v.push_back({"not HTTP at all", Call::Table, raw("SSH-2.0-OpenSSH_9.2\r\n"), Fails::Connection, kDropped});
    // "zz" is not a hex chunk size, which breaks the framing before any JSON is read.
    v.push_back({"broken chunk size", Call::Table,
                 raw("HTTP/1.1 200 X\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n{\"result\":[]}\r\n0\r\n\r\n"),
                 Fails::Connection, kDropped});
    return v;
}

// A red image with a blue top-left quarter, giving the encoders more than one colour to work with.
QImage sample(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 30));
    QPainter(&img).fillRect(0, 0, size.width() / 2, size.height() / 2, QColor(20, 90, 200));
    return img;
}

// Encodes the sample image as JPEG in memory, so the picture tests need no files.
QByteArray jpegBytes(QSize size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(sample(size));
    return bytes;
}

// Offset just after the first FF xx marker in a JPEG, or -1.
qsizetype markerEnd(const QByteArray &jpeg, uchar marker)
{
    // Starts at 2 to skip the start-of-image marker. Returns the offset just after the first
    // matching FF xx pair.
    for (qsizetype i = 2; i + 1 < jpeg.size(); ++i)
        if (uchar(jpeg[i]) == 0xFF && uchar(jpeg[i + 1]) == marker)
            return i + 2;
    // With no match the result is -1, and writes at sof + i would then land before the marker.
    return -1;
}

} // namespace

// Runs every hostile answer against one HostilePeer started once, with a fresh DSConnection for
// each call.
class TestDusmancaCevaplar : public QObject
{
    Q_OBJECT

    HostilePeer m_peer;

    // The short connect and write time-outs bound the time lost on a peer that misbehaves. The
    // long read time-out lets slow cases fail for the reason they test.
    DSConnectionSettings settings() const
    {
        DSConnectionSettings s;
        s.HostName = u"127.0.0.1"_s;
        s.Port = QString::number(m_peer.port());
        s.connectTimeoutMs = 2000;
        s.readTimeoutMs = 20000;
        s.writeTimeoutMs = 5000;
        return s;
    }

    // A good answer on a fresh connection: the client goes on after whatever came before.
    void verifyGoodCallWorks()
    {
        m_peer.setAnswer(ok(kGoodTable));
        // Turned back on because the case before may have stopped the peer from reading request
        // bodies.
        m_peer.setReadBodies(true);
        DSConnection bagc(settings());
        bagc.open();
        TServerMethods1Client c(&bagc);
        // Any exception here fails the test, showing that the hostile case before it left
        // something broken.
        const std::unique_ptr<ClientDataSet> ds = c.TeslimVer();
        QCOMPARE(ds->rowCount(), 3);
        QCOMPARE(ds->textValue(1, 1), u"Kargo ile Gönderilsin"_s);
    }

    // The stream a ResimVer5 answer carries, through the client, read by its announced length.
    QByteArray fetchPicture(const QByteArray &picture)
    {
        // The announced size equals the picture's byte count, so the client and streamIcerikOku
        // read exactly the picture back.
        const QByteArray stream = "{\"size\":" + QByteArray::number(picture.size()) + ",\"data\":\""
                                  + picture.toBase64() + "\"}";
        m_peer.setAnswer(ok(streamAnswer(picture.size(), stream)));
        DSConnection bagc(settings());
        bagc.open();
        TServerMethods1Client c(&bagc);
        qint64 boy = 0;
        const QByteArray akis = c.ResimVer5(7, boy);
        // Reads the stream by boy, the length ResimVer5 returned, not by the size of the buffer.
        return streamIcerikOku(akis, boy);
    }

private Q_SLOTS:
    // Every later test needs the peer listening on its port.
    void initTestCase() { QVERIFY(m_peer.start()); }

    void hostileAnswer_endsInATurkishError_data()
    {
        // Only the index is stored, because a Case holds std::function values, which a QTest
        // column does not carry here.
        QTest::addColumn<int>("index");
        const std::vector<Case> all = cases();
        for (std::size_t i = 0; i < all.size(); ++i)
            QTest::newRow(all[i].name) << int(i);
    }
    void hostileAnswer_endsInATurkishError()
    {
        QFETCH(int, index);
        // cases() builds the list again, so each row takes a copy of its own Case.
        const Case k = cases()[std::size_t(index)];
        DSConnectionSettings s = settings();
        if (k.settings)
            k.settings(s);
        m_peer.setAnswer(k.answer);
        // answerBeforeBody reverses the setting, letting the peer answer or close before it has
        // read the request body.
        m_peer.setReadBodies(!k.answerBeforeBody);

        gWarnings.clear();
        // The handler is installed only around the call, so that only warnings logged by the call
        // itself are collected.
        const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
        QString message;
        Fails failed = Fails::Wire;
        bool threw = false;
        try {
            // Declaring the connection inside the try means it is gone before verifyGoodCallWorks
            // opens a new one.
            DSConnection bagc(s);
            bagc.open();
            TServerMethods1Client c(&bagc);
            run(c, k.call);
        } catch (const ServerError &e) {
            threw = true, failed = Fails::Server, message = e.message();
        } catch (const WireError &e) {
            threw = true, failed = Fails::Wire, message = e.message();
        } catch (const ConnectionError &e) {
            threw = true, failed = Fails::Connection, message = e.message();
        }
        // The old handler is put back before any check, because a failing QVERIFY returns from the
        // test at once.
        qInstallMessageHandler(previous);

        QVERIFY2(threw, "the call returned as if the answer were good");
        QVERIFY2(failed == k.fails, qPrintable(u"wrong kind of error: "_s + message));
        // For Call::Int an unreadable case expects "Sunucudan gelen cevap okunamadı
        // (AcilisReklamAdet)". Other cases use their text as given.
        const QString expected = k.text == kUnreadable ? kUnreadable + methodName(k.call) + u')' : k.text;
        QVERIFY2(message.startsWith(expected), qPrintable(message));
        verifyTurkish(message);
        if (!k.detail.isEmpty()) {
            // Warnings are joined after the message, so the detail may be found in either one.
            const QString where = message + u'\n' + gWarnings.join(u'\n');
            QVERIFY2(where.contains(k.detail), qPrintable(u"no \""_s + k.detail + u"\" in: "_s + where.left(500)));
        }
        // Proves that the client, and the peer, can serve a good call right after each hostile
        // one.
        verifyGoodCallWorks();
    }

    void hostilePicture_refusedWithATurkishReason_data()
    {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<QString>("decoder");
        QTest::addColumn<QString>("reason");
        const QByteArray jpeg = jpegBytes({40, 30});
        QByteArray lyingJpeg = jpeg;
        // Offset after the FF C0 marker. The frame header's length takes 2 bytes and the precision
        // 1, then height and width follow at offsets 3 and 5.
        const qsizetype sof = markerEnd(jpeg, 0xC0);
        for (int i : {3, 5}) {   // height and width: 60000 each
            // 0xEA 0x60 in big-endian order is 60000, the size the expected reason names.
            lyingJpeg[sof + i] = char(0xEA);
            lyingJpeg[sof + i + 1] = char(0x60);
        }
        const QByteArray gif = telmora::server::encodeGif({sample({30, 10}), sample({30, 10}).mirrored()});
        QByteArray lyingGif = gif;
        // In a GIF, bytes 6 to 9 hold the logical screen width and height as little-endian 16-bit
        // values, so all 0xFF gives 65535 x 65535.
        lyingGif[6] = lyingGif[7] = lyingGif[8] = lyingGif[9] = char(0xFF);   // a 65535 x 65535 screen

        QTest::newRow("jpeg cut in the picture data") << jpeg.left(jpeg.size() * 2 / 3) << u"jpeg"_s
                                                      << u"JPEG resmi çözülemedi: veri bozuk ya da eksik"_s;
        // The picture is cut a few bytes past the frame header, so the size can be read but no
        // image data follows.
        QTest::newRow("jpeg header only") << jpeg.left(sof + 8) << u"jpeg"_s
                                          << u"JPEG resmi çözülemedi: veri bozuk ya da eksik"_s;
        QTest::newRow("jpeg claiming 60000 x 60000") << lyingJpeg << u"jpeg"_s
                                                     << u"JPEG resmi çözülemedi: resim çok büyük (60000 x 60000)"_s;
        QTest::newRow("a gif where a jpeg belongs") << gif << u"jpeg"_s
                                                    << u"JPEG resmi çözülemedi: veri JPEG biçiminde değil"_s;
        QTest::newRow("gif cut in the first frame") << gif.left(830) << u"gif"_s
                                                    << u"GIF resmi yüklenemedi: veri bozuk ya da eksik"_s;
        QTest::newRow("gif claiming 65535 x 65535") << lyingGif << u"gif"_s
                                                    << u"GIF resmi yüklenemedi: resim çok büyük (65535 x 65535)"_s;
        // Found by fuzz_gif: a screen of 16 million pixels in 834 bytes cost a 64 MB picture per frame.
        QByteArray wideGif = gif;
        // In little-endian order, 0x0C 0xFF gives a width of 65292 and 0xFF 0x00 a height of 255,
        // which is 16649460 pixels.
        wideGif[6] = char(0x0C), wideGif[7] = char(0xFF), wideGif[8] = char(0xFF), wideGif[9] = 0;
        QTest::newRow("gif claiming a 65292 x 255 screen") << wideGif << u"gif"_s
                                                           << u"GIF resmi yüklenemedi: resim çok büyük (65292 x 255)"_s;
        // Only the last 20 bytes are removed, so the first frame is whole and the failure comes
        // late in the file.
        QTest::newRow("gif cut in the last frame") << gif.chopped(20) << u"gif"_s
                                                   << u"GIF resmi yüklenemedi: veri bozuk ya da eksik"_s;
        QTest::newRow("a jpeg where a gif belongs") << jpeg << u"gif"_s << u"GIF resmi yüklenemedi: veri GIF biçiminde değil"_s;
        QTest::newRow("picture of unknown format") << QByteArray("%PDF-1.7 not a picture") << u"picture"_s
                                                   << u"Resim biçimi tanınmadı"_s;
        // Found by fuzz_jpeg: 55 bytes declaring 16 million rows kept the reader busy allocating them.
        QTest::newRow("bmp claiming 16 million rows")
            << QByteArray::fromBase64("Qk1mAAAAAAAAABb//wAoAAAAAQAAAAQAAP8BABgAAAAAADAAvsgHInEUAFoU////Hr7I////yA==")
            << u"picture"_s << u"Resim çözülemedi: veri bozuk ya da eksik"_s;
        // The same kind of cut GIF, sent through the general decoder, which must give its own
        // generic reason.
        QTest::newRow("gif cut, as any picture") << gif.left(800) << u"picture"_s
                                                 << u"Resim çözülemedi: veri bozuk ya da eksik"_s;
    }
    // Sends each picture through the client first, so the decoder gets exactly what a real server
    // answer would hand it.
    void hostilePicture_refusedWithATurkishReason()
    {
        QFETCH(QByteArray, picture);
        QFETCH(QString, decoder);
        QFETCH(QString, reason);
        const QByteArray bytes = fetchPicture(picture);
        // The transport must pass the bytes through unchanged, so the refusal comes from the
        // decoder alone.
        QCOMPARE(bytes, picture);
        QString error;
        if (decoder == u"jpeg"_s) {
            QVERIFY(decodeJpeg(bytes, &error).isNull());
        } else if (decoder == u"gif"_s) {
            GifAnimator a;
            // A failed load must also leave the animator empty and not half filled.
            QVERIFY(!a.loadGif(bytes, &error));
            QVERIFY(a.isEmpty());
        } else {
            QVERIFY(decodePicture(bytes, &error).isNull());
        }
        QCOMPARE(error, reason);
        verifyTurkish(error);
        verifyGoodCallWorks();
    }

    // A check in the other direction: the limits above must still accept ordinary small JPEG and
    // GIF pictures.
    void goodPictures_stillDecode()
    {
        QCOMPARE(decodeJpeg(fetchPicture(jpegBytes({40, 30}))).size(), QSize(40, 30));
        GifAnimator a;
        QString error;
        QVERIFY2(a.loadGif(fetchPicture(telmora::server::encodeGif({sample({30, 10}), sample({30, 10})})), &error),
                 qPrintable(error));
        QCOMPARE(a.frameCount(), 2);
    }
};

// Creates the application object that QTest needs and runs every private slot as a test.
QTEST_MAIN(TestDusmancaCevaplar)
#include "tst_dusmancacevaplar.moc"
