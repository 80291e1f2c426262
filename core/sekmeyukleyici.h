#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class ClientDataSet;
class DSConnection;
class GridView;
class Oturum;
class TServerMethods1Client;
class QWidget;

// The tab-loading pattern every list tab uses. On the user-interface thread: show the busy
// indicator, disable the grid, detach it from its dataset and start a bulk update. In a
// background task: clone the main connection, open the clone with BaglantiAc (no message), call
// the tab's load on a fresh server client and build a fresh dataset. Back on the user-interface
// thread: swap the fresh rows into the tab's dataset (takeContentFrom), reattach, end the bulk
// update, enable the grid, run the tab's finishing, hide the indicator, and on failure show one
// message: "Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!" when the connection could not be
// opened or dropped, otherwise the error's own text (the server's refusal, an unreadable answer).
// setTekDeneme(true) opens the connection once instead of BaglantiAc's 11 attempts.
//
// On failure the dataset keeps its previous rows, unless setHatadaBosalt(true) (the stock list).
// A start while a load of this tab still runs is ignored (baslat() returns false): the running
// load already brings fresh rows, and two loads never write one dataset. With setSirala(true) it
// is queued instead (baslat() returns true): the newest queued load runs once the running one has
// finished, so a reload asked for after a change always reads the server after that change.
// setGridKapat(false) leaves the grid enabled and attached while the load runs (the stock list,
// whose only guard is the search box).
//
// setCariyeBagli(oturum): the list shows the session's customer. When another customer is chosen
// (Oturum::CariDegisti) the dataset is emptied at once, Bosaltildi() lets the tab restore its
// caption, and a load asked for the previous customer (running or queued) is dropped when it
// arrives: its rows never reach the dataset, its finishing runs as after a failure and no message
// is shown. A start asked for while such a load runs waits for it instead of being ignored.
//
// Thread contract: construct and call on the user-interface thread. The load function runs on a
// pool worker and must touch nothing but the client it is given and what it captured by value.
class SekmeYukleyici : public QObject
{
    Q_OBJECT
public:
    // Background: calls the tab's server method and returns the loaded dataset (SayiFormatla is
    // applied afterwards). nullptr for tabs without a bound dataset. Throwing means failure.
    using Yukleme = std::function<std::unique_ptr<ClientDataSet>(TServerMethods1Client &client)>;
    // User-interface thread, after the swap: the tab's own finishing (captions, widths).
    using Bitis = std::function<void(bool basarisiz)>;

    // `grid` may be null (an unbound list); `veri` may be null then too.
    SekmeYukleyici(const DSConnection *bagc, ClientDataSet *veri, GridView *grid, QWidget *mesgul,
                   QObject *parent = nullptr);
    ~SekmeYukleyici() override;

    void setHatadaBosalt(bool bosalt) { m_hatadaBosalt = bosalt; }
    void setSirala(bool sirala) { m_sirala = sirala; }
    void setGridKapat(bool kapat) { m_gridKapat = kapat; }
    void setTekDeneme(bool tek) { m_tekDeneme = tek; }
    void setCariyeBagli(Oturum *oturum);
    bool yukleniyor() const { return m_yukleniyor; }

    // `sonra` runs last, after the failure message (user-interface thread).
    bool baslat(Yukleme yukleme, Bitis bitis = {}, std::function<void()> sonra = {});

    static QString hataMesaji();   // "Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"

Q_SIGNALS:
    void bitti(bool basarisiz);
    // The customer changed and the dataset was emptied (setCariyeBagli).
    void Bosaltildi();

private:
    struct Gorev;
    void bitir(Gorev &gorev, const Bitis &bitis, const std::function<void()> &sonra);
    void calistir(Yukleme yukleme, Bitis bitis, std::function<void()> sonra, int nesil);
    void cariDegisti();

    const DSConnection *m_bagc;
    QPointer<ClientDataSet> m_veri;
    QPointer<GridView> m_grid;
    QPointer<QWidget> m_mesgul;
    bool m_hatadaBosalt = false;
    bool m_sirala = false;
    bool m_gridKapat = true;
    bool m_yukleniyor = false;
    bool m_tekDeneme = false;
    // Customer choices seen (setCariyeBagli), and the count the running load started at.
    int m_cariNesli = 0;
    int m_calisanNesil = 0;
    struct Sirada {
        Yukleme yukleme;
        Bitis bitis;
        std::function<void()> sonra;
        int nesil; // the customer choice it was asked for
    };
    std::unique_ptr<Sirada> m_sirada;
};
