// The CSV row writer on a whole log of all 24 channels, in nanoseconds per value written, beside
// the one-off making of its value texts, which every call of the program pays once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/random_log.h"
#include "core/csv_rows.h"
#include "core/log_layout.h"

namespace {

std::vector<CsvColumn> AllChannels() {
  std::vector<CsvColumn> columns;
  for (int position = 0; position < kModulesPerLog; ++position) {
    for (int channel = 0; channel < kChannelsPerModule; ++channel) {
      columns.push_back({position, channel, static_cast<std::uint32_t>(position)});
    }
  }
  return columns;
}

// Runs the writer over every sample of the log; the range's argument picks the format.
void WriteAllRows(benchmark::State& state, const CsvFormat& format) {
  const std::vector<std::uint8_t> log = RandomCountsLog();
  const std::vector<CsvColumn> columns = AllChannels();
  // The texts are 512 KiB: on the heap, as the program holds them.
  auto texts = std::make_unique<CsvValueTexts>();
  BuildCsvValueTexts(*texts, format);
  std::vector<char> out(static_cast<std::size_t>(kSampleCount) *
                        CsvRowBytesMax(columns.size(), format));
  std::size_t bytes = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    char* end = WriteCsvRows(out.data(), log.data(), 0, kSampleCount, columns, format, *texts);
    bytes = static_cast<std::size_t>(end - out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["per_value"] = benchmark::Counter(
      static_cast<double>(kSampleCount) * static_cast<double>(columns.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes));
}

void BM_WriteCsvRows(benchmark::State& state) {
  WriteAllRows(state, CsvFormat{});
}
BENCHMARK(BM_WriteCsvRows);

void BM_WriteCsvRowsRaw(benchmark::State& state) {
  CsvFormat format;
  format.raw = true;
  WriteAllRows(state, format);
}
BENCHMARK(BM_WriteCsvRowsRaw);

void BM_WriteCsvRowsDecimalComma(benchmark::State& state) {
  CsvFormat format;
  format.decimalComma = true;
  WriteAllRows(state, format);
}
BENCHMARK(BM_WriteCsvRowsDecimalComma);

// A time column costs a shortest-digits double conversion per row.
void BM_WriteCsvRowsTimed(benchmark::State& state) {
  CsvFormat format;
  format.rate = 1000.0;
  WriteAllRows(state, format);
}
BENCHMARK(BM_WriteCsvRowsTimed);

void BM_BuildCsvValueTexts(benchmark::State& state) {
  auto texts = std::make_unique<CsvValueTexts>();
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    BuildCsvValueTexts(*texts, CsvFormat{});
    benchmark::DoNotOptimize(texts->texts.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BuildCsvValueTexts)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
