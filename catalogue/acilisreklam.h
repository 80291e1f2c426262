#pragma once

#include <QDialog>
#include <QImage>

#include <memory>

class BusyIndicator;
class DSConnection;
class Oturum;
class PictureBox;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;

// The opening adverts, one at a time with "n / adet" paging: Button1 / Left the previous,
// Button2 / Right the next, stopping at the ends; any other key or "Kapat" closes with Cancel; a
// click on a picture whose action text is not blank closes with OK (the caller acts on arama()).
//
// Each advert loads in a background task on the window's own connection `con`, which the task
// shares, so closing the window while a load runs is safe: the task reaches the window only while
// it exists. One load at a time: the paging buttons and keys are refused while one runs. The page
// number moves first; a missing advert or a picture that cannot be shown leaves its page empty
// (no title, no picture, no action) and the paging goes on.
class Tacilisreklam : public QDialog
{
    Q_OBJECT
public:
    Tacilisreklam(Oturum *oturum, QWidget *parent = nullptr);
    ~Tacilisreklam() override;

    // Opens on advert 1 (loading; the window may be shown at once).
    void Ac();
    // Loads advert `i` (counted from 1). False while another load runs.
    bool REsimGoster(int i);

    void Button1Click();
    void Button2Click();
    void Button1xxxClick();
    void cxImage1Click();

    int sirasi() const { return m_sirasi; }
    int adet() const { return m_adet; }
    QString arama() const { return m_arama; }
    bool yukleniyor() const { return m_yukleniyor; }

    QLabel *Label1;       // title, plain text
    PictureBox *cxImage1;
    QSlider *cxImage1Zoom; // the picture's zoom, in percent
    QToolButton *Button1; // previous
    QToolButton *Button2; // next
    BusyIndicator *gifstokara;
    QLabel *Label2;       // "1 / 3"
    QPushButton *Button1xxx;

Q_SIGNALS:
    // A load has ended (whether an advert was shown).
    void Yuklendi(bool gosterildi);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Sonuc;
    void yuklendi(int i, const Sonuc &s);
    void sayfaYaz();

    Oturum *m_oturum;
    std::shared_ptr<DSConnection> con;
    int m_sirasi = 0;
    int m_adet = 0;
    QString m_arama;
    bool m_yukleniyor = false;
};

// The picture of an advert from its hexadecimal text: a null image when the text is not
// hexadecimal or the bytes are no JPEG picture.
QImage ReklamResmi(const QString &hex);
