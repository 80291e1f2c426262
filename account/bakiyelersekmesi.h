#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class Oturum;
class Tbakiyesiparisler;

// The "Bakiyeler" tab page of the main window: it hosts the outstanding balances window for the
// session's customer, built and loaded each time the tab is shown and freed when it is hidden.
class BakiyelerSekmesi : public QWidget
{
    Q_OBJECT
public:
    explicit BakiyelerSekmesi(Oturum *oturum, QWidget *parent = nullptr);

    static QString baslik();

    void sTabbakiyelerShow();
    void sTabbakiyelerHide();
    // Another customer: the window of the previous one goes (and a new one comes when shown).
    void Bosalt();
    bool yukleniyor() const;

    Tbakiyesiparisler *benimbakiyesiparisler() const;

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    Oturum *m_oturum;
    QPointer<Tbakiyesiparisler> m_pencere;
};
