#pragma once

#include <QHeaderView>

class GridModel;

// The column header of a GridView: flat captions, the sort arrow, and a filter button in each
// filterable column (filled when a filter is set on it). A caption that would not fit beside the
// button keeps the whole width until the pointer is over its section or its filter is set, and
// shrinks a little before it is elided, so narrow icon columns still read.
class GridHeader : public QHeaderView
{
    Q_OBJECT
public:
    GridHeader(GridModel *model, QWidget *parent = nullptr);

    void setFilterButtonsVisible(bool visible);
    bool filterButtonsVisible() const { return m_filterButtons; }
    QRect filterButtonRect(int logicalIndex) const;     // in header coordinates; null when none

Q_SIGNALS:
    void filterButtonClicked(int logicalIndex);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    bool hasFilterButton(int logicalIndex) const;
    static QRect buttonRectIn(const QRect &section);
    bool buttonShown(int logicalIndex, const QString &caption, const QRect &textRect, const QFont &f) const;

    GridModel *m_model;
    bool m_filterButtons = false;
    bool m_swallowRelease = false;
    int m_hover = -1;
};
