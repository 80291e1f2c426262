#pragma once

#include <QElapsedTimer>
#include <QTableView>

class GridModel;

// The table inside a GridView: incremental search by typing, focus kept off non-focusable
// columns, clicks on group rows expand or collapse them.
class GridTable : public QTableView
{
    Q_OBJECT
public:
    GridTable(GridModel *model, QWidget *parent = nullptr);

    bool searchEnabled = true;
    bool search(const QString &text);                    // moves to the first match; false if none
    int focusColumn() const;                             // current column, or the first focusable one

Q_SIGNALS:
    void rowDoubleClicked(const QModelIndex &index);
    void contextMenuAt(const QModelIndex &index, const QPoint &globalPos);

public:
    void keyboardSearch(const QString &search) override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    bool focusable(int column) const;

    GridModel *m_model;
    QString m_typed;
    QElapsedTimer m_lastKey;
};
