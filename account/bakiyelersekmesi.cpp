#include "account/bakiyelersekmesi.h"

using namespace Qt::StringLiterals;

BakiyelerSekmesi::BakiyelerSekmesi(Oturum *oturum, QWidget *parent) : QWidget(parent), m_oturum(oturum)
{
    setObjectName(u"sTabbakiyeler"_s);
}

QString BakiyelerSekmesi::baslik()
{
    return u"Bakiyeler"_s;
}
