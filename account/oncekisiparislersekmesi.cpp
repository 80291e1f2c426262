#include "account/oncekisiparislersekmesi.h"

using namespace Qt::StringLiterals;

OncekiSiparislerSekmesi::OncekiSiparislerSekmesi(TForm1 *anaForm, QWidget *parent) : QWidget(parent), m_anaForm(anaForm)
{
    setObjectName(u"sonceki"_s);
}

QString OncekiSiparislerSekmesi::baslik()
{
    return u"Önceki Siparişler"_s;
}
