#pragma once

#include "remote/baglantiu.h"
#include "remote/catalogue.h"
#include "platform/dataset/clientdataset.h"
#include "remote/wire.h"

#include <QString>

#include <stdexcept>
#include <vector>

namespace telmora::server {

class Storage;

// A refused call: bad values, unknown records. The text goes back to the caller as the error answer.
class MethodError : public std::runtime_error
{
public:
    explicit MethodError(const QString &text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

// One method call on the server: the decoded arguments by ordinal and the answer being built.
class Call
{
public:
    Call(const remote::MethodInfo &method, std::vector<remote::Value> args);

    const remote::MethodInfo &method() const { return m_method; }

    QString text(int i) const;
    qint32 int32(int i) const;
    double number(int i) const;
    bool flag(int i) const;
    // A finite number within [lo, hi]; otherwise a MethodError naming the parameter.
    double number(int i, double lo, double hi) const;
    // The session record at ordinal i; a MethodError when it is absent.
    const TSonucBilgisi &session(int i) const;
    const TSonucBilgisi *sessionOrNull(int i) const;

    void setOut(int i, remote::Value v);
    void setResult(remote::Value v);
    std::vector<remote::Value> &answer() { return m_answer; }

    [[noreturn]] void refuse(int i, const QString &why) const;

private:
    const remote::Value &arg(int i) const;
    const remote::MethodInfo &m_method;
    std::vector<remote::Value> m_args;
    std::vector<remote::Value> m_answer;
};

// What every method implementation works with.
struct ServerContext {
    Storage &storage;
};

// One function per catalogue method, in namespace methods; the dispatch table is built from the
// catalogue's own list, so a method without an implementation does not compile.
namespace methods {
#define TM_SRV_DECLARE(number, name, ...) void name(ServerContext &ctx, Call &call);
TELMORA_SERVER_METHODS(TM_SRV_DECLARE)
#undef TM_SRV_DECLARE
} // namespace methods

} // namespace telmora::server
