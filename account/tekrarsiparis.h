#pragma once

#include <QString>

#include <functional>

class Oturum;
class QObject;
class QWidget;

// "Tekrar Sipariş Ver": every line of order `idno` of the session's customer back into the basket
// at today's net prices, in one server call (SiparisiTekrarla, one transaction on the server). A
// stock already in the basket has its quantity raised. Asks first; `bekleyen` refuses input while
// the call runs. Lines the server left out (out of stock, no longer sold) are named in one
// message. `sepetDegisti` runs when lines were added, before the message; nothing runs after the
// call once `sahip` is gone.
void TekrarSiparisVer(Oturum &oturum, QObject *sahip, QWidget *bekleyen, qint32 idno,
                      std::function<void()> sepetDegisti);

// The message after the call: `eklenen` lines added, `atlananlar` the server's list of the lines
// left out ("\r\n" between them).
QString TekrarSiparisMesaji(qint32 eklenen, const QString &atlananlar);
