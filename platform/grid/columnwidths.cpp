/*
 * Sets grid column widths in two ways. The weighted share rule is computed by the free function
 * and applied by GridView::kolonlariDagit to the visible columns that are not excluded. Best fit
 * measures a column's caption, its filter button, its longest cell texts and its bold footer
 * figures. Both write through setColumnWidth inside beginUpdate/endUpdate, so the view settles
 * once.
 */
#include "platform/grid/columnwidths.h"

#include "platform/grid/gridheader.h"
#include "platform/grid/gridmodel.h"
#include "platform/grid/gridtable.h"
#include "platform/grid/gridview.h"

#include <algorithm>
#include <vector>

QList<int> KolonlariDagit(const QList<int> &visibleWeights, int gridWidth)
{
    int sum = 0;
    for (int w : visibleWeights)
        sum += qMax(0, w);
    QList<int> widths(visibleWeights.size(), 0);
    if (sum <= 0 || gridWidth <= 30)
        return widths;
    // Example: weights 1, 2, 1 with gridWidth 830 give unit 800 / 4 = 200 and widths 200, 400,
    // 200. With 829, unit is 799 / 4 = 199, giving 199, 398, 199 with three pixels left empty.
    const int unit = (gridWidth - 30) / sum;   // integer division truncates toward zero
    for (int i = 0; i < visibleWeights.size(); ++i)
        widths[i] = qMax(0, visibleWeights[i]) * unit;
    return widths;
}

void KolonlariDagit(GridView *view, int gridWidth)
{
    if (view)
        view->kolonlariDagit(gridWidth);
}

// ---- widths --------------------------------------------------------------------------------

int GridView::bestFitWidth(int c) const
{
    const GridColumn &col = m_model->columns().at(c);
    const QFontMetrics headerFm(m_header->font());
    // Twenty pixels of padding around the caption, plus 18 more when a filter button is shown or
    // would be shown for this filterable column.
    int width = headerFm.horizontalAdvance(col.effectiveCaption()) + 20;
    if (m_header->filterButtonRect(c).isValid() || (m_header->filterButtonsVisible() && col.filterable))
        width += 18;
    switch (m_model->kindOf(c)) {
    case ColumnKind::Icon:
    case ColumnKind::Check:
        // Icon and check columns have no text to measure, so only the caption and a 36-pixel
        // minimum count.
        return qMax(width, 36);
    case ColumnKind::Picture:
    case ColumnKind::Custom:
        return qMax(width, col.width);
    default:
        break;
    }
    // Measure the longest texts only: width follows length closely enough, and a large list
    // would otherwise cost a text measurement per cell.
    const QFontMetrics fm(m_table->font());
    // At most the first 20000 view rows are scanned, and group header and footer rows are skipped,
    // so only data texts count.
    const int rows = std::min(m_model->rowCount(), 20000);
    std::vector<std::pair<int, int>> lengths;   // (length, view row)
    lengths.reserve(size_t(rows));
    for (int vr = 0; vr < rows; ++vr)
        if (m_model->rowKind(vr) == GridModel::DataRow)
            lengths.emplace_back(int(m_model->displayText(vr, c).size()), vr);
    // Only the 40 longest texts by character count are measured. partial_sort orders just those,
    // longest first.
    const size_t keep = std::min<size_t>(lengths.size(), 40);
    std::partial_sort(lengths.begin(), lengths.begin() + ptrdiff_t(keep), lengths.end(),
                      [](const auto &a, const auto &b) { return a.first > b.first; });
    for (size_t i = 0; i < keep; ++i)
        width = qMax(width, fm.horizontalAdvance(m_model->displayText(lengths[i].second, c)) + 14);
    // The figures of the footer band and of the group footers need their room as well.
    QFont bold = m_table->font();
    bold.setBold(true);
    const QFontMetrics boldFm(bold);
    // Footer figures may span several lines, so each line is measured separately in the bold font
    // they are drawn in.
    auto measure = [&](const QString &text) {
        for (const QString &part : text.split(u'\n'))
            width = qMax(width, boldFm.horizontalAdvance(part) + 14);
    };
    if (isFooterVisible())
        measure(m_model->footerText(c));
    for (int g = 0; g < m_model->groupCount(); ++g)
        measure(m_model->groupFooterText(g, c));
    // The result is capped at 600 pixels whatever the content.
    return qMin(width, 600);
}

void GridView::bestFitColumn(const QString &name)
{
    const int c = columnIndex(name);
    if (c < 0)
        return;
    setColumnWidth(name, bestFitWidth(c));
}

void GridView::bestFit()
{
    beginUpdate();
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (!m_header->isSectionHidden(c) && !m_model->columns().at(c).fixedWidth)
            setColumnWidth(columnNameAt(c), bestFitWidth(c));
    endUpdate();
}

void GridView::kolonlariDagit(int gridWidth, const QStringList &disarida)
{
    QList<int> logical, weights;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        // Columns named in disarida keep their width and take no part in the weight sum.
        if (m_header->isSectionHidden(c) || disarida.contains(columnNameAt(c)))
            continue;
        logical << c;
        weights << m_model->columns().at(c).weight;
    }
    // widths[i] belongs to logical column logical[i]; both lists are filled in the same order.
    const QList<int> widths = KolonlariDagit(weights, gridWidth);
    beginUpdate();
    for (int i = 0; i < logical.size(); ++i)
        setColumnWidth(columnNameAt(logical[i]), widths[i]);
    endUpdate();
}
