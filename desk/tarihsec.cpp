/*
 * Builds the one-or-two-date dialog as a grid of labelled date pickers with a default "Seç" button
 * that accepts it. Sor makes the dialog on the stack, hides the second row when one date is
 * wanted, and runs it modally. It copies the dates out only on acceptance. While the second picker
 * is hidden, tarih2 reads the first picker, so a one-date caller gets the same day in t1 and t2.
 */
#include "desk/tarihsec.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

using namespace Qt::StringLiterals;

QDateEdit *gunSecici(const QString &ad, QWidget *parent)
{
    auto *d = new QDateEdit(QDate::currentDate(), parent);
    d->setObjectName(ad);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    d->setMinimumWidth(120);
    return d;
}

Ttarihsec::Ttarihsec(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"tarihsec"_s);
    setWindowTitle(u"Tarih Seç"_s);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *lay = new QGridLayout(this);
    lay->setContentsMargins(12, 12, 12, 12);
    lay->setHorizontalSpacing(8);
    Label1 = new QLabel(u"Tarih 1:"_s, this);
    Label1->setObjectName(u"Label1"_s);
    Label2 = new QLabel(u"Tarih 1:"_s, this);
    Label2->setObjectName(u"Label2"_s);
    DateTimePicker1 = gunSecici(u"DateTimePicker1"_s, this);
    DateTimePicker2 = gunSecici(u"DateTimePicker2"_s, this);
    Label1->setBuddy(DateTimePicker1);
    Label2->setBuddy(DateTimePicker2);
    Button1 = new QPushButton(u"Seç"_s, this);
    Button1->setObjectName(u"Button1"_s);
    Button1->setDefault(true);
    lay->addWidget(Label1, 0, 0);
    lay->addWidget(DateTimePicker1, 0, 1);
    lay->addWidget(Label2, 1, 0);
    lay->addWidget(DateTimePicker2, 1, 1);
    lay->addWidget(Button1, 2, 0, 1, 2, Qt::AlignRight);
    // Only this button accepts; closing the window or pressing Escape rejects, and Sor then
    // returns false.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    // Focus given to the dialog moves on to the first picker, so typing starts there.
    setFocusProxy(DateTimePicker1);
}

void Ttarihsec::tekTarih(bool tek)
{
    Label2->setVisible(!tek);
    DateTimePicker2->setVisible(!tek);
    // Shrinks the dialog to the rows still shown after the second row is hidden or shown again.
    adjustSize();
}

QDate Ttarihsec::tarih1() const
{
    return DateTimePicker1->date();
}

QDate Ttarihsec::tarih2() const
{
    // isHidden reflects the explicit hide from tekTarih even before the dialog is shown; isVisible
    // would be false for both pickers at that point.
    return DateTimePicker2->isHidden() ? DateTimePicker1->date() : DateTimePicker2->date();
}

bool Ttarihsec::Sor(QWidget *parent, bool tek, QDate *t1, QDate *t2)
{
    Ttarihsec d(parent);
    d.tekTarih(tek);
    if (d.exec() != QDialog::Accepted)
        return false;
    *t1 = d.tarih1();
    *t2 = d.tarih2();
    return true;
}
