#pragma once

#include <QList>
#include <QString>

class QWidget;

// The main window's adaptation to the customer type, as one table of named components. Each
// entry is looked up by name when applied, so it applies to whatever of them exists; a column
// is found by its name (which starts with its view's name) in whichever grid holds it.
struct MusteriTipiUyarlamasi {
    enum class Tur {
        Bilesen,   // a widget: shown or hidden
        MenuOgesi, // a menu item (QAction): shown or hidden
        Sekme,     // a page of the tab control: its tab shown or hidden
        Kolon,     // a grid column: shown and listed in customisation, or hidden and unlisted
    };
    QList<int> tipler;     // the customer types it applies to
    Tur tur;
    QString ad;            // component name; for a column the view's name (documentation only)
    QString kolon;         // column name (Kolon only)
    bool gorunur;

    static const QList<MusteriTipiUyarlamasi> &tablo();
    static void uygula(QWidget *anaPencere, int musteriTipi);
};
