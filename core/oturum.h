#pragma once

#include "remote/baglantiu.h"
#include "remote/connection.h"

#include <QObject>

#include <memory>

class QWidget;

// The one session of the running program: the session record `sbilgi`, the connection settings
// `bagc`, and the signals every window may listen to. The main window owns it for the whole run;
// windows and tabs get it handed in and never reach for the main window.
//
// Thread contract: an object of the user-interface thread. `sbilgi` is written only there (the
// sign-in's result, the desk's customer choice). Server calls never use `bagc` itself: a call
// takes baglanti(), a fresh unopened clone, and kopya(), a copy of the record, onto its worker.
// The sign-in's token lives in the settings of `bagc`, so every clone carries it; the process end
// (Sonlandir) ends it on the server.
class Oturum : public QObject
{
    Q_OBJECT
public:
    explicit Oturum(QObject *parent = nullptr);
    ~Oturum() override;

    TSonucBilgisi &sbilgi() { return m_sbilgi; }
    const TSonucBilgisi &sbilgi() const { return m_sbilgi; }
    DSConnection &bagc() { return m_bagc; }
    const DSConnection &bagc() const { return m_bagc; }

    // A new, unopened connection with the settings of `bagc`, for one background call.
    std::unique_ptr<DSConnection> baglanti() const { return m_bagc.clone(); }
    // A copy of the session record, for a server method that consumes its record argument.
    std::unique_ptr<TSonucBilgisi> kopya() const { return OturumKopyasi(m_sbilgi); }

    // The sign-in succeeded: every call from now on carries `token`, and the process end ends it.
    void oturumAcildi(const QString &token);
    QString token() const { return m_bagc.settings().token; }

    // The desk wrote another customer into the session record.
    void cariSecildi()
    {
        ++m_cariNesli;
        Q_EMIT CariDegisti();
    }
    // Counts the customer choices: work started for one customer compares it when its answer
    // arrives and drops the answer when another customer was chosen meanwhile.
    int cariNesli() const { return m_cariNesli; }
    // A window without access to the account windows (the desk) asks for the outstanding order
    // balances of customer `carino`, shown modally over `sahip`; returns when they are closed.
    void bakiyeleriGoster(QWidget *sahip, qint32 carino) { Q_EMIT BakiyelerIstendi(sahip, carino); }

    // Background calls of windows that wait for them (see SunucuIsi); the frame refuses
    // conflicting input while any runs.
    int bekleyenIsler() const { return m_bekleyen; }
    void isBasladi();
    void isBitti();

Q_SIGNALS:
    void CariDegisti();
    void BakiyelerIstendi(QWidget *sahip, qint32 carino);
    void mesgulDegisti(bool mesgul);

private:
    TSonucBilgisi m_sbilgi;
    DSConnection m_bagc;
    int m_bekleyen = 0;
    int m_cariNesli = 0;
};
