#pragma once

#include <QWidget>

class GridModel;
class QTableView;

// The footer band under a GridView's rows: each summary figure under its column, following the
// header's widths, order and horizontal scrolling.
class GridFooter : public QWidget
{
    Q_OBJECT
public:
    GridFooter(GridModel *model, QTableView *table, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GridModel *m_model;
    QTableView *m_table;
};
