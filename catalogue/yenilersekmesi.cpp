#include "catalogue/yenilersekmesi.h"

using namespace Qt::StringLiterals;

YenilerSekmesi::YenilerSekmesi(Oturum *oturum, QWidget *parent) : QWidget(parent), m_oturum(oturum)
{
    setObjectName(u"syeniler"_s);
}

QString YenilerSekmesi::baslik()
{
    return u"Yeni Stoklar"_s;
}
