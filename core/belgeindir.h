#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// What became of a document download (a receipt, a report).
struct BelgeSonucu {
    enum Durum { Tamam, KlasorYok, EskisiSilinemedi, Indirilemedi, Yazilamadi } durum = Indirilemedi;
    QString yol;
    QString ayrinti;   // the server's or the file system's text, when there is one
};

// Saves a server-rendered document at `yol`, on any thread: the old file goes first (a file that
// cannot be removed stops everything), then `indir` fetches the stream and its announced size,
// and only a stream whose length equals that size (and is not 0) is written, through a temporary
// file renamed into place. `indir` may throw; its text lands in `ayrinti`. Only a result of Tamam
// leaves a file at `yol` that this download wrote.
BelgeSonucu BelgeIndirKaydet(const QString &yol, const std::function<QByteArray(qint64 &boy)> &indir);
