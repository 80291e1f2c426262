#pragma once

#include <QString>

// Where the desk's PDF reports go: the user's documents folder; when there is none or it cannot
// be made, the program's own data folder, and failing that the temporary folder. Never the root
// of the file system. `belgeler` and `yedek` stand for BelgelerKlasoru() and IndirmeKlasoru().
QString RaporKlasoru();
QString RaporKlasoru(const QString &belgeler, const QString &yedek);

// The file of report `raporno` for customer `carino` ("rapor<raporno>-<carino>.pdf"): one per
// report and customer, so two customers never share a file.
QString RaporDosyaYolu(const QString &klasor, int raporno, int carino);
