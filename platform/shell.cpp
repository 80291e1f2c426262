/*
 * Opens a file or address with the desktop: shellOpen builds the URL with shellUrlFor and hands it
 * to shellOpenUrl, which calls the installed hook if one is set and QDesktopServices otherwise.
 */
#include "platform/shell.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace {

ShellOpenHook &hook()
{
    // The hook is a function-local static, created on first use and empty until setShellOpenHook
    // fills it.
    static ShellOpenHook h;
    return h;
}

} // namespace

QUrl shellUrlFor(const QString &fileOrAddress)
{
    const QString text = fileOrAddress.trimmed();
    if (text.isEmpty())
        return {};
    const QFileInfo file(text);
    // A text that names an existing file always opens as a local file with its absolute path,
    // before any attempt to read it as an address.
    if (file.exists())
        return QUrl::fromLocalFile(file.absoluteFilePath());
    return QUrl::fromUserInput(text);
}

bool shellOpenUrl(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    // An empty std::function converts to false, so clearing the hook goes back to
    // QDesktopServices.
    if (hook())
        return hook()(url);
    return QDesktopServices::openUrl(url);
}

bool shellOpen(const QString &fileOrAddress)
{
    return shellOpenUrl(shellUrlFor(fileOrAddress));
}

void setShellOpenHook(ShellOpenHook h)
{
    hook() = std::move(h);
}
