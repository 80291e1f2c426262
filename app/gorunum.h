#pragma once

#include <QObject>
#include <QPointer>

class QApplication;
class QFocusFrame;
class QWidget;

// The client's look: the Fusion style with a light blue palette, and a frame around the control
// that has the keyboard focus, in every window. A style that cannot be made is reported on
// standard error and the program goes on with the default look.
void GorunumUygula(QApplication &app);

// The focus frame: one frame that follows the focus from control to control, drawn above the
// surrounding widgets in the highlight colour, so buttons, edits and grids all show it alike.
class OdakCercevesi : public QObject
{
    Q_OBJECT
public:
    explicit OdakCercevesi(QApplication *app);

    // The frame now shown around `QApplication::focusWidget()`, or null while none is shown.
    QFocusFrame *cerceve() const;

private:
    void odakDegisti(QWidget *yeni);

    QPointer<QFocusFrame> m_cerceve;   // lives in the focused control's window; goes with it
};
