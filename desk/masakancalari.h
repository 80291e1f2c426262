#pragma once

class DSConnection;
class QWidget;
class TForm1;
class TSonucBilgisi;

// The two ways into the customer desk.

// After a salesperson's sign-in: the desk on the login's connection and session record. True
// when a customer was picked; the login ends the program otherwise.
bool GiristenSonraCariSec(QWidget *login, DSConnection *bagim, TSonucBilgisi *bilgim);

// "Başka Cari Seç" of the main window: the desk on the main connection and session record, then
// whatever way it closed, the header, the basket and an emptied stock list for the customer now
// in the session record.
void BaskaCariSec(TForm1 *form);
