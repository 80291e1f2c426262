#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QImage>
#include <QStringList>
#include <QTableView>

#include <vector>

// An unbound list of large pictures filled row by row (the announcements): fixed-height rows,
// no header, no row indicator, scrolling by pixels, nothing the user can sort, filter, move or
// resize. Each row has one picture cell and any number of hidden text cells, all named.
class PictureListView : public QTableView
{
    Q_OBJECT
public:
    explicit PictureListView(QWidget *parent = nullptr);

    // Columns: the picture column first, then the text columns (kept, not shown).
    void setColumnNames(const QString &pictureColumn, const QStringList &textColumns);
    void setPictureWidth(int px);
    void setRowHeight(int px);
    int rowHeight() const;

    void clear();
    int appendRow();                                      // returns the new row
    void setPicture(int row, const QByteArray &bytes);    // any format QImage recognises
    void setPicture(int row, const QImage &picture);      // decoded elsewhere (off the UI thread)
    void setText(int row, const QString &column, const QString &text);
    QString text(int row, const QString &column) const;
    bool hasPicture(int row) const;                       // the bytes decoded into a picture
    int rowCount() const;
    int focusedRow() const;                               // -1 when none

Q_SIGNALS:
    void rowDoubleClicked(int row);

protected:
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    class Model;
    Model *m_model;
};
