#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QLineEdit;

// Tells a barcode scanner from a person in a line edit. A scanner types the digits of a code a
// few milliseconds apart and ends with Enter; a person is far slower. The reader watches the
// key presses of `kutu` (an event filter, installed after any other so it sees them first): when
// Enter ends a burst of at least `enAzHane` digits, each within `aralikMs` of the one before, and
// the box holds exactly those digits, it takes the Enter and emits Okundu. Anything else passes
// through untouched.
class BarkodOkuyucu : public QObject
{
    Q_OBJECT
public:
    explicit BarkodOkuyucu(QLineEdit *kutu, int aralikMs = 30, int enAzHane = 6);

Q_SIGNALS:
    // The code a scanner typed; the Enter that ended it was taken.
    void Okundu(const QString &kod);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_kutu;
    int m_aralikMs;
    int m_enAzHane;
    QString m_patlama;
    QElapsedTimer m_sonTus;
};
