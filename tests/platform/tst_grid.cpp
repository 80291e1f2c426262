/*
 * Qt Test suite for the grid layer: a GridView bound to a ClientDataSet through a GridModel, plus
 * the free KolonlariDagit width rule. Each test builds a fresh StockGrid fixture, whose five stock
 * rows and six columns supply the worked numbers checked below. It then drives the grid through
 * its public calls, the dataset's edit calls, or simulated mouse and key input. Row numbers passed
 * to and returned by the grid (setFocusedRow, focusedRow, shownRows) are dataset rows. Model rows
 * are reached through viewRow, which the fixture and tests call before asking the table view for
 * cells.
 */
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasethelpers.h"
#include "platform/grid/columnwidths.h"
#include "platform/grid/filterpopup.h"
#include "platform/grid/gridmodel.h"
#include "platform/grid/gridview.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A small stock list: DURUM, STOK_STOKNO, ADI, MARKA, FIYAT, SEC.
void fillStock(ClientDataSet &ds)
{
    // Row 3 leaves FIYAT null, and rows 1 and 4 start with SEC ticked; the tests' sums (1250.5 +
    // 89.9 + 45 + 2100 = 3485.4) and sort orders depend on these exact values.
    ds.setFields({{u"DURUM"_s, FieldType::Int32, 0},
                  {u"STOK_STOKNO"_s, FieldType::Int32, 0},
                  {u"ADI"_s, FieldType::Text, 60},
                  {u"MARKA"_s, FieldType::Text, 20},
                  {u"FIYAT"_s, FieldType::Float, 0},
                  {u"SEC"_s, FieldType::Int32, 0}});
    ds.appendRow({1, 101, u"Fren balatası"_s, u"BOSCH"_s, 1250.5, 0});
    ds.appendRow({0, 102, u"Yağ filtresi"_s, u"MANN"_s, 89.9, 1});
    ds.appendRow({3, 103, u"Far ampulü"_s, u"OSRAM"_s, 45.0, 0});
    ds.appendRow({1, 104, u"Fren diski"_s, u"BOSCH"_s, QVariant(), 0});
    ds.appendRow({2, 105, u"Amortisör"_s, u"SACHS"_s, 2100.0, 1});
    // SayiFormatla runs after the rows are in; the tests then expect FIYAT to display as, e.g.,
    // "1,250.50", while textValue still gives the plain "1250.5".
    SayiFormatla(&ds);
}

// The six columns are built in dataset field order, so a column's model index equals its field
// index (colDURUM is 0, colSEC is 5); DURUM keeps the default weight, which the width test counts
// as 1.
QList<GridColumn> stockColumns()
{
    GridColumn durum{u"colDURUM"_s, u"DURUM"_s, u"Durum"_s};
    durum.kind = ColumnKind::Icon;
    // Icons exist only for values 0 to 5; the roles test sets DURUM to 9 to check that a value
    // without an entry shows no icon.
    for (int v = 0; v <= 5; ++v)
        durum.iconByValue.insert(v, u":/icons/stock-status-%1.svg"_s.arg(v));
    GridColumn stokno{u"colSTOKNO"_s, u"STOK_STOKNO"_s};
    // STOK_STOKNO is hidden, unlisted in the customisation menu and not focusable; the width,
    // menu, focus and best-fit tests each rely on one of these flags.
    stokno.focusable = false;
    stokno.listed = false;
    stokno.visible = false;
    GridColumn adi{u"colADI"_s, u"ADI"_s, u"Açıklama"_s};
    // ADI 4, MARKA 2 and FIYAT 2, plus 1 each for DURUM and SEC, give the 10 weight units of the
    // width test.
    adi.weight = 4;
    GridColumn marka{u"colMARKA"_s, u"MARKA"_s, u"Marka"_s};
    marka.weight = 2;
    GridColumn fiyat{u"colFIYAT"_s, u"FIYAT"_s, u"Fiyat"_s};
    fiyat.weight = 2;
    GridColumn sec{u"colSEC"_s, u"SEC"_s, u"Seç"_s};
    sec.kind = ColumnKind::Check;
    return {durum, stokno, adi, marka, fiyat, sec};
}

// The fixture owns both objects; the dataset is declared first, so the grid is destroyed before
// the dataset it is attached to.
struct StockGrid {
    ClientDataSet ds;
    GridView grid;
    StockGrid()
    {
        // The default locale is set before the rows are formatted, so displayed numbers use comma
        // grouping and dot decimals as the expected strings assume.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        fillStock(ds);
        grid.setColumns(stockColumns());
        grid.attachDataSet(&ds);
        grid.resize(800, 300);
    }
    QTableView *table() const { return grid.tableView(); }
    // Returns one field's raw text for each shown row in on-screen order, so a sort or filter
    // shows up directly as the order of the list; a null value yields an empty string.
    QStringList column(const QString &field) const
    {
        QStringList out;
        const int f = ds.fieldIndex(field);
        for (int r : grid.shownRows())
            out << ds.textValue(r, f);
        return out;
    }
    // The dataset row is mapped to its model row first, because sorting and grouping make the two
    // differ; the rect is in table viewport coordinates, which is what mouse clicks on the
    // viewport need.
    QRect cellRect(int sourceRow, const QString &columnName) const
    {
        const int vr = grid.model()->viewRow(sourceRow);
        return table()->visualRect(grid.model()->index(vr, grid.columnIndex(columnName)));
    }
};

} // namespace

class TestGrid : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void kolonlariDagit_rule_data();
    void kolonlariDagit_rule();
    void kolonlariDagit_onView_usesVisibleColumnsOnly();
    void modelTester_survivesEveryOperation();
    void roles_textNumbersIconsChecks();
    void sorting_headerClickTogglesAndCanBeForbidden();
    void filter_limitsRowsFooterAndDistinctValues();
    void filterPopup_untickAndApply();
    void footer_countAndSumFollowEdits();
    void checkColumn_clickTogglesOnce();
    void incrementalSearch_typingMovesToFirstMatch();
    void focus_skipsNonFocusableColumnsAndFollowsCursor();
    void customisationMenu_listsOnlyListedColumns();
    void grouping_footersAndCollapse();
    void detachAttach_bulkLoadShowsOnce();
    void disabledControls_attachedGridPaintsSafely();
    void bulkUpdate_nests();
    void bestFit_widensToLongestText();
    void editing_writesThroughAndRefusesBadValues();
};

// Each row gives weights, a total width and the expected widths. The rule takes 30 pixels off the
// width, divides the rest by the weight sum with truncation, and gives each column weight times
// unit; e.g. 230 - 30 = 200 over 2 gives 100 each.
void TestGrid::kolonlariDagit_rule_data()
{
    QTest::addColumn<QList<int>>("weights");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("expected");
    // 1152 - 30 = 1122 over 10 weights: unit 112, 2 pixels left over at the right.
    QTest::newRow("truncated unit") << QList<int>{1, 2, 4, 3} << 1152 << QList<int>{112, 224, 448, 336};
    QTest::newRow("exact") << QList<int>{1, 1} << 230 << QList<int>{100, 100};
    // 37 - 30 = 7 pixels over 8 weight units truncates the unit to 0, so every column gets 0.
    QTest::newRow("unit below one pixel") << QList<int>{4, 4} << 37 << QList<int>{0, 0};
    // 131 - 30 = 101 with a weight sum of 1: the middle column takes all 101, and the zero-weight
    // columns take none.
    QTest::newRow("zero weights share nothing") << QList<int>{0, 1, 0} << 131 << QList<int>{0, 101, 0};
    // A zero weight sum must not divide by zero; the expected result is all zeros.
    QTest::newRow("all weights zero") << QList<int>{0, 0} << 500 << QList<int>{0, 0};
    QTest::newRow("no columns") << QList<int>{} << 500 << QList<int>{};
    // 10 - 30 leaves a negative remainder, and the expected widths are zero rather than negative.
    QTest::newRow("narrower than the margin") << QList<int>{1, 2} << 10 << QList<int>{0, 0};
}

void TestGrid::kolonlariDagit_rule()
{
    QFETCH(QList<int>, weights);
    QFETCH(int, width);
    QFETCH(QList<int>, expected);
    QCOMPARE(KolonlariDagit(weights, width), expected);
}

void TestGrid::kolonlariDagit_onView_usesVisibleColumnsOnly()
{
    StockGrid g;
    // Visible: DURUM 1, ADI 4, MARKA 2, FIYAT 2, SEC 1 = 10; hidden STOK_STOKNO does not count.
    KolonlariDagit(&g.grid, 1030);
    // With 1030 pixels, 1030 - 30 = 1000 over 10 weight units gives 100 per unit, hence DURUM 100,
    // ADI 400 and FIYAT 200.
    QCOMPARE(g.grid.columnWidth(u"colDURUM"_s), 100);
    QCOMPARE(g.grid.columnWidth(u"colADI"_s), 400);
    QCOMPARE(g.grid.columnWidth(u"colFIYAT"_s), 200);
    // Hiding ADI drops its 4 units: 630 - 30 = 600 over 6 gives 100 per unit, so MARKA gets 200
    // through the member kolonlariDagit.
    g.grid.setColumnVisible(u"colADI"_s, false);
    g.grid.kolonlariDagit(630);
    QCOMPARE(g.grid.columnWidth(u"colMARKA"_s), 200);
    // Widths survive a reload of the rows.
    g.ds.emptyDataSet();
    // After emptyDataSet, both the width and ADI's hidden state are expected to remain, in the
    // grid and in the table view.
    QCOMPARE(g.grid.columnWidth(u"colMARKA"_s), 200);
    QVERIFY(!g.grid.isColumnVisible(u"colADI"_s));
    QVERIFY(g.table()->isColumnHidden(g.grid.columnIndex(u"colADI"_s)));
}

void TestGrid::modelTester_survivesEveryOperation()
{
    StockGrid g;
    // The tester checks row, column and index consistency on each signal the model emits; in
    // QtTest mode a violation fails the test, which the final currentTestFailed check catches.
    QAbstractItemModelTester tester(g.grid.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Sorting, filtering, edits, appends, grouping, collapsing, disabled controls, detaching,
    // re-attaching, a field change and close run in turn, so the tester sees the model signals of
    // each.
    g.grid.sortBy(u"colFIYAT"_s, Qt::DescendingOrder);
    g.grid.setColumnFilter(u"colMARKA"_s, {u"BOSCH"_s, u"MANN"_s});
    // Field 4 is FIYAT; the edit changes a row that is under both the active sort and the MARKA
    // filter.
    g.ds.setValue(1, 4, 10.0);
    g.ds.appendRow({5, 106, u"Silecek"_s, u"BOSCH"_s, 120.0, 0});
    g.grid.clearFilters();
    g.grid.sortBy(u"colFIYAT"_s, Qt::AscendingOrder);
    g.grid.setGroupSummaries({{u"colFIYAT"_s, SummaryKind::Sum, {}}});
    g.grid.groupBy(u"colMARKA"_s);
    g.grid.collapseAll();
    g.grid.expandAll();
    g.ds.setValue(0, 4, 1.0);
    g.grid.ungroup();
    g.ds.disableControls();
    g.ds.emptyDataSet();
    g.ds.enableControls();
    g.ds.appendRow({1, 200, u"Conta"_s, u"ELRING"_s, 30.0, 0});
    // Once detached, the model reports no rows even though the dataset still holds one.
    g.grid.detachDataSet();
    QCOMPARE(g.grid.model()->rowCount(), 0);
    fillStock(g.ds);
    g.grid.attachDataSet(&g.ds);
    // A field change while attached replaces the whole schema, leaving the grid's columns naming
    // fields that no longer exist.
    g.ds.setFields({{u"X"_s, FieldType::Text, 0}});
    g.ds.close();
    QVERIFY(!QTest::currentTestFailed());
}

void TestGrid::roles_textNumbersIconsChecks()
{
    StockGrid g;
    GridModel *m = g.grid.model();
    // viewRow maps dataset row 0 to its model row; the lambda reads one role of that row in a
    // named column.
    const int vr = m->viewRow(0);
    auto at = [&](const QString &col, int role) {
        return m->index(vr, g.grid.columnIndex(col)).data(role);
    };
    // Display text is formatted under the en-US default locale, while RawValueRole keeps the
    // stored double.
    QCOMPARE(at(u"colFIYAT"_s, Qt::DisplayRole).toString(), u"1,250.50"_s);
    QCOMPARE(at(u"colFIYAT"_s, GridModel::RawValueRole).toDouble(), 1250.5);
    QVERIFY(at(u"colFIYAT"_s, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    QCOMPARE(at(u"colADI"_s, Qt::DisplayRole).toString(), u"Fren balatası"_s);
    // The icon column shows no text, only the decoration looked up from its value (DURUM is 1
    // here).
    QVERIFY(at(u"colDURUM"_s, Qt::DisplayRole).toString().isEmpty());
    QVERIFY(!at(u"colDURUM"_s, Qt::DecorationRole).value<QIcon>().isNull());
    // SEC 0 reads as Unchecked and SEC 1 (dataset row 1) as Checked through CheckStateRole.
    QCOMPARE(at(u"colSEC"_s, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(m->index(m->viewRow(1), g.grid.columnIndex(u"colSEC"_s)).data(Qt::CheckStateRole).toInt(),
             int(Qt::Checked));
    // A null float shows nothing; an unknown icon value shows no icon.
    QVERIFY(m->index(m->viewRow(3), g.grid.columnIndex(u"colFIYAT"_s)).data().toString().isEmpty());
    // 9 has no entry in iconByValue (which covers 0 to 5), so the decoration of DURUM, model
    // column 0, is a null icon.
    g.ds.setValue(2, 0, 9);
    QVERIFY(m->index(m->viewRow(2), 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    // Headers: caption, else the field name; an unbound column by callback.
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), u"STOK_STOKNO"_s);
    QList<GridColumn> cols = stockColumns();
    GridColumn total{u"colTOPLAM"_s};
    total.kind = ColumnKind::Unbound;
    // The callback gets the dataset row and doubles its FIYAT; row 4 holds 2100, so the unbound
    // column shows 4200.
    total.unboundValue = [&g](int row) { return g.ds.doubleValue(row, 4) * 2; };
    cols << total;
    // The columns are replaced on the live grid; the model pointer m taken earlier still serves
    // the new seventh column.
    g.grid.setColumns(cols);
    QCOMPARE(m->index(m->viewRow(4), 6).data().toString(), u"4200"_s);
    // With neither a caption nor a field, the header shows the column name.
    QCOMPARE(m->headerData(6, Qt::Horizontal).toString(), u"colTOPLAM"_s);
}

void TestGrid::sorting_headerClickTogglesAndCanBeForbidden()
{
    StockGrid g;
    g.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g.grid));
    // Dataset row 2 (price 45) is focused before the click, so the test can check that the focus
    // follows the record through the sort.
    g.grid.setFocusedRow(2);
    QHeaderView *h = g.table()->horizontalHeader();
    const int fiyat = g.grid.columnIndex(u"colFIYAT"_s);
    // The click point is the centre of the FIYAT header section, in header viewport coordinates.
    const QPoint centre(h->sectionViewportPosition(fiyat) + h->sectionSize(fiyat) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, centre);
    // The first click sorts ascending; the null price sorts first and reads as an empty string.
    QCOMPARE(g.column(u"FIYAT"_s), (QStringList{QString(), u"45"_s, u"89.9"_s, u"1250.5"_s, u"2100"_s}));
    QCOMPARE(g.grid.focusedRow(), 2);   // the focused record stays focused
    // A second click on the same header reverses the order and puts the null last.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(g.column(u"FIYAT"_s), (QStringList{u"2100"_s, u"1250.5"_s, u"89.9"_s, u"45"_s, QString()}));
    g.grid.sortBy(u"colADI"_s, Qt::AscendingOrder);
    // Ascending by description gives Amortisör (105), Far ampulü (103), Fren balatası (101), Fren
    // diski (104), Yağ filtresi (102).
    QCOMPARE(g.column(u"STOK_STOKNO"_s), (QStringList{u"105"_s, u"103"_s, u"101"_s, u"104"_s, u"102"_s}));

    // Forbidden: the dataset order comes back and header clicks change nothing.
    g.grid.setSortingAllowed(false);
    // Turning sorting off drops the active sort, so rows show in dataset order again.
    QCOMPARE(g.column(u"STOK_STOKNO"_s), (QStringList{u"101"_s, u"102"_s, u"103"_s, u"104"_s, u"105"_s}));
    // Neither this header click nor the explicit sortBy below may reorder rows while sorting is
    // off.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, centre);
    g.grid.sortBy(u"colADI"_s, Qt::DescendingOrder);
    QCOMPARE(g.column(u"STOK_STOKNO"_s), (QStringList{u"101"_s, u"102"_s, u"103"_s, u"104"_s, u"105"_s}));
}

void TestGrid::filter_limitsRowsFooterAndDistinctValues()
{
    StockGrid g;
    g.grid.setFooterVisible(true);
    // Count on ADI and a formatted sum on FIYAT; the footer is made visible first.
    g.grid.setFooterSummaries({{u"colADI"_s, SummaryKind::Count, {}}, {u"colFIYAT"_s, SummaryKind::Sum, u"#,###,##0.00"_s}});
    // Distinct values come back sorted, as text even for the numeric DURUM; with no filter they
    // cover all five rows.
    QCOMPARE(g.grid.filterValues(u"colMARKA"_s), (QStringList{u"BOSCH"_s, u"MANN"_s, u"OSRAM"_s, u"SACHS"_s}));
    QCOMPARE(g.grid.filterValues(u"colDURUM"_s), (QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s}));
    // BOSCH and SACHS keep rows 0, 3 and 4; the sum skips row 3's null, so 1250.5 + 2100 = 3350.5,
    // shown as "3,350.50".
    g.grid.setColumnFilter(u"colMARKA"_s, {u"BOSCH"_s, u"SACHS"_s});
    QVERIFY(g.grid.isFiltered());
    QCOMPARE(g.grid.rowCount(), 3);
    QCOMPARE(g.grid.footerText(u"colADI"_s), u"3"_s);
    QCOMPARE(g.grid.footerText(u"colFIYAT"_s), u"3,350.50"_s);
    // The other columns list only values of rows the first filter lets through.
    QCOMPARE(g.grid.filterValues(u"colDURUM"_s), (QStringList{u"1"_s, u"2"_s}));
    // Of the remaining rows, only dataset row 4 has DURUM 2.
    g.grid.setColumnFilter(u"colDURUM"_s, {u"2"_s});
    QCOMPARE(g.grid.shownRows(), QList<int>{4});
    // clearFilters removes both column filters in one call, and the footer counts all five rows
    // again.
    g.grid.clearFilters();
    QVERIFY(!g.grid.isFiltered());
    QCOMPARE(g.grid.rowCount(), 5);
    QCOMPARE(g.grid.footerText(u"colADI"_s), u"5"_s);
}

void TestGrid::filterPopup_untickAndApply()
{
    StockGrid g;
    g.grid.setFilterButtonsVisible(true);
    // Returns the popup for a known column; for an unknown column name it returns null, as checked
    // at the end.
    FilterPopup *popup = g.grid.openFilterPopup(u"colMARKA"_s);
    QVERIFY(popup);
    QListWidget *list = popup->list();
    // One "(Tümü)" entry plus the four distinct brands in sorted order, so item 2 is MANN and item
    // 1 is BOSCH.
    QCOMPARE(list->count(), 5);
    QCOMPARE(list->item(0)->text(), u"(Tümü)"_s);
    list->item(0)->setCheckState(Qt::Unchecked);             // untick all ...
    for (int i = 1; i < list->count(); ++i)
        QCOMPARE(list->item(i)->checkState(), Qt::Unchecked);
    list->item(2)->setCheckState(Qt::Checked);               // ... then tick MANN
    // Accepting applies the ticked values as the column filter; only MANN's dataset row 1 remains.
    popup->accept();
    QCOMPARE(g.grid.shownRows(), QList<int>{1});

    // Re-opening shows the current filter; ticking every value again removes it.
    popup = g.grid.openFilterPopup(u"colMARKA"_s);
    // A re-opened popup is filled from the active filter, not from a fresh all-ticked state.
    QCOMPARE(popup->list()->item(2)->checkState(), Qt::Checked);
    QCOMPARE(popup->list()->item(1)->checkState(), Qt::Unchecked);
    // Ticking "(Tümü)" ticks every value, which the grid treats as no filter at all.
    popup->list()->item(0)->setCheckState(Qt::Checked);
    popup->accept();
    QVERIFY(!g.grid.isFiltered());

    // Nothing ticked shows no rows rather than all of them.
    popup = g.grid.openFilterPopup(u"colMARKA"_s);
    // Unticking "(Tümü)" leaves an empty value set, and the filter then matches no row.
    popup->list()->item(0)->setCheckState(Qt::Unchecked);
    popup->accept();
    QCOMPARE(g.grid.rowCount(), 0);
    QVERIFY(!g.grid.openFilterPopup(u"colYOK"_s));
    // Clears the empty filter left by the last accept.
    g.grid.clearFilters();
}

void TestGrid::footer_countAndSumFollowEdits()
{
    StockGrid g;
    g.grid.setFooterSummaries({{u"colMARKA"_s, SummaryKind::Count, {}}, {u"colFIYAT"_s, SummaryKind::Sum, {}}});
    // Without a format the sum takes the field's display format; nulls count as nothing.
    QCOMPARE(g.grid.footerText(u"colFIYAT"_s), u"3,485.40"_s);
    // Count is taken over rows: five rows give 5.
    QCOMPARE(g.grid.footerText(u"colMARKA"_s), u"5"_s);
    // ADI has no summary here, so its footer text is empty.
    QCOMPARE(g.grid.footerText(u"colADI"_s), QString());
    // Filling row 3's null price with 14.6 makes the sum 3485.4 + 14.6 = 3500, updated with no
    // call on the grid.
    g.ds.setValue(3, 4, 14.6);
    QCOMPARE(g.grid.footerText(u"colFIYAT"_s), u"3,500.00"_s);
    // An appended row changes both summaries: the sum grows by 0.01 and the count becomes 6.
    g.ds.appendRow({1, 106, u"Silecek"_s, u"BOSCH"_s, 0.01, 0});
    QCOMPARE(g.grid.footerText(u"colFIYAT"_s), u"3,500.01"_s);
    QCOMPARE(g.grid.footerText(u"colMARKA"_s), u"6"_s);
}

void TestGrid::checkColumn_clickTogglesOnce()
{
    StockGrid g;
    g.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g.grid));
    // Both signals carry the dataset row and the column name.
    QSignalSpy toggled(&g.grid, &GridView::checkToggled);
    QSignalSpy doubled(&g.grid, &GridView::doubleClicked);
    const QPoint cell = g.cellRect(0, u"colSEC"_s).center();
    QTest::mouseClick(g.table()->viewport(), Qt::LeftButton, {}, cell);
    // One click flips SEC of row 0 from 0 to 1 and emits exactly one toggle.
    QCOMPARE(g.ds.value(0, 5), QVariant(1));
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(toggled.at(0).at(0).toInt(), 0);
    QCOMPARE(toggled.at(0).at(1).toString(), u"colSEC"_s);

    // A double click (a click, then the double-click event) toggles once and reports itself.
    QTest::mouseClick(g.table()->viewport(), Qt::LeftButton, {}, cell);
    // The click above flipped row 0 back to 0 as the second toggle; the double click must not
    // toggle again and is reported once through doubleClicked.
    QTest::mouseDClick(g.table()->viewport(), Qt::LeftButton, {}, cell);
    QCOMPARE(g.ds.value(0, 5), QVariant(0));
    QCOMPARE(toggled.count(), 2);
    QCOMPARE(doubled.count(), 1);
    QCOMPARE(doubled.at(0).at(0).toInt(), 0);
    QCOMPARE(doubled.at(0).at(1).toString(), u"colSEC"_s);

    // Switched off (the window toggles on double click itself): a click changes nothing.
    QList<GridColumn> cols = stockColumns();
    // Column 5 is colSEC; with toggleOnClick off, a click neither changes the value nor emits a
    // toggle.
    cols[5].toggleOnClick = false;
    g.grid.setColumns(cols);
    QTest::mouseClick(g.table()->viewport(), Qt::LeftButton, {}, g.cellRect(1, u"colSEC"_s).center());
    // Row 1 started with SEC 1 and stays at 1.
    QCOMPARE(g.ds.value(1, 5), QVariant(1));
    QCOMPARE(toggled.count(), 2);
}

void TestGrid::incrementalSearch_typingMovesToFirstMatch()
{
    StockGrid g;
    g.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g.grid));
    // Typed text searches the focused column, so ADI is focused and the table is given keyboard
    // focus to receive the keys.
    g.grid.setFocusedColumn(u"colADI"_s);
    g.table()->setFocus();
    // "fren d" matches the start of "Fren diski" regardless of case, so the focus moves to dataset
    // row 3.
    QTest::keyClicks(g.table(), u"fren d"_s);
    QCOMPARE(g.grid.focusedRow(), 3);
    // Two backspaces shorten the search text to "fren", whose first match is "Fren balatası" in
    // row 0.
    QTest::keyClick(g.table(), Qt::Key_Backspace);
    QTest::keyClick(g.table(), Qt::Key_Backspace);
    QCOMPARE(g.grid.focusedRow(), 0);
    // A miss leaves the focus where it was.
    QVERIFY(!g.grid.incrementalSearch(u"Zincir"_s));
    // incrementalSearch returns whether it found a match; after the miss the focus is still on row
    // 0.
    QCOMPARE(g.grid.focusedRow(), 0);
    g.grid.setFocusedColumn(u"colMARKA"_s);
    // Searches now run on MARKA, where "osr" finds OSRAM in row 2.
    QVERIFY(g.grid.incrementalSearch(u"osr"_s));
    QCOMPARE(g.grid.focusedRow(), 2);
    g.grid.setIncrementalSearch(false);
    // Waiting past the application's keyboard input interval keeps the keys below from continuing
    // an earlier typed sequence.
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClicks(g.table(), u"sachs"_s);
    // With search switched off, typing "sachs" leaves the focus on row 2.
    QCOMPARE(g.grid.focusedRow(), 2);
}

void TestGrid::focus_skipsNonFocusableColumnsAndFollowsCursor()
{
    StockGrid g;
    QList<GridColumn> cols = stockColumns();
    cols[1].visible = true;   // shown, still not focusable
    g.grid.setColumns(cols);
    // A request to focus a non-focusable column puts the focus on some other column instead of
    // none.
    g.grid.setFocusedColumn(u"colSTOKNO"_s);
    QVERIFY(g.grid.focusedColumn() != u"colSTOKNO"_s);
    QVERIFY(!g.grid.focusedColumn().isEmpty());
    // Grid focus moves the dataset cursor and the cursor moves the focus.
    QSignalSpy focused(&g.grid, &GridView::focusedRowChanged);
    // Setting the grid's focused row moves the dataset cursor and emits focusedRowChanged with
    // that row.
    g.grid.setFocusedRow(4);
    QCOMPARE(g.ds.recNo(), 4);
    QCOMPARE(focused.last().at(0).toInt(), 4);
    // Moving the dataset cursor with locate (102 is row 1) moves the grid focus the other way.
    QVERIFY(g.ds.locate(u"STOK_STOKNO"_s, 102));
    QCOMPARE(g.grid.focusedRow(), 1);
    // After the price sort, the focus and the cursor both stay on record 102, still dataset row 1.
    g.grid.sortBy(u"colFIYAT"_s, Qt::AscendingOrder);
    QCOMPARE(g.grid.focusedRow(), 1);
    QCOMPARE(g.ds.fieldByName(u"STOK_STOKNO"_s), QVariant(102));
}

void TestGrid::customisationMenu_listsOnlyListedColumns()
{
    StockGrid g;
    // DURUM is taken off the menu at run time; STOK_STOKNO is already unlisted, so four columns
    // remain, in column order.
    g.grid.setColumnListed(u"colDURUM"_s, false);
    // The menu is created without a parent and is owned by the unique_ptr.
    std::unique_ptr<QMenu> menu(g.grid.createCustomisationMenu(nullptr));
    QStringList names;
    for (QAction *a : menu->actions())
        names << a->objectName();
    // Action object names equal column names, which lets the test find the MARKA action by name.
    QCOMPARE(names, (QStringList{u"colADI"_s, u"colMARKA"_s, u"colFIYAT"_s, u"colSEC"_s}));
    QAction *marka = menu->findChild<QAction *>(u"colMARKA"_s);
    // A checked action marks a visible column; triggering it hides the column and removes it from
    // the visible view order.
    QVERIFY(marka && marka->isChecked());
    marka->trigger();
    QVERIFY(!g.grid.isColumnVisible(u"colMARKA"_s));
    QVERIFY(!g.grid.visibleColumnsInViewOrder().contains(u"colMARKA"_s));
}

void TestGrid::grouping_footersAndCollapse()
{
    StockGrid g;
    // Group footers count ADI and sum FIYAT; the grid footer sums FIYAT over all rows.
    g.grid.setGroupSummaries({{u"colADI"_s, SummaryKind::Count, {}}, {u"colFIYAT"_s, SummaryKind::Sum, u"#,###,##0.00"_s}});
    g.grid.setFooterSummaries({{u"colFIYAT"_s, SummaryKind::Sum, u"#,###,##0.00"_s}});
    // Grouping by brand gives four groups in sorted brand order and hides the MARKA column.
    g.grid.groupBy(u"colMARKA"_s);
    GridModel *m = g.grid.model();
    QCOMPARE(g.grid.groupCount(), 4);
    QVERIFY(g.table()->isColumnHidden(g.grid.columnIndex(u"colMARKA"_s)));
    // BOSCH first: header, its two rows, its footer.
    QCOMPARE(m->rowKind(0), GridModel::GroupHeaderRow);
    // The header row shows the column caption and the group value.
    QCOMPARE(m->index(0, 0).data().toString(), u"Marka : BOSCH"_s);
    // Model rows 1 and 2 are BOSCH's dataset rows 0 and 3, in dataset order.
    QCOMPARE(m->sourceRow(1), 0);
    QCOMPARE(m->sourceRow(2), 3);
    QCOMPARE(m->rowKind(3), GridModel::GroupFooterRow);
    // BOSCH footer: two rows counted, and a sum of 1250.5 because row 3's price is null.
    QCOMPARE(m->index(3, g.grid.columnIndex(u"colADI"_s)).data().toString(), u"2"_s);
    QCOMPARE(m->index(3, g.grid.columnIndex(u"colFIYAT"_s)).data().toString(), u"1,250.50"_s);
    // shownRows lists dataset rows in on-screen group order: BOSCH 0 and 3, MANN 1, OSRAM 2, SACHS
    // 4.
    QCOMPARE(g.grid.shownRows(), (QList<int>{0, 3, 1, 2, 4}));

    g.grid.collapseAll();
    QCOMPARE(m->rowCount(), 8);   // a header and a footer per group, footers always shown
    for (int vr = 0; vr < m->rowCount(); ++vr)
        QVERIFY(m->rowKind(vr) != GridModel::DataRow);
    // Collapsing does not change the grid footer, which still sums every row to 3485.40.
    QCOMPARE(g.grid.footerText(u"colFIYAT"_s), u"3,485.40"_s);
    // Collapsed groups stay collapsed when the rows are sorted.
    g.grid.sortBy(u"colADI"_s, Qt::DescendingOrder);
    QCOMPARE(m->rowCount(), 8);
    g.grid.expandAll();
    // Expanded again, the model has 8 header and footer rows plus 5 data rows.
    QCOMPARE(m->rowCount(), 13);
    QCOMPARE(m->sourceRow(1), 3);  // "Fren diski" before "Fren balatası" when descending
    g.grid.ungroup();
    // Ungrouping shows MARKA again and leaves only the 5 data rows.
    QVERIFY(!g.table()->isColumnHidden(g.grid.columnIndex(u"colMARKA"_s)));
    QCOMPARE(m->rowCount(), 5);
}

void TestGrid::detachAttach_bulkLoadShowsOnce()
{
    StockGrid g;
    g.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g.grid));
    // Counts model resets; the whole bulk load is expected to reach the grid as exactly one reset.
    QSignalSpy resets(g.grid.model(), &QAbstractItemModel::modelReset);
    // The grid is disabled, detached and put into a bulk update before the load, and these steps
    // are undone in reverse order after it.
    g.grid.setEnabled(false);
    g.grid.detachDataSet();
    g.grid.beginUpdate();
    // Once detached, the model has no rows.
    QCOMPARE(g.grid.model()->rowCount(), 0);
    const int before = resets.count();

    // A load as a background task does it: fresh content taken over while detached.
    ClientDataSet loaded;
    // The new dataset copies the schema; row i has FIYAT i * 1.5, so row 999 holds 1498.5.
    loaded.setFields(g.ds.fields());
    for (int i = 0; i < 1000; ++i)
        loaded.appendRow({i % 6, i, u"Parça %1"_s.arg(i), u"MARKA%1"_s.arg(i % 7), i * 1.5, 0});
    g.ds.disableControls();
    // takeContentFrom moves the loaded rows into g.ds while its controls are disabled and the grid
    // is detached.
    g.ds.takeContentFrom(loaded);
    // Formatting is applied again after the content change, so FIYAT displays with two decimals.
    SayiFormatla(&g.ds);
    g.ds.enableControls();
    QCOMPARE(resets.count(), before);   // nothing reached the detached grid

    // Attaching, ending the update and enabling are expected to cause one reset in total, with the
    // focus on the first row.
    g.grid.attachDataSet(&g.ds);
    g.grid.endUpdate();
    g.grid.setEnabled(true);
    QCOMPARE(resets.count(), before + 1);
    QCOMPARE(g.grid.rowCount(), 1000);
    QCOMPARE(g.grid.focusedRow(), 0);
    // Model row 999 is the last row; 999 * 1.5 shows as "1,498.50".
    QCOMPARE(g.grid.model()->index(999, g.grid.columnIndex(u"colFIYAT"_s)).data().toString(), u"1,498.50"_s);
}

void TestGrid::disabledControls_attachedGridPaintsSafely()
{
    StockGrid g;
    g.grid.setFooterVisible(true);
    g.grid.setFooterSummaries({{u"colFIYAT"_s, SummaryKind::Sum, {}}, {u"colADI"_s, SummaryKind::Count, {}}});
    g.grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g.grid));
    // Rows and columns replaced behind the grid's back: it still paints (old counts, no cells).
    g.ds.disableControls();
    g.ds.setFields({{u"ADI"_s, FieldType::Text, 0}});
    g.ds.appendRow({u"Tek satır"_s});
    g.grid.grab();
    g.ds.enableControls();
    // enableControls brings the grid up to date: one row, with colADI now finding ADI at field
    // index 0.
    QCOMPARE(g.grid.rowCount(), 1);
    QCOMPARE(g.grid.model()->index(0, g.grid.columnIndex(u"colADI"_s)).data().toString(), u"Tek satır"_s);
    // The count summary on ADI follows the new content.
    QCOMPARE(g.grid.footerText(u"colADI"_s), u"1"_s);
    g.grid.grab();
}

void TestGrid::bulkUpdate_nests()
{
    StockGrid g;
    // Updates nest: after two begins and one end the grid is still updating, with widget updates
    // disabled.
    g.grid.beginUpdate();
    g.grid.beginUpdate();
    g.grid.endUpdate();
    QVERIFY(g.grid.isUpdating());
    QVERIFY(!g.grid.updatesEnabled());
    // The matching end turns widget updates back on.
    g.grid.endUpdate();
    QVERIFY(!g.grid.isUpdating());
    QVERIFY(g.grid.updatesEnabled());
    g.grid.endUpdate();   // unbalanced: harmless
    QVERIFY(g.grid.updatesEnabled());
}

void TestGrid::bestFit_widensToLongestText()
{
    StockGrid g;
    // ADI is made too narrow and row 4 is given a long description, so bestFit has to widen the
    // column to fit that text.
    g.grid.setColumnWidth(u"colADI"_s, 20);
    g.ds.setValue(4, 2, u"Amortisör takımı, ön sağ ve sol, gazlı, uzun ömürlü"_s);
    g.grid.bestFit();
    const QFontMetrics fm(g.table()->font());
    const int longest = fm.horizontalAdvance(u"Amortisör takımı, ön sağ ve sol, gazlı, uzun ömürlü"_s);
    // The width must fit the text as measured with the table font, with at most 60 pixels of
    // padding; on failure the actual width is printed.
    QVERIFY2(g.grid.columnWidth(u"colADI"_s) >= longest, qPrintable(QString::number(g.grid.columnWidth(u"colADI"_s))));
    QVERIFY(g.grid.columnWidth(u"colADI"_s) < longest + 60);
    // Hidden columns keep their width.
    QCOMPARE(g.grid.columnWidth(u"colSTOKNO"_s), 100);
}

void TestGrid::editing_writesThroughAndRefusesBadValues()
{
    StockGrid g;
    GridModel *m = g.grid.model();
    // Indexes for dataset row 0, taken once and reused after the edits.
    const QModelIndex fiyat = m->index(m->viewRow(0), g.grid.columnIndex(u"colFIYAT"_s));
    const QModelIndex durum = m->index(m->viewRow(0), g.grid.columnIndex(u"colDURUM"_s));
    QVERIFY(!(m->flags(fiyat) & Qt::ItemIsEditable));   // read-only by default
    // Leaving read-only mode makes value columns editable, while icon columns stay non-editable.
    g.grid.setReadOnly(false);
    QVERIFY(m->flags(fiyat) & Qt::ItemIsEditable);
    QVERIFY(!(m->flags(durum) & Qt::ItemIsEditable));   // icons are not edited as text
    // Text is parsed into the float field: "99.5" is stored as 99.5 and displayed as "99.50".
    QVERIFY(m->setData(fiyat, u"99.5"_s));
    QCOMPARE(g.ds.value(0, 4), QVariant(99.5));
    QCOMPARE(fiyat.data().toString(), u"99.50"_s);
    // Text that does not parse as a number is refused, and the stored value stays unchanged.
    QVERIFY(!m->setData(fiyat, u"doksan"_s));
    QCOMPARE(g.ds.value(0, 4), QVariant(99.5));
}

QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
