/*
 * Builds the card's grid layout one line at a time: each satir call takes the next layout row and
 * records its caption with its value label, and each ayrac takes a full-width row. goster later
 * finds every value label by its caption, so the captions written in the constructor and in goster
 * must match exactly; deger returns nullptr for any caption that was never added.
 */
#include "desk/carikarti.h"

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/numberformat.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {
QGridLayout *izgara(QWidget *w)
{
    // The cast holds because the constructor installs a QGridLayout on this box before any satir
    // or ayrac call.
    return static_cast<QGridLayout *>(w->layout());
}
} // namespace

CariKarti::CariKarti(QWidget *parent) : QGroupBox(u"Cari Bilgileri"_s, parent)
{
    setObjectName(u"cxGroupBox1"_s);
    auto *lay = new QGridLayout(this);
    lay->setContentsMargins(8, 12, 8, 8);
    lay->setHorizontalSpacing(6);
    lay->setVerticalSpacing(4);
    lay->setColumnStretch(1, 1);

    satir(u"carikodlbl"_s, u"CariKod:"_s);
    satir(u"cariadilbl"_s, u"Cari Adı:"_s);
    satir(u"yetkililbl"_s, u"Yetkili:"_s);
    ayrac(u"Bevel1"_s);
    satir(u"ozelkodlbl"_s, u"Özel Kod:"_s);
    satir(u"anagruplbl"_s, u"Ana Grup:"_s);
    satir(u"altgruplbl"_s, u"Alt Grup:"_s);
    ayrac(u"Bevel2"_s);
    satir(u"adreslbl"_s, u"Adres:"_s);
    satir(u"vergilbl"_s, u"Vergi D.:"_s);
    satir(u"telefonlbl"_s, u"Telefon:"_s);
    satir(u"faxlbl"_s, u"Fax:"_s);
    satir(u"gsmlbl"_s, u"Gsm:"_s);
    satir(u"emaillbl"_s, u"E-mail:"_s);
    ayrac(u"Bevel3"_s);
    satir(u"indirimlbl"_s, u"İndirim %:"_s);
    satir(u"vadelbl"_s, u"Vade (Gün):"_s);
    ayrac(u"Bevel4"_s);
    // The balance is right-aligned, unlike the other values, which satir aligns left.
    satir(u"bakiyelbl"_s, u"Bakiye:"_s)->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // m_satir is now one past the last line, so this empty row takes all extra height and keeps
    // the lines packed at the top.
    lay->setRowStretch(m_satir, 1);
    hide();
}

QLabel *CariKarti::satir(const QString &name, const QString &caption)
{
    const int r = m_satir++;
    auto *c = new QLabel(caption, this);
    c->setObjectName(name + u"baslik"_s);
    c->setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto *v = new QLabel(this);
    v->setObjectName(name);
    v->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    v->setWordWrap(true);
    // Plain text so customer data containing markup characters is shown literally.
    v->setTextFormat(Qt::PlainText);
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    izgara(this)->addWidget(c, r, 0);
    izgara(this)->addWidget(v, r, 1);
    m_degerler.append({caption, v});
    return v;
}

void CariKarti::ayrac(const QString &name)
{
    auto *line = new QFrame(this);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    izgara(this)->addWidget(line, m_satir++, 0, 1, 2);
}

QLabel *CariKarti::deger(const QString &caption) const
{
    // Linear search by caption; the first match wins.
    for (const auto &[c, l] : m_degerler)
        if (c == caption)
            return l;
    return nullptr;
}

QString CariKarti::alanMetni(const ClientDataSet *ds, int row, const QString &field)
{
    const int f = ds->fieldIndex(field);
    if (f < 0 || ds->isNull(row, f))
        return QString();
    switch (ds->field(f).type) {
    case FieldType::Float:
    case FieldType::Currency:
        // Float and Currency fields go through formatGeneral, ignoring any display format of the
        // field; every other type uses the dataset's own text.
        return formatGeneral(ds->doubleValue(row, f));
    default:
        return ds->textValue(row, f);
    }
}

QString CariKarti::bakiyeMetni(const ClientDataSet *ds, int row)
{
    const QString durum = alanMetni(ds, row, u"DURUM"_s);
    const int f = ds->fieldIndex(u"TLBAKIYE"_s);
    if (f < 0 || ds->isNull(row, f))
        return durum;
    // The balance, a blank and the status; a missing or null DURUM yields the number followed by a
    // trailing blank.
    return formatFloat(u"#,###,##0.00"_s, ds->doubleValue(row, f)) + u' ' + durum;
}

void CariKarti::goster(const ClientDataSet *ds, int row)
{
    // A null or inactive dataset or an out-of-range row hides the card instead of leaving the
    // previous customer's values on screen.
    if (!ds || !ds->isActive() || row < 0 || row >= ds->rowCount()) {
        hide();
        return;
    }
    auto m = [&](const char *field) { return alanMetni(ds, row, QLatin1String(field)); };
    // Compound lines join their parts with fixed separators even when parts are empty; a customer
    // with only ADRES1 shows that street, two empty lines and a lone "/".
    const QList<std::pair<QString, QString>> degerler{
        {u"CariKod:"_s, m("CARIKOD")},
        {u"Cari Adı:"_s, m("CARIADI")},
        {u"Yetkili:"_s, m("YETKILI")},
        {u"Özel Kod:"_s, m("OZELKOD")},
        {u"Ana Grup:"_s, m("ANAGRUP")},
        {u"Alt Grup:"_s, m("ALTGRUP")},
        {u"Adres:"_s, m("ADRES1") + u'\n' + m("ADRES2") + u'\n' + m("ILCE") + u'/' + m("IL")},
        {u"Vergi D.:"_s, m("VERGIDAIRESI") + u'/' + m("VERGINO")},
        {u"Telefon:"_s, m("TEL1") + u'\n' + m("TEL2")},
        {u"Fax:"_s, m("FAX1") + u'\n' + m("FAX2")},
        {u"Gsm:"_s, m("GSM")},
        {u"E-mail:"_s, m("EMAIL")},
        {u"İndirim %:"_s, m("INDIRIM")},
        {u"Vade (Gün):"_s, m("VADE")},
        {u"Bakiye:"_s, bakiyeMetni(ds, row)},
    };
    for (const auto &[caption, text] : degerler)
        deger(caption)->setText(text);
    show();
}
