// Record JSON form: the ordered text writer against Qt's QJsonDocument writer (which cannot keep the
// declared member order), decoding, and Kopyala of the session record.

#include "remote/records.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

// Each field is derived from i so that records differ. For example, i=3 gives FKod "FR-3" and
// FBarkod "8690000000003", because the index is zero-padded to five digits. FKDVliFiyat is the net
// price times 1.2, FKampnayali is true for multiples of 7, and FKalan cycles from 0 to 49.
TMobilStok sampleStock(int i)
{
    TMobilStok s;
    s.FStokNo = i;
    s.FKod = QStringLiteral("FR-%1").arg(i);
    s.FAdi = QStringLiteral("Ön fren balatası takımı %1").arg(i);
    s.FAnaGrup = QStringLiteral("FREN SİSTEMİ");
    s.FAltGrup = QStringLiteral("BALATA");
    s.FOemNo = QStringLiteral("1K0698151%1").arg(i % 10);
    s.FBarkod = QStringLiteral("86900000%1").arg(i, 5, 10, QLatin1Char('0'));
    s.FListeFiyati = 1250.75 + i;
    s.FNetFiyat = 980.5 + i * 0.01;
    s.FKDVliFiyat = s.FNetFiyat * 1.2;
    s.FIsk1 = 10;
    s.FIsk2 = 5;
    s.FKalan = i % 50;
    s.FKampnayali = i % 7 == 0;
    return s;
}

// Holds n records with indexes 0 to n-1.
TMobilStoklar sampleList(int n)
{
    TMobilStoklar list;
    for (int i = 0; i < n; ++i)
        list.Add(sampleStock(i));
    return list;
}

void BM_StockList_EncodeOrderedText(benchmark::State &state)
{
    // The list is built once outside the loop, so only encoding is timed.
    const TMobilStoklar list = sampleList(int(state.range(0)));
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray text = list.toJsonText();
        bytes = text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Every iteration yields the same text, so the last length times the iteration count gives the
    // total bytes.
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_StockList_EncodeOrderedText)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_StockList_EncodeViaQJsonDocument(benchmark::State &state)
{
    const TMobilStoklar list = sampleList(int(state.range(0)));
    qsizetype bytes = 0;
    for (auto _ : state) {
        // Builds the QJsonDocument form first and then serialises it compactly, so the time
        // includes both steps.
        const QByteArray text = QJsonDocument(list.toJson()).toJson(QJsonDocument::Compact);
        bytes = text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_StockList_EncodeViaQJsonDocument)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_StockList_Decode(benchmark::State &state)
{
    // The input comes from the ordered writer, so decoding reads the same text that
    // BM_StockList_EncodeOrderedText produces.
    const QByteArray text = sampleList(int(state.range(0))).toJsonText();
    for (auto _ : state) {
        const TMobilStoklar list = TMobilStoklar::fromJsonText(text);
        benchmark::DoNotOptimize(list.FItems.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_StockList_Decode)->Arg(1000)->Unit(benchmark::kMillisecond);

// Copies into a fresh record and encodes it in every iteration. No item or byte counters are set,
// so only the time per iteration is reported.
void BM_SessionRecord_KopyalaAndEncode(benchmark::State &state)
{
    TSonucBilgisi sbilgi;
    sbilgi.FBILGISAYARID = QStringLiteral("4C4C4544-0038-3510-8052-B4C04F4E3732");
    sbilgi.FCariAdi = QStringLiteral("Özdemir Otomotiv Ltd. Şti.");
    sbilgi.FCARINO = 1203;
    sbilgi.FMusteriTipi = 3;
    sbilgi.FVersion = 3;
    for (auto _ : state) {
        TSonucBilgisi copy;
        copy.Kopyala(sbilgi);
        const QByteArray text = copy.toJsonText();
        benchmark::DoNotOptimize(text.constData());
    }
}
BENCHMARK(BM_SessionRecord_KopyalaAndEncode);

} // namespace

BENCHMARK_MAIN();
