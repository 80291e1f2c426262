#pragma once

#include <QString>
#include <QWidget>

class Oturum;

// The "Bakiyeler" tab page of the main window (the outstanding order balances).
class BakiyelerSekmesi : public QWidget
{
    Q_OBJECT
public:
    explicit BakiyelerSekmesi(Oturum *oturum, QWidget *parent = nullptr);

    static QString baslik();

protected:
    Oturum *oturum() const { return m_oturum; }

private:
    Oturum *m_oturum;
};
