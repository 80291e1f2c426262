/*
 * Reads the first worksheet of a BIFF8 .xls workbook as rows of cell text. xlsIlkSayfa opens the
 * OLE compound file, reads its Workbook stream into memory and hands the bytes to xlsAkisIlkSayfa.
 * That function makes two passes with RecordReader. It first walks the workbook globals for the
 * first worksheet's offset and the shared strings, then walks that worksheet's cell records,
 * placing each value with put. Segments joins data that CONTINUE records split. Any failure yields
 * std::nullopt with a message in *error.
 */
#include "platform/xls/xlsreader.h"

#include "platform/xls/gsfgirdi.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>

#include <QFile>
#include <QLocale>

#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The whole stream is read into memory, so anything over 64 MiB is refused.
constexpr gsf_off_t maxStreamBytes = 64 * 1024 * 1024;
// Cells in column 256 or beyond are dropped without error.
constexpr int maxColumns = 256;

enum : quint16 {
    RecBof = 0x0809,
    RecEof = 0x000A,
    RecFilePass = 0x002F,
    RecBoundSheet = 0x0085,
    RecSst = 0x00FC,
    RecContinue = 0x003C,
    RecLabelSst = 0x00FD,
    RecLabel = 0x0204,
    RecRString = 0x00D6,
    RecNumber = 0x0203,
    RecRk = 0x027E,
    RecMulRk = 0x00BD,
    RecFormula = 0x0006,
    RecString = 0x0207,
    RecBoolErr = 0x0205,
};


// Assembled byte by byte, so the result does not depend on host byte order or alignment.
quint16 le16(const char *p) { return quint16(uchar(p[0]) | uchar(p[1]) << 8); }
quint32 le32(const char *p) { return quint32(le16(p)) | quint32(le16(p + 2)) << 16; }
double leDouble(const char *p)
{
    const quint64 bits = quint64(le32(p)) | quint64(le32(p + 4)) << 32;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

struct Record {
    quint16 type = 0;
    QByteArrayView body;
};

// The records of the stream from `offset` on; false when one runs past the end.
class RecordReader
{
public:
    RecordReader(const QByteArray &data, qsizetype offset) : m_data(data), m_pos(offset) {}
    bool atEnd() const { return m_pos >= m_data.size(); }
    bool next(Record &r)
    {
        // A record header that does not fit returns false instead of reading past the data.
        if (m_pos < 0 || m_pos + 4 > m_data.size())
            return false;
        const char *p = m_data.constData() + m_pos;
        const quint16 len = le16(p + 2);
        // The body length is checked before the view is made, because a length up to 65535 can
        // overrun a truncated stream.
        if (m_pos + 4 + len > m_data.size())
            return false;
        r.type = le16(p);
        r.body = QByteArrayView(p + 4, len);
        m_pos += 4 + len;
        return true;
    }
    // The type of the next record without reading it; 0 at the end.
    quint16 peek() const { return m_pos + 4 <= m_data.size() ? le16(m_data.constData() + m_pos) : 0; }

private:
    // A reference only, so the QByteArray passed in must outlive the reader.
    const QByteArray &m_data;
    qsizetype m_pos;
};

// Reads across a record and its CONTINUE records. Character data split by a CONTINUE starts again
// with an option byte that says whether the rest is one or two bytes per character.
class Segments
{
public:
    explicit Segments(QList<QByteArrayView> parts) : m_parts(std::move(parts)) {}
    bool bad() const { return m_bad; }

    // A null out skips n bytes without copying them, crossing part boundaries like a read.
    bool bytes(char *out, qsizetype n)
    {
        while (n > 0) {
            if (!ensure())
                return false;
            const qsizetype take = qMin(n, available());
            if (out) {
                std::memcpy(out, here(), size_t(take));
                out += take;
            }
            m_pos += take;
            n -= take;
        }
        return true;
    }
    quint8 u8()
    {
        char c = 0;
        // On a failed read, c stays 0 and m_bad is set; callers check bad() after a sequence of
        // reads.
        bytes(&c, 1);
        return quint8(c);
    }
    quint16 u16()
    {
        char b[2] = {};
        bytes(b, 2);
        return le16(b);
    }
    quint32 u32()
    {
        char b[4] = {};
        bytes(b, 4);
        return le32(b);
    }

    // A unicode string body: `count` characters after its option byte `flags`.
    QString characters(quint32 count, quint8 flags)
    {
        QString out;
        bool wide = flags & 0x01;
        while (count > 0 && !m_bad) {
            // At a part boundary, the first byte of the next part is the string's option byte
            // again, not character data.
            if (available() == 0) {
                if (!ensure())
                    break;
                wide = u8() & 0x01;   // a continued string restates its width
                continue;
            }
            const qsizetype width = wide ? 2 : 1;
            // For example, with 5 bytes left and wide characters, n is 2. The byte left over then
            // gives n == 0 on the next pass, which marks the data bad.
            const qsizetype n = qMin<qsizetype>(count, available() / width);
            if (n == 0) {
                m_bad = true;   // half a character before the record ends
                break;
            }
            const char *p = here();
            if (wide) {
                for (qsizetype i = 0; i < n; ++i)
                    out += QChar(le16(p + 2 * i));
            } else {
                // One-byte characters are the low bytes of UTF-16 units whose high byte is zero,
                // which is Latin-1.
                out += QString::fromLatin1(p, n);
            }
            m_pos += n * width;
            count -= quint32(n);
        }
        return out;
    }

    // XLUnicodeRichExtendedString (shared strings) or XLUnicodeString with a 16-bit count.
    QString string(bool withExtras)
    {
        const quint16 count = u16();
        const quint8 flags = u8();
        quint16 runs = 0;
        quint32 extra = 0;
        // The rich (0x08) and extended (0x04) flags put their sizes before the characters. Their
        // data follows the characters and is skipped: 4 bytes per formatting run, then `extra`
        // bytes.
        if (withExtras && (flags & 0x08))
            runs = u16();
        if (withExtras && (flags & 0x04))
            extra = u32();
        QString s = characters(count, flags);
        bytes(nullptr, qsizetype(runs) * 4);
        bytes(nullptr, qsizetype(extra));
        return s;
    }

private:
    qsizetype available() const { return m_part < m_parts.size() ? m_parts[m_part].size() - m_pos : 0; }
    const char *here() const { return m_parts[m_part].data() + m_pos; }
    // Moves to the next part when this one is used up; false (and bad) when there is none.
    bool ensure()
    {
        // Empty parts are passed over as well.
        while (m_part < m_parts.size() && m_pos >= m_parts[m_part].size()) {
            ++m_part;
            m_pos = 0;
        }
        if (m_part >= m_parts.size())
            m_bad = true;
        return !m_bad;
    }

    QList<QByteArrayView> m_parts;
    qsizetype m_part = 0;
    qsizetype m_pos = 0;
    bool m_bad = false;
};

// A number as the shortest text that reads back as the same value.
QString numberText(double v)
{
    if (!qIsFinite(v))
        return QString();
    // For example, 0.1 gives "0.1" rather than a long expansion of the binary value. Non-finite
    // values give an empty cell.
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

double rkValue(quint32 rk)
{
    double v;
    // Bit 1 marks a 30-bit integer. Otherwise the top 30 bits form the high half of a double whose
    // low half is zero. Bit 0 divides by 100, so rk 403 gives 100 / 100 = 1.
    if (rk & 0x02) {
        // The shift of the signed value keeps the sign, so 0xFFFFFFFE gives -1.
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 0x01) ? v / 100.0 : v;
}

} // namespace

std::optional<QList<QStringList>> xlsAkisIlkSayfa(const QByteArray &workbook, QString *error, int maxRows)
{
    auto fail = [&](const QString &why) -> std::optional<QList<QStringList>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QString bozuk = u"Excel (.xls) dosyası bozuk."_s;

    // Workbook globals: the version, the first worksheet's place and the shared strings.
    RecordReader globals(workbook, 0);
    Record r;
    // The BOF version 0x0600 marks BIFF8; any other version gets the message to save the file in
    // another format.
    if (!globals.next(r) || r.type != RecBof || r.body.size() < 4)
        return fail(bozuk);
    if (le16(r.body.data()) != 0x0600)
        return fail(u"Bu Excel dosyası çok eski bir sürümle kaydedilmiş. Dosyayı .xlsx ya da .csv olarak kaydedip açınız."_s);
    qint64 sheetOffset = -1;
    QStringList shared;
    for (;;) {
        if (!globals.next(r))
            return fail(bozuk);
        if (r.type == RecEof)
            break;
        if (r.type == RecFilePass)
            return fail(u"Excel dosyası parola korumalı; açılamıyor."_s);
        // Only the first BOUNDSHEET whose type byte (offset 5) is 0, a worksheet, is kept. Its
        // first four bytes give that sheet's BOF position in the stream.
        if (r.type == RecBoundSheet && r.body.size() >= 6 && sheetOffset < 0 && uchar(r.body[5]) == 0)
            sheetOffset = le32(r.body.data());
        if (r.type == RecSst && r.body.size() >= 8) {
            // The SST body starts with the total reference count and the unique count, 4 bytes
            // each; the strings start at byte 8 and may go on in CONTINUE records.
            QList<QByteArrayView> parts{r.body.sliced(8)};
            while (globals.peek() == RecContinue) {
                Record c;
                if (!globals.next(c))
                    return fail(bozuk);
                parts << c.body;
            }
            const quint32 unique = le32(r.body.data() + 4);
            Segments sst(parts);
            // The count comes from the file. A count larger than the strings present runs out of
            // data, and bad() turns that into a failure.
            for (quint32 i = 0; i < unique; ++i) {
                QString s = sst.string(true);
                if (sst.bad())
                    return fail(bozuk);
                shared << std::move(s);
            }
        }
    }
    if (sheetOffset < 0)
        return fail(u"Dosyada Excel çalışma sayfası bulunamadı."_s);

    QList<QStringList> rows;
    bool tooMany = false;
    // Rows and cells grow with empty strings up to the target, so sparse cells keep their places,
    // and a later record for the same cell overwrites it. A row at or past maxRows is not stored
    // but ends the read.
    auto put = [&](quint16 row, quint16 col, const QString &text) {
        if (row >= maxRows) {
            tooMany = true;
            return;
        }
        if (col >= maxColumns)
            return;
        while (rows.size() <= row)
            rows << QStringList();
        QStringList &cells = rows[row];
        while (cells.size() <= col)
            cells << QString();
        cells[col] = text;
    };

    // An offset past the end of the stream fails at this first read, as a corrupt file.
    RecordReader sheet(workbook, qsizetype(sheetOffset));
    if (!sheet.next(r) || r.type != RecBof)
        return fail(bozuk);
    // A formula's text result comes in the STRING record after it.
    int pendingRow = -1, pendingCol = -1;
    for (;;) {
        if (!sheet.next(r))
            return fail(bozuk);
        if (r.type == RecEof)
            break;
        const char *p = r.body.data();
        const qsizetype n = r.body.size();
        switch (r.type) {
        case RecLabelSst:
            if (n >= 10) {
                const quint32 i = le32(p + 6);
                // A shared-string index beyond the table gives an empty cell.
                put(le16(p), le16(p + 2), i < quint32(shared.size()) ? shared[qsizetype(i)] : QString());
            }
            break;
        case RecLabel:
        case RecRString:
            if (n >= 9) {
                // The string starts after row, column and XF (6 bytes), so at least 9 bytes are
                // needed. An RSTRING's formatting runs after the text are not read.
                Segments s({r.body.sliced(6)});
                const QString text = s.string(false);
                if (s.bad())
                    return fail(bozuk);
                put(le16(p), le16(p + 2), text);
            }
            break;
        case RecNumber:
            if (n >= 14)
                put(le16(p), le16(p + 2), numberText(leDouble(p + 6)));
            break;
        case RecRk:
            if (n >= 10)
                put(le16(p), le16(p + 2), numberText(rkValue(le32(p + 6))));
            break;
        case RecMulRk:
            if (n >= 6) {
                const quint16 row = le16(p);
                const quint16 first = le16(p + 2);
                // After row and first column come 6-byte (XF, RK) pairs, and the final 2 bytes
                // hold the last column. For example, n = 18 holds two pairs, at offsets 4 and 10.
                for (qsizetype at = 4, col = first; at + 6 <= n - 2; at += 6, ++col)
                    put(row, quint16(col), numberText(rkValue(le32(p + at + 2))));
            }
            break;
        case RecFormula:
            if (n >= 14) {
                const quint16 row = le16(p), col = le16(p + 2);
                // The 8-byte result at offset 6 is a double unless its last two bytes are 0xFFFF.
                // In that case byte 6 gives the kind: 0 for a string that follows, 1 for a boolean
                // in byte 8; other kinds leave the cell empty.
                if (le16(p + 12) != 0xFFFF) {
                    put(row, col, numberText(leDouble(p + 6)));
                } else if (uchar(p[6]) == 0) {
                    pendingRow = row;
                    pendingCol = col;
                } else if (uchar(p[6]) == 1) {
                    put(row, col, uchar(p[8]) ? u"1"_s : u"0"_s);
                }
            }
            break;
        case RecString:
            // A STRING with no pending formula cell is ignored, even though its CONTINUE records
            // are not consumed here.
            if (pendingRow >= 0 && n >= 3) {
                QList<QByteArrayView> parts{r.body};
                while (sheet.peek() == RecContinue) {
                    Record c;
                    if (!sheet.next(c))
                        return fail(bozuk);
                    parts << c.body;
                }
                Segments s(parts);
                const QString text = s.string(false);
                if (s.bad())
                    return fail(bozuk);
                put(quint16(pendingRow), quint16(pendingCol), text);
            }
            // The pending cell is cleared either way, so only the record right after the formula
            // can fill it.
            pendingRow = pendingCol = -1;
            break;
        case RecBoolErr:
            // Byte 7 is 0 for a boolean and 1 for an error code; error cells are left empty.
            if (n >= 8 && uchar(p[7]) == 0)
                put(le16(p), le16(p + 2), uchar(p[6]) ? u"1"_s : u"0"_s);
            break;
        default:
            break;
        }
        // The row limit is checked after each record, so one row past it fails the whole read.
        if (tooMany)
            return fail(u"Dosyada en fazla "_s + QString::number(maxRows) + u" satır olabilir."_s);
    }
    // Trailing rows whose cells are all blank are dropped; blank rows between filled ones stay.
    while (!rows.isEmpty() && rows.last().join(QString()).trimmed().isEmpty())
        rows.removeLast();
    return rows;
}

std::optional<QList<QStringList>> xlsIlkSayfa(const QString &path, QString *error, int maxRows)
{
    auto fail = [&](const QString &why) -> std::optional<QList<QStringList>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // gsfDosyaAc has already written *error, so this returns without calling fail.
    const GsfPtr<GsfInput> file = gsfDosyaAc(path, error);
    if (!file)
        return std::nullopt;
    const GsfPtr<GsfInfile> ole = gsfKabAc(file.get(), gsf_infile_msole_new);
    if (!ole)
        return fail(u"Dosya bir Excel (.xls) dosyası değil ya da bozuk."_s);
    GsfPtr<GsfInput> stream(gsf_infile_child_by_name(ole.get(), "Workbook"));
    if (!stream) {
        // A "Book" stream in place of "Workbook" is treated as an older-format file and gets the
        // resave message.
        if (GsfPtr<GsfInput>(gsf_infile_child_by_name(ole.get(), "Book")))
            return fail(u"Bu Excel dosyası çok eski bir sürümle kaydedilmiş. Dosyayı .xlsx ya da .csv olarak kaydedip açınız."_s);
        return fail(u"Dosya bir Excel (.xls) dosyası değil ya da bozuk."_s);
    }
    QByteArray bytes;
    switch (gsfOku(stream.get(), maxStreamBytes, &bytes)) {
    case GsfOkuma::Tamam:
        break;
    case GsfOkuma::CokBuyuk:
        return fail(u"Excel (.xls) dosyası çok büyük."_s);
    case GsfOkuma::Bozuk:
        return fail(u"Excel (.xls) dosyası bozuk."_s);
    }
    return xlsAkisIlkSayfa(bytes, error, maxRows);
}
