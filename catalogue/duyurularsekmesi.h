#pragma once

#include <QString>
#include <QWidget>

class TForm1;

// The "Duyurular" tab page of the main window (the announcements).
class DuyurularSekmesi : public QWidget
{
    Q_OBJECT
public:
    explicit DuyurularSekmesi(TForm1 *anaForm, QWidget *parent = nullptr);

    static QString baslik();

protected:
    TForm1 *anaForm() const { return m_anaForm; }

private:
    TForm1 *m_anaForm;
};
