#pragma once

// Reading a stream result by its announced length (`boy` / `size`): rewind, read blocks of 1024 bytes
// until a read returns fewer, and keep the content only when the bytes collected equal the length.
// A length of 0, or a mismatch, gives no content (an empty array), silently.

#include <QByteArray>

class QIODevice;

QByteArray streamIcerikOku(QIODevice &stream, qint64 boy, int *okumaSayisi = nullptr);
QByteArray streamIcerikOku(const QByteArray &stream, qint64 boy, int *okumaSayisi = nullptr);
