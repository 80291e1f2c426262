#include "platform/widgets/wholenumberspinbox.h"

#include <QLineEdit>

WholeNumberSpinBox::WholeNumberSpinBox(QWidget *parent)
    : QSpinBox(parent)
{
    setGroupSeparatorShown(false);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAccelerated(true);
}

WholeNumberSpinBox::WholeNumberSpinBox(int minimum, int maximum, int value, QWidget *parent)
    : WholeNumberSpinBox(parent)
{
    setRange(minimum, maximum);
    setValue(value);
}

int WholeNumberSpinBox::typedNumber(bool *ok) const
{
    bool parsed = false;
    const int n = locale().toInt(cleanText(), &parsed);
    const bool good = parsed && n >= minimum() && n <= maximum();
    if (ok)
        *ok = good;
    return good ? n : 0;
}

int WholeNumberSpinBox::valueOrMinimum() const
{
    bool ok = false;
    const int n = typedNumber(&ok);
    return ok ? n : minimum();
}
