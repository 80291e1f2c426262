#include "core/oturum.h"

#include "core/sonlandir.h"
#include "remote/giris.h"

Oturum::Oturum(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("oturum"));
}

Oturum::~Oturum()
{
    SonIslemKaldir(this);
}

void Oturum::oturumAcildi(const QString &token)
{
    m_bagc.settings().token = token;
    // A short wait: the end must not keep the user waiting for a server that does not answer.
    SonIslemKur(this, [ayarlar = m_bagc.settings()] { remote::OturumuBitir(ayarlar, sonIslemSuresiMs / 2); });
}

void Oturum::isBasladi()
{
    if (m_bekleyen++ == 0)
        Q_EMIT mesgulDegisti(true);
}

void Oturum::isBitti()
{
    if (m_bekleyen > 0 && --m_bekleyen == 0)
        Q_EMIT mesgulDegisti(false);
}
