/*
 * Registers the compiled-in icon resources once, on first use, and builds the resource paths of
 * the named SVG icons.
 */
#include "platform/widgets/iconassets.h"

using namespace Qt::StringLiterals;

static void registerAssets()
{
    // Q_INIT_RESOURCE must be used outside any namespace, so it is kept in this global-scope
    // helper.
    Q_INIT_RESOURCE(assets);
}

void initIconAssets()
{
    // A function-local static is initialised only once, even across threads, so the resources are
    // registered just one time.
    static const bool done = [] {
        registerAssets();
        return true;
    }();
    Q_UNUSED(done);
}

QString assetIconPath(const QString &name)
{
    initIconAssets();
    return u":/icons/"_s + name + u".svg"_s;
}

QIcon assetIcon(const QString &name)
{
    return QIcon(assetIconPath(name));
}
