#include "account/bakiyelersekmesi.h"

using namespace Qt::StringLiterals;

BakiyelerSekmesi::BakiyelerSekmesi(TForm1 *anaForm, QWidget *parent) : QWidget(parent), m_anaForm(anaForm)
{
    setObjectName(u"sTabbakiyeler"_s);
}

QString BakiyelerSekmesi::baslik()
{
    return u"Bakiyeler"_s;
}
