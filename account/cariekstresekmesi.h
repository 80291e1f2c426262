#pragma once

#include <QString>
#include <QWidget>

class Oturum;

// The "Cari Ekstre" tab page of the main window (the account statement).
class CariEkstreSekmesi : public QWidget
{
    Q_OBJECT
public:
    explicit CariEkstreSekmesi(Oturum *oturum, QWidget *parent = nullptr);

    static QString baslik();

protected:
    Oturum *oturum() const { return m_oturum; }

private:
    Oturum *m_oturum;
};
