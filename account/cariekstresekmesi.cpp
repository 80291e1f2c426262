#include "account/cariekstresekmesi.h"

using namespace Qt::StringLiterals;

CariEkstreSekmesi::CariEkstreSekmesi(Oturum *oturum, QWidget *parent) : QWidget(parent), m_oturum(oturum)
{
    setObjectName(u"sccariekstre"_s);
}

QString CariEkstreSekmesi::baslik()
{
    return u"Cari Ekstre"_s;
}
