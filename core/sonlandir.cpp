/*
 * Keeps two process-wide slots in function-local statics: a test hook that replaces the ending,
 * and one owner-tagged last step guarded by a mutex. Sonlandir runs the hook when one is set and
 * returns; otherwise it runs the last step on a detached thread, waits at most sonIslemSuresiMs
 * and calls _exit(0).
 */
#include "core/sonlandir.h"

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace {

std::function<void()> &hook()
{
    static std::function<void()> h;
    return h;
}

struct SonIslem {
    std::mutex kilit;
    const void *sahip = nullptr;
    std::function<void()> islem;
};

SonIslem &sonIslem()
{
    static SonIslem s;
    return s;
}

} // namespace

void SonIslemKur(const void *sahip, std::function<void()> islem)
{
    SonIslem &s = sonIslem();
    std::lock_guard kilit(s.kilit);
    s.sahip = sahip;
    s.islem = std::move(islem);
}

void SonIslemKaldir(const void *sahip)
{
    SonIslem &s = sonIslem();
    std::lock_guard kilit(s.kilit);
    if (s.sahip == sahip) {
        s.sahip = nullptr;
        s.islem = nullptr;
    }
}

bool SonIslemiCalistir()
{
    std::function<void()> islem;
    {
        SonIslem &s = sonIslem();
        std::lock_guard kilit(s.kilit);
        // Copied under the lock and run outside it, so SonIslemKur or SonIslemKaldir on another
        // thread never waits for the server call, and a removal meanwhile does not stop this run.
        islem = s.islem;
    }
    if (!islem)
        return true;
    // A thread of its own, so a server that does not answer cannot hold the end up: past the
    // limit the process ends with the thread still waiting.
    auto bitti = std::make_shared<std::promise<void>>();
    std::future<void> sonuc = bitti->get_future();
    // The promise is shared so it outlives this function when the wait times out; exceptions are
    // swallowed so set_value is always reached.
    std::thread([islem = std::move(islem), bitti] {
        try {
            islem();
        } catch (...) {
        }
        bitti->set_value();
    }).detach();
    return sonuc.wait_for(std::chrono::milliseconds(sonIslemSuresiMs)) == std::future_status::ready;
}

void Sonlandir()
{
    if (hook()) {
        hook()();
        return;
    }
    SonIslemiCalistir();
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
