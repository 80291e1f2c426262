// The wire's hot path: a StokAraGetir-like answer of 100,000 rows x 40 columns, decoded and loaded into
// a dataset, beside a plain QJsonDocument parse of the same bytes (and a parse plus load through it).

#include "platform/dataset/clientdataset.h"
#include "remote/catalogue.h"
#include "remote/wire.h"
#include "remote/wirewriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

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

void BM_DecodeAnswerIntoDataSet(benchmark::State &state)
{
    const QByteArray &body = answerBody();
    const MethodInfo &m = methodInfo(Method::StokAraGetir);
    for (auto _ : state) {
        Answer a = decodeAnswer(m, std::string_view(body.constData(), size_t(body.size())));
        benchmark::DoNotOptimize(std::get<DataSetPtr>(a.values[2])->rowCount());
    }
    state.SetBytesProcessed(state.iterations() * body.size());
    state.counters["rows/s"] = benchmark::Counter(double(state.iterations()) * Rows, benchmark::Counter::kIsRate);
    state.counters["MB"] = double(body.size()) / 1e6;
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

} // namespace

BENCHMARK(BM_DecodeAnswerIntoDataSet)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_QJsonDocumentParseOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_QJsonDocumentParseAndLoad)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_TableWriterEncode)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
