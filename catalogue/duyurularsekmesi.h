#pragma once

#include <QString>
#include <QWidget>

class Oturum;

// The "Duyurular" tab page of the main window (the announcements).
class DuyurularSekmesi : public QWidget
{
    Q_OBJECT
public:
    explicit DuyurularSekmesi(Oturum *oturum, QWidget *parent = nullptr);

    static QString baslik();

protected:
    Oturum *oturum() const { return m_oturum; }

private:
    Oturum *m_oturum;
};
