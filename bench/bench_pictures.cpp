// Spreadsheet export at the size of a full sheet, and picture decoding at the size of the server's
// stock pictures and banners, each beside the Qt way of doing the same work.
#include "platform/jpegdecoder.h"
#include "platform/xls/xlswriter.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int SheetRows = 65535;  // plus the header row: a full BIFF8 sheet
constexpr int SheetCols = 10;

// Picks one of six brand names by r modulo six, so the column repeats every six rows; for example,
// row 7 gives index 1, "MANN". The list is static, so it is built once and not on every row.
QString brand(int r)
{
    static const QStringList b{u"BOSCH"_s, u"MANN"_s, u"SACHS"_s, u"VALEO"_s, u"LEMFÖRDER"_s, u"MAHLE"_s};
    return b[r % b.size()];
}

// A grid export: 4 text columns (two of them repeating), 4 money columns, 2 dates.
void fillSheet(XlsWriter &w)
{
    w.addSheet(u"Stok Listesi"_s);
    for (int c = 0; c < SheetCols; ++c)
        w.writeText(0, c, u"Sütun %1"_s.arg(c), XlsWriter::Bold);
    const QDate base(2024, 1, 1);
    // Data rows run from 1 through SheetRows inclusive because row 0 holds the header, which gives
    // 65,536 rows in all.
    for (int r = 1; r <= SheetRows; ++r) {
        w.writeText(r, 0, u"STK-%1"_s.arg(r));
        w.writeText(r, 1, u"Fren balatası ön takım %1"_s.arg(r));
        w.writeText(r, 2, brand(r));
        w.writeText(r, 3, r % 2 ? u"Yolda"_s : u"Stok mevcut"_s);
        for (int c = 4; c < 8; ++c)
            w.writeNumber(r, c, r * 1.25 + c, 2);
        // The date cycles every 700 rows, so row 701 repeats row 1's date, 2024-01-02.
        w.writeDate(r, 8, base.addDays(r % 700));
        // The day cycles every 50 rows and the minute every 60. For example, row 75 gives
        // 2024-01-26 at 10:15.
        w.writeDate(r, 9, QDateTime(base.addDays(r % 50), QTime(10, r % 60)));
    }
}

// A fresh writer is built in every iteration, so only the in-memory fill is timed and nothing is
// saved.
void BM_XlsFullSheet_Fill(benchmark::State &state)
{
    for (auto _ : state) {
        XlsWriter w;
        fillSheet(w);
        benchmark::DoNotOptimize(w.sheetCount());
    }
    // Counts every cell, header included, so each iteration covers 65,536 * 10 = 655,360 items.
    state.SetItemsProcessed(state.iterations() * qint64(SheetRows + 1) * SheetCols);
}
BENCHMARK(BM_XlsFullSheet_Fill)->Unit(benchmark::kMillisecond);

// The sheet is filled once before the loop, so only save is timed; every iteration writes to the
// same path.
void BM_XlsFullSheet_Save(benchmark::State &state)
{
    XlsWriter w;
    fillSheet(w);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"stok.xls"_s);
    qint64 bytes = 0;
    for (auto _ : state) {
        const QString err = w.save(path);
        if (!err.isEmpty())
            state.SkipWithError(qPrintable(err));
        // Only the size of the last file written is kept, and it is reported in decimal megabytes.
        bytes = QFileInfo(path).size();
    }
    state.SetItemsProcessed(state.iterations() * qint64(SheetRows + 1) * SheetCols);
    state.counters["file_MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_XlsFullSheet_Save)->Unit(benchmark::kMillisecond);

// Builds a synthetic picture with a diagonal gradient and 40 coloured 60x40 rectangles. Their
// positions wrap by modulo, so for example i=1 lands at (37,53) with hue 9.
QImage photo(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(40, 60, 90));
    g.setColorAt(1, QColor(230, 220, 200));
    // The image starts uninitialised, and this fill covers every pixel before the rectangles are
    // drawn.
    p.fillRect(img.rect(), g);
    for (int i = 0; i < 40; ++i)
        p.fillRect(QRect((i * 37) % size.width(), (i * 53) % size.height(), 60, 40), QColor::fromHsv(i * 9 % 360, 160, 200));
    return img;
}

// Encodes at quality 85 into memory. Each decode benchmark calls this once, outside its timed
// loop.
QByteArray jpegOf(QSize size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    writer.write(photo(size));
    return bytes;
}

void BM_Jpeg_Libjpeg(benchmark::State &state)
{
    const QByteArray data = jpegOf(QSize(int(state.range(0)), int(state.range(1))));
    for (auto _ : state) {
        const QImage img = decodeJpeg(data);
        if (img.isNull())
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(img.constBits());
    }
    // The bytes counted are the compressed JPEG input, not the decoded pixels.
    state.SetBytesProcessed(state.iterations() * data.size());
}
// Each Args pair supplies the width as range(0) and the height as range(1).
BENCHMARK(BM_Jpeg_Libjpeg)->Args({800, 600})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_Jpeg_QImageReader(benchmark::State &state)
{
    const QByteArray data = jpegOf(QSize(int(state.range(0)), int(state.range(1))));
    for (auto _ : state) {
        const QImage img = QImage::fromData(data, "jpeg");
        if (img.isNull())
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(img.constBits());
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_Jpeg_QImageReader)->Args({800, 600})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The application object exists before any benchmark runs the Qt GUI image and painting
    // classes.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
