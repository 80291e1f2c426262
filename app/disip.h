#pragma once

#include <QString>
#include <QUrl>

#include <atomic>
#include <optional>

// The workstation's public IP address from the IP-echo service: HTTP GET of "/ip" on `servis`
// (connect timeout 15 s, read timeout 1.5 s), the trimmed answer body. A failed attempt is retried
// every second for as long as it takes.
//
// Blocking: runs its own event loop, so call it from a background task (any thread). `iptal`, when
// given, stops the retries; the result is then std::nullopt. `denemeSiniri` > 0 gives up after that
// many failed attempts (also std::nullopt); 0 retries without end. An empty answer is a valid,
// empty address, not a failure.
struct DisIpSureleri {
    int baglanmaMs = 15000;
    int okumaMs = 1500;
    int beklemeMs = 1000;
};

std::optional<QString> DisIpAl(const QUrl &servis, const std::atomic_bool *iptal = nullptr,
                               int denemeSiniri = 0, const DisIpSureleri &sureler = {});

// One attempt; std::nullopt when it failed (no answer, timeout, HTTP error).
std::optional<QString> DisIpDene(const QUrl &adres, const DisIpSureleri &sureler,
                                 const std::atomic_bool *iptal = nullptr);
