#pragma once

#include "core/mesajgoster.h"

#include <QApplication>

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

