#include "catalogue/duyurularsekmesi.h"

using namespace Qt::StringLiterals;

DuyurularSekmesi::DuyurularSekmesi(TForm1 *anaForm, QWidget *parent) : QWidget(parent), m_anaForm(anaForm)
{
    setObjectName(u"sTabSheetduyuru"_s);
}

QString DuyurularSekmesi::baslik()
{
    return u"Duyurular"_s;
}
