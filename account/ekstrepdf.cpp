/*
 * Turns the statement grid into a PDF. EkstreHtml builds an HTML table from what the grid
 * currently shows, and EkstrePdfYaz lays it out with QTextDocument onto an A4 landscape QPdfWriter
 * inside a QSaveFile. EkstrePdfKaydet asks for the path, normalises it with pdfYolu, writes the
 * file and opens it. Cell texts come from the grid model so they match the on-screen formatting,
 * while the date range and the closing balance read the dataset directly for the shown rows.
 */
#include "account/ekstrepdf.h"

#include "core/mesajgoster.h"
#include "platform/dataset/clientdataset.h"
#include "platform/grid/gridmodel.h"
#include "platform/grid/gridview.h"
#include "platform/shell.h"

#include <QApplication>
#include <QCursor>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// Every data text goes through this, so characters like "<" or "&" in names and descriptions
// cannot break the markup.
QString esc(const QString &s)
{
    return s.toHtmlEscaped();
}

} // namespace

QString EkstreHtml(const GridView *grid, const EkstrePdfBilgisi &bilgi)
{
    const GridModel *model = grid->model();
    const ClientDataSet *ds = grid->dataSet();
    // shownRows gives dataset row numbers after filtering. A missing or inactive dataset yields no
    // rows, so no date range and no balance line are printed.
    const QList<int> satirlar = ds && ds->isActive() ? grid->shownRows() : QList<int>();

    QList<int> kolonlar;
    // The columns in the order the user arranged them, mapped from view names to model column
    // numbers.
    for (const QString &ad : grid->visibleColumnsInViewOrder())
        kolonlar << model->columnOf(ad);

    QString html = u"<html><head><style>"
                   "body{font-size:9pt} h1{font-size:14pt;color:#1f3c64;margin:0} .adres{color:#333}"
                   "table.ekstre{border-collapse:collapse} .ekstre td,.ekstre th{border:1px solid #889;padding:2px 4px}"
                   ".ekstre th{background:#dde4ee} .r{text-align:right} .c{text-align:center} .t{font-weight:bold}"
                   "</style></head><body>"_s;
    if (!bilgi.adresSatirlari.isEmpty()) {
        html += u"<p class=adres><b>"_s + esc(bilgi.adresSatirlari.first()) + u"</b>"_s;
        for (qsizetype i = 1; i < bilgi.adresSatirlari.size(); ++i)
            html += u"<br>"_s + esc(bilgi.adresSatirlari[i]);
        html += u"</p>"_s;
    }
    html += u"<h1>Cari Hesap Ekstresi</h1><p>"_s;
    // Without a code only the name appears. For example, code "C-7" with name "Deneme" gives "C-7
    // - Deneme", while an empty code gives "Deneme".
    const QString cari = bilgi.cariKod.isEmpty() ? bilgi.cariAdi : bilgi.cariKod + u" - "_s + bilgi.cariAdi;
    html += u"Cari: <b>"_s + esc(cari) + u"</b><br>"_s;

    const int tarih = ds ? ds->fieldIndex(u"TARIH"_s) : -1;
    int ilk = -1, son = -1;
    if (tarih >= 0) {
        // Finds the smallest and largest TARIH among the shown rows by comparing the stored
        // numeric value. Null dates are skipped, and if every date is null the range prints "-".
        for (int r : satirlar) {
            if (ds->isNull(r, tarih))
                continue;
            const double gun = ds->doubleValue(r, tarih);
            if (ilk < 0 || gun < ds->doubleValue(ilk, tarih))
                ilk = r;
            if (son < 0 || gun > ds->doubleValue(son, tarih))
                son = r;
        }
    }
    html += u"Tarih Aralığı: "_s
            + (ilk >= 0 ? ds->displayText(ilk, tarih) + u" - "_s + ds->displayText(son, tarih) : u"-"_s) + u"<br>"_s;
    html += u"Düzenleme Tarihi: "_s + QLocale().toString(QDate::currentDate(), QLocale::ShortFormat) + u"</p><p></p>"_s;

    html += u"<table class=ekstre width=100% cellspacing=0><thead><tr>"_s;
    for (int c : kolonlar)
        html += u"<th>"_s + esc(model->columns().at(c).effectiveCaption()) + u"</th>"_s;
    html += u"</tr></thead><tbody>"_s;
    auto sinif = [](Qt::Alignment hiza) {
        if (hiza & Qt::AlignRight)
            return u" class=r"_s;
        if (hiza & Qt::AlignHCenter)
            return u" class=c"_s;
        return QString();
    };
    QList<QString> hizalar;
    for (int c : kolonlar) {
        // The alignment comes from the model's first row when it supplies one, and otherwise from
        // the column definition; a grid without rows always uses the definition.
        const QVariant h = model->rowCount() > 0 ? model->data(model->index(0, c), Qt::TextAlignmentRole) : QVariant();
        hizalar << sinif(h.isValid() ? Qt::Alignment(h.toInt()) : model->columns().at(c).alignment);
    }
    for (int v = 0; v < model->rowCount(); ++v) {
        // Rows of any other kind than data rows are left out of the table.
        if (model->rowKind(v) != GridModel::DataRow)
            continue;
        html += u"<tr>"_s;
        for (int i = 0; i < kolonlar.size(); ++i)
            html += u"<td"_s + hizalar[i] + u">"_s + esc(model->displayText(v, kolonlar[i])) + u"</td>"_s;
        html += u"</tr>"_s;
    }
    if (grid->isFooterVisible()) {
        html += u"<tr>"_s;
        for (int i = 0; i < kolonlar.size(); ++i) {
            QString metin = model->footerText(kolonlar[i]);
            // The first footer cell is labelled "Toplam" only when the grid shows no summary
            // there.
            if (i == 0 && metin.isEmpty())
                metin = u"Toplam"_s;
            // Every footer cell is right-aligned and bold, whatever the column's own alignment.
            html += u"<td class=\"r t\">"_s + esc(metin) + u"</td>"_s;
        }
        html += u"</tr>"_s;
    }
    html += u"</tbody></table>"_s;

    const int bakiye = ds ? ds->fieldIndex(u"BAKIYE"_s) : -1;
    const int d = ds ? ds->fieldIndex(u"D"_s) : -1;
    if (bakiye >= 0 && !satirlar.isEmpty()) {
        // Uses the last shown row, so with a filter on, the printed balance is that of the last
        // visible movement.
        const int r = satirlar.last();
        html += u"<p>Bakiye: <b>"_s + esc(ds->displayText(r, bakiye));
        if (d >= 0)
            html += u" "_s + esc(ds->textValue(r, d).trimmed());
        html += u"</b></p>"_s;
    }
    html += u"</body></html>"_s;
    return html;
}

QString EkstrePdfYaz(const GridView *grid, const EkstrePdfBilgisi &bilgi, const QString &yol)
{
    // QSaveFile writes to a temporary file and replaces the file at `yol` only on commit, so a
    // failed write leaves any earlier file in place.
    QSaveFile dosya(yol);
    if (!dosya.open(QIODevice::WriteOnly))
        return dosya.errorString();
    {
        QPdfWriter yazici(&dosya);
        yazici.setTitle(u"Cari Hesap Ekstresi"_s);
        yazici.setCreator(u"Telmora Otomotiv B2B"_s);
        yazici.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                                         QPageLayout::Millimeter));
        QTextDocument belge;
        QFont yazi(u"Arial"_s);
        yazi.setPointSizeF(9);
        belge.setDefaultFont(yazi);
        belge.setHtml(EkstreHtml(grid, bilgi));
        belge.print(&yazici);
    }
    if (!dosya.commit())
        return dosya.errorString();
    return QString();
}

QString pdfYolu(const QString &secilen)
{
    const QFileInfo bilgi(secilen);
    // An empty name stays empty, and a name already ending in .pdf, in any letter case, is kept as
    // it is.
    if (secilen.isEmpty() || bilgi.suffix().compare(u"pdf"_s, Qt::CaseInsensitive) == 0)
        return secilen;
    // Examples: "ekstre" becomes "ekstre.pdf", "ekstre.xls" becomes "ekstre.pdf", and "a.b.txt"
    // becomes "a.b.pdf".
    const QString ad = bilgi.suffix().isEmpty() ? bilgi.fileName() : bilgi.completeBaseName();
    return bilgi.dir().filePath(ad + u".pdf"_s);
}

bool EkstrePdfKaydet(GridView *grid, const EkstrePdfBilgisi &bilgi, QWidget *parent)
{
    if (!grid)
        return false;
    QFileDialog dialog(parent);
    dialog.setObjectName(u"ekstrePdfDialog"_s);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(u"PDF (*.pdf)"_s);
    dialog.setDefaultSuffix(u"pdf"_s);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString yol = pdfYolu(dialog.selectedFiles().constFirst());
    // The cursor is restored before any message box, so an error is never shown under the wait
    // cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString hata = EkstrePdfYaz(grid, bilgi, yol);
    QApplication::restoreOverrideCursor();
    if (!hata.isEmpty()) {
        MesajGoster(u"Ekstre PDF dosyası yazılamadı:\n"_s + hata, MsgKind::Error, MsgButton::Ok);
        return false;
    }
    // The file is opened only after a successful commit.
    shellOpen(yol);
    return true;
}
