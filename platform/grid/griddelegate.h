#pragma once

#include <QCache>
#include <QColor>
#include <QImage>
#include <QStyledItemDelegate>

class GridModel;

// Paints every cell of a GridView: background (alternating rows, selection, group rows), the
// content by column kind, and the grid lines. Decoded pictures are cached per cell.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    GridDelegate(GridModel *model, QObject *parent = nullptr);

    QColor selectionColor = QColor(210, 240, 249);
    QColor selectionTextColor = Qt::black;
    QColor gridLineColor = QColor(226, 230, 236);
    QColor alternateColor = QColor(247, 249, 252);
    QColor groupHeaderColor = QColor(224, 231, 241);
    QColor groupFooterColor = QColor(238, 242, 247);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    void clearPictureCache() { m_pictures.clear(); }

    static QRect checkBoxRect(const QRect &cell);

Q_SIGNALS:
    void checkClicked(const QModelIndex &index);

private:
    const QImage *picture(int sourceRow, int column) const;

    GridModel *m_model;
    mutable QCache<quint64, QImage> m_pictures;
    bool m_swallowRelease = false;
};
