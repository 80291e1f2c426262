/*
 * Reads and writes the login's remembered settings in a small INI-style file with hand-written
 * parsing. satirlar loads the lines, bolumBasligi and anahtarDeger parse section headers and
 * key=value lines, and yazilacakDeger quotes values whose blanks or quotes would otherwise be
 * lost. oku takes the known keys from the "kullanici" section. kaydet rewrites the file line by
 * line, replacing those keys in place, and saves it atomically with owner-only rights.
 */
#include "app/girisayarlari.h"

#include "core/istasyon.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

const QString kBolum = u"kullanici"_s;

// Blanks inside the brackets are trimmed, so "[ kullanici ]" names "kullanici".
bool bolumBasligi(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'[') || !t.endsWith(u']'))
        return false;
    *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

// key=value with blanks around both trimmed; a value written in double quotes keeps its blanks.
bool anahtarDeger(const QString &line, QString *key, QString *value)
{
    const qsizetype eq = line.indexOf(u'=');
    // eq <= 0 rejects lines without '=' as well as lines that start with it.
    if (eq <= 0)
        return false;
    *key = line.left(eq).trimmed();
    QString v = line.mid(eq + 1).trimmed();
    if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"'))
        v = v.mid(1, v.size() - 2);
    *value = v;
    return !key->isEmpty();
}

QString yazilacakDeger(const QString &v)
{
    // Example: " ab" is written as "\" ab\"" so its blank survives the trim, and "\"x\"" is
    // written as "\"\"x\"\"", which oku reads back as "\"x\"".
    if (v != v.trimmed() || (v.startsWith(u'"') && v.endsWith(u'"') && v.size() >= 2))
        return u'"' + v + u'"';
    return v;
}

QStringList satirlar(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    // The byte-order mark is dropped so that a header on the first line still parses.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(u"\r\n"_s, u"\n"_s);
    QStringList lines = text.split(u'\n');
    // A final newline would leave an empty last entry, and kaydet would copy it into the file as a
    // blank line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

QString GirisAyarlari::dosyaYolu()
{
    return UygulamaKlasoru() + u"/ayar.ini"_s;
}

std::optional<GirisAyarlari> GirisAyarlari::oku(const QString &path)
{
    if (!QFile::exists(path))
        return std::nullopt;
    // A file an older version left readable by others is narrowed before its password is read.
    const QFileDevice::Permissions sahip = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Any bit beyond the owner's and the user's read and write (group, others or execute) makes
    // the file owner read-write only.
    if (QFile::permissions(path) & ~(sahip | QFileDevice::ReadUser | QFileDevice::WriteUser))
        QFile::setPermissions(path, sahip);
    GirisAyarlari ayar;
    QString bolum;
    for (const QString &line : satirlar(path)) {
        QString key, value;
        if (bolumBasligi(line, &bolum))
            continue;
        // Lines before the first header have an empty section and are skipped, as are lines in
        // other sections; a key given twice keeps its last value.
        if (bolum.compare(kBolum, Qt::CaseInsensitive) != 0 || !anahtarDeger(line, &key, &value))
            continue;
        if (key.compare(u"isim"_s, Qt::CaseInsensitive) == 0)
            ayar.isim = value;
        else if (key.compare(u"sifre"_s, Qt::CaseInsensitive) == 0)
            ayar.sifre = value;
        else if (key.compare(u"hatırla"_s, Qt::CaseInsensitive) == 0)
            ayar.hatirla = value.trimmed() != u"0"_s && value.compare(u"false"_s, Qt::CaseInsensitive) != 0;
    }
    return ayar;
}

bool GirisAyarlari::kaydet(const QString &path, const GirisAyarlari &ayar)
{
    const QList<std::pair<QString, QString>> yeni{
        {u"isim"_s, yazilacakDeger(ayar.isim)},
        {u"sifre"_s, yazilacakDeger(ayar.sifre)},
        {u"hatırla"_s, ayar.hatirla ? u"1"_s : u"0"_s},
    };
    QStringList out;
    // kalan holds the keys not yet written; each one is written once at most.
    QStringList kalan{yeni[0].first, yeni[1].first, yeni[2].first};
    bool bolumVar = false;
    QString bolum;
    auto eksikleriYaz = [&] {
        for (const auto &[k, v] : yeni) {
            if (kalan.contains(k))
                out << k + u'=' + v;
        }
        kalan.clear();
    };
    for (const QString &line : satirlar(path)) {
        QString name;
        if (bolumBasligi(line, &name)) {
            // When the section ends, its missing keys are written before the next header.
            if (bolum.compare(kBolum, Qt::CaseInsensitive) == 0)
                eksikleriYaz();
            bolum = name;
            bolumVar = bolumVar || bolum.compare(kBolum, Qt::CaseInsensitive) == 0;
            out << line;
            continue;
        }
        QString key, value;
        if (bolum.compare(kBolum, Qt::CaseInsensitive) == 0 && anahtarDeger(line, &key, &value)) {
            bool degisti = false;
            for (const auto &[k, v] : yeni) {
                if (key.compare(k, Qt::CaseInsensitive) == 0) {
                    // Only the first occurrence of a key takes the new value; later duplicates are
                    // dropped.
                    if (kalan.contains(k))
                        out << k + u'=' + v;
                    kalan.removeAll(k);
                    degisti = true;
                }
            }
            if (degisti)
                continue;
        }
        out << line;
    }
    if (bolum.compare(kBolum, Qt::CaseInsensitive) == 0)
        eksikleriYaz();
    // Without a "kullanici" section, one is appended at the end with all three keys.
    if (!bolumVar) {
        out << u'[' + kBolum + u']';
        eksikleriYaz();
    }

    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write((out.join(u"\r\n"_s) + u"\r\n"_s).toUtf8());
    // The rights are set on the temporary file before the commit and again on the final path;
    // false is returned if the open, the commit or that last change fails.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return f.commit() && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
