/*
 * A tool button with a separate menu arrow, text beside the icon, and an empty menu of its own.
 */
#include "platform/widgets/splitbutton.h"

#include <QMenu>

SplitButton::SplitButton(QWidget *parent)
    : QToolButton(parent)
{
    setPopupMode(QToolButton::MenuButtonPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The menu's parent is the button, so it is deleted with the button.
    setMenu(new QMenu(this));
}

SplitButton::SplitButton(const QString &text, QWidget *parent)
    : SplitButton(parent)
{
    setText(text);
}
