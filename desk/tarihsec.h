#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;

// "Tarih Seç": one or two whole days for a report. Both pickers start at today; "Seç" closes with
// the result ok, any other way out cancels. A caller asking for one date hides Label2 and
// DateTimePicker2 (tekTarih).
class Ttarihsec : public QDialog
{
    Q_OBJECT
public:
    explicit Ttarihsec(QWidget *parent = nullptr);

    void tekTarih(bool tek);
    QDate tarih1() const;
    QDate tarih2() const;

    // Asks modally; false when cancelled. With `tek` only `t1` is asked for and `t2` gets the same day.
    static bool Sor(QWidget *parent, bool tek, QDate *t1, QDate *t2);

    QLabel *Label1, *Label2;
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    QPushButton *Button1;   // "Seç"
};

// A date picker of the reports: today, a calendar popup, the user's short date format.
QDateEdit *gunSecici(const QString &ad, QWidget *parent);
