#pragma once

#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class Oturum;
class TServerMethods1Client;

// A server call made for a window that waits for its answer: the one way besides the tab loader
// (SekmeYukleyici) in which a window talks to the server.
//
//   SunucuIsi(oturum, sayfa,
//             [kopya = ...](TServerMethods1Client &c) { return c.SepetEkle2(...); },
//             [this](qint32 sonuc) { ... });
//
// User-interface thread, at once: `bekleyen` (the tab page or dialog that waits; may be null)
// is disabled, so it refuses conflicting input while the window keeps painting; the session
// reports the frame busy (Oturum::mesgulDegisti) and the cursor shows the wait.
// Pool worker: a fresh clone of the session's connection is opened with BaglantiAc (11 attempts,
// no message from the worker), `is` runs on a server client over it, the connection is closed.
// User-interface thread, when done: `bekleyen` is enabled again with its focus back, then exactly
// one of these runs:
//   - the connection could not be opened: the error "Bağlantı Kurulamıyor Lütfen Tekrar
//     Deneyin ...!" unless `ayar.baglantiMesaji` is false, then `ayar.baglanamadi`;
//   - `is` threw: the error's text once in the error dialog, then `ayar.hatali`;
//   - otherwise `devam` with the result.
// `sahip` guards the continuation: when it is gone, nothing runs after the call (the call
// itself is not stopped; it ends on its own).
//
// Thread contract: called on the user-interface thread. `is` runs on a worker and must touch
// only the client it is given and what it captured by value (copies of the session record,
// numbers, texts); `devam` and the callbacks run on the user-interface thread.
struct SunucuIsiAyari {
    bool baglantiMesaji = true;
    // One plain attempt to open instead of BaglantiAc's retries; a failure to open then counts
    // as an error of the call and is shown with its own text (the desk).
    bool tekDeneme = false;
    std::function<void()> baglanamadi;
    std::function<void()> hatali;
};

namespace sunucuisi_detay {
void calistir(Oturum &oturum, QObject *sahip, QWidget *bekleyen, std::function<void(TServerMethods1Client &)> is,
              std::function<void()> devam, SunucuIsiAyari ayar);
}

template <typename Is, typename Devam>
void SunucuIsi(Oturum &oturum, QObject *sahip, QWidget *bekleyen, Is is, Devam devam, SunucuIsiAyari ayar = {})
{
    using R = std::invoke_result_t<Is &, TServerMethods1Client &>;
    if constexpr (std::is_void_v<R>) {
        sunucuisi_detay::calistir(oturum, sahip, bekleyen, std::move(is), std::move(devam), std::move(ayar));
    } else {
        auto sonuc = std::make_shared<std::optional<R>>();
        sunucuisi_detay::calistir(
            oturum, sahip, bekleyen,
            [sonuc, is = std::move(is)](TServerMethods1Client &c) mutable { sonuc->emplace(is(c)); },
            [sonuc, devam = std::move(devam)]() mutable { devam(std::move(**sonuc)); }, std::move(ayar));
    }
}

// Disables a widget while a call runs for it and gives its focus back afterwards; nested locks
// of one widget count. User-interface thread.
class MesgulKilidi
{
public:
    explicit MesgulKilidi(QWidget *w);
    ~MesgulKilidi();
    MesgulKilidi(const MesgulKilidi &) = delete;
    MesgulKilidi &operator=(const MesgulKilidi &) = delete;

private:
    QPointer<QWidget> m_w;
    QPointer<QWidget> m_odak;
};
