#include "app/program.h"

#include "app/application.h"
#include "app/gorunum.h"
#include "app/tform1.h"
#include "core/istasyon.h"

#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

const char istasyonSecenegi[] = "--print-workstation-id";

int istasyonNumarasiYaz()
{
    std::printf("%s\n", qPrintable(BilgisayarIdVer()));
    return 0;
}

} // namespace

bool QtCevirileriniYukle(QCoreApplication &app)
{
    auto *ceviri = new QTranslator(&app);
    if (!ceviri->load(u"qtbase_tr"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete ceviri;
        return false;
    }
    app.installTranslator(ceviri);
    return true;
}

int TelmoraCalistir(int &argc, char **argv)
{
    // Alone, the workstation ID needs no display.
    if (argc == 2 && std::strcmp(argv[1], istasyonSecenegi) == 0) {
        QCoreApplication core(argc, argv);
        return istasyonNumarasiYaz();
    }

    Application app(argc, argv);
    const QStringList kalan = QCoreApplication::arguments().mid(1);
    if (kalan == QStringList{QString::fromLatin1(istasyonSecenegi)})
        return istasyonNumarasiYaz();
    if (!kalan.isEmpty()) {
        std::fprintf(stderr, "usage: telmora [Qt options] [%s]\n", istasyonSecenegi);
        return 2;
    }

    if (!QtCevirileriniYukle(app))
        std::fprintf(stderr, "telmora: Qt's Turkish translation is not installed; its own texts stay in English\n");
    GorunumUygula(app);
    TForm1 form;
    if (!form.Baslat())
        return 0;
    form.showMaximized();
    return app.exec();
}
