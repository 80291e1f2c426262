#include "app/application.h"

#include "app/mesajgoster.h"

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

void VarsayilanHataGoster(const std::exception_ptr &error)
{
    if (!error)
        return;
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = u"Beklenmeyen bir hata oluştu."_s;
    }
    HataGoster(text);
}
