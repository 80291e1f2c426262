#pragma once

#include <QString>
#include <QWidget>

class Oturum;

// The "Yeni Stoklar" tab page of the main window (the new items).
class YenilerSekmesi : public QWidget
{
    Q_OBJECT
public:
    explicit YenilerSekmesi(Oturum *oturum, QWidget *parent = nullptr);

    static QString baslik();

protected:
    Oturum *oturum() const { return m_oturum; }

private:
    Oturum *m_oturum;
};
