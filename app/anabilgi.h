#pragma once

#include "remote/baglantiu.h"
#include "remote/connection.h"

#include <QString>

#include <functional>
#include <memory>

class TForm1;

// The start-up task: after the sign-in, one background task runs the start-up steps one after
// another; its continuation (user-interface thread) runs the closing step.
//
// Thread contract: a step runs on a pool worker. It touches the window only through
// arayuzde(), which hands a function to the user-interface thread and waits for it. A step that
// calls the server opens its own connection with baglan(). An error a step does not catch ends
// the task: the later steps do not run, the continuation still runs, then the error is shown by
// the default error display.
class BaslangicBaglami
{
public:
    BaslangicBaglami(TForm1 *form, const DSConnectionSettings &ayarlar);

    // A connection cloned from the main one, opened with BaglantiAc and its failure message on;
    // nullptr when it could not be opened (the message has been shown then).
    std::unique_ptr<DSConnection> baglan() const;

    // Runs `f` on the user-interface thread and waits for it; not run when the window is gone.
    void arayuzde(const std::function<void(TForm1 *)> &f) const;

    // A copy of the session record as it is now (the desk may have chosen another customer
    // since the task started) and the customer choice it belongs to (Oturum::cariNesli); null
    // when the window is gone.
    std::unique_ptr<TSonucBilgisi> bilgi(int *cariNesli) const;
    // Whether the customer choice is still `cariNesli`: a step writes what it fetched for a
    // customer only then.
    static bool ayniCari(TForm1 *form, int cariNesli);

private:
    struct Private;
    std::shared_ptr<Private> d;
};

struct BaslangicAdimi {
    QString ad;
    std::function<void(BaslangicBaglami &)> calis;
};

// The steps in order: AnaBilgiAl first; the marquee, banners, advert count and counters follow
// as they are built (each added here in its place).
QList<BaslangicAdimi> baslangicAdimlari();

// Run by the continuation on the user-interface thread (the opening adverts, once built).
void baslangicSonu(TForm1 *form);

// Starts the task. `adimlar` defaults to baslangicAdimlari(); `bitti`, when given, runs after
// the continuation (tests).
void BaslangicGoreviniBaslat(TForm1 *form, QList<BaslangicAdimi> adimlar, std::function<void()> bitti = {});
