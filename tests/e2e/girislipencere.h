#pragma once

#include "app/tform1.h"

#include "common/demogiris.h"
#include "common/testserver.h"

#include <memory>

// The program's main window signed in as a demo account on `sunucu`, adapted to the account's
// customer type and sized 1366 x 768, not yet shown. Null (with a warning) when the sign-in fails.
inline std::unique_ptr<TForm1> girisliPencere(const TestServer &sunucu, const QString &istasyon, const QString &adi,
                                              const QString &sifre)
{
    auto w = std::make_unique<TForm1>();
    w->bagc().setHostName(sunucu.host());
    w->bagc().setPort(sunucu.port());
    QString hata;
    if (!demoGirisi(w->bagc(), w->sbilgi(), istasyon, adi, sifre, &hata)) {
        qWarning("%s", qPrintable(hata));
        return nullptr;
    }
    w->MusteriTipineUyarla(w->sbilgi().FMusteriTipi);
    w->resize(1366, 768);
    return w;
}
