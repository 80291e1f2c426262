#pragma once

#include <QByteArray>
#include <QDialog>
#include <QLocale>
#include <QUrl>

#include "remote/giris.h"

#include <functional>
#include <optional>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;

// The update window: downloads the setup the server expects, saves it in the local data folder,
// starts it with "/silent" and ends the process. The setup is saved and started only when its size
// and SHA-256 are those the server published with the version; a download that grows past the
// published size is cut off. Every outcome ends the process (through the one process-ending
// function); a failed download (network error, non-2xx answer, empty body, size or digest not the
// published ones, nothing published, file not writable) shows "Hata Oluştu !\r\nHata: " with the
// reason, leaves no setup file behind and starts nothing. Closing the window (Escape, the title bar)
// gives up the download and ends the process as well.
class Tdosyaindir : public QDialog
{
    Q_OBJECT
public:
    // Starts a file with arguments, detached; true when it started. Replaceable for tests.
    using Baslatici = std::function<bool(const QString &program, const QStringList &args)>;

    // `Yeni`: `indirmeSunucusu` is the download host's root address; "/exe/TelmoraSetup.exe" is added.
    // `beklenen`: the size and SHA-256 the server published with the version.
    Tdosyaindir(QWidget *owner, int sunucuVersiyonu, const QUrl &indirmeSunucusu,
                std::optional<remote::KurulumOzeti> beklenen);
    ~Tdosyaindir() override;

    QUrl istekAdresi() const { return m_adres; }
    QString hedefYol() const;    // local data folder + "/TelmoraSetup.exe"
    bool basladi() const { return m_basladi; }

    static void setBaslatici(Baslatici baslatici);   // empty restores the default (QProcess)

    // "Bilgi: %45,30  İndirilen: 1,23/2,72 Mb" in the given locale.
    static QString ilerlemeMetni(qint64 alinan, qint64 uzunluk, const QLocale &locale = QLocale());
    // Empty when the setup is the published one, else the user's reason.
    static QString dogrula(const QByteArray &kurulum, const std::optional<remote::KurulumOzeti> &beklenen);
    // The body as the server sent it, decoded when it came gzip- or deflate-encoded; decoding stops
    // soon after `enFazla` bytes (when not negative).
    static QByteArray icerikCoz(const QByteArray &govde, const QByteArray &kodlama, bool *ok, qint64 enFazla = -1);

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void indir();
    void ilerleme(qint64 alinan, qint64 uzunluk);
    void bitti();
    void hata(const QString &metin);
    void bitir();

    QLabel *m_mesaj = nullptr;           // sLabel1
    QLabel *m_bilgi = nullptr;           // bilgi
    QProgressBar *m_ilerleme = nullptr;  // ProgressBar1
    QNetworkAccessManager *m_nam = nullptr;
    QNetworkReply *m_reply = nullptr;
    QUrl m_adres;
    std::optional<remote::KurulumOzeti> m_beklenen;
    bool m_basladi = false;
    bool m_bitti = false;
};
