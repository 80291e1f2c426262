#pragma once

#include <QString>

#include <optional>

// The login's remembered settings: ayar.ini in the per-user program folder, section "kullanici",
// keys "isim", "sifre" and "hatırla" (1 or 0). UTF-8 text; written owner-only because it holds
// the password in plain text (a looser existing file is narrowed when read).
struct GirisAyarlari {
    QString isim;
    QString sifre;
    bool hatirla = true;

    static QString dosyaYolu();   // UygulamaKlasoru() + "/ayar.ini"

    // std::nullopt when the file does not exist; missing keys read as empty / "hatırla" true.
    static std::optional<GirisAyarlari> oku(const QString &path);
    // Creates or updates the file, keeping any other sections and keys it holds.
    static bool kaydet(const QString &path, const GirisAyarlari &ayar);
};
