#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Reads the cells of the first worksheet of an Excel 97-2003 workbook (.xls: BIFF8 records in the
// "Workbook" stream of an OLE2 compound file) as text, row by row, as xlsxIlkSayfa does for .xlsx:
// strings as written, numbers as the shortest text that gives them back ("12", "2.5"), a formula
// by its last result, empty cells as empty texts so columns keep their places; trailing empty
// rows are dropped. At most `maxRows` rows. std::nullopt with *error (Turkish, for the user) when
// the file is not a readable workbook: older Excel versions, password protection and damaged
// files are refused with their reason.
std::optional<QList<QStringList>> xlsIlkSayfa(const QString &path, QString *error, int maxRows = 100000);

// The same from the content of the "Workbook" stream.
std::optional<QList<QStringList>> xlsAkisIlkSayfa(const QByteArray &workbook, QString *error, int maxRows = 100000);
