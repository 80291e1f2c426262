/*
 * Collects cells in memory and turns them into a BIFF8 workbook stream, which save writes as the
 * "Workbook" stream of an OLE2 compound file through libgsf. Each write checks its position with
 * checkCell, lands on the current sheet, interns text in the shared string table and picks a cell
 * format (XF) built from a number format and a bold flag, so equal styles share one XF.
 * workbookStream emits the globals (fonts, formats, XFs, sheet directory, shared strings) and then
 * one substream per sheet, patching each sheet's start offset into its directory entry. save
 * refuses to write anything once a position was refused.
 */
#include "platform/xls/xlswriter.h"

#include "platform/xls/biffrecords.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Built-in number format 0 is "General"; workbook-defined formats start at 164.
constexpr quint16 GeneralFormat = 0;
// Custom format numbers follow the order of m_customFormats set in the constructor: 164 date, 165
// date and time, 166 two decimals; numberFormat appends further codes from 167.
constexpr quint16 FirstCustomFormat = 164;
constexpr quint16 DateFormat = FirstCustomFormat;
constexpr quint16 DateTimeFormat = FirstCustomFormat + 1;
constexpr quint16 TwoDecimalsFormat = FirstCustomFormat + 2;
// XF records 0-14 are style formats, 15 is the default cell format; ours follow.
constexpr quint16 FirstCellXf = 16;

// Serials count days from here, so 1 March 1900 gives 61.
const QDate &excelEpoch()
{
    static const QDate epoch(1899, 12, 30);
    return epoch;
}

// Replaces each forbidden or control character with '_', trims, replaces a leading apostrophe,
// falls back to "Sayfa<number>" when nothing is left and cuts to 31 characters; "Q1/Q2" becomes
// "Q1_Q2".
QString validSheetName(QString name, int number)
{
    static const QString forbidden = u":\\/?*[]"_s;
    for (QChar &c : name) {
        if (forbidden.contains(c) || c.unicode() < 0x20)
            c = u'_';
    }
    // Trimming comes after replacement, so a name of only spaces ends up empty and gets the
    // default name.
    name = name.trimmed();
    if (name.startsWith(u'\''))
        name[0] = u'_';
    if (name.isEmpty())
        name = u"Sayfa%1"_s.arg(number);
    return name.left(31);
}

} // namespace

XlsWriter::XlsWriter()
{
    // The order fixes the format numbers: index 0 is DateFormat (164), 1 DateTimeFormat, 2
    // TwoDecimalsFormat.
    m_customFormats = {u"dd\\.mm\\.yyyy"_s, u"dd\\.mm\\.yyyy\\ hh:mm:ss"_s, u"#,##0.00"_s};
}

int XlsWriter::addSheet(const QString &name)
{
    QString base = validSheetName(name, int(m_sheets.size()) + 1);
    QSet<QString> taken;
    for (const Sheet &s : m_sheets)
        taken.insert(s.name.toCaseFolded());
    QString unique = base;
    // Names compare case-folded; a clash tries " (2)", " (3)" and so on, shortening the base so
    // the result stays within 31 characters: a 31-character base plus " (2)" keeps its first 27
    // characters.
    for (int n = 2; taken.contains(unique.toCaseFolded()); ++n) {
        const QString suffix = u" (%1)"_s.arg(n);
        unique = base.left(31 - suffix.size()) + suffix;
    }
    m_sheets.push_back(Sheet{unique, {}, {}});
    m_current = int(m_sheets.size()) - 1;
    return m_current;
}

QString XlsWriter::sheetName(int sheet) const
{
    if (sheet < 0 || sheet >= sheetCount())
        return {};
    return m_sheets[size_t(sheet)].name;
}

bool XlsWriter::setCurrentSheet(int sheet)
{
    if (sheet < 0 || sheet >= sheetCount())
        return false;
    m_current = sheet;
    return true;
}

XlsWriter::Sheet *XlsWriter::targetSheet()
{
    // Creates a default sheet on the first write when none exists; after that m_current is always
    // a valid index.
    if (m_current < 0)
        addSheet(QString());
    return &m_sheets[size_t(m_current)];
}

// Row and column are reported 1-based and widened to 64 bits so INT_MAX + 1 cannot overflow; only
// the first problem is kept in m_error, later ones are refused without being recorded.
bool XlsWriter::checkCell(int row, int col)
{
    QString problem;
    if (row < 0 || row >= MaxRows)
        problem = u"Excel 97-2003 dosyasının bir sayfası en fazla %1 satır alabilir; %2. satır yazılamadı."_s
                      .arg(MaxRows)
                      .arg(qint64(row) + 1);
    else if (col < 0 || col >= MaxColumns)
        problem = u"Excel 97-2003 dosyasının bir sayfası en fazla %1 sütun alabilir; %2. sütun yazılamadı."_s
                      .arg(MaxColumns)
                      .arg(qint64(col) + 1);
    if (problem.isEmpty())
        return true;
    if (m_error.isEmpty())
        m_error = problem;
    return false;
}

// Linear lookup keeps one XF per distinct (format, bold) pair; its position in m_xfs plus 16 is
// the XF index written into cells, matching the order workbookStream emits them.
quint16 XlsWriter::xfFor(quint16 format, bool bold)
{
    const XfKey key{format, bold};
    qsizetype i = m_xfs.indexOf(key);
    if (i < 0) {
        m_xfs.append(key);
        i = m_xfs.size() - 1;
    }
    return quint16(FirstCellXf + i);
}

// Negative decimals mean General; otherwise the count is capped at 15. Two decimals finds the
// constructor's "#,##0.00" and returns 166; zero decimals appends "#,##0" and returns 167 on first
// use.
quint16 XlsWriter::numberFormat(int decimals)
{
    if (decimals < 0)
        return GeneralFormat;
    decimals = std::min(decimals, 15);
    QString code = u"#,##0"_s;
    if (decimals > 0)
        code += u'.' + QString(decimals, u'0');
    qsizetype i = m_customFormats.indexOf(code);
    if (i < 0) {
        m_customFormats.append(code);
        i = m_customFormats.size() - 1;
    }
    return quint16(FirstCustomFormat + i);
}

// Each distinct text gets one index, in order of first use; m_stringIndex finds repeats without
// scanning m_strings.
quint32 XlsWriter::sharedString(const QString &text)
{
    const auto it = m_stringIndex.constFind(text);
    if (it != m_stringIndex.constEnd())
        return it.value();
    const quint32 index = quint32(m_strings.size());
    m_strings.append(text);
    m_stringIndex.insert(text, index);
    return index;
}

bool XlsWriter::writeText(int row, int col, const QString &text, TextStyle style)
{
    if (!checkCell(row, col))
        return false;
    Sheet *sheet = targetSheet();
    // Text is cut before interning, so two texts that differ only past the limit share one entry.
    const quint32 sst = sharedString(text.left(MaxTextLength));
    // Counts every text write, including cells later overwritten, and is handed to sharedStrings
    // with the table.
    ++m_textCells;
    sheet->cells.push_back(Cell{quint32(row), quint16(col), xfFor(GeneralFormat, style == Bold), Kind::Text, 0.0, sst});
    return true;
}

bool XlsWriter::writeNumber(int row, int col, double value, int decimals)
{
    // A NaN or infinity returns false without touching m_error, so it does not block save.
    if (!checkCell(row, col) || !std::isfinite(value))
        return false;
    Sheet *sheet = targetSheet();
    sheet->cells.push_back(Cell{quint32(row), quint16(col), xfFor(numberFormat(decimals), false), Kind::Number, value, 0});
    return true;
}

bool XlsWriter::writeDate(int row, int col, const QDate &date)
{
    if (!checkCell(row, col) || !date.isValid())
        return false;
    // Earlier dates become text in a General-format XF rather than a date cell.
    if (date < QDate(1900, 3, 1))
        return writeText(row, col, date.toString(u"dd.MM.yyyy"_s));
    Sheet *sheet = targetSheet();
    const double serial = double(excelEpoch().daysTo(date));
    sheet->cells.push_back(Cell{quint32(row), quint16(col), xfFor(DateFormat, false), Kind::Number, serial, 0});
    return true;
}

bool XlsWriter::writeDate(int row, int col, const QDateTime &dateTime)
{
    if (!checkCell(row, col) || !dateTime.isValid())
        return false;
    if (dateTime.date() < QDate(1900, 3, 1))
        return writeText(row, col, dateTime.toString(u"dd.MM.yyyy hh:mm:ss"_s));
    Sheet *sheet = targetSheet();
    // The time adds a fraction of a day: 1 March 1900 12:00:00 gives 61 + 43200000 / 86400000 =
    // 61.5. The date and time fields are used as they are, with no time zone conversion.
    const double serial = double(excelEpoch().daysTo(dateTime.date())) + dateTime.time().msecsSinceStartOfDay() / 86400000.0;
    sheet->cells.push_back(Cell{quint32(row), quint16(col), xfFor(DateTimeFormat, false), Kind::Number, serial, 0});
    return true;
}

bool XlsWriter::setColumnWidth(int col, double characters)
{
    // Row 0 only reuses checkCell's column check; `!(characters >= 0)` also rejects NaN.
    if (!checkCell(0, col) || !(characters >= 0))
        return false;
    // Width is kept in 1/256 of a character and capped at 255 characters: 10.5 becomes 2688,
    // anything above 255 becomes 65280, which fits 16 bits. A later call replaces the column's
    // width.
    targetSheet()->widths.insert(col, quint16(std::lround(std::min(characters, 255.0) * 256)));
    return true;
}

QByteArray XlsWriter::workbookStream() const
{
    using namespace Biff;
    Stream globals;
    globals.bof(BofWorkbookGlobals);
    globals.record(RecCodepage, le16(1200));  // UTF-16
    globals.window1();
    globals.record(RecDateMode, le16(0));     // 1900 date system
    for (int i = 0; i < 4; ++i)
        globals.font(u"Arial"_s, 200, false);
    globals.font(u"Arial"_s, 200, true);      // index 5: BIFF skips font index 4
    for (qsizetype i = 0; i < m_customFormats.size(); ++i)
        globals.format(quint16(FirstCustomFormat + i), m_customFormats[i]);
    // 15 style XFs (indices 0-14) precede the default cell XF at 15, which is why FirstCellXf is
    // 16.
    globals.styleXf();
    for (int i = 1; i < 15; ++i)
        globals.styleXf();
    globals.cellXf(0, GeneralFormat);
    // Bold XFs point at font 5, the bold Arial; plain ones at font 0.
    for (const XfKey &xf : m_xfs)
        globals.cellXf(xf.bold ? 5 : 0, xf.format);
    globals.normalStyle();
    QList<qsizetype> boundSheetOffsets;
    for (const Sheet &s : m_sheets)
        boundSheetOffsets.append(globals.boundSheet(s.name));
    globals.sharedStrings(m_strings, m_textCells);
    globals.eof();

    QByteArray out = globals.bytes();
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        // Before appending, out.size() is where this sheet's BOF will start; only the first sheet
        // gets true for window2.
        patchLe32(out, boundSheetOffsets[qsizetype(i)], quint32(out.size()));
        out += sheetStream(m_sheets[i], i == 0);
    }
    return out;
}

QByteArray XlsWriter::sheetStream(const Sheet &sheet, bool first)
{
    using namespace Biff;
    // Stable sort keeps writes to one position in write order, which the dedup loop needs so the
    // later write replaces the earlier.
    std::vector<Cell> cells = sheet.cells;
    // Rows ascending, columns ascending; a cell written twice keeps its last value.
    std::stable_sort(cells.begin(), cells.end(), [](const Cell &a, const Cell &b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    });
    std::vector<Cell> unique;
    unique.reserve(cells.size());
    for (const Cell &c : cells) {
        if (!unique.empty() && unique.back().row == c.row && unique.back().col == c.col)
            unique.back() = c;
        else
            unique.push_back(c);
    }

    // Ends are one past the last used cell: a single cell at row 4, column 2 gives lastRow 5 and
    // lastCol 3; an empty sheet keeps 0 and 0.
    quint32 lastRow = 0;
    quint16 lastCol = 0;
    for (const Cell &c : unique) {
        lastRow = std::max(lastRow, c.row + 1);
        lastCol = std::max<quint16>(lastCol, c.col + 1);
    }

    Stream s;
    s.reserve(qsizetype(unique.size()) * 18 + 1024);
    s.bof(BofWorksheet);
    // Widths are written sorted by column, independent of QHash iteration order.
    QList<int> widthCols = sheet.widths.keys();
    std::sort(widthCols.begin(), widthCols.end());
    for (int col : widthCols)
        s.colInfo(quint16(col), sheet.widths.value(col));
    s.dimensions(0, lastRow, 0, lastCol);
    s.window2(first);
    for (const Cell &c : unique) {
        if (c.kind == Kind::Number)
            s.number(quint16(c.row), c.col, c.xf, c.number);
        else
            s.labelSst(quint16(c.row), c.col, c.xf, c.sst);
    }
    s.eof();
    return s.bytes();
}

QString XlsWriter::save(const QString &path) const
{
    if (!m_error.isEmpty())
        return m_error;
    if (path.isEmpty())
        return u"Dosya adı boş."_s;

    // save is const, so a workbook without sheets is written from a copy given a default sheet;
    // this object stays unchanged.
    XlsWriter copy;
    const XlsWriter *book = this;
    if (m_sheets.empty()) {  // Excel refuses a workbook without sheets
        copy = *this;
        copy.addSheet(QString());
        book = &copy;
    }
    QByteArray stream = book->workbookStream();
    // Streams under 4096 bytes would go to the compound file's mini stream, which some readers
    // do not expect for the workbook; padding after the last EOF is ignored.
    if (stream.size() < 4096)
        stream.append(4096 - stream.size(), '\0');

    // A function-local static's initializer runs once, so gsf_init is called once per process.
    static const bool gsfReady = [] {
        gsf_init();
        return true;
    }();
    Q_UNUSED(gsfReady);
    const QByteArray nativePath = QFileInfo(path).absoluteFilePath().toLocal8Bit();
    GError *err = nullptr;
    GsfOutput *file = gsf_output_stdio_new(nativePath.constData(), &err);
    if (!file) {
        const QString text = err ? QString::fromUtf8(err->message) : QString();
        if (err)
            g_error_free(err);
        return u"Dosya yazılamadı: %1 (%2)"_s.arg(path, text);
    }
    GsfOutfile *ole = gsf_outfile_msole_new(file);
    GsfOutput *workbook = gsf_outfile_new_child(ole, "Workbook", FALSE);
    bool ok = workbook && gsf_output_write(workbook, gsize(stream.size()), reinterpret_cast<const guint8 *>(stream.constData()));
    QString failure;
    // Keeps only the first gsf error message for the result.
    auto note = [&failure](GsfOutput *o) {
        if (failure.isEmpty() && o && gsf_output_error(o))
            failure = QString::fromUtf8(gsf_output_error(o)->message);
    };
    note(workbook);
    if (workbook) {
        // Closing runs even after a failed write, child before compound file, and the file only if
        // closing the compound file left it open.
        ok = gsf_output_close(workbook) && ok;
        note(workbook);
        g_object_unref(workbook);
    }
    ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
    note(GSF_OUTPUT(ole));
    g_object_unref(ole);
    if (!gsf_output_is_closed(file))
        ok = gsf_output_close(file) && ok;
    note(file);
    g_object_unref(file);
    if (!ok)
        return u"Dosya yazılamadı: %1 (%2)"_s.arg(path, failure);
    return {};
}
