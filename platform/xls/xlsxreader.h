#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Reads the cells of the first worksheet of an .xlsx workbook (Office Open XML) as text, row by
// row: shared and inline strings as written, numbers as stored ("12", "2.5"), empty cells as
// empty texts so columns keep their places; trailing empty rows are dropped. At most `maxRows`
// rows. std::nullopt with *error (Turkish, for the user) when the file is not a readable
// workbook.
std::optional<QList<QStringList>> xlsxIlkSayfa(const QString &path, QString *error, int maxRows = 100000);
