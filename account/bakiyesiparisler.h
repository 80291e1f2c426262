#pragma once

#include <QDialog>

#include <memory>

class BusyIndicator;
class ClientDataSet;
class GridView;
class Oturum;
class QAction;
class QMenu;
class QPushButton;
class QTimer;
class SekmeYukleyici;
class SiparisDipPaneli;
class StatusLegend;
class TSiparisDipAyrinti;

// "Bakiye Siparişler": the outstanding order balances of one customer with their totals and the
// footer of the focused line's order; the balance can be deleted or changed and, for the senior
// salesperson, the line's price. Shown inside the "Bakiyeler" tab, modally from the previous
// orders and the stock list, and maximised from the desk.
//
// Every server call runs in the background: the list through the tab loader (a reload asked for
// during one follows it), the footer and the changes through SunucuIsi, each opening the
// connection once without retries. A connection that cannot be opened shows "Bağlantı Kurulamıyor
// Lütfen Tekrar Deneyin ...!", any other failure its own text, and the list keeps its rows.
//
// mesgul() tells whether one of its dialogs or calls is still running: the window must not be
// deleted then (its handlers run modal dialogs on their own stack); Serbest() follows when the
// last has ended.
class Tbakiyesiparisler : public QDialog
{
    Q_OBJECT
public:
    // Who opened it: the column and menu rules differ.
    enum class Acilis { Sekme, Onceki, Masa };

    // `carino` is the customer listed; the session's record (a copy of it with this customer) goes
    // with every change. `musteriTipi` is the opener's customer type.
    Tbakiyesiparisler(Oturum *oturum, qint32 carino, Acilis acilis, QWidget *parent = nullptr);
    ~Tbakiyesiparisler() override;

    // From the previous orders' menu and the stock list's: modal for the session's customer.
    static void BakiyeSiparisleriAc(Oturum *oturum, QWidget *sahip);
    // From the desk: maximised and modal for the desk's customer `carino`.
    static void MasadanAc(Oturum *oturum, QWidget *sahip, qint32 carino);

    // Inside a tab: no border, no "Kapat", no second status legend, Escape does not close it.
    void setGomulu(bool gomulu);
    bool gomulu() const { return m_gomulu; }

    // Reloads the list, then the totals and the footer.
    void BakiyeAlalim();
    bool yukleniyor() const;
    bool mesgul() const;
    void BakiyeToplamYaz();
    void Goster();
    void B1Click(); // "Bakiyeyi Sil"
    void B2Click(); // "Bakiye Değiştir"
    void F1Click(); // "Fiyat Değiştir"
    void cxGrid2Resize();

    qint32 carino() const { return m_carino; }

    ClientDataSet *bakiyesepet;
    std::unique_ptr<TSiparisDipAyrinti> asagi;
    GridView *cxGrid2;
    QMenu *PopupMenu1;
    QAction *B1, *B2, *F1;
    StatusLegend *legend;
    SiparisDipPaneli *dip;
    BusyIndicator *gifbakiye;
    QPushButton *Button1, *Button2;

Q_SIGNALS:
    // A reload has ended with its totals and footer written; `basarisiz` when it failed.
    void Yuklendi(bool basarisiz);
    // No dialog and no call of this window runs any more.
    void Serbest();

public Q_SLOTS:
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void kolonKurallari(Acilis acilis, int musteriTipi);
    void DipAl();
    std::unique_ptr<class TSonucBilgisi> kopya() const;
    // Counts a handler, a dialog or a call as running until the last copy of the token goes.
    std::shared_ptr<void> mesgulTut();
    void serbestBildir();

    Oturum *m_oturum;
    qint32 m_carino;
    bool m_gomulu = false;
    SekmeYukleyici *m_yukleyici;
    QTimer *m_dipZamani;
    int m_dipNesli = 0;
    int m_tutulan = 0;
};
