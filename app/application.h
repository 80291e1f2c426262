#pragma once

#include <QApplication>

#include <exception>

// The client's application object. An exception that escapes an event handler or a slot is
// caught here and shown by the default error display; the program then goes on with the next
// event.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

// The default error display: an error dialog (error kind, OK) with the error's text; for a
// std::exception its what(), read as UTF-8. User-interface thread.
void VarsayilanHataGoster(const std::exception_ptr &error);
