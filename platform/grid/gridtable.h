#pragma once

#include <QElapsedTimer>
#include <QTableView>

#include <functional>

class GridModel;

// The table inside a GridView: incremental search by typing, focus kept off non-focusable
// columns, clicks on group rows expand or collapse them, Enter on a data row reported when the
// grid wants it. Tab and Shift+Tab leave the table (no tab navigation between cells).
class GridTable : public QTableView
{
    Q_OBJECT
public:
    GridTable(GridModel *model, QWidget *parent = nullptr);

    bool searchEnabled = true;
    bool search(const QString &text);                    // moves to the first match; false if none
    int focusColumn() const;                             // current column, or the first focusable one
    // Asked on Enter: true keeps the key and emits rowActivated; false lets it go to the parent.
    std::function<bool()> enterWanted;

Q_SIGNALS:
    void rowDoubleClicked(const QModelIndex &index);
    void rowActivated(const QModelIndex &index);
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
