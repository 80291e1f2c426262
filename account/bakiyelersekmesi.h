#pragma once

#include <QString>
#include <QWidget>

class TForm1;

// The "Bakiyeler" tab page of the main window (the outstanding order balances).
class BakiyelerSekmesi : public QWidget
{
    Q_OBJECT
public:
    explicit BakiyelerSekmesi(TForm1 *anaForm, QWidget *parent = nullptr);

    static QString baslik();

protected:
    TForm1 *anaForm() const { return m_anaForm; }

private:
    TForm1 *m_anaForm;
};
