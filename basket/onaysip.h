#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The seven summary lines of an order, joined by CR LF; every label part is eleven characters wide
// so the colons line up in a fixed-pitch font.
struct SiparisOzeti {
    QString kullanici;
    QString cari;
    QString teslim;
    QString kargoTuru;
    QString tutar;
    QString kargoFirma;
    QString aciklama;
};
QString SiparisOzetiMetni(const SiparisOzeti &o);

// Order confirmation window. It has no behaviour of its own: the basket tab fills Label2 (summary) and
// Label3 (overdue-account warning) and reads the result ("Evet" = Accepted, "Hayır" = Rejected).
class TONAYSIP : public QDialog
{
    Q_OBJECT
public:
    explicit TONAYSIP(QWidget *parent = nullptr);

    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QPushButton *Button1;
    QPushButton *Button2;
};
