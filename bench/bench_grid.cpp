// Dataset and grid at the size of a large stock list (100,000 rows x 40 columns), beside the same
// work done with QStandardItemModel / QSortFilterProxyModel / QTableView.
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasethelpers.h"
#include "platform/grid/gridmodel.h"
#include "platform/grid/gridview.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Both sides build the same 100,000 x 40 table; the column blocks lie in the order I, F, T, D, C,
// and the column indexes used by the sort, filter and footer benchmarks depend on that order.
constexpr int Rows = 100000;
constexpr int IntCols = 10, FloatCols = 10, TextCols = 15, DateCols = 3, CurrencyCols = 2;
constexpr int Cols = IntCols + FloatCols + TextCols + DateCols + CurrencyCols;
static_assert(Cols == 40);

const QStringList &brands()
{
    static const QStringList b{u"BOSCH"_s, u"MANN"_s, u"SACHS"_s, u"OSRAM"_s, u"VALEO"_s, u"ELRING"_s,
                               u"FEBI"_s, u"LEMFÖRDER"_s, u"MAHLE"_s, u"NGK"_s, u"BREMBO"_s, u"TRW"_s};
    return b;
}

// The text of row r, column c: a mix of repeated values (brands, groups) and distinct codes.
QString textCell(int r, int c)
{
    // Text columns repeat in threes: c % 3 == 0 picks one of twelve brands (few distinct values,
    // which the filter relies on), 1 a description with 5,000 distinct row parts, 2 a code
    // distinct per row; e.g. r = 2, c = 0 gives (14) % 12 = 2, "SACHS".
    if (c % 3 == 0)
        return brands()[(r * 7 + c) % brands().size()];
    if (c % 3 == 1)
        return u"Parça açıklaması %1 / %2"_s.arg(r % 5000).arg(c);
    return u"OEM-%1-%2"_s.arg(r, 6, 10, QLatin1Char('0')).arg(c);
}

// r % 9973 keeps the values bounded and repeating; e.g. r = 10000, c = 1 gives 27 * 1.25 + 1 =
// 34.75.
double floatCell(int r, int c) { return (r % 9973) * 1.25 + c; }

void fillDataSet(ClientDataSet &ds)
{
    QList<FieldDef> defs;
    for (int c = 0; c < IntCols; ++c)
        defs.append({u"I%1"_s.arg(c), FieldType::Int32, 0});
    for (int c = 0; c < FloatCols; ++c)
        defs.append({u"F%1"_s.arg(c), FieldType::Float, 0});
    for (int c = 0; c < TextCols; ++c)
        defs.append({u"T%1"_s.arg(c), FieldType::Text, 60});
    for (int c = 0; c < DateCols; ++c)
        defs.append({u"D%1"_s.arg(c), FieldType::Date, 0});
    for (int c = 0; c < CurrencyCols; ++c)
        defs.append({u"C%1"_s.arg(c), FieldType::Currency, 0});
    ds.disableControls();
    ds.setFields(defs);
    ds.reserveRows(Rows);
    for (int r = 0; r < Rows; ++r) {
        const int row = ds.appendRow();
        int f = 0;
        // f runs across all blocks in the order the fields were defined, so each value lands in
        // the field made for it.
        for (int c = 0; c < IntCols; ++c)
            ds.setInt(row, f++, (r * 31 + c) % 100000);
        for (int c = 0; c < FloatCols; ++c)
            ds.setDouble(row, f++, floatCell(r, c));
        for (int c = 0; c < TextCols; ++c)
            ds.setText(row, f++, textCell(r, c));
        // Dates are stored as day numbers 44000 to 45499; fillItems turns the same numbers into a
        // QDate counted from 1899-12-30, so both tables hold the same dates.
        for (int c = 0; c < DateCols; ++c)
            ds.setDouble(row, f++, 44000 + (r % 1500));
        for (int c = 0; c < CurrencyCols; ++c)
            ds.setDouble(row, f++, floatCell(r, c) * 3);
    }
    // The number formats are applied once all rows are in, before enableControls.
    SayiFormatla(&ds);
    ds.enableControls();
}

// The same table as items: display text and raw value per cell.
void fillItems(QStandardItemModel &m)
{
    // Each item holds its display text plus the raw value under Qt::UserRole + 1, which the proxy
    // sort role and the item footer sums read back.
    const QLocale locale;
    m.setRowCount(Rows);
    m.setColumnCount(Cols);
    for (int r = 0; r < Rows; ++r) {
        int col = 0;
        // put advances col on every call, so the calls must follow the column layout I, F, T, D,
        // C.
        auto put = [&](const QString &text, const QVariant &raw) {
            auto *item = new QStandardItem(text);
            item->setData(raw, Qt::UserRole + 1);
            m.setItem(r, col++, item);
        };
        for (int c = 0; c < IntCols; ++c) {
            const int v = (r * 31 + c) % 100000;
            put(QString::number(v), v);
        }
        for (int c = 0; c < FloatCols; ++c)
            put(locale.toString(floatCell(r, c), 'f', 2), floatCell(r, c));
        for (int c = 0; c < TextCols; ++c) {
            const QString t = textCell(r, c);
            put(t, t);
        }
        for (int c = 0; c < DateCols; ++c) {
            const QDate d = QDate(1899, 12, 30).addDays(44000 + (r % 1500));
            put(locale.toString(d, QLocale::ShortFormat), d);
        }
        for (int c = 0; c < CurrencyCols; ++c)
            put(locale.toString(floatCell(r, c) * 3, 'f', 2), floatCell(r, c) * 3);
    }
}

// malloc_trim hands freed heap back first, so memory released by earlier work is not counted; the
// second number in statm is resident pages, times the page size, e.g. 25,600 pages of 4,096 bytes
// is 100 MiB.
double residentMiB()
{
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Built once on first use and never freed, so the paint, sort, filter and sum benchmarks share one
// filled table without paying for the fill.
ClientDataSet &sharedDataSet()
{
    static ClientDataSet *ds = [] {
        auto *d = new ClientDataSet;
        fillDataSet(*d);
        return d;
    }();
    return *ds;
}

QStandardItemModel &sharedItems()
{
    static QStandardItemModel *m = [] {
        auto *x = new QStandardItemModel;
        fillItems(*x);
        return x;
    }();
    return *m;
}

// Renders the widget into an offscreen image of its own size; DoNotOptimize keeps the render from
// being dropped as unused.
void paintOnce(QWidget &w)
{
    QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
    w.render(&img);
    benchmark::DoNotOptimize(img.constBits());
}

// ---- load ----------------------------------------------------------------------------------

void BM_Load_DataSetAndModel(benchmark::State &state)
{
    for (auto _ : state) {
        // The counter is resident memory after the fill minus before it; the reading afterwards is
        // taken with timing paused, so it does not add to the measured time.
        const double before = residentMiB();
        ClientDataSet ds;
        fillDataSet(ds);
        GridModel model;
        model.setDataSet(&ds);
        benchmark::DoNotOptimize(model.rowCount());
        state.PauseTiming();
        state.counters["MiB"] = residentMiB() - before;
        state.ResumeTiming();
    }
}
// Only two iterations, since each one builds the whole table again.
BENCHMARK(BM_Load_DataSetAndModel)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Load_StandardItemModel(benchmark::State &state)
{
    for (auto _ : state) {
        const double before = residentMiB();
        QStandardItemModel m;
        fillItems(m);
        benchmark::DoNotOptimize(m.rowCount());
        state.PauseTiming();
        state.counters["MiB"] = residentMiB() - before;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Load_StandardItemModel)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---- first paint ---------------------------------------------------------------------------

void BM_FirstPaint_GridView(benchmark::State &state)
{
    ClientDataSet &ds = sharedDataSet();
    for (auto _ : state) {
        GridView grid;
        grid.resize(1280, 800);
        // The table view below gets the same 60-pixel rows; the footer here adds a count of I0 and
        // a sum of F0 to the work of the first paint.
        grid.setRowHeight(60);
        grid.setFooterVisible(true);
        grid.setFooterSummaries({{u"I0"_s, SummaryKind::Count, {}}, {u"F0"_s, SummaryKind::Sum, {}}});
        grid.attachDataSet(&ds);
        paintOnce(grid);
    }
}
BENCHMARK(BM_FirstPaint_GridView)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FirstPaint_StandardTableView(benchmark::State &state)
{
    QStandardItemModel &m = sharedItems();
    for (auto _ : state) {
        QTableView view;
        view.resize(1280, 800);
        view.verticalHeader()->setDefaultSectionSize(60);
        view.setModel(&m);
        paintOnce(view);
    }
}
BENCHMARK(BM_FirstPaint_StandardTableView)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- sort ----------------------------------------------------------------------------------

void BM_Sort_GridModel(benchmark::State &state)
{
    GridModel model;
    model.setDataSet(&sharedDataSet());
    // Arg(IntCols) is column 10, F0 (numbers); Arg(IntCols + FloatCols + 1) is column 21, T1
    // (descriptions).
    const int column = int(state.range(0));
    // The direction flips each iteration, so every sort really reorders the rows instead of
    // sorting data already in order.
    bool ascending = true;
    for (auto _ : state) {
        model.sort(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        ascending = !ascending;
    }
}
BENCHMARK(BM_Sort_GridModel)->Arg(IntCols)->Arg(IntCols + FloatCols + 1)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_Sort_StandardProxy(benchmark::State &state)
{
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&sharedItems());
    // Sorting on the raw value role makes numbers compare as numbers rather than as their display
    // text.
    proxy.setSortRole(Qt::UserRole + 1);
    const int column = int(state.range(0));
    bool ascending = true;
    for (auto _ : state) {
        proxy.sort(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        ascending = !ascending;
    }
}
BENCHMARK(BM_Sort_StandardProxy)->Arg(IntCols)->Arg(IntCols + FloatCols + 1)->Unit(benchmark::kMillisecond)->Iterations(4);

// ---- filter --------------------------------------------------------------------------------

void BM_Filter_GridModel(benchmark::State &state)
{
    GridModel model;
    model.setDataSet(&sharedDataSet());
    const int column = IntCols + FloatCols;   // T0: brands
    for (auto _ : state) {
        // Three of the twelve brands; the filter is set and cleared in each iteration, so every
        // iteration starts from the unfiltered table.
        model.setFilter(column, {u"BOSCH"_s, u"MANN"_s, u"NGK"_s});
        benchmark::DoNotOptimize(model.rowCount());
        model.clearFilters();
    }
}
BENCHMARK(BM_Filter_GridModel)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_Filter_StandardProxy(benchmark::State &state)
{
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&sharedItems());
    proxy.setFilterKeyColumn(IntCols + FloatCols);
    for (auto _ : state) {
        // Anchored, so only whole brand names match, as with the value list on the grid side.
        proxy.setFilterRegularExpression(u"^(BOSCH|MANN|NGK)$"_s);
        benchmark::DoNotOptimize(proxy.rowCount());
        proxy.setFilterRegularExpression(QString());
    }
}
BENCHMARK(BM_Filter_StandardProxy)->Unit(benchmark::kMillisecond)->Iterations(4);

// ---- footer sums ---------------------------------------------------------------------------

void BM_FooterSums_GridModel(benchmark::State &state)
{
    GridModel model;
    model.setDataSet(&sharedDataSet());
    QList<GridSummary> sums;
    // Sums over the ten F fields; footerText is then asked for columns IntCols to IntCols +
    // FloatCols - 1, which are those same fields.
    for (int c = 0; c < FloatCols; ++c)
        sums.append({u"F%1"_s.arg(c), SummaryKind::Sum, {}});
    model.setFooterSummaries(sums);
    for (auto _ : state)
        for (int c = IntCols; c < IntCols + FloatCols; ++c)
            benchmark::DoNotOptimize(model.footerText(c));
}
BENCHMARK(BM_FooterSums_GridModel)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_FooterSums_StandardItems(benchmark::State &state)
{
    QStandardItemModel &m = sharedItems();
    for (auto _ : state) {
        for (int c = IntCols; c < IntCols + FloatCols; ++c) {
            // The item side reads the raw role of every row each iteration and formats the sum as
            // a footer text would be.
            double sum = 0;
            for (int r = 0; r < Rows; ++r)
                sum += m.data(m.index(r, c), Qt::UserRole + 1).toDouble();
            benchmark::DoNotOptimize(QLocale().toString(sum, 'f', 2));
        }
    }
}
BENCHMARK(BM_FooterSums_StandardItems)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is built, so the widgets render without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
