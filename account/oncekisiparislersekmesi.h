#pragma once

#include <QString>
#include <QWidget>

class TForm1;

// The "Önceki Siparişler" tab page of the main window (the previous orders).
class OncekiSiparislerSekmesi : public QWidget
{
    Q_OBJECT
public:
    explicit OncekiSiparislerSekmesi(TForm1 *anaForm, QWidget *parent = nullptr);

    static QString baslik();

protected:
    TForm1 *anaForm() const { return m_anaForm; }

private:
    TForm1 *m_anaForm;
};
