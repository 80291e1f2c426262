#pragma once

#include <QWidget>

class QLabel;

// The strip under a stock grid that explains the status icons: "Durum Açıklaması:    " and the
// six icon and caption pairs of stockStatusLegend(). Children are named for tests:
// "legendTitle", "legendIcon<status>", "legendCaption<status>".
class StatusLegend : public QWidget
{
    Q_OBJECT

public:
    explicit StatusLegend(QWidget *parent = nullptr);

    void setIconSize(int pixels);
    int iconSize() const { return m_iconSize; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateIcons();

    QList<QLabel *> m_icons;
    int m_iconSize = 18;
    bool m_iconsDrawn = false;  // the icons are drawn when the strip is first shown
};
