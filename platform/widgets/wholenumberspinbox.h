#pragma once

#include <QAbstractSpinBox>

// A whole-number box with spin buttons and a range (the quantity box). What is typed stays as
// typed: a text that is not a whole number in range ("2,5", "0", "20000", "") is never read as
// another number, dropped key by key, or put back to the previous value on Enter, focus loss or
// hiding. value() is the last whole number in range the text held; typedNumber() tells whether
// the text holds one now. Only setValue() and the spin buttons (Up, Down, wheel) write the text.
//
// Built on QAbstractSpinBox rather than QSpinBox: the latter rewrites its text whenever it is not
// acceptable, and reads a locale's group separator inside digits as nothing ("2.5" as 25).
class WholeNumberSpinBox : public QAbstractSpinBox
{
    Q_OBJECT

public:
    explicit WholeNumberSpinBox(QWidget *parent = nullptr);
    WholeNumberSpinBox(int minimum, int maximum, int value, QWidget *parent = nullptr);

    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    void setRange(int minimum, int maximum);

    int value() const { return m_value; }
    // Bounded to the range; replaces the text.
    void setValue(int value);

    // The number in the text, or false in *ok when the text is not a whole number in range.
    int typedNumber(bool *ok) const;
    int valueOrMinimum() const;

    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    void stepBy(int steps) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void valueChanged(int value);
    // Every change of the text: typed, pasted, set or stepped.
    void textChanged(const QString &text);

protected:
    StepEnabled stepEnabled() const override;

private:
    void onTextChanged(const QString &text);
    // Where a step starts: the typed whole number, even outside the range, else the last value.
    qint64 stepBase() const;
    QSize hintFor(int editHeight) const;

    int m_minimum = 0;
    int m_maximum = 99;
    int m_value = 0;
};
