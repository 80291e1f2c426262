/*
 * A right-aligned line edit for money amounts, shown with the display pattern in the widget's
 * locale. A regular-expression validator built from the locale limits typing to a sign, digits,
 * group separators and one decimal point. Each edit is parsed at once into m_value and m_valid.
 * When editing finishes, the value is passed through the display text and set again, and a locale
 * change rebuilds the validator and reformats the text.
 */
#include "platform/widgets/moneyedit.h"

#include "platform/dataset/numberformat.h"

#include <QEvent>
#include <QRegularExpressionValidator>

using namespace Qt::StringLiterals;

MoneyEdit::MoneyEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setupValidator();
    setText(formatFloat(displayPattern(), 0, locale()));
    connect(this, &QLineEdit::textEdited, this, &MoneyEdit::onTextEdited);
    connect(this, &QLineEdit::editingFinished, this, &MoneyEdit::onEditingFinished);
}

QString MoneyEdit::displayPattern()
{
    return u"#,###,##0.00"_s;
}

void MoneyEdit::setValue(double value)
{
    // Also counts as a change when the text was invalid, so listeners hear the value again once
    // the box is valid.
    const bool changed = value != m_value || !m_valid;
    m_value = value;
    m_valid = true;
    setText(formatFloat(displayPattern(), value, locale()));
    if (changed)
        Q_EMIT valueChanged(m_value);
}

bool MoneyEdit::parse(const QString &text, double *value) const
{
    QString plain = text.trimmed();
    plain.remove(locale().groupSeparator());
    // Treats an empty box or a lone minus sign as 0, so a half-typed "-" counts as valid.
    if (plain.isEmpty() || plain == locale().negativeSign()) {
        *value = 0;
        return true;
    }
    bool ok = false;
    const double v = locale().toDouble(plain, &ok);
    if (ok)
        *value = v;
    return ok;
}

void MoneyEdit::onTextEdited(const QString &text)
{
    double v = 0;
    m_valid = parse(text, &v);
    // valueChanged fires while the user types, but only when the number actually changes.
    if (m_valid && v != m_value) {
        m_value = v;
        Q_EMIT valueChanged(m_value);
    }
}

void MoneyEdit::onEditingFinished()
{
    if (isReadOnly())
        return;
    double typed = m_value;
    if (!parse(text(), &typed))
        return;  // keep the text so the user sees what is wrong
    // Round through the display text, so the value is exactly what the box shows.
    double shown = typed;
    // Formatting and parsing again makes the stored value match the displayed text: a typed
    // 12.3456 is stored as the two-decimal number the box shows.
    parse(formatFloat(displayPattern(), typed, locale()), &shown);
    setValue(shown);
}

void MoneyEdit::setupValidator()
{
    const QLocale l = locale();
    // Accepts, between optional spaces, an optional minus sign, digits and group separators, then
    // at most one decimal point followed by digits. With "." for grouping and "," for decimals,
    // "-1.234,5" is allowed. The locale characters are escaped because "." is a regex
    // metacharacter.
    const QString pattern = u"^\\s*%1?[0-9%2]*(%3[0-9]*)?\\s*$"_s.arg(QRegularExpression::escape(l.negativeSign()),
                                                                      QRegularExpression::escape(l.groupSeparator()),
                                                                      QRegularExpression::escape(l.decimalPoint()));
    setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
}

void MoneyEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        // The new validator is installed before the old one is deleted, so the edit never points
        // at a deleted validator.
        const QValidator *old = validator();
        setupValidator();
        delete old;
        setText(formatFloat(displayPattern(), m_value, locale()));
    }
}
