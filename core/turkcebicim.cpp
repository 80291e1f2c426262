/*
 * Builds the Turkish (Turkey) locale and installs it as the process default.
 */
#include "core/turkcebicim.h"

#include <QLocale>

QLocale TurkceBicim()
{
    return QLocale(QLocale::Turkish, QLocale::Turkey);
}

void TurkceBicimKur()
{
    QLocale::setDefault(TurkceBicim());
}
