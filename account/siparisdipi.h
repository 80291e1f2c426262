#pragma once

#include "remote/toplamkurali.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QVBoxLayout;
class TSiparisDipAyrinti;

// The bottom area of the order detail and of the balances: the order's data ("Sipariş
// Bilgileri"), the customer's message ("Mesajınız:"), the wholesaler's note ("Siparişi Alanın
// Notu:"), the totals ("Tutar") and a column for the window's buttons.
class SiparisDipPaneli : public QWidget
{
    Q_OBJECT
public:
    explicit SiparisDipPaneli(QWidget *parent = nullptr);

    // The footer record's texts. With `saticiNotu`, a seller's note that is not blank follows the
    // wholesaler's note after a separator line and "Satıcı Notu:".
    void DipYaz(const TSiparisDipAyrinti &asagi, bool saticiNotu);
    void DipTemizle();
    // The totals, the grand total with at least two integer digits.
    void ToplamYaz(const Toplamlar &t);

    QLabel *_sipdurun, *_teslimcinsi, *_kargocinsi, *_kargo, *_veren;
    QPlainTextEdit *_sizin, *_bizim;
    QLabel *aratoplaml, *indiriml, *nettutarl, *vergil, *geneltoplaml;
    QVBoxLayout *dugmeler;
};

// The wholesaler's note as the order detail shows it (see SiparisDipPaneli::DipYaz).
QString BizimNotu(const QString &bizimMesaj, const QString &saticiNotu);
