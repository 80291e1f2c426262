/*
 * Expands the method list from catalogue.h three ways: a parameter array per method, a MethodInfo
 * table in declared order, and lookups over that table by enum value or by name.
 */
#include "remote/catalogue.h"

#include <array>

namespace remote {

namespace {

// Parameter kinds as written in the method list, split into kind and out flag.
#define TM_CAT_KIND_Text Kind::Text, false
// The prefix is pasted onto the kind as written, so "OutInt64" becomes Kind::Int64 with out true,
// and "Int64" the same kind with out false.
#define TM_CAT_KIND_Int32 Kind::Int32, false
#define TM_CAT_KIND_Int64 Kind::Int64, false
#define TM_CAT_KIND_Double Kind::Double, false
#define TM_CAT_KIND_Bool Kind::Bool, false
#define TM_CAT_KIND_Record Kind::Record, false
#define TM_CAT_KIND_Object Kind::Object, false
#define TM_CAT_KIND_Callback Kind::Callback, false
#define TM_CAT_KIND_OutText Kind::Text, true
#define TM_CAT_KIND_OutInt32 Kind::Int32, true
#define TM_CAT_KIND_OutInt64 Kind::Int64, true
#define TM_CAT_KIND_OutDouble Kind::Double, true
#define TM_CAT_KIND_OutBool Kind::Bool, true

// Stringizes the name and ends with a comma so the expansions form an initializer list.
#define TM_CAT_PARAM(kind, pname) ParamInfo{#pname, TM_CAT_KIND_##kind},

// One array per method; the trailing sentinel keeps methods without parameters well-formed.
#define TM_CAT_PARAMS(number, name, rkind, rclass, ...)                                                  \
    constexpr ParamInfo params_##name[] = {TM_PP_FOR_EACH(TM_CAT_PARAM, __VA_ARGS__) ParamInfo{nullptr, Kind::None, false}};
TELMORA_SERVER_METHODS(TM_CAT_PARAMS)
#undef TM_CAT_PARAMS

template <std::size_t N> constexpr std::span<const ParamInfo> withoutSentinel(const ParamInfo (&a)[N])
{
    // Drops the sentinel; a method without parameters such as DuyuruVer has N = 1 and gets an
    // empty span.
    return std::span<const ParamInfo>(a, N - 1);
}

// Only a Record result keeps its class name as text; every other result kind gets nullptr,
// discarding the `void` written for it.
#define TM_CAT_RCLASS_Record(rclass) #rclass
#define TM_CAT_RCLASS_None(rclass) nullptr
#define TM_CAT_RCLASS_Text(rclass) nullptr
#define TM_CAT_RCLASS_Int32(rclass) nullptr
#define TM_CAT_RCLASS_Bool(rclass) nullptr
#define TM_CAT_RCLASS_Table(rclass) nullptr
#define TM_CAT_RCLASS_DataPacket(rclass) nullptr
#define TM_CAT_RCLASS_Stream(rclass) nullptr
#define TM_CAT_RCLASS_JsonArray(rclass) nullptr

#define TM_CAT_ENTRY(number, name, rkind, rclass, ...)                                                   \
    MethodInfo{number, #name, withoutSentinel(params_##name), Kind::rkind,                               \
               TM_CAT_RCLASS_##rkind(rclass)},
// Entries follow declared order and numbers run from 1 without gaps, so table[number - 1] is that
// method.
const std::array<MethodInfo, methodCount> table{{TELMORA_SERVER_METHODS(TM_CAT_ENTRY)}};
#undef TM_CAT_ENTRY

} // namespace

const char *kindName(Kind k)
{
    switch (k) {
    case Kind::None: return "none";
    case Kind::Text: return "text";
    case Kind::Int32: return "int32";
    case Kind::Int64: return "int64";
    case Kind::Double: return "double";
    case Kind::Bool: return "bool";
    case Kind::Record: return "record";
    case Kind::Object: return "object";
    case Kind::Callback: return "callback";
    case Kind::Table: return "table";
    case Kind::DataPacket: return "data packet";
    case Kind::Stream: return "stream";
    case Kind::JsonArray: return "JSON array";
    }
    return "?";
}

QString MethodInfo::commandText() const
{
    return QStringLiteral("TServerMethods1.") + QString::fromLatin1(name);
}

std::span<const MethodInfo> serverMethods()
{
    return table;
}

const MethodInfo &methodInfo(Method m)
{
    // Method values are number - 1, so the enum indexes the table directly.
    return table[std::size_t(m)];
}

const MethodInfo *findMethod(std::string_view name)
{
    // Linear search comparing content exactly, case included.
    for (const MethodInfo &m : table)
        if (name == m.name)
            return &m;
    return nullptr;
}

} // namespace remote
