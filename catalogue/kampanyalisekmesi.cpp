#include "catalogue/kampanyalisekmesi.h"

using namespace Qt::StringLiterals;

KampanyaliSekmesi::KampanyaliSekmesi(Oturum *oturum, QWidget *parent) : QWidget(parent), m_oturum(oturum)
{
    setObjectName(u"skampanyali"_s);
}

QString KampanyaliSekmesi::baslik()
{
    return u"Kampanyalı Stoklar"_s;
}
