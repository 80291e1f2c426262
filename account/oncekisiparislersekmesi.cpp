#include "account/oncekisiparislersekmesi.h"

using namespace Qt::StringLiterals;

OncekiSiparislerSekmesi::OncekiSiparislerSekmesi(Oturum *oturum, QWidget *parent) : QWidget(parent), m_oturum(oturum)
{
    setObjectName(u"sonceki"_s);
}

QString OncekiSiparislerSekmesi::baslik()
{
    return u"Önceki Siparişler"_s;
}
