/*
 * Keeps one static table of per-customer-type visibility rules and applies it to a main window by
 * object name. uygula walks every entry, skips those whose type list lacks the given customer
 * type, and shows or hides widgets, menu actions, tab pages or grid columns found under the
 * window. Names with no match are passed over silently. Types 1 and 2 share the salesperson rows,
 * while types 3 and 4 each have their own.
 */
#include "app/musteritipi.h"

#include "platform/grid/gridview.h"

#include <QAction>
#include <QTabWidget>
#include <QWidget>

using namespace Qt::StringLiterals;

const QList<MusteriTipiUyarlamasi> &MusteriTipiUyarlamasi::tablo()
{
    using T = MusteriTipiUyarlamasi::Tur;
    // Only read while the static table is built, which happens once, on the first call.
    const QList<int> satici{1, 2};
    // Built on first use and returned by reference, so every caller sees the same list for the
    // rest of the program.
    static const QList<MusteriTipiUyarlamasi> t{
        // Salespeople: another customer, stock quantities, ordered quantities, reports.
        {satici, T::Bilesen, u"musteritus"_s, {}, true},
        {satici, T::Kolon, u"cxGrid1DBTableView1"_s, u"cxGrid1DBTableView1KALAN"_s, true},
        {satici, T::Kolon, u"cxGridDBTableView1"_s, u"cxGridDBTableView1KALAN"_s, true},
        {satici, T::Kolon, u"cxGridDBTableView5"_s, u"cxGridDBColumn19"_s, true},
        {satici, T::Kolon, u"cxGridDBTableViewkampanyali"_s, u"cxGridDBColumnKALAN"_s, true},
        {satici, T::Kolon, u"cxGrid1DBTableView1"_s, u"cxGrid1DBTableView1ALINANSIPARIS"_s, true},
        {satici, T::Kolon, u"cxGrid1DBTableView1"_s, u"cxGrid1DBTableView1VERILENSIPARIS"_s, true},
        {satici, T::Kolon, u"cxGridDBTableView5"_s, u"cxGridDBColumn22"_s, true},
        {satici, T::Kolon, u"cxGridDBTableView5"_s, u"cxGridDBColumn23"_s, true},
        {satici, T::Kolon, u"cxGridDBTableViewkampanyali"_s, u"cxGridDBColumn49"_s, true},
        {satici, T::Kolon, u"cxGridDBTableViewkampanyali"_s, u"cxGridDBColumn50"_s, true},
        {satici, T::MenuOgesi, u"R1"_s, {}, true},
        // Customers: no basket status column.
        {{3}, T::Kolon, u"cxGridDBTableView1"_s, u"cxGridDBTableView1DURUM"_s, false},
        {{3}, T::MenuOgesi, u"R1"_s, {}, false},
        // Dealers: no campaigns.
        {{4}, T::Sekme, u"skampanyali"_s, {}, false},
        {{4}, T::Kolon, u"cxGrid1DBTableView1"_s, u"cxGrid1DBTableView1KAMPFIYAT"_s, false},
        {{4}, T::Kolon, u"cxGrid1DBTableView1"_s, u"cxGrid1DBTableView1K"_s, false},
        {{4}, T::Kolon, u"cxGridDBTableView5"_s, u"cxGridDBTableView5K"_s, false},
        {{4}, T::Kolon, u"cxGridDBTableView5"_s, u"cxGridDBTableView5KAMPFIYAT"_s, false},
        {{4}, T::MenuOgesi, u"R1"_s, {}, false},
    };
    return t;
}

void MusteriTipiUyarlamasi::uygula(QWidget *anaPencere, int musteriTipi)
{
    // Example: for type 4 the twelve salesperson rows fail contains(4) and are skipped, so the
    // skampanyali tab, four campaign columns and the R1 action are hidden. For type 3 only the
    // DURUM column and R1 are hidden.
    for (const MusteriTipiUyarlamasi &u : tablo()) {
        if (!u.tipler.contains(musteriTipi))
            continue;
        switch (u.tur) {
        case Tur::Bilesen:
            if (auto *w = anaPencere->findChild<QWidget *>(u.ad))
                w->setVisible(u.gorunur);
            break;
        case Tur::MenuOgesi:
            if (auto *a = anaPencere->findChild<QAction *>(u.ad))
                a->setVisible(u.gorunur);
            break;
        case Tur::Sekme:
            // The tab widget that holds the page is not known, so every tab widget under the
            // window is asked. indexOf gives -1 for those that do not hold it.
            if (auto *sayfa = anaPencere->findChild<QWidget *>(u.ad)) {
                for (auto *tabs : anaPencere->findChildren<QTabWidget *>()) {
                    const int i = tabs->indexOf(sayfa);
                    if (i >= 0)
                        tabs->setTabVisible(i, u.gorunur);
                }
            }
            break;
        case Tur::Kolon:
            // Column names carry their view's name, so the column finds its grid whatever the
            // grid widget itself is called.
            for (auto *grid : anaPencere->findChildren<GridView *>()) {
                // A negative index means this grid lacks the column. Several grids can hold it,
                // and each of them is changed.
                if (grid->columnIndex(u.kolon) < 0)
                    continue;
                // Visibility and listing are set together, so a hidden column cannot be brought
                // back through customisation.
                grid->setColumnVisible(u.kolon, u.gorunur);
                grid->setColumnListed(u.kolon, u.gorunur);
            }
            break;
        }
    }
}
