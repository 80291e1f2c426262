// Export, picture and custom-drawn cells, the picture list, and a rendered sample grid.
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasethelpers.h"
#include "platform/grid/gridexport.h"
#include "platform/grid/gridmodel.h"
#include "platform/grid/gridview.h"
#include "platform/grid/picturelistview.h"

#include "common/modaldialogs.h"
#include "common/xlsreadback.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Encodes a solid-colour image as PNG bytes in memory, for use as blob content in picture cells.
QByteArray png(const QColor &c, const QSize &size = QSize(40, 30))
{
    // RGB32 has no alpha channel, so sampled pixels compare equal to the plain colour.
    QImage img(size, QImage::Format_RGB32);
    img.fill(c);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

void fillBasket(ClientDataSet &ds)
{
    // The SEC filter keeps rows 0 and 2, whose net amounts sum to 2501 + 1234.5 = 3735.5; VEREN
    // puts rows 0 and 2 under Ayşe and row 1 under Mehmet.
    ds.setFields({{u"SEC"_s, FieldType::Int32, 0},
                  {u"VERILISTARIHI"_s, FieldType::Date, 0},
                  {u"STOKADI"_s, FieldType::Text, 60},
                  {u"MIKTAR"_s, FieldType::Float, 0},
                  {u"NETTUTAR"_s, FieldType::Float, 0},
                  {u"VEREN"_s, FieldType::Text, 20},
                  {u"SIRANO"_s, FieldType::Int32, 0}});
    ds.appendRow({1, QDate(2024, 3, 1), u"Fren balatası"_s, 2.0, 2501.0, u"Ayşe"_s, 7});
    ds.appendRow({0, QDate(2024, 3, 2), u"Yağ filtresi"_s, 4.0, 359.6, u"Mehmet"_s, 8});
    ds.appendRow({1, QDate(2024, 3, 2), u"Şanzıman yağı"_s, 1.0, 1234.5, u"Ayşe"_s, 9});
    // Runs after the rows are appended, so the float fields get their display format.
    SayiFormatla(&ds);
}

QList<GridColumn> basketColumns()
{
    // Columns follow field order; SIRANO has no caption and is hidden, so neither export includes
    // it.
    GridColumn sec{u"colSEC"_s, u"SEC"_s, u"Seç"_s};
    sec.kind = ColumnKind::Check;
    GridColumn tarih{u"colTARIH"_s, u"VERILISTARIHI"_s, u"Sipariş Tarihi"_s};
    GridColumn adi{u"colADI"_s, u"STOKADI"_s, u"Stok Açıklama"_s};
    GridColumn miktar{u"colMIKTAR"_s, u"MIKTAR"_s, u"Miktar"_s};
    GridColumn net{u"colNET"_s, u"NETTUTAR"_s, u"Net Tutar"_s};
    GridColumn veren{u"colVEREN"_s, u"VEREN"_s, u"Veren"_s};
    GridColumn sira{u"colSIRANO"_s, u"SIRANO"_s};
    sira.visible = false;
    return {sec, tarih, adi, miktar, net, veren, sira};
}

} // namespace

class TestGridExport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Clears queued dialog answers after each test, so one test's answer cannot reach the next.
    void cleanup() { clearDialogAnswers(); }
    void export_shownRowsVisibleColumnsTypedCells();
    void export_groupsExpandedWithFooters();
    void excelPath_forcesXls_data();
    void excelPath_forcesXls();
    void excelKaydet_saveDialogWritesXls();
    void pictureCell_decodesGoodBytesIgnoresBad();
    void customCell_paintedByCallbackWithSelection();
    void pictureList_rowsPicturesAndTexts();
    void sampleGrid_rendersLikeABusinessGrid();

private:
    // Holds the files the tests write; the directory is removed together with the test object.
    QTemporaryDir m_dir;
};

void TestGridExport::initTestCase()
{
    // en-US, so formatted sums read like "3,735.50".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(m_dir.isValid());
}

void TestGridExport::export_shownRowsVisibleColumnsTypedCells()
{
    // The checks read the written file back, so the test is skipped when no reader is available.
    SKIP_WITHOUT_XLS_READER();
    ClientDataSet ds;
    fillBasket(ds);
    GridView grid;
    grid.setColumns(basketColumns());
    grid.attachDataSet(&ds);
    grid.setFooterVisible(true);
    grid.setFooterSummaries({{u"colNET"_s, SummaryKind::Sum, u"#,###,##0.00"_s}});
    // The user's view: a column moved to the front, one hidden, a filter, a sort.
    QHeaderView *h = grid.tableView()->horizontalHeader();
    // Moves ADI to the first visual position; the export follows visual order.
    h->moveSection(h->visualIndex(grid.columnIndex(u"colADI"_s)), 0);
    // With VEREN and SIRANO both hidden, five columns are exported.
    grid.setColumnVisible(u"colVEREN"_s, false);
    // SEC 1 keeps rows 0 and 2; sorting by net puts 1234.5 (Şanzıman yağı) before 2501 (Fren
    // balatası).
    grid.setColumnFilter(u"colSEC"_s, {u"1"_s});
    grid.sortBy(u"colNET"_s, Qt::AscendingOrder);

    const QString path = m_dir.filePath(u"basket.xls"_s);
    // exportToXls returns an error text, which is empty on success.
    QCOMPARE(grid.exportToXls(path), QString());
    QString error;
    const QJsonArray rows = xlsRows(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(rows.size(), 4);   // captions, two rows, footer
    // Each read-back cell is an object, with "t" for the type and "v" for the value.
    auto cell = [&](int r, int c) { return rows.at(r).toArray().at(c).toObject(); };
    const QStringList captions{u"Stok Açıklama"_s, u"Seç"_s, u"Sipariş Tarihi"_s, u"Miktar"_s, u"Net Tutar"_s};
    QCOMPARE(rows.at(0).toArray().size(), captions.size());
    for (int c = 0; c < captions.size(); ++c)
        QCOMPARE(cell(0, c).value(u"v"_s).toString(), captions[c]);
    QCOMPARE(cell(1, 0).value(u"v"_s).toString(), u"Şanzıman yağı"_s);
    // Numbers and dates are written as typed cells: SEC as the number 1, and the date as year,
    // month, day, hour, minute and second.
    QCOMPARE(cell(1, 1).value(u"t"_s).toString(), u"number"_s);
    QCOMPARE(cell(1, 1).value(u"v"_s).toDouble(), 1.0);
    QCOMPARE(cell(1, 2).value(u"t"_s).toString(), u"date"_s);
    QCOMPARE(cell(1, 2).value(u"v"_s), QJsonValue(QJsonArray{2024, 3, 2, 0, 0, 0}));
    QCOMPARE(cell(1, 4).value(u"t"_s).toString(), u"number"_s);
    QCOMPARE(cell(1, 4).value(u"v"_s).toDouble(), 1234.5);
    QCOMPARE(cell(2, 0).value(u"v"_s).toString(), u"Fren balatası"_s);
    // The footer row holds the formatted text of the sum.
    QCOMPARE(cell(3, 4).value(u"v"_s).toString(), u"3,735.50"_s);

    // A path that cannot be written gives the writer's error text.
    QVERIFY(!grid.exportToXls(m_dir.filePath(u"missing/dir/x.xls"_s)).isEmpty());
}

void TestGridExport::export_groupsExpandedWithFooters()
{
    SKIP_WITHOUT_XLS_READER();
    ClientDataSet ds;
    fillBasket(ds);
    GridView grid;
    grid.setColumns(basketColumns());
    grid.attachDataSet(&ds);
    // Group footers count ADI and sum NET with no format given.
    grid.setGroupSummaries({{u"colADI"_s, SummaryKind::Count, {}}, {u"colNET"_s, SummaryKind::Sum, {}}});
    grid.groupBy(u"colVEREN"_s);
    // Collapsed only on screen; the export still writes each group's rows.
    grid.collapseAll();
    const QString path = m_dir.filePath(u"groups.xls"_s);
    QCOMPARE(grid.exportToXls(path), QString());
    QString error;
    const QJsonArray rows = xlsRows(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Captions, then per group: its caption, its rows (expanded although collapsed on screen), its footer.
    QCOMPARE(rows.size(), 1 + (1 + 2 + 1) + (1 + 1 + 1));
    auto text = [&](int r, int c) { return rows.at(r).toArray().at(c).toObject().value(u"v"_s).toString(); };
    // Group captions go in the first column; ADI is column 2, after SEC and the date, since
    // grouping hides VEREN.
    QCOMPARE(text(1, 0), u"Veren : Ayşe"_s);
    QCOMPARE(text(2, 2), u"Fren balatası"_s);
    QCOMPARE(text(3, 2), u"Şanzıman yağı"_s);
    // Ayşe's footer counts 2 rows and sums 2501 + 1234.5 = 3735.5.
    QCOMPARE(text(4, 2), u"2"_s);
    QCOMPARE(text(4, 4), u"3,735.50"_s);
    // Mehmet's group starts right after Ayşe's caption, two rows and footer.
    QCOMPARE(text(5, 0), u"Veren : Mehmet"_s);
}

void TestGridExport::excelPath_forcesXls_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("expected");
    // A missing extension gets ".xls", another extension is replaced, ".xls" in any case is kept,
    // and only the last dot-part counts, so "sepet.2024.03" becomes "sepet.2024.xls".
    QTest::newRow("no extension") << u"/tmp/sepet"_s << u"/tmp/sepet.xls"_s;
    QTest::newRow("xlsx") << u"/tmp/sepet.xlsx"_s << u"/tmp/sepet.xls"_s;
    QTest::newRow("already xls") << u"/tmp/sepet.XLS"_s << u"/tmp/sepet.XLS"_s;
    QTest::newRow("dots in the name") << u"/tmp/sepet.2024.03"_s << u"/tmp/sepet.2024.xls"_s;
    QTest::newRow("bare name") << u"rapor"_s << u"rapor.xls"_s;
}

void TestGridExport::excelPath_forcesXls()
{
    QFETCH(QString, chosen);
    QFETCH(QString, expected);
    QCOMPARE(excelPath(chosen), expected);
}

void TestGridExport::excelKaydet_saveDialogWritesXls()
{
    ClientDataSet ds;
    fillBasket(ds);
    GridView grid;
    grid.setColumns(basketColumns());
    grid.attachDataSet(&ds);
    QStringList filters;
    // The next file dialog gets an .xlsx name, and the filters it offered are captured.
    answerFileDialog(m_dir.filePath(u"sepet.xlsx"_s), &filters);
    // Returns true after saving; the file lands under the .xls name, and the chosen .xlsx name is
    // not created.
    QVERIFY(ExcelKaydet(&grid, &grid));
    QCOMPARE(filters, QStringList{u"Excel (*.xls*)"_s});
    QVERIFY(QFileInfo::exists(m_dir.filePath(u"sepet.xls"_s)));
    QVERIFY(!QFileInfo::exists(m_dir.filePath(u"sepet.xlsx"_s)));
    // Read back only when a reader exists: 4 rows, the captions plus three data rows.
    if (!xlsReader().isEmpty())
        QCOMPARE(xlsRows(m_dir.filePath(u"sepet.xls"_s)).size(), 4);

    // With an empty answer the call returns false, and so it does for a null grid.
    answerFileDialog(QString(), &filters);
    QVERIFY(!ExcelKaydet(&grid, &grid));
    QVERIFY(!ExcelKaydet(nullptr, &grid));
}

void TestGridExport::pictureCell_decodesGoodBytesIgnoresBad()
{
    ClientDataSet ds;
    // One valid PNG, one blob that does not decode as an image, and one null value.
    ds.setFields({{u"RESIM"_s, FieldType::Blob, 0}});
    ds.appendRow({png(Qt::red)});
    ds.appendRow({QByteArray("\xff\xd8\xff\xe0 not really a jpeg", 22)});
    ds.appendRow({QVariant()});
    GridView grid;
    GridColumn pic{u"colRESIM"_s, u"RESIM"_s, u"Resim"_s};
    pic.kind = ColumnKind::Picture;
    // Column width 80 and row height 40 exceed the 40x30 image, so the cell centre is expected to
    // show the picture's colour.
    pic.width = 80;
    grid.setColumns({pic});
    grid.setRowHeight(40);
    // No indicator column, selection or current index, so only the picture colours the sampled
    // pixels.
    grid.setIndicatorWidth(0);
    grid.attachDataSet(&ds);
    grid.resize(200, 200);
    grid.tableView()->clearSelection();
    grid.tableView()->setCurrentIndex(QModelIndex());
    // grab renders the widget off screen without showing it.
    const QImage shot = grid.grab().toImage();
    auto centre = [&](int row) {
        const QRect r = grid.tableView()->visualRect(grid.model()->index(row, 0));
        // Cell centres are mapped from viewport to grid coordinates to match the grabbed image.
        return shot.pixelColor(grid.tableView()->viewport()->mapTo(&grid, r.center()));
    };
    QCOMPARE(centre(0), QColor(Qt::red));
    QVERIFY(centre(1) != QColor(Qt::red));   // bad bytes: nothing drawn, no crash
    QVERIFY(centre(2) != QColor(Qt::red));
}

void TestGridExport::customCell_paintedByCallbackWithSelection()
{
    ClientDataSet ds;
    ds.setFields({{u"FIYAT"_s, FieldType::Float, 0}});
    for (int i = 0; i < 3; ++i)
        ds.appendRow({10.0 * i});
    GridView grid;
    GridColumn price{u"FiyatBilgisi"_s};
    price.kind = ColumnKind::Custom;
    QList<std::pair<int, bool>> calls;
    // The callback records each row and selection flag it paints, and fills odd and even rows with
    // different colours.
    price.paint = [&](QPainter *p, const QRect &r, int row, bool selected) {
        calls.append({row, selected});
        p->fillRect(r, selected ? QColor(210, 240, 249) : (row % 2 ? QColor(244, 249, 255) : QColor(252, 246, 254)));
    };
    grid.setColumns({price});
    grid.attachDataSet(&ds);
    grid.setFocusedRow(1);
    // Dataset row 1 is focused and its model row selected, so it is the row expected to paint as
    // selected.
    grid.tableView()->selectRow(grid.model()->viewRow(1));
    grid.resize(300, 200);
    const QImage shot = grid.grab().toImage();
    QVERIFY(calls.contains({1, true}));
    QVERIFY(calls.contains({0, false}));
    QVERIFY(calls.contains({2, false}));
    const QRect r = grid.tableView()->visualRect(grid.model()->index(2, 0));
    // Row 2 is even and not selected, so its centre has the even-row colour.
    QCOMPARE(shot.pixelColor(grid.tableView()->viewport()->mapTo(&grid, r.center())), QColor(252, 246, 254));
}

void TestGridExport::pictureList_rowsPicturesAndTexts()
{
    PictureListView view;
    QAbstractItemModelTester tester(view.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The picture column is named first and then the text columns; the view uses a 405-pixel row
    // height and hides both headers.
    view.setColumnNames(u"duyuru"_s, {u"baslik"_s, u"arama"_s});
    QCOMPARE(view.rowHeight(), 405);
    QVERIFY(view.horizontalHeader()->isHidden());
    QVERIFY(view.verticalHeader()->isHidden());
    const int a = view.appendRow();
    // Row a stores a 605x405 image; row b gets two bytes that do not decode, so it has no picture.
    view.setPicture(a, png(Qt::blue, QSize(605, 405)));
    view.setText(a, u"arama"_s, u"#KAMPANYA#"_s);
    const int b = view.appendRow();
    view.setPicture(b, QByteArray("zz"));
    view.setText(b, u"baslik"_s, u"Yeni ürünler"_s);
    view.setText(b, u"yok"_s, u"x"_s);   // unknown column: ignored
    QCOMPARE(view.rowCount(), 2);
    QVERIFY(view.hasPicture(a));
    QVERIFY(!view.hasPicture(b));
    QCOMPARE(view.text(a, u"arama"_s), u"#KAMPANYA#"_s);
    // A text that was never set reads back empty.
    QCOMPARE(view.text(b, u"arama"_s), QString());
    QCOMPARE(view.text(b, u"baslik"_s), u"Yeni ürünler"_s);
    // Only column 0, the picture, is visible; the text columns hold data without being shown.
    QVERIFY(view.isColumnHidden(1) && view.isColumnHidden(2) && !view.isColumnHidden(0));
    // clear drops every row and resets the focused row to -1.
    view.clear();
    QCOMPARE(view.rowCount(), 0);
    QCOMPARE(view.focusedRow(), -1);
}

void TestGridExport::sampleGrid_rendersLikeABusinessGrid()
{
    // Switches the default locale to Turkish for this test, so prices are formatted with Turkish
    // separators.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    ClientDataSet ds;
    ds.setFields({{u"DURUM"_s, FieldType::Int32, 0}, {u"SEC"_s, FieldType::Int32, 0},
                  {u"BARKOD"_s, FieldType::Text, 20}, {u"ADI"_s, FieldType::Text, 60},
                  {u"MARKA"_s, FieldType::Text, 20}, {u"K"_s, FieldType::Int32, 0},
                  {u"LISTEFIYAT1"_s, FieldType::Float, 0}, {u"KAMPFIYAT"_s, FieldType::Float, 0},
                  {u"NETFIYAT"_s, FieldType::Float, 0}, {u"KDVDAHIL"_s, FieldType::Float, 0}});
    const QStringList names{u"Fren balatası ön takım"_s, u"Yağ filtresi"_s, u"Far ampulü H7 12V 55W"_s,
                            u"Amortisör arka sağ, gazlı"_s, u"Triger seti"_s, u"Silecek süpürgesi 600 mm"_s};
    const QStringList brands{u"BOSCH"_s, u"MANN"_s, u"OSRAM"_s, u"SACHS"_s, u"GATES"_s, u"VALEO"_s};
    for (int i = 0; i < 6; ++i) {
        // List price is 150 * (i + 1) + 0.5, e.g. 150.5 for i = 0; rows 0 and 3 get a campaign
        // price of 80 percent and K = 1, while the others get 0; net is 75 percent, and the
        // tax-inclusive price is net * 1.2.
        const double list = 150.0 * (i + 1) + 0.5;
        ds.appendRow({i % 6, i % 2, u"TM-%1"_s.arg(10230 + i), names[i], brands[i], i % 3 == 0 ? 1 : 0,
                      list, i % 3 == 0 ? list * 0.8 : 0.0, list * 0.75, list * 0.75 * 1.2});
    }
    SayiFormatla(&ds);

    QList<GridColumn> cols;
    GridColumn durum{u"colDURUM"_s, u"DURUM"_s, u"Durum"_s};
    durum.kind = ColumnKind::Icon;
    for (int v = 0; v <= 5; ++v)
        durum.iconByValue.insert(v, u":/icons/stock-status-%1.svg"_s.arg(v));
    durum.width = 60;
    GridColumn sec{u"colSEC"_s, u"SEC"_s, u"Seç"_s};
    sec.kind = ColumnKind::Check;
    sec.width = 44;
    GridColumn barkod{u"colBARKOD"_s, u"BARKOD"_s, u"Barkod"_s};
    barkod.width = 90;
    GridColumn adi{u"colADI"_s, u"ADI"_s, u"Açıklama"_s};
    adi.wordWrap = true;
    adi.width = 170;
    GridColumn marka{u"colMARKA"_s, u"MARKA"_s, u"Marka"_s};
    marka.width = 80;
    GridColumn k{u"colK"_s, u"K"_s, u"Kampanyalı"_s};
    k.kind = ColumnKind::Icon;
    k.iconByValue.insert(1, u":/icons/campaign.svg"_s);
    k.width = 82;
    // A custom column with no field: its paint callback reads fields 6 to 9 directly from the
    // dataset, and the column is excluded from filtering.
    GridColumn fiyat{u"FiyatBilgisi"_s, {}, u"Fiyat Bilgisi"_s};
    fiyat.kind = ColumnKind::Custom;
    fiyat.width = 190;
    fiyat.filterable = false;
    const QLocale tr;
    fiyat.paint = [&ds](QPainter *p, const QRect &r, int row, bool selected) {
        p->fillRect(r, selected ? QColor(210, 240, 249) : (row % 2 ? QColor(244, 249, 255) : QColor(252, 246, 254)));
        QString text = u"Liste Fiyatı: "_s + ds.displayText(row, 6) + u"\r\n"_s;
        // The campaign line is drawn only for prices above zero, so rows 1, 2, 4 and 5 get three
        // lines.
        if (ds.doubleValue(row, 7) > 0)
            text += u"Kampanyalı Fiyat: "_s + ds.displayText(row, 7) + u"\r\n"_s;
        text += u"NetFiyat: "_s + ds.displayText(row, 8) + u"\r\nKDV li Fiyat: "_s + ds.displayText(row, 9) + u"\r\n"_s;
        p->setPen(Qt::black);
        p->drawText(r.adjusted(10, 0, -10, 0), Qt::AlignRight | Qt::AlignVCenter, text);
    };
    cols << durum << sec << barkod << adi << marka << k << fiyat;

    GridView grid;
    grid.setObjectName(u"cxGrid1DBTableView1"_s);
    grid.setColumns(cols);
    grid.setGridFont(QFont(u"Arial"_s, -1));
    grid.setHeaderHeight(40);
    grid.setRowHeight(84);
    grid.setIndicatorWidth(5);
    grid.setGridLineColor(Qt::white);
    grid.setFilterButtonsVisible(true);
    grid.setFooterVisible(true);
    grid.setFooterSummaries({{u"colBARKOD"_s, SummaryKind::Count, {}}});
    grid.attachDataSet(&ds);
    // Filters MARKA to the first five of the six sorted brands, leaving out VALEO (row 5) and
    // showing five rows.
    grid.setColumnFilter(u"colMARKA"_s, grid.filterValues(u"colMARKA"_s).mid(0, 5));
    // Focuses dataset row 2 (OSRAM), which the filter keeps.
    grid.setFocusedRow(2);
    grid.resize(760, 560);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const QImage shot = grid.grab().toImage();
    // Kept in the temporary folder, to be looked at when a check below fails.
    shot.save(QDir::temp().filePath(u"telmora-grid.png"_s));

    // The focused row in the selection colour, the footer counting the five rows the filter keeps.
    QTableView *t = grid.tableView();
    const QRect sel = t->visualRect(grid.model()->index(grid.model()->viewRow(2), grid.columnIndex(u"colMARKA"_s)));
    // A pixel 4 pixels inside the top-left corner of the focused row's MARKA cell must have the
    // selection colour.
    QCOMPARE(shot.pixelColor(t->viewport()->mapTo(&grid, sel.topLeft() + QPoint(4, 4))), QColor(210, 240, 249));
    QCOMPARE(grid.footerText(u"colBARKOD"_s), u"5"_s);
    // The footer widget is found by its object name "footer".
    QVERIFY(grid.findChild<QWidget *>(u"footer"_s)->isVisible());
}

QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
