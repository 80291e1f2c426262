/*
 * Builds and fills the footer strip shown under order-line grids: five value labels for the
 * order's data, two read-only message boxes, five right-aligned total labels and an empty button
 * column for the owning window. DipYaz copies a footer record into the labels and boxes, merging
 * the seller's note through BizimNotu. DipTemizle writes a default record, and ToplamYaz formats a
 * Toplamlar into the total labels. The widgets are public and named after their fields, so the
 * owner can reach them.
 */
#include "account/siparisdipi.h"

#include "remote/baglantiu.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Value labels show server text as plain text, so markup characters in a field appear literally
// instead of being rendered.
QLabel *degerEtiketi(const QString &ad, QWidget *parent, Qt::Alignment hiza = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *l = new QLabel(parent);
    l->setObjectName(ad);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(hiza);
    return l;
}

// Tab moves focus on instead of being taken by the box, so the boxes do not trap keyboard
// navigation through the panel.
QPlainTextEdit *not_(const QString &ad, QWidget *parent)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(ad);
    m->setReadOnly(true);
    m->setTabChangesFocus(true);
    return m;
}
} // namespace

// A blank or whitespace-only seller note leaves the wholesaler's note unchanged. Otherwise a
// newline is added only when the note is non-empty and lacks one, so the separator starts on its
// own line. For example, "Tamam" and "Acil" give "Tamam", a newline, the dashes, "Satıcı Notu:"
// and "Acil", while an empty wholesaler's note puts the separator on the first line.
QString BizimNotu(const QString &bizimMesaj, const QString &saticiNotu)
{
    if (saticiNotu.trimmed().isEmpty())
        return bizimMesaj;
    QString metin = bizimMesaj;
    if (!metin.isEmpty() && !metin.endsWith(u'\n'))
        metin += u'\n';
    return metin + u"----------------------\nSatıcı Notu:\n"_s + saticiNotu;
}

SiparisDipPaneli::SiparisDipPaneli(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"Panel1"_s);

    auto *bilgiler = new QGroupBox(u"Sipariş Bilgileri"_s, this);
    bilgiler->setObjectName(u"GroupBox1"_s);
    auto *bilgiDuzen = new QFormLayout(bilgiler);
    bilgiDuzen->setVerticalSpacing(2);
    _sipdurun = degerEtiketi(u"_sipdurun"_s, bilgiler);
    _teslimcinsi = degerEtiketi(u"_teslimcinsi"_s, bilgiler);
    _kargocinsi = degerEtiketi(u"_kargocinsi"_s, bilgiler);
    _kargo = degerEtiketi(u"_kargo"_s, bilgiler);
    _veren = degerEtiketi(u"_veren"_s, bilgiler);
    bilgiDuzen->addRow(u"Sipariş Durumu:"_s, _sipdurun);
    bilgiDuzen->addRow(u"Teslim Cinsi:"_s, _teslimcinsi);
    bilgiDuzen->addRow(u"Kargo Cinsi:"_s, _kargocinsi);
    bilgiDuzen->addRow(u"Kargo:"_s, _kargo);
    bilgiDuzen->addRow(u"Veren:"_s, _veren);
    bilgiler->setMinimumWidth(300);

    auto *sizinKutu = new QGroupBox(u"Mesajınız:"_s, this);
    sizinKutu->setObjectName(u"GroupBox2"_s);
    _sizin = not_(u"_sizin"_s, sizinKutu);
    (new QVBoxLayout(sizinKutu))->addWidget(_sizin);

    auto *bizimKutu = new QGroupBox(u"Siparişi Alanın Notu:"_s, this);
    bizimKutu->setObjectName(u"GroupBox3"_s);
    _bizim = not_(u"_bizim"_s, bizimKutu);
    (new QVBoxLayout(bizimKutu))->addWidget(_bizim);

    auto *tutar = new QGroupBox(u"Tutar"_s, this);
    tutar->setObjectName(u"GroupBox4"_s);
    auto *tutarDuzen = new QFormLayout(tutar);
    tutarDuzen->setVerticalSpacing(2);
    const Qt::Alignment sag = Qt::AlignRight | Qt::AlignVCenter;
    aratoplaml = degerEtiketi(u"aratoplaml"_s, tutar, sag);
    indiriml = degerEtiketi(u"indiriml"_s, tutar, sag);
    nettutarl = degerEtiketi(u"nettutarl"_s, tutar, sag);
    vergil = degerEtiketi(u"vergil"_s, tutar, sag);
    geneltoplaml = degerEtiketi(u"geneltoplaml"_s, tutar, sag);
    QFont kalin = geneltoplaml->font();
    kalin.setBold(true);
    geneltoplaml->setFont(kalin);
    for (QLabel *l : {aratoplaml, indiriml, nettutarl, vergil, geneltoplaml})
        l->setMinimumWidth(110);
    tutarDuzen->addRow(u"Toplam:"_s, aratoplaml);
    tutarDuzen->addRow(u"İndirim Toplam:"_s, indiriml);
    tutarDuzen->addRow(u"Ara Toplam:"_s, nettutarl);
    tutarDuzen->addRow(u"Vergi:"_s, vergil);
    auto *genelBaslik = new QLabel(u"Genel Toplam:"_s, tutar);
    genelBaslik->setFont(kalin);
    tutarDuzen->addRow(genelBaslik, geneltoplaml);

    // Left empty here: the owning window adds its own buttons to this column.
    dugmeler = new QVBoxLayout;
    auto *duzen = new QHBoxLayout(this);
    duzen->setContentsMargins(4, 2, 4, 2);
    duzen->addWidget(bilgiler);
    // The two message boxes share all spare width at stretch 1, while the data and total boxes
    // keep their own width.
    duzen->addWidget(sizinKutu, 1);
    duzen->addWidget(bizimKutu, 1);
    duzen->addWidget(tutar);
    duzen->addLayout(dugmeler);
    setFixedHeight(170);
    // The totals of a default Toplamlar are written at once, so the total labels are filled before
    // any order is loaded.
    ToplamYaz({});
}

void SiparisDipPaneli::DipYaz(const TSiparisDipAyrinti &asagi, bool saticiNotu)
{
    _sipdurun->setText(asagi.FDurumu);
    _teslimcinsi->setText(asagi.FTeslimCinsi);
    _kargocinsi->setText(asagi.FKargoCinsi);
    _kargo->setText(asagi.FKargo);
    _veren->setText(asagi.FVeren);
    _sizin->setPlainText(asagi.FSizinMesaj);
    // With saticiNotu false, FSaticiNotu is ignored entirely and only FBizimMesaj is shown.
    _bizim->setPlainText(saticiNotu ? BizimNotu(asagi.FBizimMesaj, asagi.FSaticiNotu) : asagi.FBizimMesaj);
}

void SiparisDipPaneli::DipTemizle()
{
    DipYaz(TSiparisDipAyrinti{}, false);
}

void SiparisDipPaneli::ToplamYaz(const Toplamlar &t)
{
    const ToplamMetinleri m = ToplamBicimle(t, QString::fromUtf16(genelToplamDeseni));
    aratoplaml->setText(m.aratoplaml);
    indiriml->setText(m.indiriml);
    nettutarl->setText(m.nettutarl);
    vergil->setText(m.vergil);
    geneltoplaml->setText(m.geneltoplaml);
}
