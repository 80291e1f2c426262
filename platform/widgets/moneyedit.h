#pragma once

#include <QLineEdit>

// A money box: shows its value with the pattern "#,###,##0.00" in the widget's locale, also
// while it has the focus. Editable or read-only (QLineEdit::setReadOnly). Typed text may use the
// locale's grouping and decimal characters; value() follows the typing at once, and when editing
// ends the value is rounded to two decimals and shown in the pattern again.
class MoneyEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit MoneyEdit(QWidget *parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    // Whether the text is a number (an empty box counts as 0).
    bool hasValidNumber() const { return m_valid; }

    static QString displayPattern();

Q_SIGNALS:
    void valueChanged(double value);

protected:
    void changeEvent(QEvent *event) override;

private:
    void onTextEdited(const QString &text);
    void onEditingFinished();
    void setupValidator();
    bool parse(const QString &text, double *value) const;

    double m_value = 0;
    bool m_valid = true;
};
