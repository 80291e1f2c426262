/*
 * Paints a band of per-column summary texts lined up under a QTableView's horizontal header. The
 * constructor routes model summary changes and resets, header resizes, moves and geometry changes,
 * and horizontal scrolling to a plain repaint, so the band keeps no layout state of its own.
 * sizeHint sets the height from the text with the most lines. paintEvent places each visible,
 * non-empty text in a boxed cell taken from the header's current section positions.
 */
#include "platform/grid/gridfooter.h"

#include "platform/grid/celltext.h"
#include "platform/grid/gridmodel.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

GridFooter::GridFooter(GridModel *model, QTableView *table, QWidget *parent)
    : QWidget(parent), m_model(model), m_table(table)
{
    setObjectName(QStringLiteral("footer"));
    auto refresh = [this] { update(); };
    connect(model, &GridModel::summariesChanged, this, refresh);
    connect(model, &QAbstractItemModel::modelReset, this, refresh);
    connect(table->horizontalHeader(), &QHeaderView::sectionResized, this, refresh);
    connect(table->horizontalHeader(), &QHeaderView::sectionMoved, this, refresh);
    connect(table->horizontalHeader(), &QHeaderView::geometriesChanged, this, refresh);
    connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, this, refresh);
}

QSize GridFooter::sizeHint() const
{
    // Lines are counted by '\n': a footer text such as "Sum\n12" has one break, giving 2 lines and
    // a height of 2 font heights plus 12.
    int lines = 1;
    for (int c = 0; c < m_model->columnCount(); ++c)
        lines = qMax(lines, int(m_model->footerText(c).count(QLatin1Char('\n'))) + 1);
    return QSize(100, fontMetrics().height() * lines + 12);
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(238, 242, 247));
    p.setPen(QColor(200, 207, 217));
    p.drawLine(rect().topLeft(), rect().topRight());
    const QHeaderView *header = m_table->horizontalHeader();
    // The header's section positions start at the table's cell area, so the frame and a shown
    // vertical header are added to line column x values up with the cells above.
    const int left = m_table->frameWidth() + (m_table->verticalHeader()->isVisible() ? m_table->verticalHeader()->width() : 0);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    // Clipping stops a cell scrolled partly left from drawing over the strip under the vertical
    // header.
    p.setClipRect(QRect(left, 0, width() - left, height()));
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        const QString text = m_model->footerText(c);
        if (text.isEmpty())
            continue;
        // sectionViewportPosition already reflects scrolling and moved sections, so the box
        // follows its column; 3 pixels are left free at the top and bottom.
        const QRect cell(left + header->sectionViewportPosition(c), 3, header->sectionSize(c), height() - 6);
        p.setPen(QColor(208, 214, 224));
        p.setBrush(Qt::white);
        p.drawRect(cell.adjusted(1, 0, -2, -1));
        p.setPen(QColor(30, 38, 50));
        drawFittedText(&p, cell.adjusted(4, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, text);
    }
}
