// The conversion loop and the progress line, each beside the printf form it replaces, so that
// one run of this binary gives both times and their ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/random_log.h"
#include "core/log_layout.h"
#include "core/slots.h"
#include "dialogue/console.h"
#include "dialogue/progress_line.h"

namespace {

// A log of random counts and the two text buffers, owned here as any front owns them.
struct Conversion {
  std::vector<std::uint8_t> log = RandomCountsLog();
  std::vector<char> eng = std::vector<char>(kEngTextBytes);
  std::vector<char> raw = std::vector<char>(kRawTextBytes);
  SlotSource source{log.data(), 1, 3};
  SlotState state;
};

void Convert(Conversion& c) {
  ConvertToSlots(c.source, c.state, c.eng, c.raw, [](int) {});
}

// The loop as C's formatted printing writes it.
void ConvertWithSnprintf(Conversion& c) {
  std::int32_t eng = 0;
  std::int32_t raw = 0;
  float last = 0.0F;
  for (int sample = 0; sample < kSampleCount; ++sample) {
    const std::uint16_t count =
        CountAt(c.log.data(), ValueIndex(sample, c.source.position, c.source.channel));
    float value = 0.0F;
    ScaleCount(500.0F, 0.0F, &value, count, 12);
    if (sample != 0) {
      eng += last >= 0.0F ? 7 : 8;
      raw += 5;
    }
    std::snprintf(c.eng.data() + eng, kEngTextBytes - static_cast<std::uint32_t>(eng), "%.2f\n",
                  static_cast<double>(value));
    std::snprintf(c.raw.data() + raw, kRawTextBytes - static_cast<std::uint32_t>(raw), "%4d\n",
                  count);
    last = value;
  }
}

void ReportPerSample(benchmark::State& state) {
  state.counters["per_sample"] = benchmark::Counter(
      kSampleCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ConvertChannel(benchmark::State& state) {
  Conversion c;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    Convert(c);
    benchmark::DoNotOptimize(c.eng.data());
    benchmark::DoNotOptimize(c.raw.data());
    benchmark::ClobberMemory();
  }
  ReportPerSample(state);
}
BENCHMARK(BM_ConvertChannel);

void BM_ConvertWithSnprintf(benchmark::State& state) {
  Conversion c;
  // Both loops must leave the same bytes, or the comparison means nothing.
  Convert(c);
  const std::vector<char> eng = c.eng;
  const std::vector<char> raw = c.raw;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    ConvertWithSnprintf(c);
    benchmark::DoNotOptimize(c.eng.data());
    benchmark::DoNotOptimize(c.raw.data());
    benchmark::ClobberMemory();
  }
  if (eng != c.eng || raw != c.raw) {
    state.SkipWithError("the snprintf loop wrote other bytes");
  }
  ReportPerSample(state);
}
BENCHMARK(BM_ConvertWithSnprintf);

// Standard output goes to /dev/null while a progress benchmark runs, as in a whole-run timing.
int SilenceStdout() {
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, STDOUT_FILENO);
  close(null);
  return saved;
}

void RestoreStdout(int saved) {
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
}

void BM_ProgressLine(benchmark::State& state) {
  const int saved = SilenceStdout();
  int sample = 0;
  ProgressText text;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    ConsoleWrite(ProgressLine(text, sample));
    sample = sample == kSampleCount - 1 ? 0 : sample + 1;
  }
  RestoreStdout(saved);
}
BENCHMARK(BM_ProgressLine);

void BM_ProgressPrintf(benchmark::State& state) {
  const int saved = SilenceStdout();
  int sample = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    std::printf("convert %d th sample.........\n", sample);
    std::fflush(stdout);
    sample = sample == kSampleCount - 1 ? 0 : sample + 1;
  }
  RestoreStdout(saved);
}
BENCHMARK(BM_ProgressPrintf);

// Keeps each benchmark's real time per iteration for the ratios printed at the end: the median
// of the repetitions when there are several, as the aggregates come after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if ((run.run_type == Run::RT_Iteration || median) && !run.error_occurred) {
        times[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

void PrintRatio(const std::map<std::string, double>& times, const char* slow, const char* fast) {
  const auto s = times.find(slow);
  const auto f = times.find(fast);
  if (s != times.end() && f != times.end() && f->second > 0.0) {
    std::printf("%s / %s: %.1fx\n", slow, fast, s->second / f->second);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::fflush(stdout);
  PrintRatio(reporter.times, "BM_ConvertWithSnprintf", "BM_ConvertChannel");
  PrintRatio(reporter.times, "BM_ProgressPrintf", "BM_ProgressLine");
  benchmark::Shutdown();
  return 0;
}
