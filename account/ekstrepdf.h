#pragma once

#include <QString>
#include <QStringList>

class GridView;
class QWidget;

// What the statement PDF says besides the rows.
struct EkstrePdfBilgisi {
    QString cariKod;
    QString cariAdi;
    QStringList adresSatirlari;   // the wholesaler's address lines (telmora.conf)
};

// The statement as `grid` shows it (filters applied, visible columns in view order, the footer
// sums) as an HTML document: the wholesaler's address, the customer, the date range of the rows
// shown and the balance after the last of them.
QString EkstreHtml(const GridView *grid, const EkstrePdfBilgisi &bilgi);

// EkstreHtml rendered into an A4 landscape PDF at `yol`. Returns an error text, empty on success.
QString EkstrePdfYaz(const GridView *grid, const EkstrePdfBilgisi &bilgi, const QString &yol);

// "Ekstre PDF": asks for a file with the filter "PDF|*.pdf" (extension forced), writes it and
// opens it in the desktop's PDF viewer. False when the user cancelled or writing failed (shown).
bool EkstrePdfKaydet(GridView *grid, const EkstrePdfBilgisi &bilgi, QWidget *parent);

// The chosen file name with the extension "pdf".
QString pdfYolu(const QString &secilen);
