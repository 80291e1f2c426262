/*
 * Builds the legend strip once: a title label, then an icon label and a caption label for each
 * legend entry, in the legend's order, followed by a stretch. Each icon's pixmap is set only on
 * the first show, or later by setIconSize, so it can use the widget's device pixel ratio.
 */
#include "platform/widgets/statuslegend.h"

#include "platform/widgets/stockstatus.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

StatusLegend::StatusLegend(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->setSpacing(2);
    auto *title = new QLabel(stockStatusLegendTitle(), this);
    title->setObjectName(u"legendTitle"_s);
    layout->addWidget(title);
    for (const StockStatusLegendEntry &e : stockStatusLegend()) {
        auto *icon = new QLabel(this);
        icon->setObjectName(u"legendIcon%1"_s.arg(e.status));
        // The status is stored on the label so updateIcons can look up its icon without a second
        // list.
        icon->setProperty("status", e.status);
        m_icons.append(icon);
        auto *caption = new QLabel(e.caption, this);
        caption->setObjectName(u"legendCaption%1"_s.arg(e.status));
        layout->addWidget(icon);
        layout->addWidget(caption);
    }
    layout->addStretch(1);
}

void StatusLegend::setIconSize(int pixels)
{
    m_iconSize = pixels;
    // Before the first show only the size is stored; that first show draws the icons at it.
    if (m_iconsDrawn)
        updateIcons();
}

void StatusLegend::showEvent(QShowEvent *event)
{
    // Calls updateIcons before the base showEvent, so the pixmaps are set before the strip first
    // appears.
    if (!m_iconsDrawn)
        updateIcons();
    QWidget::showEvent(event);
}

void StatusLegend::updateIcons()
{
    m_iconsDrawn = true;
    for (QLabel *icon : m_icons) {
        const QIcon i = stockStatusIcon(icon->property("status").toInt());
        // Rendered at the device pixel ratio, so an 18-pixel icon stays sharp on high-density
        // screens.
        icon->setPixmap(i.pixmap(QSize(m_iconSize, m_iconSize), devicePixelRatioF()));
    }
}
