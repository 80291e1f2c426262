#pragma once

#include <QToolButton>

class QMenu;

// A button with a separate drop-down arrow: a click on the main part emits clicked(), the arrow
// opens the menu. The menu is the button's own (menu()) unless another is set.
class SplitButton : public QToolButton
{
    Q_OBJECT

public:
    explicit SplitButton(QWidget *parent = nullptr);
    SplitButton(const QString &text, QWidget *parent = nullptr);
};
