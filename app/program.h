#pragma once

#include <QObject>

#include <functional>
#include <memory>

class Oturum;
class QApplication;
class QCoreApplication;
class QWidget;
class TForm1;

// The program, from its command line to its end; returns the exit code. Qt takes its own options
// out first (-style, -platform, -stylesheet, ...); the one option of the program itself is
// --print-workstation-id, an installation aid that prints this machine's workstation ID (the key
// the server knows it by). Anything else gets the usage text and exit code 2.
int TelmoraCalistir(int &argc, char **argv);

// Qt's own texts (standard dialog buttons, the file dialog, ...) in Turkish, whatever the user's
// locale: the program's texts are Turkish. False when Qt's translation is not installed.
bool QtCevirileriniYukle(QCoreApplication &app);

// What the program does before its first window, once the application object exists: Turkish
// amounts and dates on any system (TurkceBicimKur), the login's drawing started ahead
// (Tgirisform::OnceHazirla), Qt's Turkish texts, the look.
void BaslangicHazirligi(QApplication &app);

// The start-up's two windows: the modal login on `oturum` (prepared by TForm1::OturumuHazirla)
// comes up first, and the main window is built behind it once the login has painted, while the
// user types. Returns the main window, which owns the session, after the login has closed;
// *girildi tells whether it was accepted (TForm1::GirisSonrasi goes on from there).
std::unique_ptr<TForm1> GirisVeAnaPencere(Oturum *oturum, bool *girildi);

// Runs `is` once, from the event loop, after `pencere` has painted for the first time.
class IlkBoyamadanSonra : public QObject
{
public:
    IlkBoyamadanSonra(QWidget *pencere, std::function<void()> is);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_is;
};
