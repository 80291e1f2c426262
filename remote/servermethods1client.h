#pragma once

// TServerMethods1Client: one operation per server method, generated from the catalogue
// (remote/catalogue.h) and all running through call().
//
// Shapes of the operations:
//   - in parameters by value or const reference; a TSonucBilgisi argument is a std::unique_ptr that the
//     call consumes (the copy is freed as soon as it is encoded), null sends an absent record;
//   - out parameters by reference;
//   - tables and data packets come back as a new dataset owned by the caller (hand it over with
//     ClientDataSet::takeContentFrom); streams as their bytes (read them with streamIcerikOku),
//     JSON arrays as QJsonArray;
//   - a record result is owned by the client until the same method is called again on it or the client
//     is destroyed; nullptr means absent. Copy it with Kopyala to keep it.
// Errors: ServerError with the server's text, ConnectionError when the exchange fails, WireError for an
// answer that does not follow the wire format.
//
// A client lives for one operation and is used by one thread, like its connection.

#include "platform/dataset/clientdataset.h"
#include "remote/catalogue.h"
#include "remote/records.h"
#include "remote/wire.h"

#include <QJsonArray>
#include <QString>

#include <array>
#include <memory>

class DSConnection;

// The command of one method: created on first use, reused for later calls on the same client.
class DSCommand
{
public:
    explicit DSCommand(const remote::MethodInfo &info, const QByteArray &path);

    const remote::MethodInfo &info() const { return m_info; }
    QString text() const { return m_info.commandText(); }   // "TServerMethods1.BuyukGetir"
    const QByteArray &path() const { return m_path; }
    int executions() const { return m_executions; }
    TRecordBase *ownedResult() const { return m_result.get(); }

private:
    friend class TServerMethods1Client;
    const remote::MethodInfo &m_info;
    QByteArray m_path;
    int m_executions = 0;
    remote::RecordPtr m_result;
};

// clang-format off
#define TM_CL_DECL(kind, pname) TM_CL_DECL_##kind(pname)
#define TM_CL_DECL_Text(n) const QString &n
#define TM_CL_DECL_Int32(n) qint32 n
#define TM_CL_DECL_Int64(n) qint64 n
#define TM_CL_DECL_Double(n) double n
#define TM_CL_DECL_Bool(n) bool n
#define TM_CL_DECL_Record(n) std::unique_ptr<TSonucBilgisi> n
#define TM_CL_DECL_Object(n) std::unique_ptr<TRecordBase> n
#define TM_CL_DECL_Callback(n) const remote::ServerCallback &n
#define TM_CL_DECL_OutText(n) QString &n
#define TM_CL_DECL_OutInt32(n) qint32 &n
#define TM_CL_DECL_OutInt64(n) qint64 &n
#define TM_CL_DECL_OutDouble(n) double &n
#define TM_CL_DECL_OutBool(n) bool &n

#define TM_CL_RESULT_None(c) void
#define TM_CL_RESULT_Text(c) QString
#define TM_CL_RESULT_Int32(c) qint32
#define TM_CL_RESULT_Bool(c) bool
#define TM_CL_RESULT_Table(c) std::unique_ptr<ClientDataSet>
#define TM_CL_RESULT_DataPacket(c) std::unique_ptr<ClientDataSet>
#define TM_CL_RESULT_Stream(c) QByteArray
#define TM_CL_RESULT_JsonArray(c) QJsonArray
#define TM_CL_RESULT_Record(c) c *
// clang-format on

class TServerMethods1Client
{
public:
    // Throws std::invalid_argument for a null connection.
    explicit TServerMethods1Client(DSConnection *connection);
    ~TServerMethods1Client();
    TServerMethods1Client(const TServerMethods1Client &) = delete;
    TServerMethods1Client &operator=(const TServerMethods1Client &) = delete;

    // The generic call every operation goes through: args has one value per declared parameter (see
    // remote::Value). Frees the record result of the method's previous call, encodes and frees args,
    // executes, and returns the decoded answer.
    remote::Answer call(remote::Method method, std::vector<remote::Value> args);

    // The command slot of a method; nullptr until the method is first called on this client.
    const DSCommand *command(remote::Method method) const { return m_commands[std::size_t(method)].get(); }
    DSConnection *connection() const { return m_connection; }

#define TM_CL_OPERATION(number, name, rkind, rclass, ...)                                                \
    TM_CL_RESULT_##rkind(rclass) name(TM_PP_FOR_EACH_COMMA(TM_CL_DECL, __VA_ARGS__));
    TELMORA_SERVER_METHODS(TM_CL_OPERATION)
#undef TM_CL_OPERATION

private:
    DSCommand &commandFor(remote::Method method);
    TRecordBase *keepResult(remote::Method method, remote::Value &result);

    DSConnection *m_connection;
    std::array<std::unique_ptr<DSCommand>, remote::methodCount> m_commands;
};
