#pragma once

#include <QHeaderView>

class GridModel;

// The column header of a GridView: flat captions, the sort arrow, and a filter button in each
// filterable column (filled when a filter is set on it).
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
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    bool hasFilterButton(int logicalIndex) const;
    static QRect buttonRectIn(const QRect &section);

    GridModel *m_model;
    bool m_filterButtons = false;
    bool m_swallowRelease = false;
};
