#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

#include <functional>

class QLabel;
class QLineEdit;

// The request form window shown to a workstation the server does not know. Its page (the web
// site's "formmailgonder.aspx") is shown in `sitem`: an embedded browser when the build has one,
// otherwise the page opens in the default browser and `sitem` shows its address. "Kapat" closes
// the window; the login then ends the process.
class Tformistekyeni : public QDialog
{
    Q_OBJECT
public:
    // Opens an address in the default browser; replaceable for tests (empty restores the default).
    using Acici = std::function<void(const QUrl &)>;
    static void setAcici(Acici acici);

    explicit Tformistekyeni(QWidget *owner = nullptr);

    // The web-site root (an http address ending in a slash) followed by
    // "formmailgonder.aspx?carino=0&kullanici= &id=" and the workstation ID, not URL-encoded.
    static QString istekAdresi(const QString &webSitesi, const QString &bilgisayarId);

    void sayfaAc(const QString &adres);
    QString adres() const { return m_adres; }

private:
    QString m_adres;
    QLineEdit *m_adresKutusu = nullptr;
};
