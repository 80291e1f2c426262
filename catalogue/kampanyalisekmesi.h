#pragma once

#include <QString>
#include <QWidget>

class TForm1;

// The "Kampanyalı Stoklar" tab page of the main window (the campaign items).
class KampanyaliSekmesi : public QWidget
{
    Q_OBJECT
public:
    explicit KampanyaliSekmesi(TForm1 *anaForm, QWidget *parent = nullptr);

    static QString baslik();

protected:
    TForm1 *anaForm() const { return m_anaForm; }

private:
    TForm1 *m_anaForm;
};
