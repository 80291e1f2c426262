#include "core/modalbitince.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

void ModalBitince(QObject *baglam, std::function<void()> is)
{
    if (!QApplication::activeModalWidget()) {
        is();
        return;
    }
    // A modal window may open another before it closes: looked at again until none is open.
    auto *saat = new QTimer(baglam);
    saat->setInterval(100);
    QObject::connect(saat, &QTimer::timeout, saat, [saat, is = std::move(is)] {
        if (QApplication::activeModalWidget())
            return;
        saat->stop();
        saat->deleteLater();
        is();
    });
    saat->start();
}
