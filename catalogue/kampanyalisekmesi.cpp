#include "catalogue/kampanyalisekmesi.h"

using namespace Qt::StringLiterals;

KampanyaliSekmesi::KampanyaliSekmesi(TForm1 *anaForm, QWidget *parent) : QWidget(parent), m_anaForm(anaForm)
{
    setObjectName(u"skampanyali"_s);
}

QString KampanyaliSekmesi::baslik()
{
    return u"Kampanyalı Stoklar"_s;
}
