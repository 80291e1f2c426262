/*
 * Opens the customer picker on the login's session, parented to the login, and passes its answer
 * on.
 */
#include "desk/masakancalari.h"

#include "desk/seccari.h"

bool GiristenSonraCariSec(QWidget *login, Oturum *oturum)
{
    return Tseccari::Ac(oturum, login);
}
