/*
 * Runs the program: the workstation-ID option with only a core application, then the GUI
 * application, the argument check, the start-up steps and the login. The main window is built from
 * the login's event loop after its first paint, or after the login closes if that call never ran.
 * GirisSonrasi then decides whether the window is shown and the event loop runs.
 */
#include "app/program.h"

#include "app/application.h"
#include "app/girisform.h"
#include "app/gorunum.h"
#include "app/tform1.h"
#include "app/yaziayarlari.h"
#include "core/istasyon.h"
#include "core/turkcebicim.h"

#include <QEvent>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const char istasyonSecenegi[] = "--print-workstation-id";

int istasyonNumarasiYaz()
{
    std::printf("%s\n", qPrintable(BilgisayarIdVer()));
    return 0;
}

} // namespace

IlkBoyamadanSonra::IlkBoyamadanSonra(QWidget *pencere, std::function<void()> is)
    : QObject(pencere), m_is(std::move(is))
{
    pencere->installEventFilter(this);
}

bool IlkBoyamadanSonra::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && m_is) {
        watched->removeEventFilter(this);
        // Queued: the paint this event starts reaches the screen first.
        QTimer::singleShot(0, this, std::exchange(m_is, {}));
    }
    return false;
}

std::unique_ptr<TForm1> GirisVeAnaPencere(Oturum *oturum, bool *girildi)
{
    std::unique_ptr<TForm1> form;
    // The !form guard makes sure the main window is built only once, whichever caller gets here
    // first.
    const auto anaPencereyiKur = [&] {
        if (!form)
            form = std::make_unique<TForm1>(oturum);
    };
    {
        Tgirisform giris(oturum);
        new IlkBoyamadanSonra(&giris, anaPencereyiKur);
        *girildi = giris.exec() == QDialog::Accepted;
    }
    // Covers a login that closed before its queued call ran.
    anaPencereyiKur();
    return form;
}

bool QtCevirileriniYukle(QCoreApplication &app)
{
    auto *ceviri = new QTranslator(&app);
    // The translator is parented to the application and deleted at once on failure, so no
    // uninstalled translator remains.
    if (!ceviri->load(u"qtbase_tr"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete ceviri;
        return false;
    }
    app.installTranslator(ceviri);
    return true;
}

void BaslangicHazirligi(QApplication &app)
{
    TurkceBicimKur();
    Tgirisform::OnceHazirla();
    if (!QtCevirileriniYukle(app))
        std::fprintf(stderr, "telmora: Qt's Turkish translation is not installed; its own texts stay in English\n");
    GorunumUygula(app);
}

int TelmoraCalistir(int &argc, char **argv)
{
    // Alone, the workstation ID needs no display.
    if (argc == 2 && std::strcmp(argv[1], istasyonSecenegi) == 0) {
        QCoreApplication core(argc, argv);
        return istasyonNumarasiYaz();
    }

    YaziAyarlariniOnceOku();
    Application app(argc, argv);
    const QStringList kalan = QCoreApplication::arguments().mid(1);
    // Reached when Qt options come with the option, e.g. "-style Fusion --print-workstation-id".
    // The check at the top matches the option only when it stands alone.
    if (kalan == QStringList{QString::fromLatin1(istasyonSecenegi)})
        return istasyonNumarasiYaz();
    if (!kalan.isEmpty()) {
        std::fprintf(stderr, "usage: telmora [Qt options] [%s]\n", istasyonSecenegi);
        return 2;
    }
    BaslangicHazirligi(app);
    bool girildi = false;
    const std::unique_ptr<TForm1> form = GirisVeAnaPencere(TForm1::OturumuHazirla(new Oturum), &girildi);
    // A false result ends the program with exit code 0 without showing the main window.
    if (!form->GirisSonrasi(girildi))
        return 0;
    form->showMaximized();
    return app.exec();
}
