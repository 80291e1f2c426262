#pragma once

#include <functional>

class DSConnection;

// Opens `c` for a server call: closes it, then tries to open it up to 11 times, 500 ms apart, as long
// as opening fails with an ordinary connection error (ConnectionError); any other failure passes
// through to the caller. Returns whether the connection is open. When every attempt failed and
// `mesajGoster` is set, shows the error dialog "Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!".
bool BaglantiAc(DSConnection &c, bool mesajGoster);

// The wait between attempts, in milliseconds. Tests replace it (to count attempts without waiting);
// setBaglantiBekleme returns the previous one. An empty function restores the default sleep.
using BaglantiBekleme = std::function<void(int ms)>;
BaglantiBekleme setBaglantiBekleme(BaglantiBekleme bekle);

// Closes a connection when the scope of a server call ends, also when it ends with an error.
class BaglantiKapatici
{
public:
    explicit BaglantiKapatici(DSConnection *c) : m_c(c) {}
    ~BaglantiKapatici();
    BaglantiKapatici(const BaglantiKapatici &) = delete;
    BaglantiKapatici &operator=(const BaglantiKapatici &) = delete;

private:
    DSConnection *m_c;
};

inline constexpr int baglantiDenemeSayisi = 11;
inline constexpr int baglantiDenemeAraligiMs = 500;
