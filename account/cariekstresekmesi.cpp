#include "account/cariekstresekmesi.h"

using namespace Qt::StringLiterals;

CariEkstreSekmesi::CariEkstreSekmesi(TForm1 *anaForm, QWidget *parent) : QWidget(parent), m_anaForm(anaForm)
{
    setObjectName(u"sccariekstre"_s);
}

QString CariEkstreSekmesi::baslik()
{
    return u"Cari Ekstre"_s;
}
