#include "basket/sepetsekmesi.h"

using namespace Qt::StringLiterals;

SepetSekmesi::SepetSekmesi(TForm1 *anaForm, QWidget *parent) : QWidget(parent), m_anaForm(anaForm)
{
    setObjectName(u"ssepet"_s);
}

QString SepetSekmesi::baslik()
{
    return u"Sepet"_s;
}
