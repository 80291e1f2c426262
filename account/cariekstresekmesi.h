#pragma once

#include <QString>
#include <QWidget>

class TForm1;

// The "Cari Ekstre" tab page of the main window (the account statement).
class CariEkstreSekmesi : public QWidget
{
    Q_OBJECT
public:
    explicit CariEkstreSekmesi(TForm1 *anaForm, QWidget *parent = nullptr);

    static QString baslik();

protected:
    TForm1 *anaForm() const { return m_anaForm; }

private:
    TForm1 *m_anaForm;
};
