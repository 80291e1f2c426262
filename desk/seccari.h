#pragma once

#include "remote/baglantiu.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class CariKarti;
class ClientDataSet;
class Oturum;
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
// Every server call runs in the background on a connection of the session (opened once before,
// closed after) with a fresh copy of the session record, while the desk refuses input. A failure
// stops the action; its text goes to the error dialog once and the desk stays open.
class Tseccari : public QDialog
{
    Q_OBJECT
public:
    // The session belongs to the opener and must outlive the desk; a pick is written into its
    // record.
    explicit Tseccari(Oturum *oturum, QWidget *parent = nullptr);
    ~Tseccari() override;

    // Opening, the same for both openers: create, start reading the counters, show modally. True
    // when a customer was picked. A counter that cannot be read is reported and the desk opens.
    static bool Ac(Oturum *oturum, QWidget *parent = nullptr);

    void SepetSayisiYaz();
    void TusSonuclari();
    void CariAraYaz();
    void CariSepetYaz(int n);
    void CariSec();
    // "Bakiyelerini Göster": the outstanding balances of the focused customer, maximised.
    void B1Click();
    // The PDF reports of the grid's menu: "Cari Özeti Göster" (6, the focused customer, one
    // date), "Cari Alış Satış Tablosu (Satıcılı)" (7, the focused customer, two dates), "Cari
    // Toplu Alacak Vadeleri" (6, no customer, one date). The dates come from Ttarihsec.
    void C1Click();
    void CariAlSatTablosuSatcl1Click();
    void CariTopluAlacakVadeleri1Click();
    // Report `raporno` through RaporGetir into its file in the reports folder (RaporKlasoru),
    // opened in the desktop's PDF viewer. Only the file this download wrote is opened; a stream
    // of size 0 or of another length opens nothing, silently; a file that cannot be replaced or
    // written is reported.
    void RaporAc(int raporno, qint32 carino, double tarih1, double tarih2, const QString &saticiadi);
    // Calls of the desk still waiting for the server.
    int bekleyenCagrilar() const { return m_bekleyen; }

Q_SIGNALS:
    // A call of the desk has ended and its messages are answered.
    void CagriBitti();
    // A PDF report was written at `yol` and handed to the desktop's viewer.
    void RaporAcildi(const QString &yol);
public:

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
    void listeyiYukle(ClientDataSet *yeni);
    void aramaKutusunaDon();
    // The focused row's CARINO (0 when there is none) and SATICISI.
    qint32 odakliCari(QString *satici = nullptr) const;
    // A call of the desk; `sonunda` runs after it whatever the outcome.
    template <typename Is, typename Devam> void cagir(Is is, Devam devam, std::function<void()> sonunda = {});

    Oturum *m_oturum;
    TTusSonuclari m_tus;
    bool m_yerlesti = false;
    int m_bekleyen = 0;
};
