#pragma once

class Oturum;
class QWidget;

// After a salesperson's sign-in: the desk on the login's session. True when a customer was
// picked; the login ends the program otherwise.
bool GiristenSonraCariSec(QWidget *login, Oturum *oturum);
