#pragma once

#include <QIcon>
#include <QString>

// An icon whose file is read when it is first drawn or measured. The main window is built behind
// the login window and needs its icons only once it is shown; reading them at once would load the
// icon plug-in and parse every picture before the login can appear.
QIcon TembelIkon(const QString &yol);
