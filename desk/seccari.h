#pragma once

#include "remote/baglantiu.h"

#include <QDialog>
#include <QString>

#include <memory>

class CariKarti;
class ClientDataSet;
class DSConnection;
class GridView;
class QAction;
class QMenu;
class QPushButton;
class QSplitter;
class UpperLineEdit;

// The search text of the desk: every "ı" becomes "i", then leading and trailing blanks go.
QString CariAramaMetni(const QString &text);

// The salesperson desk "Cari Seçimi": finds a customer, shows the customer card, lists the
// customers whose orders are in a state, and picks the customer to work for by writing CARINO,
// carikod and CariAdi into the opener's session record.
//
// Every server call runs on the user-interface thread on `bag` (opened before, closed after)
// with a fresh copy of `bilgim`. Failures are not caught here as far as the action goes: the
// action stops, the error text goes to the default error display, the desk stays open.
class Tseccari : public QDialog
{
    Q_OBJECT
public:
    // `bag` and `bilgim` belong to the opener and must outlive the desk.
    Tseccari(DSConnection *bag, TSonucBilgisi *bilgim, QWidget *parent = nullptr);
    ~Tseccari() override;

    // Opening, the same for both openers: create, read the counters, show modally. True when a
    // customer was picked. A failure while reading the counters is shown and the desk opens.
    static bool Ac(DSConnection *bag, TSonucBilgisi *bilgim, QWidget *parent = nullptr);

    void SepetSayisiYaz();
    void TusSonuclari();
    void CariAraYaz();
    void CariSepetYaz(int n);
    void CariSec();

    // The counters read by TusSonuclari (the desk's own copy).
    const TTusSonuclari &tusSonuclari() const { return m_tus; }
    ClientDataSet *CARILER;

    QPushButton *sBitBtn2, *sepettus, *alinditus, *onaylanditus, *goruldutus, *parcalihazirlandi, *hazirlanditus,
        *sevktus;
    UpperLineEdit *NEdit1;
    GridView *cxGrid1;
    QSplitter *cxSplitter1;
    CariKarti *kart;
    QPushButton *Button1;   // "Seç"
    QPushButton *Button2;   // "Vazgeç"
    QMenu *PopupMenu1;
    QAction *C1, *B1, *CariAlSatTablosuSatcl1, *CariTopluAlacakVadeleri1;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *dugmeleriKur();
    void kolonlariKur();
    void menuyuKur();
    void listeyiYukle(std::unique_ptr<ClientDataSet> yeni);
    void aramaKutusunaDon();
    void henuzYok();
    std::unique_ptr<TSonucBilgisi> kopya() const;

    DSConnection *bag;
    TSonucBilgisi *bilgim;
    TTusSonuclari m_tus;
    bool m_yerlesti = false;
};
