/*
 * A spin box that parses its own text: wholeNumber accepts only a trimmed, optional minus followed
 * by ASCII digits, whatever the locale. Each text change goes through onTextChanged. It updates
 * m_value and emits valueChanged only for an in-range number, and it always re-emits textChanged.
 * validate never answers Invalid and fixup leaves the input alone, so QAbstractSpinBox keeps what
 * was typed. stepBase, stepBy and stepEnabled work from the current text, not only from m_value.
 */
#include "platform/widgets/wholenumberspinbox.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <optional>

namespace {
// The cap keeps n * 10 + digit inside qint64. For example, "99999999999999999999" stops at 10^15,
// which is still above any int maximum.
constexpr qint64 saturated = 1'000'000'000'000'000;

// Optional minus sign and ASCII digits, blanks around allowed; nothing else is a whole number.
// Very long digit runs saturate, so they still compare as past the range.
std::optional<qint64> wholeNumber(const QString &text)
{
    const QString t = text.trimmed();
    const bool negative = t.startsWith(u'-');
    const qsizetype start = negative ? 1 : 0;
    // A blank text, or "-" on its own, holds no digits and is not a number.
    if (t.size() == start)
        return std::nullopt;
    qint64 n = 0;
    for (qsizetype i = start; i < t.size(); ++i) {
        const char16_t c = t.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        n = qMin(saturated, n * 10 + (c - u'0'));
    }
    return negative ? -n : n;
}
} // namespace

WholeNumberSpinBox::WholeNumberSpinBox(QWidget *parent)
    : QAbstractSpinBox(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAccelerated(true);
    connect(lineEdit(), &QLineEdit::textChanged, this, &WholeNumberSpinBox::onTextChanged);
    // The box starts with text "0", matching m_value.
    lineEdit()->setText(QString::number(m_value));
}

WholeNumberSpinBox::WholeNumberSpinBox(int minimum, int maximum, int value, QWidget *parent)
    : WholeNumberSpinBox(parent)
{
    setRange(minimum, maximum);
    setValue(value);
}

void WholeNumberSpinBox::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    // A maximum below the minimum collapses the range. For example, setRange(5, 3) gives 5..5.
    m_maximum = qMax(minimum, maximum);
    if (m_value < m_minimum || m_value > m_maximum)
        setValue(m_value);
    updateGeometry();
    update();
}

void WholeNumberSpinBox::setValue(int value)
{
    value = qBound(m_minimum, value, m_maximum);
    const QString text = QString::number(value);
    // setText runs onTextChanged, which stores the bounded value and emits valueChanged first. The
    // check below then finds m_value already equal, so the signal fires once.
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
    if (m_value != value) {
        m_value = value;
        Q_EMIT valueChanged(value);
    }
}

int WholeNumberSpinBox::typedNumber(bool *ok) const
{
    const std::optional<qint64> n = wholeNumber(lineEdit()->text());
    const bool good = n && *n >= m_minimum && *n <= m_maximum;
    if (ok)
        *ok = good;
    // A failure returns 0, so callers must read *ok; valueOrMinimum falls back to the minimum
    // instead.
    return good ? int(*n) : 0;
}

int WholeNumberSpinBox::valueOrMinimum() const
{
    bool ok = false;
    const int n = typedNumber(&ok);
    return ok ? n : m_minimum;
}

QValidator::State WholeNumberSpinBox::validate(QString &input, int &) const
{
    const std::optional<qint64> n = wholeNumber(input);
    // Never Invalid: the line edit would drop the key and the text would no longer be what was typed.
    return n && *n >= m_minimum && *n <= m_maximum ? QValidator::Acceptable : QValidator::Intermediate;
}

void WholeNumberSpinBox::fixup(QString &) const
{
}

void WholeNumberSpinBox::onTextChanged(const QString &text)
{
    bool ok = false;
    const int n = typedNumber(&ok);
    if (ok && n != m_value) {
        m_value = n;
        Q_EMIT valueChanged(n);
    }
    update(); // the buttons' enabled state follows the text
    Q_EMIT textChanged(text);
}

qint64 WholeNumberSpinBox::stepBase() const
{
    // A text past the range still counts. For example, with a maximum of 99, "20000" steps from
    // 20000 and is bounded down to 99.
    return wholeNumber(lineEdit()->text()).value_or(m_value);
}

void WholeNumberSpinBox::stepBy(int steps)
{
    // The sum is done in qint64, so stepBase plus steps cannot overflow int.
    const qint64 next = qBound(qint64(m_minimum), stepBase() + steps, qint64(m_maximum));
    // The new number reaches m_value and valueChanged through onTextChanged, which setText
    // triggers.
    const QString text = QString::number(next);
    // A step always shows its number, also when the value stays (the text was past the range).
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
    if (style()->styleHint(QStyle::SH_SpinBox_SelectOnStep, nullptr, this))
        selectAll();
}

QAbstractSpinBox::StepEnabled WholeNumberSpinBox::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    const qint64 base = stepBase();
    StepEnabled e = StepNone;
    // For example, with range 1..10, text "10" enables only Down, and an unparsable text falls
    // back to m_value.
    if (base < m_maximum)
        e |= StepUpEnabled;
    if (base > m_minimum)
        e |= StepDownEnabled;
    return e;
}

QSize WholeNumberSpinBox::hintFor(int editHeight) const
{
    ensurePolished();
    const QFontMetrics fm(fontMetrics());
    int w = 0;
    // The width comes from the wider of the two bounds as text, plus a space.
    for (int n : {m_minimum, m_maximum})
        w = qMax(w, fm.horizontalAdvance(QString::number(n) + u' '));
    w += 2; // room for the blinking cursor
    QStyleOptionSpinBox opt;
    initStyleOption(&opt);
    // The style adds room for the frame and the spin buttons around the text area.
    return style()->sizeFromContents(QStyle::CT_SpinBox, &opt, QSize(w, editHeight), this);
}

QSize WholeNumberSpinBox::sizeHint() const
{
    return hintFor(lineEdit()->sizeHint().height());
}

QSize WholeNumberSpinBox::minimumSizeHint() const
{
    return hintFor(lineEdit()->minimumSizeHint().height());
}
