#include "catalogue/duyurularsekmesi.h"

using namespace Qt::StringLiterals;

DuyurularSekmesi::DuyurularSekmesi(Oturum *oturum, QWidget *parent) : QWidget(parent), m_oturum(oturum)
{
    setObjectName(u"sTabSheetduyuru"_s);
}

QString DuyurularSekmesi::baslik()
{
    return u"Duyurular"_s;
}
