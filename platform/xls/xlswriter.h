#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// Writes an Excel 97-2003 workbook (.xls, BIFF8 records in the "Workbook" stream of an OLE2
// compound file). Text is stored in the shared string table as UTF-16, so any Unicode text survives.
//
//   XlsWriter w;
//   w.addSheet(u"Sepet"_s);
//   w.writeText(0, 0, u"Açıklama"_s, XlsWriter::Bold);
//   w.writeNumber(1, 3, 1234.5, 2);         // shown as 1,234.50 (grouping and decimals by Excel's locale)
//   w.writeDate(1, 4, QDate(2024, 3, 1));   // a real date cell, shown as dd.mm.yyyy
//   const QString err = w.save(path);       // empty on success
//
// Limits of the format: 65,536 rows and 256 columns per sheet. A write outside them is refused
// (the call returns false) and remembered; save() then writes nothing and returns that error text.
// Text longer than Excel's cell limit (32,767 characters) is cut to the limit.
// Writing the same cell twice keeps the last value.
class XlsWriter
{
public:
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;
    static constexpr int MaxTextLength = 32767;

    enum TextStyle { Plain, Bold };

    XlsWriter();

    // Adds a sheet and makes it the current one; returns its index. The name is made valid for
    // Excel (no : \ / ? * [ ], at most 31 characters, unique ignoring case, "Sayfa<n>" when empty).
    int addSheet(const QString &name);
    int sheetCount() const { return int(m_sheets.size()); }
    QString sheetName(int sheet) const;
    // Chooses the sheet later writes go to; false for an unknown index.
    bool setCurrentSheet(int sheet);
    int currentSheet() const { return m_current; }

    // Writes to the current sheet (a sheet "Sayfa1" is added on the first write if there is none).
    bool writeText(int row, int col, const QString &text, TextStyle style = Plain);
    // decimals < 0: general format (as many digits as needed); otherwise grouped thousands and that
    // many decimals (2 gives "#,##0.00"). NaN and infinities cannot be stored: the cell stays empty
    // and the call returns false.
    bool writeNumber(int row, int col, double value, int decimals = -1);
    // Dates before 1 March 1900 are outside the range Excel counts correctly; they are written as
    // text (dd.MM.yyyy). An invalid date leaves the cell empty.
    bool writeDate(int row, int col, const QDate &date);
    bool writeDate(int row, int col, const QDateTime &dateTime);
    // Column width in characters of the default font.
    bool setColumnWidth(int col, double characters);

    // The first refused write, or empty.
    QString error() const { return m_error; }

    // Writes the workbook to path (replacing it); returns an error text, empty on success.
    QString save(const QString &path) const;
    // The workbook stream itself (the content of the "Workbook" stream), for inspection.
    QByteArray workbookStream() const;

private:
    enum class Kind : quint8 { Number, Text };
    struct Cell
    {
        quint32 row;
        quint16 col;
        quint16 xf;
        Kind kind;
        double number;  // Number
        quint32 sst;    // Text: index into the shared strings
    };
    struct Sheet
    {
        QString name;
        std::vector<Cell> cells;
        QHash<int, quint16> widths;  // column -> width in 1/256 characters
    };
    struct XfKey
    {
        quint16 format;
        bool bold;
        bool operator==(const XfKey &o) const { return format == o.format && bold == o.bold; }
    };

    bool checkCell(int row, int col);
    Sheet *targetSheet();
    quint16 xfFor(quint16 format, bool bold);
    quint16 numberFormat(int decimals);
    quint32 sharedString(const QString &text);
    static QByteArray sheetStream(const Sheet &sheet, bool first);

    std::vector<Sheet> m_sheets;
    int m_current = -1;
    QStringList m_strings;
    QHash<QString, quint32> m_stringIndex;
    quint32 m_textCells = 0;
    QList<QString> m_customFormats;  // format codes, numbered from FirstCustomFormat
    QList<XfKey> m_xfs;              // cell formats, numbered from FirstCellXf
    QString m_error;
};
