#include "catalogue/stoklistesisekmesi.h"

using namespace Qt::StringLiterals;

StokListesiSekmesi::StokListesiSekmesi(TForm1 *anaForm, QWidget *parent) : QWidget(parent), m_anaForm(anaForm)
{
    setObjectName(u"sstoklistesi"_s);
}

QString StokListesiSekmesi::baslik()
{
    return u"Stok Listesi"_s;
}
