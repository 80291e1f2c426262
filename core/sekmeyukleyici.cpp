/*
 * Loads one tab's dataset on a worker and swaps it into the shown dataset on the user-interface
 * thread. baslat starts a load or queues it behind the running one. calistir prepares the grid,
 * clones the connection and runs the loader in the background, and bitir applies the result,
 * starts the queued load and reports errors. A customer generation, raised by cariDegisti, lets
 * late answers for a previous customer be dropped.
 */
#include "core/sekmeyukleyici.h"

#include "core/await.h"
#include "core/baglantiac.h"
#include "core/mesajgoster.h"
#include "core/oturum.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasethelpers.h"
#include "platform/grid/gridview.h"
#include "remote/connection.h"
#include "remote/errors.h"
#include "remote/servermethods1client.h"

#include <QThread>
#include <QWidget>

using namespace Qt::StringLiterals;

// Shared by the worker, which fills it, and the completion, which reads it. nesil is the customer
// generation the load started under.
struct SekmeYukleyici::Gorev {
    int nesil = 0;
    bool baglanamadi = false;
    std::exception_ptr hata;
    std::unique_ptr<ClientDataSet> yeni;
    bool basarisiz() const { return baglanamadi || hata; }
};

SekmeYukleyici::SekmeYukleyici(const DSConnection *bagc, ClientDataSet *veri, GridView *grid, QWidget *mesgul,
                               QObject *parent)
    : QObject(parent), m_bagc(bagc), m_veri(veri), m_grid(grid), m_mesgul(mesgul)
{
}

SekmeYukleyici::~SekmeYukleyici() = default;

QString SekmeYukleyici::hataMesaji()
{
    return u"Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"_s;
}

void SekmeYukleyici::setCariyeBagli(Oturum *oturum)
{
    connect(oturum, &Oturum::CariDegisti, this, &SekmeYukleyici::cariDegisti);
}

void SekmeYukleyici::cariDegisti()
{
    ++m_cariNesli;
    if (m_veri && m_veri->isActive())
        m_veri->emptyDataSet();
    Q_EMIT Bosaltildi();
}

bool SekmeYukleyici::baslat(Yukleme yukleme, Bitis bitis, std::function<void()> sonra)
{
    // While a load runs, a request under the running generation is refused unless m_sirala is set.
    // Otherwise the request replaces any queued one.
    if (m_yukleniyor) {
        // A load for the previous customer brings nothing: this one follows it.
        if (!m_sirala && m_calisanNesil == m_cariNesli)
            return false;
        // The newest request wins; what the replaced one wanted to run afterwards still runs.
        if (m_sirada && m_sirada->sonra) {
            // Runs the replaced request's follow-up before the new one's, so queued A, then B,
            // then C run A, B, C after C's load.
            sonra = [once = std::move(m_sirada->sonra), sonra = std::move(sonra)] {
                once();
                if (sonra)
                    sonra();
            };
        }
        m_sirada = std::make_unique<Sirada>(Sirada{std::move(yukleme), std::move(bitis), std::move(sonra), m_cariNesli});
        return true;
    }
    calistir(std::move(yukleme), std::move(bitis), std::move(sonra), m_cariNesli);
    return true;
}

void SekmeYukleyici::calistir(Yukleme yukleme, Bitis bitis, std::function<void()> sonra, int nesil)
{
    m_yukleniyor = true;
    m_calisanNesil = nesil;

    if (m_mesgul)
        m_mesgul->show();
    // With m_gridKapat the grid is disabled and detached for the whole load. Otherwise it stays
    // usable until bitir detaches it briefly.
    if (m_grid && m_gridKapat) {
        m_grid->setEnabled(false);
        m_grid->detachDataSet();
        m_grid->beginUpdate();
    }

    auto gorev = std::make_shared<Gorev>();
    gorev->nesil = nesil;
    // Cloned here: the settings of `bagc` belong to this thread.
    std::shared_ptr<DSConnection> klon(m_bagc->clone());
    QThread *uiThread = thread();
    // The worker captures only copies and shared pointers, never this.
    Async([gorev, klon, yukleme = std::move(yukleme), uiThread, tekDeneme = m_tekDeneme] {
        try {
            // With m_tekDeneme a single open() is tried and its ConnectionError is caught below.
            if (tekDeneme) {
                klon->open();
            } else if (!BaglantiAc(*klon, false)) {
                gorev->baglanamadi = true;
                return;
            }
            std::unique_ptr<ClientDataSet> ds;
            {
                TServerMethods1Client client(klon.get());
                ds = yukleme(client);
            }
            if (ds) {
                SayiFormatla(ds.get());
                // Moved so that bitir can take its content on the user-interface thread.
                ds->moveToThread(uiThread);
            }
            gorev->yeni = std::move(ds);
        } catch (const ConnectionError &) {
            gorev->baglanamadi = true;
            gorev->yeni.reset();
        } catch (...) {
            gorev->hata = std::current_exception();
            gorev->yeni.reset();
        }
        // Not reached after the early return for a failed BaglantiAc.
        klon->close();
    })->Await([self = QPointer<SekmeYukleyici>(this), gorev, bitis = std::move(bitis), sonra = std::move(sonra)] {
        // When the loader was destroyed meanwhile, the result is discarded.
        if (self)
            self->bitir(*gorev, bitis, sonra);
    });
}

void SekmeYukleyici::bitir(Gorev &gorev, const Bitis &bitis, const std::function<void()> &sonra)
{
    // An answer for the previous customer is dropped as if the load had failed, without a message.
    const bool eski = gorev.nesil != m_cariNesli;
    const bool basarisiz = eski || gorev.basarisiz();
    std::unique_ptr<ClientDataSet> yeni = eski ? nullptr : std::move(gorev.yeni);
    if (m_grid && !m_gridKapat) {
        m_grid->detachDataSet();
        m_grid->beginUpdate();
    }
    if (m_veri) {
        if (!basarisiz && yeni)
            m_veri->takeContentFrom(*yeni);
        else if (basarisiz && m_hatadaBosalt && m_veri->isActive())
            m_veri->emptyDataSet();
    }
    if (m_grid) {
        m_grid->attachDataSet(m_veri);
        m_grid->endUpdate();
        m_grid->setEnabled(true);
    }
    m_yukleniyor = false;
    // The queued load starts before this one's message, so it never waits for the user.
    if (m_sirada) {
        std::unique_ptr<Sirada> sonraki = std::move(m_sirada);
        calistir(std::move(sonraki->yukleme), std::move(sonraki->bitis), std::move(sonraki->sonra), sonraki->nesil);
    }
    if (bitis)
        bitis(basarisiz);
    // Stays shown when a queued load was just started, because m_yukleniyor is true again.
    if (m_mesgul && !m_yukleniyor)
        m_mesgul->hide();
    Q_EMIT bitti(basarisiz);
    // The message dialogs run an event loop in which this object may be deleted; sonra is then
    // skipped.
    QPointer<SekmeYukleyici> ben(this);
    // A stale answer shows no message.
    if (!eski && gorev.baglanamadi)
        HataGoster(hataMesaji());
    else if (!eski && gorev.hata)
        VarsayilanHataGoster(gorev.hata);
    if (sonra && ben)
        sonra();
}
