#pragma once

#include <QList>

class GridView;

// The weighted column-width rule: S = sum of the weights, unit = (gridWidth - 30) / S truncated
// toward zero, each column gets weight x unit; the remainder stays empty at the right. A zero
// weight sum or a grid narrower than 30 pixels gives zero widths (nothing to share).
QList<int> KolonlariDagit(const QList<int> &visibleWeights, int gridWidth);

// Applies the rule to the visible columns of `view` inside one suspended update.
void KolonlariDagit(GridView *view, int gridWidth);
