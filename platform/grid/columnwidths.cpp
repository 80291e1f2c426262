#include "platform/grid/columnwidths.h"

#include "platform/grid/gridview.h"

QList<int> KolonlariDagit(const QList<int> &visibleWeights, int gridWidth)
{
    int sum = 0;
    for (int w : visibleWeights)
        sum += qMax(0, w);
    QList<int> widths(visibleWeights.size(), 0);
    if (sum <= 0 || gridWidth <= 30)
        return widths;
    const int unit = (gridWidth - 30) / sum;   // integer division truncates toward zero
    for (int i = 0; i < visibleWeights.size(); ++i)
        widths[i] = qMax(0, visibleWeights[i]) * unit;
    return widths;
}

void KolonlariDagit(GridView *view, int gridWidth)
{
    if (view)
        view->kolonlariDagit(gridWidth);
}
