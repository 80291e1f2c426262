/*
 * Downloads the setup from the download host and runs it only when its size and SHA-256 match what
 * the server published. showEvent starts indir once, after the first paint. indir sends the GET,
 * ilerleme updates the labels and cuts off a transfer that grows too large, and bitti decodes the
 * body, checks it, writes it, reads it back, checks it again and starts it. Every path ends in
 * hata or bitir, and bitir calls Sonlandir. reject sends closing through bitir as well, and
 * m_bitti lets the final QDialog::reject pass.
 */
#include "app/dosyaindir.h"

#include "core/istasyon.h"
#include "core/sonlandir.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

// A function-local static shared by every window; while it is empty, varsayilanBaslatici is used.
Tdosyaindir::Baslatici &baslatici()
{
    static Tdosyaindir::Baslatici b;
    return b;
}

bool varsayilanBaslatici(const QString &program, const QStringList &args)
{
    return QProcess::startDetached(program, args);
}

} // namespace

Tdosyaindir::Tdosyaindir(QWidget *owner, int sunucuVersiyonu, const QUrl &indirmeSunucusu,
                         std::optional<remote::KurulumOzeti> beklenen)
    : QDialog(owner), m_beklenen(std::move(beklenen))
{
    setObjectName(u"dosyaindir"_s);
    setWindowTitle(u"Dosya İndir"_s);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setFixedSize(543, 309);

    m_mesaj = new QLabel(this);
    m_mesaj->setObjectName(u"sLabel1"_s);
    m_mesaj->setAlignment(Qt::AlignCenter);
    QFont f = m_mesaj->font();
    f.setPixelSize(27);
    m_mesaj->setFont(f);
    m_mesaj->setText(u"Telmora Otomotiv B2B Programının\r\nYeni versiyonu indirilecektir\r\nLütfen Bekleyiniz...!\r\nVersion: "_s
                     + QString::number(sunucuVersiyonu) + u"-3"_s);

    m_bilgi = new QLabel(this);
    m_bilgi->setObjectName(u"bilgi"_s);
    m_ilerleme = new QProgressBar(this);
    m_ilerleme->setObjectName(u"ProgressBar1"_s);
    m_ilerleme->setValue(0);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(m_mesaj, 1);
    lay->addWidget(m_bilgi);
    lay->addWidget(m_ilerleme);

    m_nam = new QNetworkAccessManager(this);
    m_nam->setObjectName(u"NetHTTPClient1"_s);
    m_nam->setCookieJar(nullptr);

    m_adres = indirmeSunucusu;
    QString yol = m_adres.path();
    if (yol.endsWith(u'/'))
        yol.chop(1);
    // The trailing slash is chopped first, so a root path of "/dl/" or of "/dl" gives the same
    // "/dl/exe/…" address.
    m_adres.setPath(yol + u"/exe/TelmoraSetup.exe"_s);
}

Tdosyaindir::~Tdosyaindir() = default;

QString Tdosyaindir::hedefYol() const
{
    return IndirmeKlasoru() + u"/TelmoraSetup.exe"_s;
}

void Tdosyaindir::setBaslatici(Baslatici b)
{
    baslatici() = std::move(b);
}

QString Tdosyaindir::ilerlemeMetni(qint64 alinan, qint64 uzunluk, const QLocale &locale)
{
    QLocale loc = locale;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    // Example in the C locale: 524288 of 1048576 bytes gives "Bilgi: %50.00  İndirilen: 0.50/1.00
    // Mb". uzunluk must be above zero, which ilerleme checks before calling this.
    const double p = double(alinan) / double(uzunluk) * 100.0;
    const double mb = 1024.0 * 1024.0;
    return u"Bilgi: %"_s + loc.toString(p, 'f', 2) + u"  İndirilen: "_s + loc.toString(alinan / mb, 'f', 2)
        + u'/' + loc.toString(uzunluk / mb, 'f', 2) + u" Mb"_s;
}

QString Tdosyaindir::dogrula(const QByteArray &kurulum, const std::optional<remote::KurulumOzeti> &beklenen)
{
    // The checks run from cheapest to dearest: nothing published, then size, then digest. A
    // mismatch returns its reason and skips the later checks.
    if (!beklenen)
        return u"Sunucu kurulum dosyasının boyutunu ve SHA-256 özetini bildirmedi. Kurulum başlatılmadı."_s;
    if (kurulum.size() != beklenen->boyut)
        return u"İndirilen kurulum dosyasının boyutu (%1 bayt) sunucunun bildirdiğinden (%2 bayt) farklı. "
               "Dosya silindi, kurulum başlatılmadı."_s.arg(kurulum.size()).arg(beklenen->boyut);
    if (remote::KurulumOzeti::hesapla(kurulum).sha256 != beklenen->sha256)
        return u"İndirilen kurulum dosyasının SHA-256 özeti sunucunun bildirdiğinden farklı. "
               "Dosya silindi, kurulum başlatılmadı."_s;
    return {};
}

QByteArray Tdosyaindir::icerikCoz(const QByteArray &govde, const QByteArray &kodlama, bool *ok, qint64 enFazla)
{
    *ok = true;
    // The header is normalised, so " GZIP " counts as "gzip"; any other coding, for example "br",
    // sets *ok to false.
    const QByteArray k = kodlama.trimmed().toLower();
    if (k.isEmpty() || k == "identity")
        return govde;
    if (k != "gzip" && k != "x-gzip" && k != "deflate") {
        *ok = false;
        return {};
    }
    // 15 + 32: zlib or gzip header, detected; raw deflate (what some servers send as "deflate")
    // is tried next with -15.
    for (int pencere : {15 + 32, -15}) {
        z_stream zs{};
        if (inflateInit2(&zs, pencere) != Z_OK)
            break;
        QByteArray out;
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(govde.constData()));
        zs.avail_in = uInt(govde.size());
        // 64 KiB of output per pass; each pass appends only the bytes inflate actually produced.
        char buf[64 * 1024];
        int rc = Z_OK;
        while (rc == Z_OK) {
            zs.next_out = reinterpret_cast<Bytef *>(buf);
            zs.avail_out = sizeof buf;
            rc = inflate(&zs, Z_NO_FLUSH);
            out.append(buf, qsizetype(sizeof buf - zs.avail_out));
            // Z_BUF_ERROR with no input left means the body ended before the stream did; rc is
            // then not Z_STREAM_END, so the next window is tried.
            if (rc == Z_BUF_ERROR && zs.avail_in == 0)
                break;
            if (enFazla >= 0 && out.size() > enFazla) {
                // Enough to tell that it is not the published setup; a body that inflates without
                // end must not fill the memory.
                inflateEnd(&zs);
                // The partial output is returned with *ok still true. bitti passes the published
                // size as enFazla, so this output is larger than that size and dogrula's size
                // check rejects it.
                return out;
            }
        }
        inflateEnd(&zs);
        // A stream that fails in the first pass (for example raw deflate, which has no header to
        // detect) is decoded again in the second pass; if both passes fail, *ok is set to false.
        if (rc == Z_STREAM_END)
            return out;
    }
    *ok = false;
    return {};
}

void Tdosyaindir::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_basladi keeps a second show of the window from starting a second download.
    if (m_basladi)
        return;
    m_basladi = true;
    // Let the window paint once before the download starts.
    QTimer::singleShot(0, this, &Tdosyaindir::indir);
}

void Tdosyaindir::indir()
{
    const QString hedef = hedefYol();
    // Any earlier setup is removed first, so a failed run leaves no setup file on disk.
    if (QFile::exists(hedef))
        QFile::remove(hedef);
    // With nothing published, no request is sent; dogrula with an empty body returns the
    // nothing-published reason.
    if (!m_beklenen) {
        hata(dogrula({}, m_beklenen));
        return;
    }

    QNetworkRequest req(m_adres);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // With manual cookie control, no cookies are loaded or saved for this request.
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Qt aborts the reply when no bytes move for 60 s.
    req.setTransferTimeout(60000);
    req.setRawHeader("Accept",
                     "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,image/apng,*/*;q=0.8");
    // When Accept-Encoding is set by hand, Qt leaves the body compressed, so bitti decodes it with
    // icerikCoz.
    req.setRawHeader("Accept-Encoding", "gzip, deflate");
    req.setRawHeader("Accept-Language", "en-US,tr-TR;q=0.8,tr;q=0.6,en;q=0.4");
    req.setRawHeader("User-Agent",
                     "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                     "Chrome/60.0.3112.32 Safari/537.36");
    m_reply = m_nam->get(req);
    m_reply->setObjectName(u"NetHTTPRequest1"_s);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &Tdosyaindir::ilerleme);
    connect(m_reply, &QNetworkReply::finished, this, &Tdosyaindir::bitti);
}

void Tdosyaindir::ilerleme(qint64 alinan, qint64 uzunluk)
{
    // A compressed body may be a little larger than what it holds; beyond that margin it cannot be
    // the published setup.
    const qint64 sinir = m_beklenen->boyut + m_beklenen->boyut / 16 + 64 * 1024;
    if (m_reply && (alinan > sinir || uzunluk > sinir)) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        // Disconnecting before abort keeps the finished signal that abort emits from reaching
        // bitti.
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
        hata(u"İndirilen kurulum dosyası sunucunun bildirdiği boyuttan (%1 bayt) büyük. "
             "İndirme durduruldu, kurulum başlatılmadı."_s.arg(m_beklenen->boyut));
        return;
    }
    // uzunluk is -1 while the length is unknown; skipping that case also keeps ilerlemeMetni from
    // dividing by zero.
    if (uzunluk <= 0)
        return;
    m_bilgi->setText(ilerlemeMetni(alinan, uzunluk));
    // Both values are clamped to int because QProgressBar works with int.
    m_ilerleme->setMaximum(int(qMin<qint64>(uzunluk, INT_MAX)));
    m_ilerleme->setValue(int(qMin<qint64>(alinan, INT_MAX)));
}

void Tdosyaindir::bitti()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    // deleteLater defers the deletion to the event loop, so the reply can still be read until this
    // method returns.
    reply->deleteLater();

    const int durum = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // durum is 0 when no HTTP status arrived (for example when the connection failed); that case
    // falls through to the error check. A 404 shows "HTTP 404 Not Found".
    if (durum != 0 && (durum < 200 || durum > 299)) {
        hata(u"HTTP "_s + QString::number(durum) + u' '
             + reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        hata(reply->errorString());
        return;
    }
    bool ok = false;
    // The published size caps the decoding, so a body that inflates without end stops soon after
    // that size.
    const QByteArray govde = icerikCoz(reply->readAll(), reply->rawHeader("Content-Encoding"), &ok, m_beklenen->boyut);
    if (!ok) {
        hata(u"İndirilen dosya çözülemedi"_s);
        return;
    }
    if (govde.isEmpty()) {
        hata(u"İndirilen dosya boş"_s);
        return;
    }
    if (const QString neden = dogrula(govde, m_beklenen); !neden.isEmpty()) {
        hata(neden);
        return;
    }

    const QString hedef = hedefYol();
    // Creates the local data folder if it does not exist yet.
    QDir().mkpath(QFileInfo(hedef).absolutePath());
    QFile dosya(hedef);
    // A failed open or a short write removes the partial file, so no setup is left behind.
    if (!dosya.open(QIODevice::WriteOnly | QIODevice::Truncate) || dosya.write(govde) != govde.size()) {
        const QString neden = dosya.errorString();
        dosya.close();
        QFile::remove(hedef);
        hata(neden);
        return;
    }
    dosya.close();
    // The setup is run directly, so it must be executable by its owner.
    dosya.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // What runs is what lies on the disk: checked once more there.
    QByteArray diskte;
    // If the file cannot be read back, diskte stays empty. It then fails the size check, because
    // the published size matched the non-empty body.
    if (dosya.open(QIODevice::ReadOnly))
        diskte = dosya.readAll();
    dosya.close();
    if (const QString neden = dogrula(diskte, m_beklenen); !neden.isEmpty()) {
        QFile::remove(hedef);
        hata(neden);
        return;
    }

    const Baslatici &b = baslatici();
    const QStringList args{u"/silent"_s};
    // A replaced starter (tests) is used when it is set; otherwise QProcess starts the file
    // detached.
    const bool basladiMi = b ? b(hedef, args) : varsayilanBaslatici(hedef, args);
    if (!basladiMi) {
        hata(u"Kurulum başlatılamadı: "_s + hedef);
        return;
    }
    bitir();
}

// m_bitti is set first, so any later reject closes the window directly instead of ending again.
void Tdosyaindir::bitir()
{
    m_bitti = true;
    Sonlandir();
    QDialog::reject();   // reached only where the process-ending function was replaced
}

// Reached through Escape or the title bar. A pending reply is disconnected before the abort so
// that bitti never runs for it.
void Tdosyaindir::reject()
{
    if (m_bitti) {
        QDialog::reject();
        return;
    }
    if (m_reply) {
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    bitir();
}

// The box is modal, and bitir follows it, so every error ends the process once the user confirms.
void Tdosyaindir::hata(const QString &metin)
{
    QMessageBox box(QMessageBox::Critical, windowTitle(), u"Hata Oluştu !\r\nHata: "_s + metin, QMessageBox::NoButton, this);
    box.setObjectName(u"hatakutusu"_s);
    QPushButton *tamam = box.addButton(u"Tamam"_s, QMessageBox::AcceptRole);
    box.setDefaultButton(tamam);
    box.exec();
    bitir();
}
