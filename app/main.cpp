// telmora: the ordering client.
//
// The one command-line option, an installation aid: --print-workstation-id prints this
// machine's workstation ID (the key the server knows it by) and exits.
#include "app/application.h"
#include "core/istasyon.h"
#include "app/tform1.h"

#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// The client's visual style: Fusion with a light blue palette.
void stiliUygula(QApplication &app)
{
    QStyle *style = QStyleFactory::create(u"Fusion"_s);
    if (!style) {
        std::fprintf(stderr, "telmora: the visual style could not be applied; using the default look\n");
        return;
    }
    app.setStyle(style);
    QPalette p = style->standardPalette();
    p.setColor(QPalette::Window, QColor(226, 234, 241));
    p.setColor(QPalette::Button, QColor(214, 226, 240));
    p.setColor(QPalette::Highlight, QColor(47, 116, 200));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(240, 245, 250));
    app.setPalette(p);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "--print-workstation-id") == 0) {
        QCoreApplication core(argc, argv);
        std::printf("%s\n", qPrintable(BilgisayarIdVer()));
        return 0;
    }
    if (argc > 1) {
        std::fprintf(stderr, "usage: telmora [--print-workstation-id]\n");
        return 2;
    }

    Application app(argc, argv);
    stiliUygula(app);
    TForm1 form;
    if (!form.Baslat())
        return 0;
    form.showMaximized();
    return app.exec();
}
