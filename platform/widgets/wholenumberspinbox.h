#pragma once

#include <QSpinBox>

// A whole-number box with spin buttons and a range (the quantity box). The text may be
// momentarily empty or incomplete while typing: typedNumber() tells whether it holds a whole
// number in range, valueOrMinimum() reads it with the minimum as fallback.
class WholeNumberSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit WholeNumberSpinBox(QWidget *parent = nullptr);
    WholeNumberSpinBox(int minimum, int maximum, int value, QWidget *parent = nullptr);

    // The number in the text, or false in *ok when the text is not a whole number in range.
    int typedNumber(bool *ok) const;
    int valueOrMinimum() const;
};
