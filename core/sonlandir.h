#pragma once

#include <functional>

// Ends the process at once with exit code 0: nothing is saved or flushed, running background tasks
// end with it. Every "terminate the program" of the client goes through here. The one thing done
// first is the last step (SonIslem below), given at most sonIslemSuresiMs.
//
// Tests install a hook instead, which only records the call; then Sonlandir() returns without the
// last step (nothing ends), so a caller must return right after calling it and touch nothing more.
void Sonlandir();

// How long the last step may hold up the end, in milliseconds.
constexpr int sonIslemSuresiMs = 800;

// The last step before the process ends (the session's end call to the server). One at a time:
// `sahip` names who set it, so only that owner removes it again. It runs on a thread of its own;
// the end waits for it no longer than sonIslemSuresiMs.
void SonIslemKur(const void *sahip, std::function<void()> islem);
void SonIslemKaldir(const void *sahip);
// Runs the last step as Sonlandir does (bounded); true when it finished in time. Nothing set: true.
bool SonIslemiCalistir();

// Replaces the real ending for the lifetime of the guard (tests). Not thread-safe: install it
// before the code under test runs.
class SonlandirKancasi
{
public:
    explicit SonlandirKancasi(std::function<void()> hook);
    ~SonlandirKancasi();
    SonlandirKancasi(const SonlandirKancasi &) = delete;
    SonlandirKancasi &operator=(const SonlandirKancasi &) = delete;

private:
    std::function<void()> m_previous;
};
