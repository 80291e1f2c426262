/*
 * Keeps the box's text in upper case by two routes. keyPressEvent maps and upper-cases typed
 * characters before QLineEdit inserts them. The textChanged connection runs toUpperCase for every
 * other change, such as a paste or setText. m_fixing stops the textChanged that toUpperCase's own
 * setText raises from starting the work again.
 */
#include "platform/widgets/upperlineedit.h"

#include <QKeyEvent>

UpperLineEdit::UpperLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &UpperLineEdit::toUpperCase);
}

void UpperLineEdit::keyPressEvent(QKeyEvent *event)
{
    // Typed text goes in already mapped and upper-cased, so textEdited() carries the final text.
    const QString typed = event->text();
    if (!typed.isEmpty() && typed.at(0).isPrint()) {
        QString mapped;
        if (m_mapping) {
            for (QChar c : typed)
                mapped += m_mapping(c);
        } else {
            mapped = typed;
        }
        mapped = mapped.toUpper();
        // A substitute event is built only when mapping or upper-casing changed the text. For
        // example, "a" goes on as "A", and the substitute's acceptance is copied back to the
        // caller's event.
        if (mapped != typed) {
            QKeyEvent replaced(event->type(), event->key(), event->modifiers(), mapped, event->isAutoRepeat(),
                               ushort(event->count()));
            QLineEdit::keyPressEvent(&replaced);
            event->setAccepted(replaced.isAccepted());
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void UpperLineEdit::toUpperCase()
{
    if (m_fixing)
        return;
    const QString current = text();
    const QString upper = current.toUpper();
    if (upper == current)
        return;
    m_fixing = true;
    // The cursor moves by the change in length. For example, "ß" upper-cases to "SS", so the text
    // grows by one and the cursor moves one place right.
    const int cursor = cursorPosition() + int(upper.size() - current.size());
    setText(upper);
    setCursorPosition(cursor);
    m_fixing = false;
}
