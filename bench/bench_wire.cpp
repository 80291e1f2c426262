// The wire's hot path: a StokAraGetir-like answer of 100,000 rows x 40 columns, decoded and loaded into
// a dataset, beside simdjson's DOM parse and a plain QJsonDocument parse of the same bytes (and a
// parse plus load through QJsonDocument). After the runs a table gives the ratios and the memory of
// the loaded table against the raw bytes of its values.

#include "platform/dataset/clientdataset.h"
#include "remote/catalogue.h"
#include "remote/wire.h"
#include "remote/wirewriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

using namespace Qt::StringLiterals;
using namespace remote;

namespace {

constexpr int Rows = 100000;

QList<FieldDef> columns()
{
    QList<FieldDef> defs;
    for (int i = 0; i < 10; ++i)
        defs.append({u"INT%1"_s.arg(i), FieldType::Int32, 0});
    for (int i = 0; i < 10; ++i)
        defs.append({u"FLOAT%1"_s.arg(i), FieldType::Float, 0});
    for (int i = 0; i < 15; ++i)
        defs.append({u"TEXT%1"_s.arg(i), FieldType::Text, 60});
    for (int i = 0; i < 3; ++i)
        defs.append({u"DATE%1"_s.arg(i), FieldType::Date, 0});
    for (int i = 0; i < 2; ++i)
        defs.append({u"CUR%1"_s.arg(i), FieldType::Currency, 0});
    return defs;
}

// The answer body as the server sends it, built once.
const QByteArray &answerBody()
{
    static const QByteArray body = [] {
        const QStringList words{u"FREN BALATASI ÖN"_s, u"DEBRİYAJ SETİ"_s, u"YAĞ FİLTRESİ"_s, u"AMORTİSÖR ARKA"_s,
                                u"BUJİ"_s, u"TRİGER SETİ"_s, u"ROT BAŞI SAĞ"_s};
        TableWriter w(columns(), qsizetype(Rows) * 500);
        for (int r = 0; r < Rows; ++r) {
            for (int c = 0; c < 10; ++c)
                w.addInt(r * 10 + c);
            for (int c = 0; c < 10; ++c)
                w.addDouble(r * 1.25 + c * 0.01);
            for (int c = 0; c < 15; ++c)
                w.addText(c % 3 ? words[(r + c) % words.size()] : u"K%1-%2"_s.arg(r).arg(c));
            for (int c = 0; c < 3; ++c)
                w.addDouble(45000 + (r % 1000) + c * 0.5);
            for (int c = 0; c < 2; ++c)
                w.addDouble((r % 100000) * 3.17);
        }
        std::vector<Value> values(3);
        values[2] = RawJson{w.finish()};
        return encodeAnswer(methodInfo(Method::StokAraGetir), values);
    }();
    return body;
}

void decodeIntoDataSet(benchmark::State &state, bool twoThreads)
{
    const QByteArray &body = answerBody();
    const MethodInfo &m = methodInfo(Method::StokAraGetir);
    setTwoThreadDecode(twoThreads);
    const int splitBefore = twoThreadTables();
    const int scannedBefore = scannedTables();
    for (auto _ : state) {
        Answer a = decodeAnswer(m, std::string_view(body.constData(), size_t(body.size())));
        benchmark::DoNotOptimize(std::get<DataSetPtr>(a.values[2])->rowCount());
    }
    setTwoThreadDecode(true);
    const int split = twoThreadTables() - splitBefore;
    if (twoThreads && split != int(state.iterations()))
        state.SkipWithError("the second thread did not take part in every decode");
    if (!twoThreads && split != 0)
        state.SkipWithError("a one-thread decode used the second thread");
    if (scannedTables() - scannedBefore != int(state.iterations()))
        state.SkipWithError("the rows were not read straight from the text in every decode");
    state.SetBytesProcessed(state.iterations() * body.size());
    state.counters["rows/s"] = benchmark::Counter(double(state.iterations()) * Rows, benchmark::Counter::kIsRate);
    state.counters["MB"] = double(body.size()) / 1e6;
}

void BM_DecodeAnswerIntoDataSet(benchmark::State &state)
{
    decodeIntoDataSet(state, true);
}

void BM_DecodeAnswerOneThread(benchmark::State &state)
{
    decodeIntoDataSet(state, false);
}

// simdjson's DOM of the same bytes, parse only; the padded copy is made once, outside the timing.
void BM_SimdjsonDomParse(benchmark::State &state)
{
    const QByteArray &body = answerBody();
    const simdjson::padded_string padded(body.constData(), size_t(body.size()));
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element doc;
        if (parser.parse(padded).get(doc) != simdjson::SUCCESS)
            state.SkipWithError("simdjson rejected the answer");
        benchmark::DoNotOptimize(doc.is_object());
    }
    state.SetBytesProcessed(state.iterations() * body.size());
}

void BM_QJsonDocumentParseOnly(benchmark::State &state)
{
    const QByteArray &body = answerBody();
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        benchmark::DoNotOptimize(doc.isObject());
    }
    state.SetBytesProcessed(state.iterations() * body.size());
    state.counters["rows/s"] = benchmark::Counter(double(state.iterations()) * Rows, benchmark::Counter::kIsRate);
}

// What a straightforward client would do: parse into a DOM, then copy every cell through QVariant-free
// typed setters.
void BM_QJsonDocumentParseAndLoad(benchmark::State &state)
{
    const QByteArray &body = answerBody();
    const QList<FieldDef> defs = columns();
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        const QJsonObject table = doc.object().value(u"result"_s).toArray().at(2).toObject();
        ClientDataSet ds;
        ds.setFields(defs);
        const QJsonArray rows = table.value(u"rows"_s).toArray();
        ds.reserveRows(int(rows.size()));
        for (const QJsonValue &rowValue : rows) {
            const QJsonArray row = rowValue.toArray();
            const int r = ds.appendRow();
            for (int c = 0; c < defs.size(); ++c) {
                const QJsonValue v = row.at(c);
                switch (defs[c].type) {
                case FieldType::Int32: ds.setInt(r, c, v.toInteger()); break;
                case FieldType::Text: ds.setText(r, c, v.toString()); break;
                default: ds.setDouble(r, c, v.toDouble()); break;
                }
            }
        }
        benchmark::DoNotOptimize(ds.rowCount());
    }
    state.SetBytesProcessed(state.iterations() * body.size());
    state.counters["rows/s"] = benchmark::Counter(double(state.iterations()) * Rows, benchmark::Counter::kIsRate);
}

// The server's side: writing the same table cell by cell.
void BM_TableWriterEncode(benchmark::State &state)
{
    const QString text = u"FREN BALATASI ÖN"_s;
    for (auto _ : state) {
        TableWriter w(columns(), qsizetype(Rows) * 500);
        for (int r = 0; r < Rows; ++r) {
            for (int c = 0; c < 10; ++c)
                w.addInt(r * 10 + c);
            for (int c = 0; c < 10; ++c)
                w.addDouble(r * 1.25 + c * 0.01);
            for (int c = 0; c < 15; ++c)
                w.addText(text);
            for (int c = 0; c < 5; ++c)
                w.addDouble(45000 + c * 0.5);
        }
        const QByteArray json = w.finish();
        benchmark::DoNotOptimize(json.size());
        state.SetBytesProcessed(state.bytes_processed() + json.size());
    }
    state.counters["rows/s"] = benchmark::Counter(double(state.iterations()) * Rows, benchmark::Counter::kIsRate);
}

double residentMiB()
{
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The bytes the table's values take in their own kinds: 4 per int32, 8 per float, date and currency,
// the UTF-8 length of each text.
double rawValueMiB(const ClientDataSet &ds)
{
    double bytes = 0;
    for (int c = 0; c < ds.fieldCount(); ++c) {
        const FieldType t = ds.field(c).type;
        if (t == FieldType::Text || t == FieldType::Memo) {
            for (int r = 0; r < ds.rowCount(); ++r)
                bytes += double(ds.textValue(r, c).toUtf8().size());
        } else {
            bytes += double(ds.rowCount()) * (t == FieldType::Int32 ? 4 : 8);
        }
    }
    return bytes / (1024.0 * 1024.0);
}

struct Memory {
    double table = 0;
    double raw = 0;
} memory;

// Resident memory the decoded table keeps (body and parser freed), measured once.
void measureMemory()
{
    const QByteArray &body = answerBody();
    const MethodInfo &m = methodInfo(Method::StokAraGetir);
    const double before = residentMiB();
    Answer a = decodeAnswer(m, std::string_view(body.constData(), size_t(body.size())));
    memory.table = residentMiB() - before;
    memory.raw = rawValueMiB(*std::get<DataSetPtr>(a.values[2]));
}

// Keeps the console output and the wall and CPU times of each benchmark's median for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> wallMs, cpuMs;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.aggregate_name == "median" || (run.run_type == Run::RT_Iteration && !wallMs.count(run.run_name.function_name))) {
                wallMs[run.run_name.function_name] = run.GetAdjustedRealTime();
                cpuMs[run.run_name.function_name] = run.GetAdjustedCPUTime();
            }
    }
};

} // namespace

BENCHMARK(BM_DecodeAnswerIntoDataSet)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_DecodeAnswerOneThread)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_SimdjsonDomParse)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_QJsonDocumentParseOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_QJsonDocumentParseAndLoad)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_TableWriterEncode)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

int main(int argc, char **argv)
{
    // glibc raises its mmap threshold when a large block is freed, so a parse that runs after another
    // benchmark's frees can fault in its memory far less often than one that runs first (QJsonDocument:
    // 215 against 605 ms). Every case runs with the threshold where it ends up in a long-running
    // client: its heap keeps blocks up to 32 MB once faulted in.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    measureMemory();

    const auto ms = [&](const char *name) {
        const auto it = reporter.wallMs.find(name);
        return it == reporter.wallMs.end() ? 0.0 : it->second;
    };
    const auto cpu = [&](const char *name) {
        const auto it = reporter.cpuMs.find(name);
        return it == reporter.cpuMs.end() ? 0.0 : it->second;
    };
    const double mb = double(answerBody().size()) / 1e6;
    std::printf("\nSide by side on the same %.1f MB answer (%d rows x 40 columns), wall time (CPU time of the calling\n"
                "thread beside it), medians:\n", mb, Rows);
    const auto line = [&](const char *label, const char *name) {
        const double t = ms(name);
        if (t > 0)
            std::printf("  %-46s %8.1f ms %7.0f MB/s  (CPU %.1f ms)\n", label, t, mb / t * 1e3, cpu(name));
    };
    line("decodeAnswer into a ClientDataSet", "BM_DecodeAnswerIntoDataSet");
    line("the same on one thread", "BM_DecodeAnswerOneThread");
    line("simdjson DOM parse (no dataset)", "BM_SimdjsonDomParse");
    line("QJsonDocument parse (no dataset)", "BM_QJsonDocumentParseOnly");
    line("QJsonDocument parse + load", "BM_QJsonDocumentParseAndLoad");
    const auto ratios = [&](const char *label, const char *name) {
        const double decode = ms(name);
        if (decode <= 0)
            return;
        if (const double t = ms("BM_SimdjsonDomParse"); t > 0)
            std::printf("  %s: decode + load speed / simdjson DOM parse speed:  %.2fx (goal >= 0.5)\n", label, t / decode);
        if (const double t = ms("BM_QJsonDocumentParseOnly"); t > 0)
            std::printf("  %s: decode + load speed / QJsonDocument parse speed: %.2fx (goal >= 5)\n", label, t / decode);
    };
    ratios("two threads", "BM_DecodeAnswerIntoDataSet");
    ratios("one thread ", "BM_DecodeAnswerOneThread");
    std::printf("  loaded table: %.1f MiB resident for %.1f MiB of raw values: %.2fx (goal <= 1.5)\n", memory.table,
                memory.raw, memory.raw > 0 ? memory.table / memory.raw : 0.0);
    benchmark::Shutdown();
    return 0;
}
