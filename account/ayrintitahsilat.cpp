/*
 * Shows the lines of one collection in a grid. When the server reports a virtual POS sequence
 * number above zero, it offers "PDF Al", which downloads that receipt into the documents folder
 * and opens it. TahsilatAc runs both server calls in one SunucuIsi job and shows the dialog
 * modally with whatever came back, even with empty data after a failed connection. belgeyazClick
 * runs a second job that saves the PDF through SanalPosMakbuzuKaydet and turns its MakbuzSonucu
 * into a warning with MakbuzUyarisi. Every callback of that job calls bitti, which clears the busy
 * state and emits BelgeBitti.
 */
#include "account/ayrintitahsilat.h"

#include "core/istasyon.h"
#include "core/mesajgoster.h"
#include "core/oturum.h"
#include "core/sunucuisi.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasethelpers.h"
#include "platform/grid/columnwidths.h"
#include "platform/grid/gridexport.h"
#include "platform/grid/gridview.h"
#include "platform/shell.h"
#include "platform/widgets/busyindicator.h"
#include "remote/servermethods1client.h"
#include "remote/streamread.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QTableView>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

#include <exception>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Same column-name prefix as the other detail windows' grids.
const QString gorunum = u"cxGridDBTableView1"_s;

// The field name also serves as the caption. gorunur and listede set visible and listed, and
// agirlik goes to the column's weight (3 for Açıklama, 1 for the rest).
struct TahsilatKolonu {
    const char *alan;
    bool gorunur;
    bool listede;
    int agirlik;
};

// Captions are the field names.
const TahsilatKolonu tahsilatKolonlari[] = {
    {"Tarih", true, true, 1},  {"Türü", true, true, 1},   {"Cins", true, true, 1},
    {"Vade", true, true, 1},   {"Tutar", true, true, 1},  {"Açıklama", true, true, 3},
    {"EvrakNo", false, true, 1}, {"Ref", false, true, 1}, {"Saat", false, true, 1},
    {"Kur", false, false, 1},  {"KurTL", false, false, 1}, {"Döviz Tutar", false, false, 1},
};

struct TahsilatVerisi {
    std::shared_ptr<ClientDataSet> satirlar;
    // 0 means no receipt; Doldur shows "PDF Al" only for values above 0.
    qint32 sirano = 0;
};
} // namespace

// Returns an empty path when the documents folder is unknown. Otherwise sirano 57 gives
// sanalposodeme57.pdf in that folder, so a later download for the same number targets the same
// file.
QString SanalPosMakbuzYolu(qint32 sirano)
{
    const QString klasor = BelgelerKlasoru();
    if (klasor.isEmpty())
        return QString();
    return QDir(klasor).filePath(u"sanalposodeme"_s + QString::number(sirano) + u".pdf"_s);
}

MakbuzSonucu SanalPosMakbuzuKaydet(const QString &yol, const std::function<QByteArray(qint64 &boy)> &indir)
{
    // `indir` receives the size by reference; the saving itself is left to BelgeIndirKaydet.
    return BelgeIndirKaydet(yol, indir);
}

QString MakbuzUyarisi(const MakbuzSonucu &s)
{
    // An empty result means Tamam. Every other state gives a message, with the path in native
    // separators for file errors and any detail on its own line.
    const QString dosya = QDir::toNativeSeparators(s.yol);
    const QString ek = s.ayrinti.isEmpty() ? QString() : u"\n"_s + s.ayrinti;
    switch (s.durum) {
    case MakbuzSonucu::Tamam:
        return QString();
    case MakbuzSonucu::KlasorYok:
        return u"Belgeler klasörü bulunamadı, makbuz kaydedilemedi."_s + ek;
    case MakbuzSonucu::EskisiSilinemedi:
        return u"Makbuz dosyası yenisiyle değiştirilemedi (başka bir programda açık olabilir):\n"_s + dosya + ek;
    case MakbuzSonucu::Indirilemedi:
        return u"Sanal POS makbuzu indirilemedi."_s + ek;
    case MakbuzSonucu::Yazilamadi:
        return u"Makbuz dosyası yazılamadı:\n"_s + dosya + ek;
    }
    // Reached only by a value outside the listed states.
    return QString();
}

// The session is kept for the download in belgeyazClick.
Tayrinti_tahsilat::Tayrinti_tahsilat(Oturum *oturum, QWidget *parent) : QDialog(parent), m_oturum(oturum)
{
    setObjectName(u"ayrinti_tahsilat"_s);
    setWindowTitle(u"Evrak Ayrıntı"_s);
    TAH = new ClientDataSet(this);
    TAH->setObjectName(u"TAH"_s);

    cxGrid2 = new GridView(this);
    cxGrid2->setObjectName(u"cxGrid2"_s);
    cxGrid2->setReadOnly(true);
    cxGrid2->setRowSelect(true);
    cxGrid2->setCustomisationEnabled(true);
    cxGrid2->setRowHeight(30);
    QList<GridColumn> kolonlar;
    for (const TahsilatKolonu &k : tahsilatKolonlari) {
        GridColumn c;
        // The field names contain Turkish letters, so they are decoded as UTF-8.
        c.fieldName = QString::fromUtf8(k.alan);
        c.name = gorunum + c.fieldName;
        c.visible = k.gorunur;
        c.listed = k.listede;
        c.weight = k.agirlik;
        kolonlar << c;
    }
    cxGrid2->setColumns(kolonlar);
    cxGrid2->setFooterVisible(true);
    // Footer sum of the Tutar column in the shared number pattern.
    cxGrid2->setFooterSummaries({{gorunum + u"Tutar"_s, SummaryKind::Sum, u"#,###,##0.00"_s}});
    cxGrid2->installEventFilter(this);

    gifbelge = new BusyIndicator(this);
    gifbelge->setObjectName(u"gifbelge"_s);
    // The busy indicator and "PDF Al" start hidden; belgeyazClick and Doldur show them.
    gifbelge->hide();
    belgeyaz = new QPushButton(u"PDF Al"_s, this);
    belgeyaz->setObjectName(u"belgeyaz"_s);
    belgeyaz->setMinimumHeight(34);
    belgeyaz->hide();
    Button2 = new QPushButton(u"Excel Kaydet"_s, this);
    Button2->setObjectName(u"Button2"_s);
    Button2->setMinimumHeight(34);
    Kapat = new QPushButton(u"Kapat"_s, this);
    Kapat->setObjectName(u"Kapat"_s);
    Kapat->setDefault(true);
    Kapat->setMinimumHeight(34);
    auto *tuslar = new QHBoxLayout;
    tuslar->addWidget(gifbelge);
    tuslar->addStretch(1);
    tuslar->addWidget(belgeyaz);
    tuslar->addWidget(Button2);
    tuslar->addWidget(Kapat);

    auto *duzen = new QVBoxLayout(this);
    duzen->setContentsMargins(6, 6, 6, 6);
    duzen->addWidget(cxGrid2, 1);
    duzen->addLayout(tuslar);

    setTabOrder(cxGrid2->tableView(), belgeyaz);
    setTabOrder(belgeyaz, Button2);
    setTabOrder(Button2, Kapat);

    cxGrid2->attachDataSet(TAH);
    connect(Kapat, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, [this] { ExcelKaydet(cxGrid2, this); });
    connect(belgeyaz, &QPushButton::clicked, this, &Tayrinti_tahsilat::belgeyazClick);
}

Tayrinti_tahsilat::~Tayrinti_tahsilat() = default;

void Tayrinti_tahsilat::TahsilatAc(Oturum *oturum, QWidget *bekleyen, qint32 idno)
{
    QThread *arayuz = QThread::currentThread();
    QPointer<QWidget> sahip(bekleyen);
    QPointer<Oturum> o(oturum);
    // Shown with what was loaded: without a connection (after its message) no rows and no "PDF Al".
    auto goster = [sahip, o](const TahsilatVerisi &v) {
        // If the session is gone by the time the data arrives, nothing is shown.
        if (!o)
            return;
        Tayrinti_tahsilat pencere(o, sahip ? sahip->window() : nullptr);
        pencere.Doldur(v.satirlar.get(), v.sirano);
        pencere.EnIyile();
        pencere.exec();
    };
    SunucuIsiAyari ayar;
    // A failed connection still opens the dialog, empty and with sirano 0.
    ayar.baglanamadi = [goster] { goster(TahsilatVerisi{}); };
    SunucuIsi(
        *oturum, bekleyen, bekleyen,
        [idno, arayuz](TServerMethods1Client &c) {
            // TahsilatYukle: both calls on one client.
            TahsilatVerisi v;
            v.satirlar = c.Tahsilat(idno);
            v.sirano = c.SanalposSiranoVer(idno);
            // Only a loaded rowset is moved to the calling thread; a null one reaches Doldur as
            // null.
            if (v.satirlar)
                v.satirlar->moveToThread(arayuz);
            return v;
        },
        goster, ayar);
}

void Tayrinti_tahsilat::Doldur(ClientDataSet *satirlar, qint32 sanalPosSirano)
{
    // With no rows, TAH keeps its own empty content; first() still runs.
    if (satirlar)
        TAH->takeContentFrom(*satirlar);
    TAH->first();
    sirano = sanalPosSirano;
    belgeyaz->setVisible(sirano > 0);
}

void Tayrinti_tahsilat::EnIyile()
{
    // No best fit here; the column widths come from KolonlariDagit when the grid is resized.
    SayiFormatla(TAH);
    if (QScreen *s = screen()) {
        const QRect alan = s->availableGeometry();
        setGeometry(alan.left() + 50, alan.top() + 50, alan.width() - 100, alan.height() - 150);
    }
}

bool Tayrinti_tahsilat::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cxGrid2 && event->type() == QEvent::Resize)
        KolonlariDagit(cxGrid2, cxGrid2->width());
    return QDialog::eventFilter(watched, event);
}

void Tayrinti_tahsilat::belgeyazClick()
{
    // Ignores a click while a download is running or when there is no receipt.
    if (sirano <= 0 || m_indiriliyor)
        return;
    m_indiriliyor = true;
    gifbelge->show();
    const QString yol = SanalPosMakbuzYolu(sirano);
    // The path and number are copied, so the worker lambda needs nothing from the dialog.
    const qint32 no = sirano;
    // Each end of a started download comes through here: the flag is cleared, the indicator
    // hidden, and BelgeBitti carries the opened path or an empty string.
    auto bitti = [this](const QString &acilan) {
        m_indiriliyor = false;
        gifbelge->hide();
        Q_EMIT BelgeBitti(acilan);
    };
    SunucuIsiAyari ayar;
    // The connection is opened once, without retrying; its failure shows its own text.
    ayar.tekDeneme = true;
    ayar.hatali = [bitti] { bitti(QString()); };
    ayar.baglanamadi = [bitti] { bitti(QString()); };
    SunucuIsi(
        *m_oturum, this, this,
        [yol, no](TServerMethods1Client &c) {
            // The download callback runs inside this worker call, so holding c by reference does
            // not outlive the client.
            return SanalPosMakbuzuKaydet(yol, [&c, no](qint64 &boy) { return c.SAnalPosPdfVer(no, boy); });
        },
        [this, bitti](const MakbuzSonucu &s) {
            gifbelge->hide();
            // Only the file this download wrote is opened.
            QString uyari = MakbuzUyarisi(s);
            // The file is opened only when saving succeeded; a failed open becomes the warning.
            if (uyari.isEmpty() && !shellOpen(s.yol))
                uyari = u"Makbuz dosyası açılamadı:\n"_s + QDir::toNativeSeparators(s.yol);
            if (!uyari.isEmpty()) {
                MesajGoster(uyari, MsgKind::Warning, MsgButton::Ok);
                bitti(QString());
                return;
            }
            bitti(s.yol);
        },
        ayar);
}
