/*
 * Encodes a list of frames as one GIF89a image. encodeGif quantises all frames together into a
 * single 256-colour table and writes the header and that table. It adds a loop extension when
 * there is more than one frame. Then, for each frame, it writes a control block, a descriptor and
 * the frame's palette indices compressed by lzwEncode. CodeWriter packs the variable-width codes
 * into bytes and 255-byte sub-blocks.
 */
#include "gifwriter.h"

#include <cstring>
#include <unordered_map>

namespace telmora::server {

namespace {

void put16(QByteArray &out, int v)
{
    // The low byte comes first: 409 becomes 0x99, 0x01.
    out += char(v & 0xff);
    out += char((v >> 8) & 0xff);
}

// Packs variable-width codes least significant bit first into 255-byte sub-blocks.
class CodeWriter
{
public:
    explicit CodeWriter(QByteArray &out) : m_out(out) {}
    void write(int code, int width)
    {
        // At most 7 bits wait here between calls and codes are at most 12 bits wide, so at most 19
        // bits are in use; write(256, 9) on an empty writer pushes 0x00 and keeps 1 bit.
        m_acc |= quint32(code) << m_bits;
        m_bits += width;
        while (m_bits >= 8) {
            pushByte(char(m_acc & 0xff));
            m_acc >>= 8;
            m_bits -= 8;
        }
    }
    void finish()
    {
        if (m_bits > 0)
            pushByte(char(m_acc & 0xff));
        flushBlock();
        m_out += char(0); // block terminator
    }

private:
    void pushByte(char b)
    {
        m_block += b;
        // A sub-block's length fits in one byte, so 255 is the largest size.
        if (m_block.size() == 255)
            flushBlock();
    }
    void flushBlock()
    {
        if (m_block.isEmpty())
            return;
        m_out += char(m_block.size());
        m_out += m_block;
        m_block.clear();
    }
    QByteArray &m_out;
    QByteArray m_block;
    quint32 m_acc = 0;
    int m_bits = 0;
};

void lzwEncode(QByteArray &out, const uchar *pixels, qsizetype count)
{
    constexpr int minCodeSize = 8;
    // With 8-bit pixels, clear is 256 and end is 257, new strings start at 258, and codes start 9
    // bits wide.
    constexpr int clearCode = 1 << minCodeSize;
    constexpr int endCode = clearCode + 1;
    out += char(minCodeSize);
    CodeWriter w(out);
    std::unordered_map<quint32, int> dict;
    int next = endCode + 1;
    int width = minCodeSize + 1;
    w.write(clearCode, width);
    if (count == 0) {
        w.write(endCode, width);
        w.finish();
        return;
    }
    int prefix = pixels[0];
    for (qsizetype i = 1; i < count; ++i) {
        const int c = pixels[i];
        // The prefix code (up to 12 bits) and the next byte form a unique key for the string
        // prefix + c.
        const quint32 key = (quint32(prefix) << 8) | quint32(c);
        const auto it = dict.find(key);
        if (it != dict.end()) {
            prefix = it->second;
            continue;
        }
        w.write(prefix, width);
        // Codes stop at 4095, the 12-bit limit; once the table is full, a clear code restarts it
        // from 258 and 9 bits.
        if (next < 4096) {
            dict.emplace(key, next);
            // The decoder widens its codes one entry later than we add them.
            if (next == (1 << width) && width < 12)
                ++width;
            ++next;
        } else {
            w.write(clearCode, width);
            dict.clear();
            next = endCode + 1;
            width = minCodeSize + 1;
        }
        prefix = c;
    }
    // The string still pending after the last pixel is written before the end code.
    w.write(prefix, width);
    w.write(endCode, width);
    w.finish();
}

} // namespace

QByteArray encodeGif(const QList<QImage> &frames, int delayCs)
{
    if (frames.isEmpty())
        return {};
    const QSize size = frames.first().size();
    // One palette for all frames: quantise the frames stacked into one picture.
    QImage sheet(size.width(), size.height() * int(frames.size()), QImage::Format_RGB32);
    for (qsizetype f = 0; f < frames.size(); ++f) {
        // Frames of another size are scaled to the first frame's size, here and again below.
        const QImage frame = frames.at(f).size() == size ? frames.at(f) : frames.at(f).scaled(size);
        const QImage rgb = frame.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            std::memcpy(sheet.scanLine(int(f) * size.height() + y), rgb.constScanLine(y), std::size_t(size.width()) * 4);
    }
    QList<QRgb> palette = sheet.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither).colorTable();
    // colorTable may have fewer than 256 entries; padding with black matches the 256 the header
    // declares.
    palette.resize(256, qRgb(0, 0, 0));

    QByteArray out("GIF89a");
    put16(out, size.width());
    put16(out, size.height());
    out += char(0xF7); // global table present, 8 bits colour resolution, 256 entries
    out += char(0);    // background index
    out += char(0);    // pixel aspect
    for (QRgb c : palette) {
        out += char(qRed(c));
        out += char(qGreen(c));
        out += char(qBlue(c));
    }
    if (frames.size() > 1) {
        // Application extension: loop forever.
        out += QByteArray("\x21\xFF\x0B" "NETSCAPE2.0" "\x03\x01\x00\x00\x00", 19);
    }
    for (qsizetype f = 0; f < frames.size(); ++f) {
        QImage frame = frames.at(f);
        if (frame.size() != size)
            frame = frame.scaled(size);
        const QImage indexed = frame.convertToFormat(QImage::Format_RGB32)
                                   .convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither | Qt::AvoidDither);
        // Graphic control: no transparency, the frame stays for delayCs.
        out += char(0x21);
        out += char(0xF9);
        out += char(4);
        out += char(0x04); // disposal: do not dispose
        // A single frame gets delay 0.
        put16(out, frames.size() > 1 ? delayCs : 0);
        out += char(0);
        out += char(0);
        // Image descriptor, no local table.
        out += char(0x2C);
        put16(out, 0);
        put16(out, 0);
        put16(out, size.width());
        put16(out, size.height());
        // A packed field of 0 means no local table and not interlaced.
        out += char(0);
        QByteArray pixels;
        // Rows are copied out because scan lines are padded to 4 bytes: a 409-pixel row occupies
        // 412.
        pixels.reserve(qsizetype(size.width()) * size.height());
        for (int y = 0; y < size.height(); ++y)
            pixels.append(reinterpret_cast<const char *>(indexed.constScanLine(y)), size.width());
        lzwEncode(out, reinterpret_cast<const uchar *>(pixels.constData()), pixels.size());
    }
    out += char(0x3B);
    return out;
}

} // namespace telmora::server
