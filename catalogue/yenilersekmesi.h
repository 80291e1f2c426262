#pragma once

#include <QString>
#include <QWidget>

class TForm1;

// The "Yeni Stoklar" tab page of the main window (the new items).
class YenilerSekmesi : public QWidget
{
    Q_OBJECT
public:
    explicit YenilerSekmesi(TForm1 *anaForm, QWidget *parent = nullptr);

    static QString baslik();

protected:
    TForm1 *anaForm() const { return m_anaForm; }

private:
    TForm1 *m_anaForm;
};
