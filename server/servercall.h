#pragma once

#include "methodparams.h"

#include "remote/baglantiu.h"
#include "remote/catalogue.h"
#include "platform/dataset/clientdataset.h"
#include "remote/wire.h"

#include <QLatin1StringView>
#include <QString>

#include <stdexcept>
#include <type_traits>
#include <utility>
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

// One method call on the server: the decoded arguments and the answer being built. Implementations
// get a Call<M> and read arguments by name; the ordinal accessors here are for Call<M> only.
class CallBase
{
public:
    const remote::MethodInfo &method() const { return m_method; }

    void setResult(remote::Value v);
    // Every answer slot: out parameters at their ordinals, then the result.
    std::vector<remote::Value> takeAnswer() { return std::move(m_answer); }

    // Name and value of every text in-parameter, in declared order.
    std::vector<std::pair<QLatin1StringView, QString>> textParams() const;

protected:
    CallBase(const remote::MethodInfo &method, std::vector<remote::Value> args);

    QString textAt(std::size_t i) const;
    qint32 int32At(std::size_t i) const;
    double numberAt(std::size_t i) const;
    double numberAt(std::size_t i, double lo, double hi) const;
    bool flagAt(std::size_t i) const;
    const TSonucBilgisi *sessionOrNullAt(std::size_t i) const;
    const TSonucBilgisi &sessionAt(std::size_t i) const;
    void setOutAt(std::size_t i, remote::Value v);
    [[noreturn]] void refuseAt(std::size_t i, const QString &why) const;

private:
    const remote::Value &arg(std::size_t i) const;
    const remote::MethodInfo &m_method;
    std::vector<remote::Value> m_args;
    std::vector<remote::Value> m_answer;
};

// Which out parameters a value of type T may fill.
template <typename T> consteval ParamUse outUseOf()
{
    if constexpr (std::is_same_v<T, qint64>)
        return ParamUse::OutInteger;
    else if constexpr (std::is_same_v<T, double>)
        return ParamUse::OutDouble;
    else if constexpr (std::is_same_v<T, bool>)
        return ParamUse::OutBool;
    else if constexpr (std::is_same_v<T, QString>)
        return ParamUse::OutText;
    else
        return ParamUse::Nothing;
}

// A call of method M. Every accessor takes the parameter's name as the catalogue declares it; the
// name and the kind the accessor reads are checked while compiling.
template <remote::Method M> class Call : public CallBase
{
    template <ParamUse U> using Name = ParamName<M, U>;

public:
    explicit Call(std::vector<remote::Value> args) : CallBase(remote::methodInfo(M), std::move(args)) {}

    QString text(Name<ParamUse::Text> p) const { return textAt(p.ordinal()); }
    qint32 int32(Name<ParamUse::Int32> p) const { return int32At(p.ordinal()); }
    double number(Name<ParamUse::Double> p) const { return numberAt(p.ordinal()); }
    // A finite number within [lo, hi]; otherwise a MethodError naming the parameter.
    double number(Name<ParamUse::Double> p, double lo, double hi) const { return numberAt(p.ordinal(), lo, hi); }
    bool flag(Name<ParamUse::Bool> p) const { return flagAt(p.ordinal()); }
    // The session record; a MethodError when it is absent.
    const TSonucBilgisi &session(Name<ParamUse::Record> p) const { return sessionAt(p.ordinal()); }
    const TSonucBilgisi *sessionOrNull(Name<ParamUse::Record> p) const { return sessionOrNullAt(p.ordinal()); }

    // qint64 fills an int32 or int64 out parameter, double a double, bool a bool, QString a text.
    template <typename T> void setOut(std::type_identity_t<Name<outUseOf<T>()>> p, T v)
    {
        setOutAt(p.ordinal(), remote::Value(std::move(v)));
    }

    [[noreturn]] void refuse(Name<ParamUse::Any> p, const QString &why) const { refuseAt(p.ordinal(), why); }
};

struct Account;

// What every method implementation works with: the storage and the account of the call's token
// (nullptr only for a method open without one).
struct ServerContext {
    Storage &storage;
    const Account *account = nullptr;
};

// One function per catalogue method, in namespace methods; the dispatch table is built from the
// catalogue's own list, so a method without an implementation does not link.
namespace methods {
using remote::Method;
#define TM_SRV_DECLARE(number, name, ...) void name(ServerContext &ctx, Call<Method::name> &call);
TELMORA_SERVER_METHODS(TM_SRV_DECLARE)
#undef TM_SRV_DECLARE
} // namespace methods

} // namespace telmora::server
