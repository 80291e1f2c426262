#pragma once

#include <QJsonArray>
#include <QString>
#include <QTest>

// Workbooks read back by an independent reader: python3 with the xlrd module (Debian package
// python3-xlrd). Needs Qt Core and Qt Test only.
//
//   SKIP_WITHOUT_XLS_READER();
//   QString error;
//   const QJsonArray rows = xlsRows(path, &error);
//   QVERIFY2(error.isEmpty(), qPrintable(error));
//   rows[1].toArray()[2].toObject()[u"v"]           // the value in row 1, column 2
//
// A sheet is {"name": ..., "rows": [[cell, ...], ...], "widths": {"<column>": width}}, widths in
// 1/256 of a character and only for columns given one. Every row has the sheet's column count;
// a cell is {"t": "empty"} or {"t": "text" | "number" | "date" | "other", "v": value,
// "fmt": its number format, "bold": bool}, a date's value being [year, month, day, hour, minute,
// second].

// The python3 that can import xlrd (looked for once); empty when there is none.
QString xlsReader();

// Every sheet of the workbook at `path`, in order. Empty, with the reason in `error`, when it
// cannot be read.
QJsonArray xlsSheets(const QString &path, QString *error = nullptr);

// The rows of its first sheet.
QJsonArray xlsRows(const QString &path, QString *error = nullptr);

inline constexpr char xlsReaderMissing[] =
    "python3 with the xlrd module (package python3-xlrd) is needed to read the workbook back";

#define SKIP_WITHOUT_XLS_READER()                                                                            \
    do {                                                                                                     \
        if (xlsReader().isEmpty())                                                                           \
            QSKIP(xlsReaderMissing);                                                                         \
    } while (false)
