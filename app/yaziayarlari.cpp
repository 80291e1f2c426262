#include "app/yaziayarlari.h"

#include <future>

#ifdef TELMORA_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace {

std::shared_future<bool> &okuma()
{
    static std::shared_future<bool> f;
    return f;
}

} // namespace

bool YaziAyarlariniOku()
{
#ifdef TELMORA_HAVE_FONTCONFIG
    FcConfig *ayar = FcConfigCreate();
    if (!ayar)
        return false;
    // The current configuration keeps it; some versions of fontconfig take a reference of their
    // own and some do not, so this one is not given back.
    if (FcConfigParseAndLoad(ayar, nullptr, FcTrue) && FcConfigBuildFonts(ayar) && FcConfigSetCurrent(ayar))
        return true;
    FcConfigDestroy(ayar);
#endif
    return false;
}

void YaziAyarlariniOnceOku()
{
#ifdef TELMORA_HAVE_FONTCONFIG
    if (!okuma().valid())
        okuma() = std::async(std::launch::async, YaziAyarlariniOku).share();
#endif
}

bool YaziAyarlariniBekle()
{
    // A copy of its own for each waiting thread (the login's and the one drawing its card).
    const std::shared_future<bool> f = okuma();
    return f.valid() && f.get();
}
