#pragma once

#include <QDialog>

class QHBoxLayout;
class QPushButton;

// What the request forms share: "Gönder" and "Kapat" at the foot, and a form that refuses to close
// and to send again while its call runs in the background.
class IstekFormu : public QDialog
{
    Q_OBJECT
public:
    QPushButton *Button2; // "Gönder"
    QPushButton *Button1; // "Kapat"

public Q_SLOTS:
    void reject() override;

protected:
    explicit IstekFormu(QWidget *parent);

    // The button row; the form puts it at the bottom of its layout.
    QHBoxLayout *dugmeSatiri() const { return m_dugmeler; }
    bool mesgul() const { return m_mesgul; }
    // Busy: "Gönder" is disabled and the form cannot be closed.
    void setMesgul(bool mesgul);

    void closeEvent(QCloseEvent *event) override;

private:
    QHBoxLayout *m_dugmeler;
    bool m_mesgul = false;
};
