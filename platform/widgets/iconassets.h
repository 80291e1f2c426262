#pragma once

#include <QIcon>
#include <QString>

// The icons and pictures compiled into the platform library (assets/assets.qrc, under ":/icons").
// Resources of a static library register only when asked; every user goes through here.
void initIconAssets();

// ":/icons/<name>.svg" as an icon, for example assetIcon(u"tab-basket"_s).
QIcon assetIcon(const QString &name);
QString assetIconPath(const QString &name);
