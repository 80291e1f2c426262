#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class Oturum;
class Tbakiyesiparisler;

// The "Bakiyeler" tab page of the main window: it hosts the outstanding balances window for the
// session's customer, built and loaded each time the tab is shown and let go when it is hidden or
// another customer is chosen. A window let go while one of its dialogs or calls runs is hidden and
// deleted once they have ended, never under them.
class BakiyelerSekmesi : public QWidget
{
    Q_OBJECT
public:
    explicit BakiyelerSekmesi(Oturum *oturum, QWidget *parent = nullptr);

    static QString baslik();

    void sTabbakiyelerShow();
    void sTabbakiyelerHide();
    bool yukleniyor() const;

    Tbakiyesiparisler *benimbakiyesiparisler() const;

Q_SIGNALS:
    // Another customer: the caption's balance was the previous one's.
    void BaslikDegisti(const QString &baslik);

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    void birak();
    void cariDegisti();

    Oturum *m_oturum;
    QPointer<Tbakiyesiparisler> m_pencere;
};
