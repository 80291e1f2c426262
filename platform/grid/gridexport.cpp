/*
 * Writes a GridView to an .xls sheet. Exporter takes the visible columns in on-screen order and
 * writes a bold caption row. It then writes the data rows, grouped or flat as the model shows
 * them, with group and grid footer figures as bold text rows. exportToXls runs this on one sheet
 * and returns the writer's error text. ExcelKaydet asks for a path, forces the .xls suffix through
 * excelPath and shows any error in a message box.
 */
#include "platform/grid/gridexport.h"

#include "platform/dataset/clientdataset.h"
#include "platform/grid/gridmodel.h"
#include "platform/grid/gridview.h"
#include "platform/xls/xlswriter.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {

// Decimals of a number pattern such as "#,###,##0.00"; -1 for the general format.
int decimalsOf(const QString &pattern)
{
    const qsizetype dot = pattern.indexOf(u'.');
    if (dot < 0)
        return pattern.isEmpty() ? -1 : 0;
    int n = 0;
    for (qsizetype i = dot + 1; i < pattern.size() && (pattern[i] == u'0' || pattern[i] == u'#'); ++i)
        ++n;
    return n;
}

class Exporter
{
public:
    Exporter(const GridView *grid, XlsWriter &w) : m_grid(grid), m_model(grid->model()), m_w(w)
    {
        const QHeaderView *h = grid->tableView()->horizontalHeader();
        for (int v = 0; v < h->count(); ++v) {
            // Visual position v maps to logical column c, so moved columns export in the order
            // shown.
            const int c = h->logicalIndex(v);
            if (!h->isSectionHidden(c))
                m_columns << c;
        }
    }

    void header()
    {
        for (int i = 0; i < m_columns.size(); ++i) {
            const GridColumn &col = m_model->columns().at(m_columns[i]);
            QString caption = col.effectiveCaption();
            if (caption.isEmpty())
                caption = col.fieldName.isEmpty() ? col.name : col.fieldName;
            m_w.writeText(0, i, caption, XlsWriter::Bold);
            // Pixels divided by 7 give the sheet's width units, never below 4; a 100-pixel column
            // becomes about 14.3.
            m_w.setColumnWidth(i, qMax(4.0, m_grid->tableView()->columnWidth(m_columns[i]) / 7.0));
        }
        m_row = 1;
    }

    void dataRow(int src)
    {
        ClientDataSet *ds = m_model->dataSet();
        for (int i = 0; i < m_columns.size(); ++i) {
            const int c = m_columns[i];
            const int f = m_model->fieldOf(c);
            const ColumnKind k = m_model->kindOf(c);
            if (k == ColumnKind::Picture)
                continue;
            const QVariant v = m_model->rawValue(src, c);
            // Picture columns and null or invalid values leave the cell empty.
            if (!v.isValid() || v.isNull())
                continue;
            if (f >= 0) {
                const FieldDef def = ds->field(f);
                switch (def.type) {
                case FieldType::Int32:
                case FieldType::Int64:
                case FieldType::Bool:
                    // Integer and boolean fields use their format's decimals only in Number
                    // columns. Otherwise they pass -1, the value decimalsOf gives for the general
                    // format.
                    m_w.writeNumber(m_row, i, ds->doubleValue(src, f), k == ColumnKind::Number ? decimalsOf(ds->displayFormat(f)) : -1);
                    continue;
                case FieldType::Float:
                    m_w.writeNumber(m_row, i, v.toDouble(), decimalsOf(ds->displayFormat(f)));
                    continue;
                case FieldType::Currency:
                    // Currency with no display format defaults to 2 decimals.
                    m_w.writeNumber(m_row, i, v.toDouble(), ds->displayFormat(f).isEmpty() ? 2 : decimalsOf(ds->displayFormat(f)));
                    continue;
                case FieldType::Date:
                    m_w.writeDate(m_row, i, v.toDate());
                    continue;
                case FieldType::DateTime:
                    m_w.writeDate(m_row, i, v.toDateTime());
                    continue;
                case FieldType::Blob:
                    continue;
                default:
                    m_w.writeText(m_row, i, v.toString());
                    continue;
                }
            }
            // Unbound values that convert to a number are written as numbers unless they are
            // strings, so text such as "007" stays text.
            bool numeric = false;
            const double d = v.toDouble(&numeric);
            if (numeric && v.metaType().id() != QMetaType::QString)
                m_w.writeNumber(m_row, i, d);
            else
                m_w.writeText(m_row, i, v.toString());
        }
        ++m_row;
    }

    void textRow(const std::function<QString(int column)> &text)
    {
        bool any = false;
        for (int i = 0; i < m_columns.size(); ++i) {
            const QString t = text(m_columns[i]);
            if (!t.isEmpty()) {
                m_w.writeText(m_row, i, t, XlsWriter::Bold);
                any = true;
            }
        }
        // The row advances only if some column had text, so an empty footer leaves no blank line.
        if (any)
            ++m_row;
    }

    void all()
    {
        header();
        if (m_model->groupColumn() >= 0) {
            for (int g = 0; g < m_model->groupCount(); ++g) {
                // Each group gets its caption in the first column, then its data rows, then its
                // footer figures.
                m_w.writeText(m_row++, 0, m_model->groupCaption(g), XlsWriter::Bold);
                for (int src : m_model->groupRows(g))
                    dataRow(src);
                textRow([&](int c) { return m_model->groupFooterText(g, c); });
            }
        } else {
            for (int src : m_model->shownSourceRows())
                dataRow(src);
        }
        if (m_grid->isFooterVisible())
            textRow([&](int c) { return m_model->footerText(c); });
    }

private:
    const GridView *m_grid;
    const GridModel *m_model;
    XlsWriter &m_w;
    QList<int> m_columns;
    int m_row = 0;
};

} // namespace

QString GridView::exportToXls(const QString &path) const
{
    XlsWriter w;
    w.addSheet(u"Sayfa1"_s);
    Exporter(this, w).all();
    return w.save(path);
}

QString excelPath(const QString &chosen)
{
    const QFileInfo info(chosen);
    if (chosen.isEmpty() || info.suffix().compare(u"xls"_s, Qt::CaseInsensitive) == 0)
        return chosen;
    // Any other suffix is replaced and a name without one gains .xls: "dir/report.csv" becomes
    // "dir/report.xls" and "report" becomes "report.xls". A name already ending in .xls, in any
    // letter case, is kept as chosen.
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    const QString dir = chosen.contains(u'/') ? info.path() + u'/' : QString();
    return dir + base + u".xls"_s;
}

bool ExcelKaydet(GridView *grid, QWidget *parent)
{
    if (!grid)
        return false;
    QFileDialog dialog(parent);
    dialog.setObjectName(u"excelKaydetDialog"_s);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(u"Excel (*.xls*)"_s);
    dialog.setDefaultSuffix(u"xls"_s);
    // A cancelled dialog or an empty selection returns false without writing anything.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    // The filter also lists names like .xlsx, but excelPath rewrites any suffix other than .xls.
    const QString path = excelPath(dialog.selectedFiles().constFirst());
    const QString error = grid->exportToXls(path);
    if (!error.isEmpty()) {
        QMessageBox::critical(parent, u"Hata"_s, error);
        return false;
    }
    return true;
}
