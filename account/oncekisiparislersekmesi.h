#pragma once

#include <QString>
#include <QWidget>

class Oturum;

// The "Önceki Siparişler" tab page of the main window (the previous orders).
class OncekiSiparislerSekmesi : public QWidget
{
    Q_OBJECT
public:
    explicit OncekiSiparislerSekmesi(Oturum *oturum, QWidget *parent = nullptr);

    static QString baslik();

protected:
    Oturum *oturum() const { return m_oturum; }

private:
    Oturum *m_oturum;
};
