#include "core/sonlandir.h"

#include <unistd.h>

namespace {

std::function<void()> &hook()
{
    static std::function<void()> h;
    return h;
}

} // namespace

void Sonlandir()
{
    if (hook()) {
        hook()();
        return;
    }
    _exit(0);
}

SonlandirKancasi::SonlandirKancasi(std::function<void()> h) : m_previous(std::move(hook()))
{
    hook() = std::move(h);
}

SonlandirKancasi::~SonlandirKancasi()
{
    hook() = std::move(m_previous);
}
