#pragma once

#include <QString>

class GridView;
class QWidget;

// "Excel Kaydet": asks for a file with the filter "Excel|*.xls*", forces the extension "xls" and
// exports the grid there. Returns false when the user cancelled; an export error is shown.
bool ExcelKaydet(GridView *grid, QWidget *parent);

// The chosen file name with the extension "xls" (added, or put in place of another one).
QString excelPath(const QString &chosen);
