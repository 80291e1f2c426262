#pragma once

#include <functional>

// Ends the process at once with exit code 0: nothing is saved, flushed or sent, running
// background tasks end with it. Every "terminate the program" of the client goes through here.
//
// Tests install a hook instead, which only records the call; then Sonlandir() returns, so a
// caller must return right after calling it and touch nothing more.
void Sonlandir();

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
