#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <vector>

class Oturum;
class PictureListView;
class SekmeYukleyici;
class TAcilisEkranlariki;

// One announcement as the list shows it, decoded off the user-interface thread.
struct Duyuru {
    QImage resim;     // null when the record has no picture or its bytes are not one
    QString baslik;
    QString arama;
};

// The announcements of AcilisEkranlarVer2 in the order received, pictures decoded (HexCoz, then
// the format recognised from the bytes). A picture text that is not hexadecimal stops the
// decoding there: the announcements before it are kept in *duyurular and false is returned.
bool DuyurulariCoz(const TAcilisEkranlariki &kayit, std::vector<Duyuru> *duyurular);

// The "Duyurular" tab page of the main window: the unbound announcements list (grid cxGridduyuru,
// view cxGridduyuruBandedDuyuru), loaded each time the page is shown. A double-click (or Enter)
// on an announcement acts on its action text: "#KAMPANYA#" and "#YENİ#" ask for those tabs, any
// other non-blank text for a stock search; the main window decides.
class DuyurularSekmesi : public QWidget
{
    Q_OBJECT
public:
    // `mesgul` is the busy indicator gifduyuru.
    DuyurularSekmesi(Oturum *oturum, QWidget *mesgul, QWidget *parent = nullptr);

    static QString baslik();

    bool Yukle();
    bool yukleniyor() const;
    void cxGridduyuruBandedDuyuruDblClick();

    PictureListView *cxGridduyuru;

Q_SIGNALS:
    // The action text of the announcement (untrimmed, never blank).
    void EylemIstendi(const QString &arama);
    void Yuklendi(bool basarili);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Oturum *m_oturum;
    SekmeYukleyici *m_yukleyici;
};
