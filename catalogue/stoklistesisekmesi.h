#pragma once

#include <QString>
#include <QWidget>

class TForm1;

// The "Stok Listesi" tab page of the main window (the stock list).
class StokListesiSekmesi : public QWidget
{
    Q_OBJECT
public:
    explicit StokListesiSekmesi(TForm1 *anaForm, QWidget *parent = nullptr);

    static QString baslik();

protected:
    TForm1 *anaForm() const { return m_anaForm; }

private:
    TForm1 *m_anaForm;
};
