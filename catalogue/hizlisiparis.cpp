/*
 * Lets the user turn a list of codes and quantities into basket lines. Lines are typed, pasted or
 * read from a file. DosyaYukle puts the file's text into girisMetni. Cozumle parses that text and
 * sends every line to the server in one call. SonucuGoster turns the answer into m_satirlar, one
 * Satir per grid row at the same index, and the user then corrects quantities or picks candidates
 * in the grid. SepeteEkle sends the ready rows. m_calisiyor blocks a second action while a server
 * call runs. m_yaziliyor makes hucreDegisti ignore the cellChanged signals that the code's own
 * writes raise.
 */
#include "catalogue/hizlisiparis.h"

#include "core/mesajgoster.h"
#include "core/oturum.h"
#include "core/sunucuisi.h"
#include "platform/dataset/clientdataset.h"
#include "platform/xls/xlsreader.h"
#include "platform/xls/xlsxreader.h"
#include "remote/servermethods1client.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QStringDecoder>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The file size is compared with this limit before anything is read.
constexpr qint64 enBuyukDosya = 20 * 1024 * 1024;

// The order must match the header labels and the genislik widths in the constructor; kKolonSayisi
// is the column count, 10.
enum Kolon { kSira, kKod, kMiktar, kSonuc, kDurum, kStokKodu, kAdi, kMarka, kNet, kTutar, kKolonSayisi };
constexpr int adayRolu = Qt::UserRole;        // candidate captions of an ambiguous line
constexpr int secimRolu = Qt::UserRole + 1;   // the chosen candidate

// Only a code cell that matches one of these header words and has no valid quantity counts as a
// header. "STOK KODU<tab>MİKTAR" is skipped, but "KOD<tab>5" stays because 5 is a valid quantity.
bool basliktir(const HizliGiris &g)
{
    static const QRegularExpression baslik(u"^(STOK ?KODU?|KOD|KODU|CODE|PARÇA ?NO|URUN ?KODU|ÜRÜN ?KODU)$"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    return baslik.match(g.kod.trimmed()).hasMatch() && !HizliMiktar(g.miktar);
}

// Gives "kod - adi (marka)", or "kod - adi" when marka is empty. The position of each text in the
// combo is the candidate's index in adaylar.
QString adayYazisi(const Thizlisiparis::Aday &a)
{
    return a.kod + u" - "_s + a.adi + (a.marka.isEmpty() ? QString() : u" ("_s + a.marka + u')');
}

// The candidates of an ambiguous line in a drop-down list.
class AdayDelegesi : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Returning no editor when the cell carries no candidate list means no edit starts there.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        const QStringList adaylar = i.data(adayRolu).toStringList();
        if (adaylar.isEmpty())
            return nullptr;
        auto *c = new QComboBox(parent);
        c->setObjectName(u"adaySecimi"_s);
        c->addItems(adaylar);
        Q_UNUSED(o);
        return c;
    }
    void setEditorData(QWidget *editor, const QModelIndex &i) const override
    {
        auto *c = static_cast<QComboBox *>(editor);
        // secimRolu is -1 while nothing is chosen, so the combo opens on the first candidate.
        c->setCurrentIndex(std::max(0, i.data(secimRolu).toInt()));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *m, const QModelIndex &i) const override
    {
        // Only the index is stored; the resulting cellChanged lets hucreDegisti take the choice,
        // and satiriYaz rewrites the cell's text afterwards.
        m->setData(i, static_cast<QComboBox *>(editor)->currentIndex(), secimRolu);
    }
};

// Splits one line at ayirici, except inside double quotes; the quotes are dropped and a doubled
// quote inside quotes yields one quote. With ';', the line "a;b";"x""y";3 gives [a;b, x"y, 3]. An
// unclosed quote keeps the rest of the line in one field.
QStringList csvAlanlari(const QString &satir, QChar ayirici)
{
    QStringList alanlar;
    QString alan;
    bool tirnakta = false;
    for (qsizetype i = 0; i < satir.size(); ++i) {
        const QChar c = satir[i];
        if (tirnakta) {
            if (c == u'"' && i + 1 < satir.size() && satir[i + 1] == u'"')
                alan += c, ++i;
            else if (c == u'"')
                tirnakta = false;
            else
                alan += c;
        } else if (c == u'"') {
            tirnakta = true;
        } else if (c == ayirici) {
            alanlar << alan;
            alan.clear();
        } else {
            alan += c;
        }
    }
    // The last field is appended after the loop, so a trailing separator adds an empty field and
    // an empty line yields [""].
    alanlar << alan;
    return alanlar;
}

} // namespace

// Example: "2,5" gives 2.5. "0", "-3", "abc", "inf" and "2000000" give nullopt, and so does
// "1.000,5", which becomes "1.000.5".
std::optional<double> HizliMiktar(const QString &metin)
{
    QString t = metin.trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v <= 0 || v > 1000000)
        return std::nullopt;
    return v;
}

QList<HizliGiris> HizliSiparisAyristir(const QString &metin)
{
    QList<HizliGiris> out;
    // Any of CRLF, CR or LF ends a line; blank lines stay in the list so n + 1 is the line's
    // number in the text.
    const QStringList satirlar = metin.split(QRegularExpression(u"\r\n|\r|\n"_s));
    static const QRegularExpression ayirici(u"[\t;]"_s);
    static const QRegularExpression bosluk(u"\\s+"_s);
    for (int n = 0; n < satirlar.size(); ++n) {
        const QString satir = satirlar[n].trimmed();
        if (satir.isEmpty())
            continue;
        QStringList alanlar;
        // Empty fields between separators are dropped, so "KOD;;5" gives [KOD, 5]; only the first
        // and last fields are used later.
        if (satir.contains(ayirici)) {
            for (const QString &a : satir.split(ayirici))
                if (!a.trimmed().isEmpty())
                    alanlar << a.trimmed();
        } else {
            // Without separators, all words but the last form the code: "1K0 698 151 2" gives code
            // "1K0 698 151" and quantity "2". Two words stay as code and quantity, and a single
            // word is a code alone.
            alanlar = satir.split(bosluk, Qt::SkipEmptyParts);
            if (alanlar.size() > 2)
                alanlar = QStringList{alanlar.mid(0, alanlar.size() - 1).join(u' '), alanlar.last()};
        }
        if (alanlar.isEmpty())
            continue;
        HizliGiris g;
        g.kod = alanlar.first();
        // A line with one field, such as "ABC;", orders 1.
        g.miktar = alanlar.size() > 1 ? alanlar.last() : u"1"_s;
        g.satir = n + 1;
        // The header test applies only while nothing has been kept, so it also catches a header
        // that follows blank lines.
        if (out.isEmpty() && basliktir(g))
            continue;
        out << g;
    }
    return out;
}

std::optional<QString> HizliSiparisDosyasi(const QString &yol, QString *hata)
{
    // *hata is set only when the caller passed a pointer.
    auto hatali = [&](const QString &neden) -> std::optional<QString> {
        if (hata)
            *hata = neden;
        return std::nullopt;
    };
    const QFileInfo bilgi(yol);
    const QString uzanti = bilgi.suffix().toLower();
    if (!bilgi.isFile())
        return hatali(u"Dosya bulunamadı: "_s + bilgi.fileName());
    if (bilgi.size() > enBuyukDosya)
        return hatali(u"Dosya çok büyük (en fazla 20 MB)."_s);
    QList<QStringList> satirlar;
    // The reader is chosen by the file extension alone.
    if (uzanti == u"xlsx") {
        QString neden;
        const std::optional<QList<QStringList>> s = xlsxIlkSayfa(yol, &neden, hizliSiparisEnFazla + 10);
        if (!s)
            return hatali(neden);
        satirlar = *s;
    } else if (uzanti == u"xls") {
        QString neden;
        const std::optional<QList<QStringList>> s = xlsIlkSayfa(yol, &neden, hizliSiparisEnFazla + 10);
        if (!s)
            return hatali(neden);
        satirlar = *s;
    } else if (uzanti == u"csv" || uzanti == u"txt") {
        QFile f(yol);
        if (!f.open(QIODevice::ReadOnly))
            return hatali(u"Dosya açılamadı: "_s + f.errorString());
        const QByteArray veri = f.readAll();
        // UTF-8 is tried first. After any decoding error the whole byte array is decoded again as
        // Windows-1254, or as Latin-1 if that codec is not available.
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString metin = utf8.decode(veri);
        if (utf8.hasError()) {
            QStringDecoder tr("windows-1254");
            metin = tr.isValid() ? tr.decode(veri) : QString::fromLatin1(veri);
        }
        // A NUL character is taken as a sign that the content is not text.
        if (metin.contains(QChar(0)))
            return hatali(u"Dosya metin (.csv) dosyası değil."_s);
        const QStringList ham = metin.split(QRegularExpression(u"\r\n|\r|\n"_s));
        // One separator is chosen for the whole file: tab if any tab occurs, else ';' if any
        // occurs, else ','.
        const QChar ayirici = metin.contains(u'\t') ? u'\t' : metin.contains(u';') ? u';' : u',';
        for (const QString &s : ham)
            satirlar << csvAlanlari(s, ayirici);
    } else {
        return hatali(u"Bu dosya türü açılamıyor. .xls, .xlsx ya da .csv dosyası seçiniz."_s);
    }
    QStringList metin;
    // Fields are taken by copy so they can be cleaned. Removing tabs and semicolons keeps the
    // joined line splitting back into these same fields in HizliSiparisAyristir; a field "A;B"
    // becomes "AB".
    for (QStringList alanlar : satirlar) {
        for (QString &a : alanlar)
            a = a.simplified().remove(u'\t').remove(u';');
        metin << alanlar.join(u'\t');
    }
    // Only trailing blank lines are removed; inner ones stay so that line numbers still match the
    // file's rows.
    while (!metin.isEmpty() && metin.last().trimmed().isEmpty())
        metin.removeLast();
    // The text is parsed here only to reject a file with no usable line; Cozumle parses it again.
    if (HizliSiparisAyristir(metin.join(u'\n')).isEmpty())
        return hatali(u"Dosyada kod ve miktar satırı bulunamadı."_s);
    return metin.join(u'\n');
}

Thizlisiparis::Thizlisiparis(Oturum *oturum, QWidget *parent) : QDialog(parent), m_oturum(oturum)
{
    setObjectName(u"hizlisiparis"_s);
    setWindowTitle(u"Hızlı Sipariş"_s);
    resize(1040, 660);

    auto *aciklama = new QLabel(u"Her satıra bir kod ve miktar yazınız ya da yapıştırınız (boşluk, sekme veya noktalı virgülle "
                                "ayrılmış; Excel'den kopyalanan sütunlar olur). Kod; stok kodu, üretici kodu ya da OEM numarası "
                                "olabilir."_s,
                                this);
    aciklama->setObjectName(u"aciklama"_s);
    aciklama->setWordWrap(true);
    girisMetni = new QPlainTextEdit(this);
    girisMetni->setObjectName(u"girisMetni"_s);
    // Tab is typed into the text, so tab-separated columns can be written by hand as well as
    // pasted.
    girisMetni->setTabChangesFocus(false);
    girisMetni->setPlaceholderText(u"1K0 698 151 2\nTRW-GDB1550;4"_s);
    girisMetni->setMaximumHeight(150);
    aciklama->setBuddy(girisMetni);

    dosyaAc = new QPushButton(u"&Dosya Aç..."_s, this);
    dosyaAc->setObjectName(u"dosyaAc"_s);
    cozumle = new QPushButton(u"Çö&zümle"_s, this);
    cozumle->setObjectName(u"cozumle"_s);
    cozumle->setToolTip(u"Ctrl+Enter"_s);
    mesgulYazi = new QLabel(u"Çözümleniyor, lütfen bekleyiniz..."_s, this);
    mesgulYazi->setObjectName(u"mesgulYazi"_s);
    mesgulYazi->hide();

    sonucGridi = new QTableWidget(0, kKolonSayisi, this);
    sonucGridi->setObjectName(u"sonucGridi"_s);
    sonucGridi->setHorizontalHeaderLabels({u"Sıra"_s, u"Kod"_s, u"Miktar"_s, u"Sonuç"_s, u"Durum"_s, u"Stok Kodu"_s,
                                          u"Adı"_s, u"Marka"_s, u"Net Fiyat"_s, u"Tutar"_s});
    sonucGridi->setSelectionBehavior(QAbstractItemView::SelectRows);
    sonucGridi->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing starts an edit, but only on items given ItemIsEditable by satiriYaz: Miktar, and Stok
    // Kodu on ambiguous lines.
    sonucGridi->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                | QAbstractItemView::AnyKeyPressed);
    sonucGridi->setItemDelegateForColumn(kStokKodu, new AdayDelegesi(sonucGridi));
    sonucGridi->verticalHeader()->hide();
    sonucGridi->verticalHeader()->setDefaultSectionSize(24);
    sonucGridi->setIconSize({16, 16});
    QHeaderView *h = sonucGridi->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setSectionResizeMode(kAdi, QHeaderView::Stretch);
    // The widths are in Kolon order; Adı stretches, so its entry is not applied.
    const int genislik[kKolonSayisi] = {45, 150, 70, 150, 50, 190, 200, 100, 90, 100};
    for (int k = 0; k < kKolonSayisi; ++k)
        if (k != kAdi)
            sonucGridi->setColumnWidth(k, genislik[k]);

    ozetYazi = new QLabel(this);
    ozetYazi->setObjectName(u"ozetYazi"_s);
    satirSil = new QPushButton(u"Satırı &Sil"_s, this);
    satirSil->setObjectName(u"satirSil"_s);
    sepeteEkle = new QPushButton(u"Sepete &Ekle"_s, this);
    sepeteEkle->setObjectName(u"sepeteEkle"_s);
    kapat = new QPushButton(u"&Kapat"_s, this);
    kapat->setObjectName(u"kapat"_s);
    // No button becomes the default, so Enter in the text or the grid presses nothing.
    for (QPushButton *b : {dosyaAc, cozumle, satirSil, sepeteEkle, kapat})
        b->setAutoDefault(false);

    auto *ust = new QHBoxLayout;
    ust->addWidget(dosyaAc);
    ust->addWidget(cozumle);
    ust->addWidget(mesgulYazi);
    ust->addStretch();
    auto *alt = new QHBoxLayout;
    alt->addWidget(ozetYazi, 1);
    alt->addWidget(satirSil);
    alt->addWidget(sepeteEkle);
    alt->addWidget(kapat);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(aciklama);
    lay->addWidget(girisMetni);
    lay->addLayout(ust);
    lay->addWidget(sonucGridi, 1);
    lay->addLayout(alt);

    connect(cozumle, &QPushButton::clicked, this, &Thizlisiparis::Cozumle);
    // Both Ctrl+Return and keypad Ctrl+Enter resolve; plain Enter stays a line break in the text.
    for (int tus : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *kisayol = new QShortcut(QKeySequence(Qt::CTRL | tus), this);
        connect(kisayol, &QShortcut::activated, this, &Thizlisiparis::Cozumle);
    }
    connect(sepeteEkle, &QPushButton::clicked, this, &Thizlisiparis::SepeteEkle);
    connect(satirSil, &QPushButton::clicked, this, &Thizlisiparis::seciliSatiriSil);
    connect(kapat, &QPushButton::clicked, this, &QDialog::reject);
    connect(dosyaAc, &QPushButton::clicked, this, [this] {
        const QString yol = QFileDialog::getOpenFileName(this, u"Sipariş Listesi Aç"_s, QString(),
                                                         u"Sipariş listeleri (*.xlsx *.csv *.txt *.xls);;Tüm dosyalar (*)"_s);
        if (!yol.isEmpty())
            DosyaYukle(yol);
    });
    // cellChanged also fires for every setItem, which is why code that writes cells raises
    // m_yaziliyor.
    connect(sonucGridi, &QTableWidget::cellChanged, this, &Thizlisiparis::hucreDegisti);
    // With no rows yet this shows "Çözümlenmiş satır yok." and disables both buttons.
    ozetiYaz();
    girisMetni->setFocus();
}

void Thizlisiparis::keyPressEvent(QKeyEvent *e)
{
    // Delete removes the current row only when the grid itself has focus.
    if (e->key() == Qt::Key_Delete && sonucGridi->hasFocus()) {
        seciliSatiriSil();
        return;
    }
    QDialog::keyPressEvent(e);
}

// m_calisiyor is the one busy flag; DosyaYukle, Cozumle, seciliSatiriSil and SepeteEkle do nothing
// while it is set.
void Thizlisiparis::mesgul(bool evet)
{
    m_calisiyor = evet;
    mesgulYazi->setVisible(evet);
}

void Thizlisiparis::DosyaYukle(const QString &yol)
{
    if (m_calisiyor)
        return;
    QString hata;
    const std::optional<QString> metin = HizliSiparisDosyasi(yol, &hata);
    if (!metin) {
        MesajGoster(QFileInfo(yol).fileName() + u" okunamadı.\r\n"_s + hata, MsgKind::Warning, MsgButton::Ok);
        return;
    }
    girisMetni->setPlainText(*metin);
    // Loading a file replaces the typed text and resolves it at once.
    Cozumle();
}

void Thizlisiparis::Cozumle()
{
    if (m_calisiyor)
        return;
    const QList<HizliGiris> girisler = HizliSiparisAyristir(girisMetni->toPlainText());
    if (girisler.isEmpty()) {
        MesajGoster(u"Çözümlenecek satır yok. Her satıra bir kod ve miktar yazınız."_s, MsgKind::Warning, MsgButton::Ok);
        girisMetni->setFocus();
        return;
    }
    // A list over hizliSiparisEnFazla (10000) lines is refused as a whole rather than cut.
    if (girisler.size() > hizliSiparisEnFazla) {
        MesajGoster(u"Bir seferde en fazla "_s + QLocale().toString(hizliSiparisEnFazla) + u" satır çözümlenebilir; listede "_s
                        + QLocale().toString(girisler.size()) + u" satır var."_s,
                    MsgKind::Warning, MsgButton::Ok);
        return;
    }
    // One "code<tab>quantity" line per entry, in girisler order; SonucuGoster treats the answer's
    // SIRA as the 0-based index into this order. The quantity text goes as typed, even when
    // invalid.
    QStringList istek;
    istek.reserve(girisler.size());
    for (const HizliGiris &g : girisler)
        istek << g.kod + u'\t' + g.miktar;
    mesgul(true);
    // Both failure paths must clear the busy flag; otherwise every later action would return at
    // once.
    SunucuIsiAyari ayar;
    ayar.baglanamadi = [this] { mesgul(false); };
    ayar.hatali = [this] { mesgul(false); };
    SunucuIsi(
        *m_oturum, this, this,
        [kopya = std::shared_ptr<TSonucBilgisi>(m_oturum->kopya()), metin = istek.join(u'\n')](TServerMethods1Client &c) {
            return std::shared_ptr<ClientDataSet>(c.HizliSiparisCozumle(OturumKopyasi(*kopya), metin));
        },
        [this, girisler](std::shared_ptr<ClientDataSet> cevap) {
            mesgul(false);
            // A null answer leaves the grid as it was.
            if (cevap)
                SonucuGoster(girisler, *cevap);
            sonucGridi->setFocus();
        },
        std::move(ayar));
}

// Rebuilds all rows from girisler. Each answer row with a positive STOKNO adds one candidate to
// the line its SIRA names. Afterwards the line's result comes only from its candidate count.
void Thizlisiparis::SonucuGoster(const QList<HizliGiris> &girisler, const ClientDataSet &cevap)
{
    QList<Satir> satirlar;
    satirlar.reserve(girisler.size());
    for (const HizliGiris &g : girisler) {
        Satir s;
        s.giris = g;
        s.miktar = HizliMiktar(g.miktar);
        satirlar << s;
    }
    const int fSira = cevap.fieldIndex(u"SIRA"_s), fSonuc = cevap.fieldIndex(u"SONUC"_s),
              fStokno = cevap.fieldIndex(u"STOKNO"_s), fKod = cevap.fieldIndex(u"KOD"_s), fAdi = cevap.fieldIndex(u"ADI"_s),
              fMarka = cevap.fieldIndex(u"MARKA"_s), fBirim = cevap.fieldIndex(u"BIRIM"_s),
              fDurum = cevap.fieldIndex(u"DURUM"_s), fNet = cevap.fieldIndex(u"NETFIYAT"_s);
    // An inactive answer, or one without SIRA, SONUC or STOKNO, adds no candidates, so every line
    // shows as not found.
    if (cevap.isActive() && fSira >= 0 && fSonuc >= 0 && fStokno >= 0) {
        for (int r = 0; r < cevap.rowCount(); ++r) {
            const int i = int(cevap.doubleValue(r, fSira));
            if (i < 0 || i >= satirlar.size())
                continue;
            Satir &s = satirlar[i];
            s.sonuc = int(cevap.doubleValue(r, fSonuc));
            const qint32 stokno = qint32(cevap.doubleValue(r, fStokno));
            // A row with no positive stock number adds no candidate.
            if (stokno <= 0)
                continue;
            Aday a;
            a.stokno = stokno;
            a.kod = fKod >= 0 ? cevap.textValue(r, fKod) : QString();
            a.adi = fAdi >= 0 ? cevap.textValue(r, fAdi) : QString();
            a.marka = fMarka >= 0 ? cevap.textValue(r, fMarka) : QString();
            a.birim = fBirim >= 0 ? cevap.textValue(r, fBirim) : QString();
            a.durum = fDurum >= 0 ? int(cevap.doubleValue(r, fDurum)) : 0;
            a.net = fNet >= 0 ? cevap.doubleValue(r, fNet) : 0;
            s.adaylar << a;
        }
    }
    // This overrides the server's SONUC: no candidates gives 3, one gives 1 with secilen 0, and
    // two or more give 2 with secilen -1 until the user picks.
    for (Satir &s : satirlar) {
        if (s.adaylar.isEmpty())
            s.sonuc = 3;
        else if (s.adaylar.size() == 1)
            s.sonuc = 1;
        else
            s.sonuc = 2;
        s.secilen = s.sonuc == 1 ? 0 : -1;
    }
    m_satirlar = std::move(satirlar);
    // The flag stays up while the grid is refilled, so the cellChanged signals from setItem do not
    // reach hucreDegisti.
    m_yaziliyor = true;
    sonucGridi->setRowCount(int(m_satirlar.size()));
    for (int i = 0; i < m_satirlar.size(); ++i)
        satiriYaz(i);
    m_yaziliyor = false;
    if (!m_satirlar.isEmpty())
        sonucGridi->setCurrentCell(0, kMiktar);
    ozetiYaz();
}

// Replaces every cell of row i with a new item built from m_satirlar[i]. The previous m_yaziliyor
// value is saved and restored, so the method works both inside a full refill and alone after an
// edit.
void Thizlisiparis::satiriYaz(int i)
{
    const bool onceki = m_yaziliyor;
    m_yaziliyor = true;
    const Satir &s = m_satirlar[i];
    const QLocale loc;
    auto hucre = [&](int k, const QString &yazi, bool duzenlenir = false) {
        auto *it = new QTableWidgetItem(yazi);
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (duzenlenir)
            f |= Qt::ItemIsEditable;
        it->setFlags(f);
        if (k == kMiktar || k == kNet || k == kTutar || k == kSira)
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        sonucGridi->setItem(i, k, it);
        return it;
    };
    // a is the chosen candidate; it is null for a not-found line or an unchosen ambiguous one.
    const Aday *a = s.secilen >= 0 && s.secilen < s.adaylar.size() ? &s.adaylar[s.secilen] : nullptr;
    hucre(kSira, QString::number(s.giris.satir));
    hucre(kKod, s.giris.kod);
    hucre(kMiktar, s.giris.miktar, true);
    QString sonuc;
    QColor zemin;
    // The states are checked in the same order that ozetiYaz counts them: not found (red),
    // unchosen (yellow), bad quantity (red), then "Bulundu" or "Seçildi".
    if (s.sonuc == 3) {
        sonuc = u"Bulunamadı"_s;
        zemin = QColor(255, 220, 220);
    } else if (!a) {
        sonuc = u"Seçiniz ("_s + QString::number(s.adaylar.size()) + u" stok)"_s;
        zemin = QColor(255, 243, 205);
    } else if (!s.miktar) {
        sonuc = u"Miktar hatalı"_s;
        zemin = QColor(255, 220, 220);
    } else {
        sonuc = s.sonuc == 2 ? u"Seçildi"_s : u"Bulundu"_s;
    }
    hucre(kSonuc, sonuc);
    QTableWidgetItem *durum = hucre(kDurum, QString());
    if (a)
        durum->setIcon(QIcon(u":/icons/stock-status-"_s + QString::number(std::clamp(a->durum, 0, 5)) + u".svg"_s));
    QStringList adaylar;
    // Only ambiguous lines get the candidate list; it stays after a choice, so the choice can be
    // changed.
    if (s.sonuc == 2)
        for (const Aday &x : s.adaylar)
            adaylar << adayYazisi(x);
    // The cell shows the chosen code, or a prompt on an unchosen ambiguous line; F2 is the
    // EditKeyPressed trigger that opens the combo.
    QTableWidgetItem *stok = hucre(kStokKodu, a ? a->kod : s.sonuc == 2 ? u"Seçmek için F2"_s : QString(), s.sonuc == 2);
    stok->setData(adayRolu, adaylar);
    stok->setData(secimRolu, s.secilen);
    if (s.sonuc == 2)
        stok->setToolTip(u"Birden çok stok bu koda uyuyor: F2 ya da çift tıklama ile seçiniz."_s);
    hucre(kAdi, a ? a->adi : QString());
    hucre(kMarka, a ? a->marka : QString());
    hucre(kNet, a ? loc.toString(a->net, 'f', 2) : QString());
    // Tutar is net price times quantity, for example 12.50 × 4 = 50.00; it is left empty if either
    // is missing.
    hucre(kTutar, a && s.miktar ? loc.toString(a->net * *s.miktar, 'f', 2) : QString());
    // A default QColor is invalid, so rows that need no highlight keep the normal background.
    if (zemin.isValid())
        for (int k = 0; k < kKolonSayisi; ++k)
            sonucGridi->item(i, k)->setBackground(zemin);
    m_yaziliyor = onceki;
}

// Counts each row once, in satiriYaz's order of states, and adds only ready rows to the net total.
// The basket button is enabled only when at least one row is ready.
void Thizlisiparis::ozetiYaz()
{
    int hazir = 0, secim = 0, yok = 0, miktar = 0;
    double tutar = 0;
    for (const Satir &s : m_satirlar) {
        if (s.sonuc == 3)
            ++yok;
        else if (s.secilen < 0)
            ++secim;
        else if (!s.miktar)
            ++miktar;
        else {
            ++hazir;
            tutar += s.adaylar[s.secilen].net * *s.miktar;
        }
    }
    const QLocale loc;
    ozetYazi->setText(m_satirlar.isEmpty()
                          ? u"Çözümlenmiş satır yok."_s
                          : QString::number(m_satirlar.size()) + u" satır: "_s + QString::number(hazir) + u" eklenmeye hazır, "_s
                                + QString::number(secim) + u" seçim bekliyor, "_s + QString::number(yok)
                                + u" bulunamadı, "_s + QString::number(miktar) + u" miktarı hatalı. Net tutar: "_s
                                + loc.toString(tutar, 'f', 2));
    sepeteEkle->setEnabled(hazir > 0);
    satirSil->setEnabled(!m_satirlar.isEmpty());
}

void Thizlisiparis::hucreDegisti(int satir, int kolon)
{
    // Writes made by the code itself are ignored, as are signals for rows that are not in
    // m_satirlar.
    if (m_yaziliyor || satir < 0 || satir >= m_satirlar.size())
        return;
    Satir &s = m_satirlar[satir];
    QTableWidgetItem *it = sonucGridi->item(satir, kolon);
    if (!it)
        return;
    if (kolon == kMiktar) {
        // A bad quantity is still stored, so the row shows "Miktar hatalı" until it is corrected.
        s.giris.miktar = it->text().trimmed();
        s.miktar = HizliMiktar(s.giris.miktar);
    } else if (kolon == kStokKodu && s.sonuc == 2) {
        const int secim = it->data(secimRolu).toInt();
        if (secim >= 0 && secim < s.adaylar.size())
            s.secilen = secim;
    } else {
        return;
    }
    // Rewritten after the edit has finished writing its cell.
    QMetaObject::invokeMethod(this, [this, satir] {
        // The rewrite is skipped if the list has shrunk below this index before the queued call
        // runs.
        if (satir < m_satirlar.size()) {
            satiriYaz(satir);
            ozetiYaz();
        }
    }, Qt::QueuedConnection);
}

void Thizlisiparis::seciliSatiriSil()
{
    // The same index is removed from m_satirlar and from the grid, which keeps the two aligned.
    const int r = sonucGridi->currentRow();
    if (m_calisiyor || r < 0 || r >= m_satirlar.size())
        return;
    m_satirlar.removeAt(r);
    // removeRow raises signals that must not reach hucreDegisti.
    m_yaziliyor = true;
    sonucGridi->removeRow(r);
    m_yaziliyor = false;
    ozetiYaz();
}

// Sends only ready rows, each as "stock number<tab>quantity", after the user confirms. The
// quantity is written with up to 10 significant digits, so 2.5 goes as "2.5" and 4 as "4".
void Thizlisiparis::SepeteEkle()
{
    if (m_calisiyor)
        return;
    QStringList istek;
    QList<int> eklenecek;
    for (int i = 0; i < m_satirlar.size(); ++i) {
        const Satir &s = m_satirlar[i];
        if (!s.hazir())
            continue;
        eklenecek << i;
        istek << QString::number(s.adaylar[s.secilen].stokno) + u'\t' + QString::number(*s.miktar, 'g', 10);
    }
    if (eklenecek.isEmpty()) {
        MesajGoster(u"Sepete eklenecek çözümlenmiş satır yok."_s, MsgKind::Warning, MsgButton::Ok);
        return;
    }
    // kalan is the number of rows that will not be sent; the question names it.
    const qsizetype kalan = m_satirlar.size() - eklenecek.size();
    QString soru = QString::number(eklenecek.size()) + u" satır sepete eklensin mi ?"_s;
    if (kalan > 0)
        soru += u"\r\nÇözümlenmemiş ya da miktarı hatalı "_s + QString::number(kalan) + u" satır eklenmeyecek."_s;
    if (MesajGoster(soru, MsgKind::Confirmation, MsgButton::Yes | MsgButton::No, 0, MsgButton::Yes) != MsgButton::Yes)
        return;
    struct Sonuc {
        qint32 eklenen = 0;
        QString hata;
    };
    m_calisiyor = true;
    SunucuIsiAyari ayar;
    // A connection failure only clears the flag; a server error also tells the user that nothing
    // was added.
    ayar.baglanamadi = [this] { m_calisiyor = false; };
    ayar.hatali = [this] {
        m_calisiyor = false;
        MesajGoster(u"Sepete hiçbir satır eklenmedi."_s, MsgKind::Warning, MsgButton::Ok);
    };
    SunucuIsi(
        *m_oturum, this, this,
        [kopya = std::shared_ptr<TSonucBilgisi>(m_oturum->kopya()), metin = istek.join(u'\n')](TServerMethods1Client &c) {
            Sonuc s;
            // The server returns the number of lines added and fills s.hata with its error text.
            s.eklenen = c.HizliSipariseEkle(OturumKopyasi(*kopya), metin, s.hata);
            return s;
        },
        [this, eklenecek](Sonuc s) {
            // eklenecek is in ascending order and is removed from the back, so each index still
            // points at its row. For example [0, 2, 3] is removed as 3, 2, 0.
            m_calisiyor = false;
            // With nothing added, every row stays for another try.
            if (s.eklenen <= 0) {
                MesajGoster(u"Sepete hiçbir satır eklenmedi."_s + (s.hata.isEmpty() ? QString() : u"\r\n"_s + s.hata),
                            MsgKind::Warning, MsgButton::Ok);
                return;
            }
            Q_EMIT SepetDegisti();
            // What went into the basket leaves the list; what is left waits for correction.
            for (qsizetype k = eklenecek.size() - 1; k >= 0; --k)
                m_satirlar.removeAt(eklenecek[k]);
            m_yaziliyor = true;
            // All rows are rewritten because the remaining ones have moved to new indices.
            sonucGridi->setRowCount(int(m_satirlar.size()));
            for (int i = 0; i < m_satirlar.size(); ++i)
                satiriYaz(i);
            m_yaziliyor = false;
            ozetiYaz();
            MesajGoster(QString::number(s.eklenen) + u" satır sepete eklendi !"_s, MsgKind::Information, MsgButton::Ok);
        },
        std::move(ayar));
}
