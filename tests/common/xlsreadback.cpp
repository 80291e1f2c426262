/*
 * Reads .xls workbooks back through a Python script run by python3 with xlrd, which prints every
 * sheet as JSON on standard output. The C++ side parses that JSON into a QJsonArray. The
 * interpreter is found once per process by trying the import. xlsSheets reports each failure
 * through error and returns an empty array, and xlsRows takes the rows of the first sheet.
 */
#include "xlsreadback.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// Run with python -c, so sys.argv[1] is the workbook path. formatting_info=True is needed for
// xf_list, format_map and font_list. A cell counts as bold when its font weight is 700 or more,
// and dates become a six-item tuple using the book's datemode.
const char readerScript[] = R"PY(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
out = []
for sh in book.sheets():
    rows = []
    for r in range(sh.nrows):
        row = []
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                row.append({"t": "empty"})
                continue
            xf = book.xf_list[cell.xf_index]
            item = {"fmt": book.format_map[xf.format_key].format_str,
                    "bold": book.font_list[xf.font_index].weight >= 700}
            if cell.ctype == xlrd.XL_CELL_TEXT:
                item.update(t="text", v=cell.value)
            elif cell.ctype == xlrd.XL_CELL_NUMBER:
                item.update(t="number", v=cell.value)
            elif cell.ctype == xlrd.XL_CELL_DATE:
                item.update(t="date", v=list(xlrd.xldate_as_tuple(cell.value, book.datemode)))
            else:
                item.update(t="other")
            row.append(item)
        rows.append(row)
    widths = {str(c): info.width for c, info in sh.colinfo_map.items()}
    out.append({"name": sh.name, "rows": rows, "widths": widths})
json.dump(out, sys.stdout)
)PY";

QString findReader()
{
    // The system's python3 first: a python3 earlier on PATH may lack the distribution's modules.
    for (const QString &candidate : {u"/usr/bin/python3"_s, QStandardPaths::findExecutable(u"python3"_s)}) {
        // A candidate is accepted only if "import xlrd" exits normally with code 0. An empty
        // findExecutable result is skipped.
        if (candidate.isEmpty())
            continue;
        QProcess p;
        p.start(candidate, {u"-c"_s, u"import xlrd"_s});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return candidate;
    }
    return {};
}

} // namespace

QString xlsReader()
{
    // Static, so the search runs only once per process.
    static const QString reader = findReader();
    return reader;
}

QJsonArray xlsSheets(const QString &path, QString *error)
{
    // Writes the reason, when asked for, and returns an empty array, so every failure path looks
    // the same to the caller.
    auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return QJsonArray();
    };
    if (error)
        error->clear();
    if (xlsReader().isEmpty())
        return failed(u"python3 with the xlrd module is not installed"_s);
    QProcess p;
    p.start(xlsReader(), {u"-c"_s, QString::fromLatin1(readerScript), path});
    // A full sheet (65,536 rows) takes a while.
    if (!p.waitForFinished(180000)) {
        // Killed and reaped after three minutes, so no child process outlives the call.
        p.kill();
        p.waitForFinished();
        return failed(u"the xls reader did not finish on %1"_s.arg(path));
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return failed(
            u"the xls reader failed on %1: %2"_s.arg(path, QString::fromLocal8Bit(p.readAllStandardError())));
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput(), &parse);
    // A parse error gives a null document, so this one check covers both invalid JSON and JSON
    // that is not an array.
    if (!doc.isArray())
        return failed(u"the xls reader's output is not a list: %1"_s.arg(parse.errorString()));
    return doc.array();
}

QJsonArray xlsRows(const QString &path, QString *error)
{
    const QJsonArray sheets = xlsSheets(path, error);
    // Empty both on error and for a workbook without sheets. In the second case the error text
    // stays empty.
    return sheets.isEmpty() ? QJsonArray() : sheets.first().toObject().value(u"rows"_s).toArray();
}
