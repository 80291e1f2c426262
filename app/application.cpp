/*
 * Catches any exception that escapes event delivery, shows it with the default error display, and
 * reports the event as unhandled.
 */
#include "app/application.h"

#include "core/mesajgoster.h"

using namespace Qt::StringLiterals;

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        VarsayilanHataGoster(std::current_exception());
        return false;
    }
}
