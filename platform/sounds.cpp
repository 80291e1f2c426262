#include "platform/sounds.h"

#include <QApplication>

namespace {

SystemSoundHook &hook()
{
    static SystemSoundHook h;
    return h;
}

} // namespace

void playSystemSound(SystemSound sound)
{
    if (hook()) {
        hook()(sound);
        return;
    }
    // The desktop offers one bell for every kind; without a widget application there is none.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
}

void setSystemSoundHook(SystemSoundHook h)
{
    hook() = std::move(h);
}
