#pragma once

#include <QString>
#include <QWidget>

class TForm1;

// The "Sepet" tab page of the main window (the basket).
class SepetSekmesi : public QWidget
{
    Q_OBJECT
public:
    explicit SepetSekmesi(TForm1 *anaForm, QWidget *parent = nullptr);

    static QString baslik();

protected:
    TForm1 *anaForm() const { return m_anaForm; }

private:
    TForm1 *m_anaForm;
};
