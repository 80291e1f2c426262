#include "core/oturum.h"

Oturum::Oturum(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("oturum"));
}

Oturum::~Oturum() = default;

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
