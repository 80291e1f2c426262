#include "platform/xls/biffrecords.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace Biff {

namespace {

void appendUtf16(QByteArray &out, QStringView text)
{
    const qsizetype at = out.size();
    out.resize(at + text.size() * 2);
    qToLittleEndian<quint16>(text.utf16(), text.size(), out.data() + at);
}

// Text with an 8-bit character count (font and sheet names); always stored uncompressed.
QByteArray shortString(const QString &text)
{
    const QStringView s = QStringView(text).left(255);
    QByteArray out;
    out += char(s.size());
    out += char(0x01);
    appendUtf16(out, s);
    return out;
}

QByteArray longString(const QString &text)
{
    const QStringView s = QStringView(text).left(0xFFFF);
    QByteArray out = le16(quint16(s.size()));
    out += char(0x01);
    appendUtf16(out, s);
    return out;
}

} // namespace

QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

void patchLe32(QByteArray &data, qsizetype offset, quint32 v)
{
    qToLittleEndian(v, data.data() + offset);
}

void Stream::record(quint16 type, const QByteArray &data)
{
    Q_ASSERT(data.size() <= MaxRecordData);
    m_data += le16(type);
    m_data += le16(quint16(data.size()));
    m_data += data;
}

void Stream::bof(BofType type)
{
    QByteArray d = le16(0x0600) + le16(type) + le16(0x0DBB) + le16(0x07CC);
    d += le32(0);           // file history flags
    d += le32(0x00000006);  // lowest BIFF version that can read the file
    record(RecBof, d);
}

void Stream::eof()
{
    record(RecEof, {});
}

void Stream::window1()
{
    QByteArray d = le16(360) + le16(270) + le16(14940) + le16(9150);
    d += le16(0x0038);  // horizontal and vertical scroll bars, sheet tabs
    d += le16(0) + le16(0) + le16(1) + le16(600);
    record(RecWindow1, d);
}

void Stream::font(const QString &name, quint16 twips, bool bold)
{
    QByteArray d = le16(twips) + le16(0) + le16(0x7FFF) + le16(bold ? 700 : 400) + le16(0);
    d += char(0);  // underline
    d += char(0);  // family
    d += char(0);  // character set
    d += char(0);
    d += shortString(name);
    record(RecFont, d);
}

void Stream::format(quint16 index, const QString &code)
{
    record(RecFormat, le16(index) + longString(code));
}

// Layout of an XF record: font, format, type and parent, alignment (bottom), rotation, indent,
// used-attribute flags, borders (none), border colours, fill colours (automatic).
void Stream::styleXf()
{
    const bool normal = m_styleXfs++ == 0;
    QByteArray d = le16(0) + le16(0) + le16(0xFFF5);
    d += char(0x20);
    d += char(0);
    d += char(0);
    d += char(normal ? 0x00 : 0xF4);
    d += le32(0) + le32(0) + le16(0x20C0);
    record(RecXf, d);
}

void Stream::cellXf(quint16 font, quint16 format)
{
    QByteArray d = le16(font) + le16(format) + le16(0x0001);  // locked, parent style XF 0
    d += char(0x20);
    d += char(0);
    d += char(0);
    // The first (default) cell format takes everything from its style; ours carry their own.
    d += char(font == 0 && format == 0 ? 0x00 : 0xFC);
    d += le32(0) + le32(0) + le16(0x20C0);
    record(RecXf, d);
}

void Stream::normalStyle()
{
    QByteArray d = le16(0x8000);  // built-in style on XF 0
    d += char(0);                 // "Normal"
    d += char(char(0xFF));
    record(RecStyle, d);
}

qsizetype Stream::boundSheet(const QString &name)
{
    const qsizetype at = m_data.size() + 4;
    record(RecBoundSheet, le32(0) + le16(0) + shortString(name));
    return at;
}

void Stream::sharedStrings(const QStringList &strings, quint32 totalReferences)
{
    const int count = int(strings.size());
    const int perBucket = std::max(8, count / 128 + 1);
    QByteArray extSst = le16(quint16(perBucket));

    quint16 type = RecSst;
    QByteArray rec = le32(totalReferences) + le32(quint32(count));
    auto flush = [&] {
        record(type, rec);
        type = RecContinue;
        rec.clear();
    };

    for (int i = 0; i < count; ++i) {
        const QStringView text = QStringView(strings[i]).left(0xFFFF);
        // The string header (count and flags) is never split; keep at least one character with it.
        const int headerNeeds = 3 + (text.isEmpty() ? 0 : 2);
        if (rec.size() + headerNeeds > MaxRecordData)
            flush();
        if (i % perBucket == 0) {
            extSst += le32(quint32(m_data.size() + 4 + rec.size()));
            extSst += le16(quint16(4 + rec.size()));
            extSst += le16(0);
        }
        rec += le16(quint16(text.size()));
        rec += char(0x01);
        qsizetype done = 0;
        while (done < text.size()) {
            qsizetype room = (MaxRecordData - rec.size()) / 2;
            if (room == 0) {
                flush();
                rec += char(0x01);  // a continued string repeats its flags byte
                room = (MaxRecordData - 1) / 2;
            }
            const qsizetype n = std::min(room, text.size() - done);
            appendUtf16(rec, text.mid(done, n));
            done += n;
        }
    }
    flush();
    record(RecExtSst, extSst);
}

void Stream::dimensions(quint32 firstRow, quint32 rowEnd, quint16 firstCol, quint16 colEnd)
{
    record(RecDimensions, le32(firstRow) + le32(rowEnd) + le16(firstCol) + le16(colEnd) + le16(0));
}

void Stream::window2(bool selected)
{
    // Grid lines, headers, zeros, default grid colour, outline symbols; the first sheet is
    // selected and shown.
    const quint16 flags = 0x00B6 | (selected ? 0x0600 : 0);
    record(RecWindow2, le16(flags) + le16(0) + le16(0) + le16(0x40) + le16(0) + le16(0) + le16(0) + le32(0));
}

void Stream::colInfo(quint16 col, quint16 width)
{
    record(RecColInfo, le16(col) + le16(col) + le16(width) + le16(15) + le16(0) + le16(0));
}

// Cell records are the bulk of a sheet: written straight into the stream.
void Stream::number(quint16 row, quint16 col, quint16 xf, double value)
{
    char buf[18];
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian<quint16>(RecNumber, buf);
    qToLittleEndian<quint16>(14, buf + 2);
    qToLittleEndian<quint16>(row, buf + 4);
    qToLittleEndian<quint16>(col, buf + 6);
    qToLittleEndian<quint16>(xf, buf + 8);
    qToLittleEndian<quint64>(bits, buf + 10);
    m_data.append(buf, sizeof buf);
}

void Stream::labelSst(quint16 row, quint16 col, quint16 xf, quint32 sst)
{
    char buf[14];
    qToLittleEndian<quint16>(RecLabelSst, buf);
    qToLittleEndian<quint16>(10, buf + 2);
    qToLittleEndian<quint16>(row, buf + 4);
    qToLittleEndian<quint16>(col, buf + 6);
    qToLittleEndian<quint16>(xf, buf + 8);
    qToLittleEndian<quint32>(sst, buf + 10);
    m_data.append(buf, sizeof buf);
}

} // namespace Biff
