#pragma once

#include <QChar>
#include <QColor>
#include <QList>
#include <QLocale>
#include <QString>

// Rules of the stock list that need no window: the search box's letter mapping, the grid's column
// table, the width-dependent layout and the text and colours of the "Fiyat Bilgisi" cell.

// A character typed into the search box, with Turkish letters folded to their plain Latin form.
// The box shows upper case anyway, so "ı" becomes "I" while the plain "i" is left for the box to raise.
QChar AraHarfCevir(QChar c);

enum class StokKolonTuru {
    Metin,       // word-wrapped text, vertically centred
    Sayi,        // number or money, display format of the field
    Durum,       // stock status icon
    Resim,       // picture flag icon
    Yeni,        // new-item flag icon
    Kampanya,    // campaign flag icon
    FiyatBilgisi // unbound, drawn by the price cell drawing
};

struct StokKolonu {
    const char *alan;        // field name; for FiyatBilgisi the column's own name
    const char *baslik;      // caption; nullptr shows no caption
    int agirlik;             // width weight for KolonlariDagit
    bool gorunur;            // visible when the window opens
    StokKolonTuru tur;
    bool listede = true;     // offered in the header's column customisation
    bool odaklanir = true;   // can take the focus
    bool filtrelenir = true; // has a header filter button
    bool sabitGenislik = false;
    bool ortali = false;     // centred horizontally
};

// The 34 columns of the stock grid in order.
const QList<StokKolonu> &StokKolonlari();

// Component name of a stock grid column, e.g. "cxGrid1DBTableView1KALAN".
QString StokKolonAdi(const StokKolonu &k);

// The four price columns the wide layout shows instead of the price cell.
const QStringList &GenisFiyatKolonlari();

struct StokYerlesimi {
    bool genis;           // window wider than 1152 pixels
    int satirYuksekligi;  // data row height
};
StokYerlesimi StokListesiYerlesimi(int pencereGenisligi);

// Text of a "Fiyat Bilgisi" cell: three lines, or four with the campaign price second; each line
// ends with CR LF and every amount uses "#,###,##0.00" in the given locale.
QString FiyatBilgisiMetni(double listeFiyat, double kampFiyat, double netFiyat, double kdvDahil,
                          const QLocale &locale = QLocale());

// Background of a "Fiyat Bilgisi" cell; row counted from 0 in the view's order.
QColor FiyatBilgisiZemini(int satir, bool secili);

// Colour of the selected row in the stock grid.
QColor StokSeciliRenk();

class QPainter;
class QRect;
// Paints one price cell: fills the rectangle, then draws the text right-aligned and vertically centred,
// 10 pixels in from either side, without an ellipsis.
void FiyatBilgisiCiz(QPainter *painter, const QRect &hucre, const QString &metin, const QColor &zemin);
