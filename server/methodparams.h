#pragma once

// The parameters of every server method as compile-time data, expanded from the catalogue's own
// list (TELMORA_SERVER_METHODS). Method implementations name their arguments; the name is looked up
// here while compiling, so a name the method does not declare, or one of another kind, does not
// compile.

#include "remote/catalogue.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>

namespace telmora::server {

struct ParamDecl {
    std::string_view name;
    remote::Kind kind = remote::Kind::None;
    bool out = false;
};

template <remote::Method M> struct MethodParams;

#define TM_SRV_KIND_Text remote::Kind::Text, false
#define TM_SRV_KIND_Int32 remote::Kind::Int32, false
#define TM_SRV_KIND_Int64 remote::Kind::Int64, false
#define TM_SRV_KIND_Double remote::Kind::Double, false
#define TM_SRV_KIND_Bool remote::Kind::Bool, false
#define TM_SRV_KIND_Record remote::Kind::Record, false
#define TM_SRV_KIND_Object remote::Kind::Object, false
#define TM_SRV_KIND_Callback remote::Kind::Callback, false
#define TM_SRV_KIND_OutText remote::Kind::Text, true
#define TM_SRV_KIND_OutInt32 remote::Kind::Int32, true
#define TM_SRV_KIND_OutInt64 remote::Kind::Int64, true
#define TM_SRV_KIND_OutDouble remote::Kind::Double, true
#define TM_SRV_KIND_OutBool remote::Kind::Bool, true
#define TM_SRV_PARAM(kind, pname) ParamDecl{#pname, TM_SRV_KIND_##kind},

// The trailing empty entry keeps methods without parameters well-formed; `params` leaves it out.
#define TM_SRV_PARAMS(number, name, rkind, rclass, ...)                                                  \
    template <> struct MethodParams<remote::Method::name> {                                              \
        static constexpr ParamDecl list[] = {TM_PP_FOR_EACH(TM_SRV_PARAM, __VA_ARGS__) ParamDecl{}};      \
        static constexpr std::span<const ParamDecl> params{list, std::size(list) - 1};                  \
    };
TELMORA_SERVER_METHODS(TM_SRV_PARAMS)
#undef TM_SRV_PARAMS
#undef TM_SRV_PARAM
#undef TM_SRV_KIND_Text
#undef TM_SRV_KIND_Int32
#undef TM_SRV_KIND_Int64
#undef TM_SRV_KIND_Double
#undef TM_SRV_KIND_Bool
#undef TM_SRV_KIND_Record
#undef TM_SRV_KIND_Object
#undef TM_SRV_KIND_Callback
#undef TM_SRV_KIND_OutText
#undef TM_SRV_KIND_OutInt32
#undef TM_SRV_KIND_OutInt64
#undef TM_SRV_KIND_OutDouble
#undef TM_SRV_KIND_OutBool

// The same lists by method (index = catalogue number - 1), for checks over every method.
inline constexpr std::array<std::span<const ParamDecl>, remote::methodCount> kDeclaredParams{{
#define TM_SRV_PARAMS_OF(number, name, ...) MethodParams<remote::Method::name>::params,
    TELMORA_SERVER_METHODS(TM_SRV_PARAMS_OF)
#undef TM_SRV_PARAMS_OF
}};

constexpr std::span<const ParamDecl> declaredParams(remote::Method m)
{
    return kDeclaredParams[std::size_t(m)];
}

// What an accessor asks of a parameter.
enum class ParamUse { Text, Int32, Double, Bool, Record, OutInteger, OutDouble, OutBool, OutText, Any, Nothing };

constexpr bool usableAs(const ParamDecl &p, ParamUse use)
{
    using remote::Kind;
    switch (use) {
    case ParamUse::Text: return !p.out && p.kind == Kind::Text;
    case ParamUse::Int32: return !p.out && p.kind == Kind::Int32;
    case ParamUse::Double: return !p.out && p.kind == Kind::Double;
    case ParamUse::Bool: return !p.out && p.kind == Kind::Bool;
    case ParamUse::Record: return !p.out && p.kind == Kind::Record;
    case ParamUse::OutInteger: return p.out && (p.kind == Kind::Int32 || p.kind == Kind::Int64);
    case ParamUse::OutDouble: return p.out && p.kind == Kind::Double;
    case ParamUse::OutBool: return p.out && p.kind == Kind::Bool;
    case ParamUse::OutText: return p.out && p.kind == Kind::Text;
    case ParamUse::Any: return true;
    case ParamUse::Nothing: return false;
    }
    return false;
}

// The ordinal of parameter `name` of method M when it may be used as `use`.
template <remote::Method M> constexpr std::optional<std::size_t> findParam(std::string_view name, ParamUse use)
{
    const std::span<const ParamDecl> params = MethodParams<M>::params;
    for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i].name == name)
            return usableAs(params[i], use) ? std::optional<std::size_t>(i) : std::nullopt;
    return std::nullopt;
}

// Deliberately not constexpr: a name lookup that reaches it fails to compile, naming it.
void noSuchParameterOfThisKindForThisMethod();

// A parameter of method M named in the source, checked against the catalogue while compiling.
template <remote::Method M, ParamUse U> class ParamName
{
public:
    template <std::size_t N>
    consteval ParamName(const char (&name)[N])
    {
        const std::optional<std::size_t> i = findParam<M>(std::string_view(name, N - 1), U);
        if (!i)
            noSuchParameterOfThisKindForThisMethod();
        m_ordinal = *i;
    }
    constexpr std::size_t ordinal() const { return m_ordinal; }

private:
    std::size_t m_ordinal = 0;
};

} // namespace telmora::server
