#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class ClientDataSet;
class DSConnection;
class GridView;
class TServerMethods1Client;
class QWidget;

// The tab-loading pattern every list tab uses. On the user-interface thread: show the busy
// indicator, disable the grid, detach it from its dataset and start a bulk update. In a
// background task: clone the main connection, open the clone with BaglantiAc (no message), call
// the tab's load on a fresh server client and build a fresh dataset. Back on the user-interface
// thread: swap the fresh rows into the tab's dataset (takeContentFrom), reattach, end the bulk
// update, enable the grid, run the tab's finishing, hide the indicator, and on failure show
// "Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!" once.
//
// On failure the dataset keeps its previous rows, unless setHatadaBosalt(true) (the stock list).
// A start while a load of this tab still runs is ignored (baslat() returns false): the running
// load already brings fresh rows, and two loads never write one dataset. With setSirala(true) it
// is queued instead (baslat() returns true): the newest queued load runs once the running one has
// finished, so a reload asked for after a change always reads the server after that change.
// setGridKapat(false) leaves the grid enabled and attached while the load runs (the stock list,
// whose only guard is the search box).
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
    bool yukleniyor() const { return m_yukleniyor; }

    // `sonra` runs last, after the failure message (user-interface thread).
    bool baslat(Yukleme yukleme, Bitis bitis = {}, std::function<void()> sonra = {});

    static QString hataMesaji();   // "Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"

Q_SIGNALS:
    void bitti(bool basarisiz);

private:
    void bitir(bool basarisiz, std::unique_ptr<ClientDataSet> yeni, const Bitis &bitis,
               const std::function<void()> &sonra);
    void calistir(Yukleme yukleme, Bitis bitis, std::function<void()> sonra);

    const DSConnection *m_bagc;
    QPointer<ClientDataSet> m_veri;
    QPointer<GridView> m_grid;
    QPointer<QWidget> m_mesgul;
    bool m_hatadaBosalt = false;
    bool m_sirala = false;
    bool m_gridKapat = true;
    bool m_yukleniyor = false;
    struct Sirada {
        Yukleme yukleme;
        Bitis bitis;
        std::function<void()> sonra;
    };
    std::unique_ptr<Sirada> m_sirada;
};
