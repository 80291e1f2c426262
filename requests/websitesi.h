#pragma once

#include <QString>
#include <QUrl>

// The wholesaler's web site address from the configured site name: an http (or https) address
// of the site's root with one final slash. A scheme written twice counts once ("http://http://x"),
// a name without one gets http, doubled slashes in the path are made single. Any other scheme,
// user information or a name without a host gives an invalid address (nothing is opened).
QUrl WebSitesiAdresi(const QString &site);
