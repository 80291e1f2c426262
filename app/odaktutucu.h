#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Keeps a window's keyboard focus on the control the user works in while its page waits for the
// server. A disabled page drops its focus, and a window activated meanwhile (a dialog over it
// closed) gives the focus to its first control; when the control takes input again it gets the
// focus back, unless another window has the input then. User-interface thread.
class OdakTutucu : public QObject
{
public:
    explicit OdakTutucu(QWidget *pencere);
    ~OdakTutucu() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void odakDegisti(QWidget *yeni);
    void geriVer();

    QWidget *m_pencere;
    QPointer<QWidget> m_son;   // the control of the window that had the focus last
    bool m_bekliyor = false;   // it has been disabled since
    QMetaObject::Connection m_izleme;
};
