#pragma once

// The wire codec shared by the client and the server (docs/protocol.md describes the format).
//
//   request   {"_parameters":[v0, v1, ...]}   one value per declared parameter, out parameters null
//   answer    {"result":[v0, ..., vN]}         one value per ordinal: out parameters at their own
//                                              ordinals, in parameters null, the return value at N
//                                              (the parameter count; null when the method returns none)
//   failure   {"error":"text"}                 with a non-200 status
//
// Every decoder validates strictly against the method's catalogue entry and throws WireError with a
// clear text; it never trusts sizes or counts it is sent.

#include "platform/dataset/clientdataset.h"
#include "remote/catalogue.h"
#include "remote/errors.h"
#include "remote/record.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <memory>
#include <string_view>
#include <variant>
#include <vector>

namespace remote {

using RecordPtr = std::unique_ptr<TRecordBase>;
using DataSetPtr = std::unique_ptr<ClientDataSet>;
// The client's side of a callback parameter: called once per value the server sends to it.
using ServerCallback = std::function<void(const QJsonValue &)>;

// A JSON value already encoded (a table written with TableWriter), spliced into an answer as it is.
struct RawJson {
    QByteArray text;
};

// One parameter or result value. Which alternative goes with which Kind:
//   Text -> QString, Int32 / Int64 -> qint64, Double -> double, Bool -> bool,
//   Record / Object -> RecordPtr (null pointer = absent), Table / DataPacket -> DataSetPtr or RawJson,
//   Stream -> QByteArray (the content), JsonArray -> QJsonArray, Callback -> ServerCallback,
//   null (an out parameter in a request, an in parameter in an answer, no result) -> std::monostate.
using Value = std::variant<std::monostate, QString, qint64, double, bool, RecordPtr, DataSetPtr, QByteArray,
                           QJsonArray, ServerCallback, RawJson>;

// Limits a decoder enforces whatever the input claims.
constexpr qint64 maxStreamSize = qint64(1) << 30;   // 1 GiB
constexpr int maxColumns = 4096;
constexpr int maxColumnSize = 1 << 20;
// Date and datetime cells: day numbers from 1 January 0001 up to the end of 31 December 9999.
constexpr double minDateDays = -693593;
constexpr double maxDateDays = 2958466;

// Whether a decoded cell fits its column: an integer an int32 column, a number a date column.
constexpr bool fitsColumn(FieldType t, qint64 v)
{
    return t != FieldType::Int32 || (v >= INT32_MIN && v <= INT32_MAX);
}
constexpr bool fitsColumn(FieldType t, double d)
{
    return (t != FieldType::Date && t != FieldType::DateTime) || (d >= minDateDays && d < maxDateDays);
}

// ---- client side ----

// The request body; args has one value per declared parameter (out parameters are sent as null).
// Throws WireError when an argument does not fit its declared kind.
QByteArray encodeRequest(const MethodInfo &m, const std::vector<Value> &args);

struct Answer {
    std::vector<Value> values;     // one per ordinal, as in the answer; in parameters std::monostate
    std::vector<QJsonValue> callbacks; // values the server sent to the callback parameter, in order
};

// The body of a 200 answer. Tables and data packets are loaded straight into new datasets, records
// rebuilt through their "type". Throws WireError.
Answer decodeAnswer(const MethodInfo &m, std::string_view body);

// Tables of more than a few megabytes of text are loaded by two threads when the machine has two
// cores or more: the second half of their rows on a thread kept for it. On by default; off, every
// table loads on the decoding thread alone (for comparisons).
void setTwoThreadDecode(bool on);
// How many tables the calling thread has decoded with the second thread's help so far.
int twoThreadTables();
// The rows of a large answer's first table are read straight from the text when they are in the form
// the server writes (the answer is decoded the whole way otherwise). On by default; off, every answer
// is decoded the whole way (for comparisons).
void setScannedRows(bool on);
// How many tables the calling thread has decoded with their rows read that way so far.
int scannedTables();

// The text of a failure answer; a body that is not {"error":"text"} gives a text naming the status.
QString decodeError(std::string_view body, int httpStatus);
// True when the body is a JSON object with an "error" member: an answer of this server, not a page of
// something in between.
bool isErrorAnswer(std::string_view body);

// ---- server side ----

// The arguments of a call, one per declared parameter (out parameters std::monostate). Throws
// WireError naming the parameter on a wrong count or kind.
std::vector<Value> decodeRequest(const MethodInfo &m, std::string_view body);

// The answer body from values indexed by ordinal (size = parameter count + 1; in-parameter slots are
// ignored and written as null, a missing or monostate result as null). Throws WireError when a value
// does not fit its declared kind.
QByteArray encodeAnswer(const MethodInfo &m, const std::vector<Value> &values);
// Optional values for a callback parameter come after the result: {"result":[...],"callbacks":[...]}.
QByteArray encodeAnswer(const MethodInfo &m, const std::vector<Value> &values, const QJsonArray &callbacks);

QByteArray encodeError(const QString &text);

// ---- single values (tests, tools) ----

// The JSON text of a table or data packet holding the dataset's columns and rows.
QByteArray encodeDataSet(const ClientDataSet &ds);
// Loads a table's JSON text into ds (columns replaced, rows appended). Throws WireError.
void decodeDataSet(std::string_view json, ClientDataSet &ds);

} // namespace remote
