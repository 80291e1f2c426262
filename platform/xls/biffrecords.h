#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// BIFF8 record encoding for XlsWriter: one Stream collects the records of a substream
// (workbook globals or one worksheet). Numbers are little-endian; text is UTF-16LE.
namespace Biff {

enum RecordType : quint16 {
    RecBof = 0x0809,
    RecEof = 0x000A,
    RecCodepage = 0x0042,
    RecWindow1 = 0x003D,
    RecDateMode = 0x0022,
    RecFont = 0x0031,
    RecFormat = 0x041E,
    RecXf = 0x00E0,
    RecStyle = 0x0293,
    RecBoundSheet = 0x0085,
    RecSst = 0x00FC,
    RecContinue = 0x003C,
    RecExtSst = 0x00FF,
    RecDimensions = 0x0200,
    RecWindow2 = 0x023E,
    RecColInfo = 0x007D,
    RecNumber = 0x0203,
    RecLabelSst = 0x00FD,
};

enum BofType : quint16 { BofWorkbookGlobals = 0x0005, BofWorksheet = 0x0010 };

// Largest record body; longer content goes on in CONTINUE records.
constexpr int MaxRecordData = 8224;

QByteArray le16(quint16 v);
QByteArray le32(quint32 v);
void patchLe32(QByteArray &data, qsizetype offset, quint32 v);

class Stream
{
public:
    void record(quint16 type, const QByteArray &data);

    void bof(BofType type);
    void eof();
    void window1();
    void font(const QString &name, quint16 twips, bool bold);
    void format(quint16 index, const QString &code);
    void styleXf();
    void cellXf(quint16 font, quint16 format);
    void normalStyle();
    // Returns the offset of the sheet's stream position field, to be filled in later.
    qsizetype boundSheet(const QString &name);
    // SST with CONTINUE records as needed, followed by its EXTSST index.
    void sharedStrings(const QStringList &strings, quint32 totalReferences);

    void dimensions(quint32 firstRow, quint32 rowEnd, quint16 firstCol, quint16 colEnd);
    void window2(bool selected);
    void colInfo(quint16 col, quint16 width);
    void number(quint16 row, quint16 col, quint16 xf, double value);
    void labelSst(quint16 row, quint16 col, quint16 xf, quint32 sst);

    void reserve(qsizetype bytes) { m_data.reserve(bytes); }
    const QByteArray &bytes() const { return m_data; }

private:
    QByteArray m_data;
    int m_styleXfs = 0;
};

} // namespace Biff
