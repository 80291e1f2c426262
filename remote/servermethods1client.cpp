/*
 * Calls the server's TServerMethods1 methods over a DSConnection. call() encodes the arguments,
 * posts them to the method's path, and turns balancer replies, other non-200 statuses and
 * unreadable answers into errors before it decodes the answer. The macros at the end expand one
 * wrapper per catalogue entry: it builds the argument list, calls, copies out parameters and
 * callbacks from the answer, and returns the last answer value as the method's result type.
 */
#include "remote/servermethods1client.h"

#include "remote/connection.h"

#include <stdexcept>

using remote::Method;
using remote::Value;

DSCommand::DSCommand(const remote::MethodInfo &info, const QByteArray &path) : m_info(info), m_path(path) {}

// A null connection is refused when the client is built, so later calls use it without checking.
TServerMethods1Client::TServerMethods1Client(DSConnection *connection) : m_connection(connection)
{
    if (!connection)
        throw std::invalid_argument("TServerMethods1Client needs a connection");
}

TServerMethods1Client::~TServerMethods1Client() = default;

// Each Method gets one command, made on first use and kept in m_commands; its path is the
// connection's REST path followed by "TServerMethods1/" and the method's name.
DSCommand &TServerMethods1Client::commandFor(Method method)
{
    auto &slot = m_commands[std::size_t(method)];
    if (!slot) {
        const remote::MethodInfo &info = remote::methodInfo(method);
        slot = std::make_unique<DSCommand>(info, m_connection->restPath() + "TServerMethods1/" + info.name);
    }
    return *slot;
}

remote::Answer TServerMethods1Client::call(Method method, std::vector<Value> args)
{
    DSCommand &cmd = commandFor(method);
    // The previous call's record result lives until this execution.
    cmd.m_result.reset();
    ++cmd.m_executions;

    QByteArray body = remote::encodeRequest(cmd.info(), args);
    // Record arguments are consumed: gone once they are on the wire form.
    args.clear();

    DSConnection::Reply reply;
    try {
        // A wire failure during the post is thrown again as a user-facing message that adds the
        // method's name and keeps the first message.
        reply = m_connection->post(cmd.path(), body);
    } catch (const WireError &e) {
        throw WireError(QStringLiteral("Sunucudan gelen cevap okunamadı (%1). %2")
                            .arg(QLatin1String(cmd.info().name), e.message()));
    }
    // A balancer in front of the servers answers 502, 503 or 504 itself (no JSON error) when the
    // server behind it died during the call or none is up: the call may or may not have been done,
    // as with a dropped connection.
    if ((reply.status == 502 || reply.status == 503 || reply.status == 504) && !remote::isErrorAnswer(reply.body))
        throw ConnectionError(
            QStringLiteral("Sunucuyla bağlantı kesildi: aradaki dağıtıcı sunucudan cevap alamadı (HTTP %1)").arg(reply.status));
    // Any status other than 200 is read as the server's error answer.
    if (reply.status != 200)
        throw ServerError(remote::decodeError(reply.body, reply.status));
    try {
        return remote::decodeAnswer(cmd.info(), reply.body);
    } catch (const WireError &e) {
        // The codec's text names the broken member; users get the method and a plain sentence.
        qWarning("%s", e.what());
        throw WireError(QStringLiteral("Sunucudan gelen cevap okunamadı (%1).").arg(QLatin1String(cmd.info().name)));
    }
}

// Moves the record out of the answer into the method's command, so the pointer returned stays
// valid until the next call of the same method resets it; std::get throws std::bad_variant_access
// when the value is not a record.
TRecordBase *TServerMethods1Client::keepResult(Method method, Value &result)
{
    DSCommand &cmd = commandFor(method);
    cmd.m_result = std::get<remote::RecordPtr>(std::move(result));
    return cmd.m_result.get();
}

// ---- the operations, one per catalogue entry ----

// clang-format off
#define TM_CL_ARG(kind, pname) TM_CL_ARG_##kind(pname)
#define TM_CL_ARG_Text(n) args.emplace_back(QString(n));
#define TM_CL_ARG_Int32(n) args.emplace_back(qint64(n));
#define TM_CL_ARG_Int64(n) args.emplace_back(qint64(n));
#define TM_CL_ARG_Double(n) args.emplace_back(double(n));
#define TM_CL_ARG_Bool(n) args.emplace_back(bool(n));
#define TM_CL_ARG_Record(n) args.emplace_back(remote::RecordPtr(std::move(n)));
#define TM_CL_ARG_Object(n) args.emplace_back(remote::RecordPtr(std::move(n)));
#define TM_CL_ARG_Callback(n) args.emplace_back(remote::ServerCallback(n));
// Out parameters send a placeholder, so each parameter keeps its position in args and its ordinal
// in the answer; an out parameter that is third in the list is read from answer.values[2].
#define TM_CL_ARG_OutText(n) args.emplace_back(std::monostate{});
#define TM_CL_ARG_OutInt32(n) args.emplace_back(std::monostate{});
#define TM_CL_ARG_OutInt64(n) args.emplace_back(std::monostate{});
#define TM_CL_ARG_OutDouble(n) args.emplace_back(std::monostate{});
#define TM_CL_ARG_OutBool(n) args.emplace_back(std::monostate{});

// After the call: out parameters from their ordinals, callbacks fed in order.
#define TM_CL_OUT(kind, pname) TM_CL_OUT_##kind(pname) ++ordinal;
#define TM_CL_OUT_Text(n)
#define TM_CL_OUT_Int32(n)
#define TM_CL_OUT_Int64(n)
#define TM_CL_OUT_Double(n)
#define TM_CL_OUT_Bool(n)
#define TM_CL_OUT_Record(n)
#define TM_CL_OUT_Object(n)
// Every callback value the answer carries is passed, in order, to the callback; a callback that
// tests false gets none of them.
#define TM_CL_OUT_Callback(n) if (n) { for (const QJsonValue &v : answer.callbacks) n(v); }
#define TM_CL_OUT_OutText(n) n = std::get<QString>(answer.values[ordinal]);
// The integer arrives as qint64 and is narrowed to 32 bits here.
#define TM_CL_OUT_OutInt32(n) n = qint32(std::get<qint64>(answer.values[ordinal]));
#define TM_CL_OUT_OutInt64(n) n = std::get<qint64>(answer.values[ordinal]);
#define TM_CL_OUT_OutDouble(n) n = std::get<double>(answer.values[ordinal]);
#define TM_CL_OUT_OutBool(n) n = std::get<bool>(answer.values[ordinal]);

// Methods that return nothing ignore the last answer value.
#define TM_CL_TAKE_None(m, c) (void)result;
#define TM_CL_TAKE_Text(m, c) return std::get<QString>(std::move(result));
#define TM_CL_TAKE_Int32(m, c) return qint32(std::get<qint64>(result));
#define TM_CL_TAKE_Bool(m, c) return std::get<bool>(result);
#define TM_CL_TAKE_Table(m, c) return std::get<remote::DataSetPtr>(std::move(result));
#define TM_CL_TAKE_DataPacket(m, c) return std::get<remote::DataSetPtr>(std::move(result));
#define TM_CL_TAKE_Stream(m, c) return std::get<QByteArray>(std::move(result));
#define TM_CL_TAKE_JsonArray(m, c) return std::get<QJsonArray>(std::move(result));
// Gives null when the kept record is not of the wrapper's class c; the record stays owned by the
// command either way.
#define TM_CL_TAKE_Record(m, c) return dynamic_cast<c *>(keepResult(m, result));
// clang-format on

#define TM_CL_DEFINE(number, name, rkind, rclass, ...)                                                   \
    TM_CL_RESULT_##rkind(rclass) TServerMethods1Client::name(TM_PP_FOR_EACH_COMMA(TM_CL_DECL, __VA_ARGS__)) \
    {                                                                                                    \
        std::vector<remote::Value> args;                                                                         \
        TM_PP_FOR_EACH(TM_CL_ARG, __VA_ARGS__)                                                           \
        remote::Answer answer = call(remote::Method::name, std::move(args));                                     \
        [[maybe_unused]] std::size_t ordinal = 0;                                                        \
        TM_PP_FOR_EACH(TM_CL_OUT, __VA_ARGS__)                                                           \
        remote::Value &result = answer.values.back();                                                            \
        TM_CL_TAKE_##rkind(remote::Method::name, rclass)                                                         \
    }
// Each wrapper takes its result from answer.values.back(), the last value in the answer, after the
// out parameters have been copied by ordinal.
TELMORA_SERVER_METHODS(TM_CL_DEFINE)
#undef TM_CL_DEFINE
