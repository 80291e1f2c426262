#pragma once

#include <QString>
#include <QWidget>

class Oturum;

// The "Kampanyalı Stoklar" tab page of the main window (the campaign items).
class KampanyaliSekmesi : public QWidget
{
    Q_OBJECT
public:
    explicit KampanyaliSekmesi(Oturum *oturum, QWidget *parent = nullptr);

    static QString baslik();

protected:
    Oturum *oturum() const { return m_oturum; }

private:
    Oturum *m_oturum;
};
