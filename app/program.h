#pragma once

class QCoreApplication;

// The program, from its command line to its end; returns the exit code. Qt takes its own options
// out first (-style, -platform, -stylesheet, ...); the one option of the program itself is
// --print-workstation-id, an installation aid that prints this machine's workstation ID (the key
// the server knows it by). Anything else gets the usage text and exit code 2.
int TelmoraCalistir(int &argc, char **argv);

// Qt's own texts (standard dialog buttons, the file dialog, ...) in Turkish, whatever the user's
// locale: the program's texts are Turkish. False when Qt's translation is not installed.
bool QtCevirileriniYukle(QCoreApplication &app);
