#include "catalogue/yenilersekmesi.h"

using namespace Qt::StringLiterals;

YenilerSekmesi::YenilerSekmesi(TForm1 *anaForm, QWidget *parent) : QWidget(parent), m_anaForm(anaForm)
{
    setObjectName(u"syeniler"_s);
}

QString YenilerSekmesi::baslik()
{
    return u"Yeni Stoklar"_s;
}
