// Decoding of requests and answers. simdjson's on-demand parser walks the text once; tables go
// straight into the dataset through its typed setters.

#include "remote/wire.h"

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasetloader.h"
#include "remote/jsontext.h"
#include "remote/records.h"
#include "remote/rowreader.h"
#include "remote/scannedrows.h"
#include "remote/secondhalf.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <simdjson.h>

#include <atomic>
#include <memory>

namespace remote {

namespace {

QString fromUtf8(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Names a JSON type for error texts: a number where a string is wanted reads "expected a string,
// got a number".
const char *typeWord(od::json_type t)
{
    switch (t) {
    case od::json_type::array: return "an array";
    case od::json_type::object: return "an object";
    case od::json_type::number: return "a number";
    case od::json_type::string: return "a string";
    case od::json_type::boolean: return "a boolean";
    case od::json_type::null: return "null";
    }
    return "?";
}

void expectType(od::value &v, od::json_type want, const QString &where, const char *wanted)
{
    const od::json_type t = v.type();
    if (t != want)
        fail(where, QStringLiteral("expected %1, got %2").arg(QLatin1String(wanted), QLatin1String(typeWord(t))));
}

// The type is checked first so a string or object gets a clear message; a number that is not an
// integer, such as 1.5, then fails get_int64.
qint64 readInteger(od::value &v, Kind k, const QString &where)
{
    expectType(v, od::json_type::number, where, "an integer");
    int64_t i = 0;
    if (v.get_int64().get(i) != simdjson::SUCCESS)
        fail(where, QStringLiteral("expected an integer"));
    // An Int32 value is range-checked here, so 2147483648 sent for an Int32 parameter fails
    // instead of wrapping.
    if (k == Kind::Int32 && (i < INT32_MIN || i > INT32_MAX))
        fail(where, QString::number(i) + u" is out of the int32 range");
    return i;
}

// Records and JSON arrays are parsed again with Qt's reader from their raw slice of the text,
// because recordFromJson and the callers work on Qt JSON values.
QJsonDocument parseSlice(std::string_view raw, const QString &where)
{
    QJsonParseError pe{};
    QJsonDocument doc = QJsonDocument::fromJson(QByteArray(raw.data(), qsizetype(raw.size())), &pe);
    if (pe.error != QJsonParseError::NoError)
        fail(where, pe.errorString());
    return doc;
}

RecordPtr readRecord(od::value &v, Kind k, const char *recordClass, const QString &where)
{
    // A null is an absent record and is returned as a null pointer.
    if (v.is_null())
        return nullptr;
    expectType(v, od::json_type::object, where, "a record object or null");
    std::string_view raw = simdjson::to_json_string(v);
    const QJsonDocument doc = parseSlice(raw, where);
    RecordPtr r;
    // Record format errors become failures located at this value.
    try {
        r = recordFromJson(doc.object());
    } catch (const RecordFormatError &e) {
        fail(where, e.message());
    }
    // As in the encoder, only the Record kind is checked against the declared class; an Object
    // accepts any record type.
    if (k == Kind::Record && recordClass && r
        && !r->typeName().endsWith(u'.' + QString::fromLatin1(recordClass)))
        fail(where, u"a " + r->typeName() + u" where a " + QString::fromLatin1(recordClass) + u" is declared");
    return r;
}

QByteArray readStream(od::value &v, const QString &where)
{
    expectType(v, od::json_type::object, where, "a stream object");
    od::object obj = v.get_object();
    // size starts at -1 so that a missing "size" member is caught after the loop; members other
    // than size and data are ignored.
    qint64 size = -1;
    bool haveData = false;
    QByteArray data;
    for (od::field field : obj) {
        const std::string_view key = field.unescaped_key();
        od::value fv = field.value();
        if (key == "size") {
            size = readInteger(fv, Kind::Int64, where + u".size");
            // The announced size is bounded before any data is compared with it: a size above
            // maxStreamSize fails even when the data matches it.
            if (size < 0 || size > maxStreamSize)
                fail(where, QStringLiteral("stream size %1 out of range").arg(size));
        } else if (key == "data") {
            expectType(fv, od::json_type::string, where + u".data", "a base64 string");
            data = decodeBase64(std::string_view(fv.get_string()), where + u".data");
            haveData = true;
        }
    }
    if (size < 0 || !haveData)
        fail(where, QStringLiteral("a stream needs \"size\" and \"data\""));
    // The decoded byte count must equal the announced size: 3 announced with 4 decoded bytes
    // fails.
    if (data.size() != size)
        fail(where, QStringLiteral("stream data of %1 bytes, %2 announced").arg(data.size()).arg(size));
    return data;
}

QJsonArray readJsonArray(od::value &v, const QString &where)
{
    expectType(v, od::json_type::array, where, "an array");
    // to_json_string gives the array's own text, which parseSlice rebuilds as a QJsonArray.
    std::string_view raw = simdjson::to_json_string(v);
    return parseSlice(raw, where).array();
}

QList<FieldDef> readColumns(od::value &v, const QString &where)
{
    expectType(v, od::json_type::array, where, "an array of columns");
    QList<FieldDef> defs;
    int index = 0;
    for (od::value col : v.get_array()) {
        const QString cw = where + u'[' + QString::number(index++) + u']';
        // The limit is checked before each column is parsed, so the column after the maxColumns-th
        // fails without being read.
        if (defs.size() >= maxColumns)
            fail(where, QStringLiteral("more than %1 columns").arg(maxColumns));
        expectType(col, od::json_type::object, cw, "a column object");
        FieldDef def;
        bool haveName = false, haveType = false;
        for (od::field field : col.get_object()) {
            const std::string_view key = field.unescaped_key();
            od::value fv = field.value();
            if (key == "name") {
                expectType(fv, od::json_type::string, cw + u".name", "a string");
                def.name = fromUtf8(fv.get_string());
                haveName = true;
            } else if (key == "type") {
                expectType(fv, od::json_type::string, cw + u".type", "a string");
                const QString t = fromUtf8(fv.get_string());
                if (!fieldTypeFromName(t, &def.type))
                    fail(cw, u"unknown column type \"" + t + u'"');
                haveType = true;
            } else if (key == "size") {
                const qint64 s = readInteger(fv, Kind::Int64, cw + u".size");
                if (s < 0 || s > maxColumnSize)
                    fail(cw, QStringLiteral("column size %1 out of range").arg(s));
                def.size = int(s);
            }
        }
        // Unknown members are ignored; name and type are required, while size is optional and
        // otherwise stays as FieldDef leaves it.
        if (!haveName || def.name.isEmpty() || !haveType)
            fail(cw, QStringLiteral("a column needs a non-empty \"name\" and a \"type\""));
        // Names are compared case-insensitively, so "Tutar" after "TUTAR" is a duplicate.
        for (const FieldDef &d : std::as_const(defs))
            if (d.name.compare(def.name, Qt::CaseInsensitive) == 0)
                fail(cw, u"duplicate column \"" + def.name + u'"');
        defs.append(def);
    }
    if (defs.isEmpty())
        fail(where, QStringLiteral("a table needs at least one column"));
    return defs;
}

// Read with relaxed ordering; it only selects which decoding path decodeAnswer tries first.
std::atomic<bool> gScanRows{true};

// Set by decodeAnswer for the length of one spliced decode on this thread; readRows checks it to
// find the rows array that was cut out.
thread_local Splice *tSplice = nullptr;

// The scanner gave up on the rows: the answer is decoded again the whole way.
struct ScanRefused {};

// count: the rows the answer announces, or -1.
void readRows(od::value &v, const QList<FieldDef> &defs, ClientDataSet &ds, const QString &where, qint64 count)
{
    expectType(v, od::json_type::array, where, "an array of rows");
    const int n = int(defs.size());
    const char *rowsStart = textPosition();
    // The splice applies once, to the rows array that starts exactly at the splice's offset in the
    // open text; every other rows array is read normally.
    if (Splice *splice = tSplice; splice && !splice->used && rowsStart && rowsStart - tOpen.begin == splice->offset) {
        splice->used = true;
        // The placeholder array is still walked so the parser moves past it.
        for (od::value row : v.get_array())
            (void)row; // the empty array standing for the rows
        // A refusal is thrown rather than returned, so the spliced attempt in decodeAnswer is
        // abandoned and the original body is decoded again.
        if (!scanRows(defs, ds, where, count, *splice))
            throw ScanRefused{};
        return;
    }
    RowReader reader(defs, where);
    DataSetLoader load(ds);
    int r = -1;
    // An announced count sizes the loader before the first row; without one, reserveFromFirstRow
    // runs once after row 0 instead.
    if (count >= 0)
        reserveForCount(load, count, rowsStart, n);
    // start may give no helper, and then every row is read on this thread.
    std::unique_ptr<SecondHalf> half = SecondHalf::start(rowsStart, defs, where);
    bool handedOver = false;
    try {
        for (od::value rowValue : v.get_array()) {
            ++r;
            // Rows past the handover are still walked, so r keeps counting and the parser
            // advances, but they are not read here.
            if (handedOver)
                continue; // loaded by the second thread; the walk only passes over them
            // When the walk reaches the split point, the rest goes to the second thread only if
            // the position is exactly the split and handOver accepts; overshooting or a refusal
            // drops the helper, and this thread reads on.
            if (const char *at = half ? textPosition() : nullptr; at && at >= half->split()) {
                handedOver = at == half->split() && half->handOver(load);
                if (handedOver)
                    continue;
                half.reset();
            }
            reader.read(rowValue, load, r);
            if (r == 0 && count < 0)
                reserveFromFirstRow(load, rowsStart, n);
        }
    } catch (const simdjson::simdjson_error &e) {
        // r is -1 before the first row, so an error in the array itself names the rows, and a
        // later error names the cell being read.
        fail(r < 0 ? where : reader.cellWhere(r), jsonError(e));
    }
    // The second thread's rows go into load through join, before finish is called.
    if (handedOver)
        half->join(load);
    half.reset(); // a split past these rows: the second thread's rows are not this table's
    load.finish();
}

DataSetPtr readTable(od::value &v, const QString &where, ClientDataSet *into = nullptr)
{
    expectType(v, od::json_type::object, where, "a table object");
    // With into given, rows go into the caller's dataset and the returned pointer stays null;
    // otherwise a new dataset is created and returned.
    DataSetPtr owned;
    ClientDataSet *ds = into;
    if (!ds) {
        owned = std::make_unique<ClientDataSet>();
        ds = owned.get();
    }
    QList<FieldDef> defs;
    bool haveRows = false;
    qint64 count = -1;
    // Members are handled in text order, which gives the order rules below: columns, then an
    // optional count, then rows.
    for (od::field field : v.get_object()) {
        const std::string_view key = field.unescaped_key();
        od::value fv = field.value();
        if (key == "columns") {
            if (!defs.isEmpty())
                fail(where, QStringLiteral("\"columns\" given twice"));
            defs = readColumns(fv, where + u".columns");
            // Fields are set as soon as the columns are read, so a later rows member loads into
            // them.
            ds->setFields(defs);
        } else if (key == "rows") {
            if (defs.isEmpty())
                fail(where, QStringLiteral("\"columns\" must come before \"rows\""));
            if (haveRows)
                fail(where, QStringLiteral("\"rows\" given twice"));
            readRows(fv, defs, *ds, where + u".rows", count);
            haveRows = true;
        } else if (key == "count") {
            // count must come before rows because readRows uses it to reserve space and the final
            // check compares it with the rows.
            if (haveRows || count >= 0)
                fail(where, QStringLiteral("\"count\" must come once, before \"rows\""));
            count = readInteger(fv, Kind::Int64, where + u".count");
            if (count < 0)
                fail(where + u".count", QStringLiteral("a row count cannot be negative"));
        }
    }
    if (defs.isEmpty() || !haveRows)
        fail(where, QStringLiteral("a table needs \"columns\" and \"rows\""));
    // A count that disagrees with the rows actually loaded fails: a count of 3 with two rows
    // throws.
    if (count >= 0 && count != ds->rowCount())
        fail(where, QStringLiteral("\"count\" gives %1 rows, the table has %2").arg(count).arg(ds->rowCount()));
    return owned;
}

Value readValue(od::value &v, Kind k, const char *recordClass, const QString &where)
{
    switch (k) {
    case Kind::None:
        return std::monostate{};
    case Kind::Text: {
        expectType(v, od::json_type::string, where, "a string");
        return fromUtf8(v.get_string());
    }
    case Kind::Int32:
    case Kind::Int64:
        return readInteger(v, k, where);
    case Kind::Double:
        expectType(v, od::json_type::number, where, "a number");
        // A JSON integer is accepted here as well, since get_double converts it.
        return double(v.get_double());
    case Kind::Bool:
        expectType(v, od::json_type::boolean, where, "true or false");
        return bool(v.get_bool());
    case Kind::Record:
    case Kind::Object:
        return readRecord(v, k, recordClass, where);
    case Kind::Callback:
        // Only the presence of a callback travels: true, or null for none.
        if (v.is_null())
            return std::monostate{};
        expectType(v, od::json_type::boolean, where, "true or null");
        // A true arrives as a bool, not as a ServerCallback, because no function crosses the wire.
        return bool(v.get_bool());
    case Kind::Table:
    case Kind::DataPacket:
        // Tables read as values always go into new datasets owned by the returned Value.
        return readTable(v, where);
    case Kind::Stream:
        return readStream(v, where);
    case Kind::JsonArray:
        return readJsonArray(v, where);
    }
    // Reached only for a Kind value outside the enumerators handled above.
    return std::monostate{};
}

// Uses the same naming as the encoder's context: the ordinal after the last parameter is the
// result.
QString ordinalWhere(const MethodInfo &m, std::size_t i)
{
    if (i < m.params.size())
        return QString::fromLatin1(m.name) + u'.' + QString::fromLatin1(m.params[i].name);
    return QString::fromLatin1(m.name) + u" result";
}

// The document is at its end when its current location is out of bounds; anything else after the
// top object is trailing content.
bool atEnd(od::document &doc)
{
    const char *loc = nullptr;
    return doc.current_location().get(loc) == simdjson::OUT_OF_BOUNDS;
}

// Runs body over the top-level object of json; malformed JSON becomes a WireError.
template <class F> void walkDocument(std::string_view json, const QString &where, F &&body)
{
    // simdjson reads past the end of its input and requires padded text, so the parser iterates
    // the padded view.
    const PaddedText padded(json);
    ParserLease parser;
    try {
        od::document doc = (*parser).iterate(padded.view());
        OpenDocumentScope scope(doc, padded.view());
        const od::json_type top = doc.type();
        if (top != od::json_type::object)
            fail(where, QStringLiteral("expected a JSON object"));
        od::object obj = doc.get_object();
        body(obj);
        if (!atEnd(doc))
            fail(where, QStringLiteral("trailing content after the JSON object"));
    } catch (const simdjson::simdjson_error &e) {
        fail(where, jsonError(e));
    }
}

} // namespace

void setScannedRows(bool on)
{
    gScanRows.store(on, std::memory_order_relaxed);
}

namespace {

Answer decodeWholeAnswer(const MethodInfo &m, std::string_view body)
{
    Answer answer;
    const std::size_t n = m.params.size();
    bool haveResult = false;
    bool haveError = false;
    // Members are visited in text order; unknown members are ignored, and a second "result" member
    // replaces the first.
    walkDocument(body, QString::fromLatin1(m.name) + u" answer", [&](od::object &obj) {
        for (od::field field : obj) {
            const std::string_view key = field.unescaped_key();
            od::value v = field.value();
            if (key == "result") {
                expectType(v, od::json_type::array, QString::fromLatin1(m.name) + u" answer", "a result array");
                answer.values.clear();
                answer.values.reserve(n + 1);
                std::size_t i = 0;
                for (od::value item : v.get_array()) {
                    // The check runs before the value is read, so an answer with N+2 values fails
                    // at the extra one.
                    if (i > n)
                        fail(QString::fromLatin1(m.name) + u" answer",
                             QStringLiteral("more than %1 result values").arg(n + 1));
                    // In-parameter slots must be null in an answer, mirroring encodeAnswer.
                    if (i < n && !m.params[i].out) {
                        // Skipped values are not parsed; a null is what the protocol sends.
                        if (!item.is_null())
                            fail(ordinalWhere(m, i), QStringLiteral("an in parameter's slot must be null"));
                        answer.values.emplace_back(std::monostate{});
                    } else if (i < n) {
                        // Out parameters are read with no record class, so any record type is
                        // accepted for them.
                        answer.values.push_back(readValue(item, m.params[i].kind, nullptr, ordinalWhere(m, i)));
                    } else {
                        answer.values.push_back(readValue(item, m.result, m.recordClass, ordinalWhere(m, i)));
                    }
                    ++i;
                }
                // Too few values fail as well: a two-parameter method needs exactly three.
                if (i != n + 1)
                    fail(QString::fromLatin1(m.name) + u" answer",
                         QStringLiteral("%1 result values, %2 expected").arg(i).arg(n + 1));
                haveResult = true;
            } else if (key == "callbacks") {
                // Each callbacks member appends its values, so two such members give all their
                // values in order.
                const QJsonArray a = readJsonArray(v, QString::fromLatin1(m.name) + u" callbacks");
                for (const QJsonValue &cv : a)
                    answer.callbacks.push_back(cv);
            } else if (key == "error") {
                // Only the type of the error text is checked here; decodeError reads the text
                // again from the whole body.
                expectType(v, od::json_type::string, QString::fromLatin1(m.name) + u" answer", "an error text");
                haveError = true;
            }
        }
    });
    // An error member that comes with a result is ignored; without a result it becomes a
    // ServerError carrying the server's text.
    if (haveError && !haveResult)
        throw ServerError(decodeError(body, 200));
    if (!haveResult)
        throw WireError(QString::fromLatin1(m.name) + u" answer: no \"result\" member");
    return answer;
}

} // namespace

// A large answer is first decoded spliced, its first table's rows read by RowScanner, which is about
// twice as fast as simdjson's walk and needs no first stage over them. Whenever that does not
// come out (the scanner gives up on a row, the cut was not where the rows are, any error at all),
// the answer is decoded again the whole way, which gives every result and message.
Answer decodeAnswer(const MethodInfo &m, std::string_view body)
{
    // Only bodies of at least SecondHalf::minBytes are spliced, and only while scanned rows are
    // switched on.
    if (gScanRows.load(std::memory_order_relaxed) && body.size() >= size_t(SecondHalf::minBytes)) {
        Splice splice;
        // When cut gives no splice, the body is decoded directly.
        if (splice.cut(body)) {
            // Scope clears tSplice on every exit, exceptions included, so a later decode on this
            // thread never sees this splice.
            struct Scope {
                explicit Scope(Splice &s) { tSplice = &s; }
                ~Scope() { tSplice = nullptr; }
            } scope(splice);
            try {
                Answer answer = decodeWholeAnswer(m, splice.text);
                // If the spliced rows were never reached, the result is dropped and the whole body
                // is decoded.
                if (splice.used)
                    return answer;
            } catch (...) {
            }
        }
    }
    // Reached with no splice, an unused splice, or any exception from the spliced attempt,
    // ScanRefused included; any error is then reported by this decode.
    return decodeWholeAnswer(m, body);
}

std::vector<Value> decodeRequest(const MethodInfo &m, std::string_view body)
{
    std::vector<Value> args;
    const std::size_t n = m.params.size();
    bool haveParams = false;
    walkDocument(body, QString::fromLatin1(m.name) + u" request", [&](od::object &obj) {
        for (od::field field : obj) {
            const std::string_view key = field.unescaped_key();
            od::value v = field.value();
            // Members other than _parameters are ignored, and a second _parameters member replaces
            // the first.
            if (key != "_parameters")
                continue;
            expectType(v, od::json_type::array, QString::fromLatin1(m.name) + u" request", "a parameter array");
            args.clear();
            args.reserve(n);
            std::size_t i = 0;
            for (od::value item : v.get_array()) {
                // Extra parameters fail as soon as the first one past n appears.
                if (i >= n)
                    fail(QString::fromLatin1(m.name),
                         QStringLiteral("more than %1 parameters").arg(n));
                // Out parameters must arrive as null, matching encodeRequest.
                if (m.params[i].out) {
                    // Skipped values are not parsed; a null is what the protocol sends.
                    if (!item.is_null())
                        fail(ordinalWhere(m, i), QStringLiteral("an out parameter is sent as null"));
                    args.emplace_back(std::monostate{});
                }
                else
                    args.push_back(readValue(item, m.params[i].kind, "TSonucBilgisi", ordinalWhere(m, i)));
                ++i;
            }
            // Missing parameters fail: two values for three parameters throw.
            if (i != n)
                fail(QString::fromLatin1(m.name), QStringLiteral("%1 parameters, %2 expected").arg(i).arg(n));
            haveParams = true;
        }
    });
    if (!haveParams)
        throw WireError(QString::fromLatin1(m.name) + u" request: no \"_parameters\" member");
    return args;
}

void decodeDataSet(std::string_view json, ClientDataSet &ds)
{
    const PaddedText padded(json);
    ParserLease parser;
    const QString where = QStringLiteral("table");
    try {
        od::document doc = (*parser).iterate(padded.view());
        OpenDocumentScope scope(doc, padded.view());
        // Unlike walkDocument, no object check is made here; readTable checks the type itself.
        od::value v = doc.get_value();
        // readTable is given ds, so its returned pointer is null and is dropped.
        readTable(v, where, &ds);
        if (!atEnd(doc))
            fail(where, QStringLiteral("trailing content after the table"));
    } catch (const simdjson::simdjson_error &e) {
        fail(where, jsonError(e));
    }
}

} // namespace remote
