#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The desktop's "open" for a file or an address (PDF documents, the wholesaler's web site).
// A path of an existing file opens that file; anything else is taken as an address, and one
// without a scheme ("www.example.com") as a web address.
bool shellOpen(const QString &fileOrAddress);
bool shellOpenUrl(const QUrl &url);

// The address shellOpen would hand to the desktop; invalid for empty input.
QUrl shellUrlFor(const QString &fileOrAddress);

// Replaces the desktop call (tests observe what would be opened); an empty hook restores it.
using ShellOpenHook = std::function<bool(const QUrl &)>;
void setShellOpenHook(ShellOpenHook hook);
