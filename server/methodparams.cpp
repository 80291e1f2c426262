/*
 * Builds a table of each server method's declared parameters, ordered as TELMORA_SERVER_METHODS
 * lists them, and looks entries up by method.
 */
#include "methodparams.h"

#include <array>

namespace telmora::server {

namespace {

constexpr std::array<std::span<const ParamDecl>, remote::methodCount> kParams{{
#define TM_SRV_PARAMS_OF(number, name, ...) MethodParams<remote::Method::name>::params,
    TELMORA_SERVER_METHODS(TM_SRV_PARAMS_OF)
#undef TM_SRV_PARAMS_OF
}};

} // namespace

std::span<const ParamDecl> declaredParams(remote::Method m)
{
    // The enum's numeric value is the index, so the lookup is right only when it equals the
    // method's position in that list.
    return kParams[std::size_t(m)];
}

} // namespace telmora::server
