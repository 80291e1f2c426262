#pragma once

#include "core/belgeindir.h"

#include <QDialog>
#include <QString>

#include <functional>

class BusyIndicator;
class ClientDataSet;
class GridView;
class Oturum;
class QPushButton;

// The collection window "Evrak Ayrıntı": the rows of a collection or payment and, for a
// virtual-POS card payment, its receipt as a PDF file ("PDF Al").
class Tayrinti_tahsilat : public QDialog
{
    Q_OBJECT
public:
    Tayrinti_tahsilat(Oturum *oturum, QWidget *parent = nullptr);
    ~Tayrinti_tahsilat() override;

    // TahsilatAc: loads the rows (Tahsilat) and the virtual-POS record number (SanalposSiranoVer)
    // of document `idno` in the background while `bekleyen` refuses input, then shows the window
    // modally; without a connection (after its message) the window opens with no rows and no
    // "PDF Al".
    static void TahsilatAc(Oturum *oturum, QWidget *bekleyen, qint32 idno);

    // Takes the loaded rows (left empty) and the record number; "PDF Al" shows for a number above 0.
    // `satirlar` may be null (nothing loaded): no rows.
    void Doldur(ClientDataSet *satirlar, qint32 sanalPosSirano);
    void EnIyile();
    // "PDF Al": downloads the receipt in the background into the documents folder and opens it.
    void belgeyazClick();
    bool indiriliyor() const { return m_indiriliyor; }

    ClientDataSet *TAH;
    GridView *cxGrid2;
    QPushButton *Kapat, *Button2, *belgeyaz;
    BusyIndicator *gifbelge;
    qint32 sirano = 0;

Q_SIGNALS:
    // A receipt download has ended and its message, if any, is answered; `yol` is the file opened
    // (empty when none).
    void BelgeBitti(const QString &yol);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Oturum *m_oturum;
    bool m_indiriliyor = false;
};

// The receipt of virtual-POS record `sirano` in the documents folder: "sanalposodeme<n>.pdf".
// Empty when there is no documents folder.
QString SanalPosMakbuzYolu(qint32 sirano);

// What became of a receipt download.
using MakbuzSonucu = BelgeSonucu;

// Steps of "PDF Al" that need no window, on any thread (BelgeIndirKaydet): the old file goes
// first, then only a whole stream is written.
MakbuzSonucu SanalPosMakbuzuKaydet(const QString &yol, const std::function<QByteArray(qint64 &boy)> &indir);

// The warning shown for a download that did not end in a file (empty for Tamam). A short or
// mismatched answer, or a file that cannot be written, is told to the user: nothing opening after
// "PDF Al" without a word would leave them guessing whether it worked.
QString MakbuzUyarisi(const MakbuzSonucu &s);
