/*
 * Rewinds the device and reads it in 1024-byte blocks, returning the bytes only when their count
 * equals the announced length. The byte-array overload wraps its input in a read-only QBuffer and
 * takes the same path.
 */
#include "remote/streamread.h"

#include <QBuffer>

QByteArray streamIcerikOku(QIODevice &stream, qint64 boy, int *okumaSayisi)
{
    if (okumaSayisi)
        *okumaSayisi = 0;
    if (boy <= 0 || !stream.isReadable() || !stream.seek(0))
        return {};
    constexpr qint64 block = 1024;
    QByteArray content;
    char buffer[block];
    for (;;) {
        const qint64 n = stream.read(buffer, block);
        // Every read call is counted, including the final short or empty one: 2048 bytes announced
        // as 2048 take three reads.
        if (okumaSayisi)
            ++*okumaSayisi;
        if (n > 0)
            content.append(buffer, n);
        // Whatever the stream holds beyond the announced length is a mismatch; stop early.
        if (n < block || content.size() > boy)
            break;
    }
    if (content.size() != boy)
        return {};
    return content;
}

QByteArray streamIcerikOku(const QByteArray &stream, qint64 boy, int *okumaSayisi)
{
    QBuffer buffer;
    buffer.setData(stream);
    buffer.open(QIODevice::ReadOnly);
    return streamIcerikOku(buffer, boy, okumaSayisi);
}
