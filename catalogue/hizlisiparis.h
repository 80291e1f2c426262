#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ClientDataSet;
class Oturum;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// Rules of the quick order that need no window.

// One line of a quick order as typed: the code, the quantity text, the line it came from (from 1).
struct HizliGiris {
    QString kod;
    QString miktar;
    int satir = 0;
};

// The lines of a pasted or typed list. Fields are separated by tabs or semicolons (a pasted Excel
// range, a .csv row); a line with neither is split at its blanks and its last word is the quantity.
// The code is the first field, the quantity the last one (columns between, such as a name, are
// skipped); a line with only a code orders 1. Blank lines are skipped; so is a first line that is a
// column header ("Kod", "Stok Kodu", "Miktar" ...).
QList<HizliGiris> HizliSiparisAyristir(const QString &metin);

// A quantity as typed: a positive number up to 1,000,000, decimal comma or point; nullopt otherwise.
std::optional<double> HizliMiktar(const QString &metin);

// The rows of a .csv file (separator ";", tab or ",", double quotes around fields, UTF-8 or
// Windows Turkish), or the first sheet of an .xlsx or .xls workbook, as text lines with
// tab-separated fields for HizliSiparisAyristir. nullopt with a Turkish *hata for an unreadable,
// empty, too large or unsupported file.
std::optional<QString> HizliSiparisDosyasi(const QString &yol, QString *hata);

constexpr int hizliSiparisEnFazla = 10000;

// "Hızlı Sipariş": a whole list of codes and quantities resolved on the server in one call, shown
// for correction (quantities, a choice among the candidates of an ambiguous code), and put into the
// basket in one transaction after the user confirms. Every call runs in the background while the
// window refuses input. SepetDegisti says the basket on the server has changed.
class Thizlisiparis : public QDialog
{
    Q_OBJECT
public:
    explicit Thizlisiparis(Oturum *oturum, QWidget *parent = nullptr);

    QPlainTextEdit *girisMetni;
    QPushButton *dosyaAc;
    QPushButton *cozumle;
    QLabel *mesgulYazi;
    QTableWidget *sonucGridi;
    QLabel *ozetYazi;
    QPushButton *satirSil;
    QPushButton *sepeteEkle;
    QPushButton *kapat;

    // Reads a file into the text area and resolves it (what "Dosya Aç" does after its dialog).
    void DosyaYukle(const QString &yol);
    void Cozumle();
    void SepeteEkle();
    bool calisiyor() const { return m_calisiyor; }

    // A candidate (or the one item) of a line.
    struct Aday {
        qint32 stokno = 0;
        QString kod, adi, marka, birim;
        int durum = 0;
        double net = 0;
    };
    // A line of the grid.
    struct Satir {
        HizliGiris giris;
        int sonuc = 3;          // 1 found, 2 ambiguous, 3 not found
        QList<Aday> adaylar;
        int secilen = -1;       // the chosen candidate; 0 when found
        std::optional<double> miktar;
        bool hazir() const { return secilen >= 0 && miktar.has_value(); }
    };
    const QList<Satir> &satirlar() const { return m_satirlar; }
    // Fills the grid from the server's answer to the lines `girisler`.
    void SonucuGoster(const QList<HizliGiris> &girisler, const ClientDataSet &cevap);

Q_SIGNALS:
    void SepetDegisti();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void satiriYaz(int i);
    void ozetiYaz();
    void hucreDegisti(int satir, int kolon);
    void seciliSatiriSil();
    void mesgul(bool evet);

    Oturum *m_oturum;
    QList<Satir> m_satirlar;
    bool m_calisiyor = false;
    bool m_yaziliyor = false;
};
