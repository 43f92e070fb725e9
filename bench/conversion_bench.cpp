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

#include "conversion.h"
#include "progress_line.h"
#include "run_parameters.h"
#include "sample_log.h"
#include "scaling.h"

namespace {

// A full log of 12-bit counts in no order, so that text lengths vary as in a real channel.
void FillFullRangeLog() {
  ReleaseSampleLog();
  samples = static_cast<std::uint8_t*>(std::calloc(kLogBytes, 1));
  std::uint32_t state = 2463534242U;
  for (std::uint32_t at = 0; at < kLogBytes; at += 2) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    const std::uint32_t count = state % 4096;
    samples[at] = static_cast<std::uint8_t>(count & 0xFF);
    samples[at + 1] = static_cast<std::uint8_t>(count >> 8);
  }
}

RunParameters BenchRun() {
  RunParameters run;
  run.selection = 1;
  run.channel = 3;
  return run;
}

// The loop as C's formatted printing writes it.
void ConvertWithSnprintf(RunParameters& run) {
  run.module = static_cast<std::uint16_t>(run.id + run.selection);
  const std::size_t first = run.selection * kChannelsPerModule + run.channel;
  std::int32_t eng = 0;
  std::int32_t raw = 0;
  float last = 0.0F;
  for (int sample = 0; sample < kSampleCount; ++sample) {
    const std::uint16_t count =
        CountAt(samples, static_cast<std::size_t>(sample) * kValuesPerSample + first);
    float value = 0.0F;
    ScaleCount(500.0F, 0.0F, &value, count, 12);
    if (sample != 0) {
      eng += last >= 0.0F ? 7 : 8;
      raw += 5;
    }
    std::snprintf(engText + eng, kEngTextBytes - static_cast<std::uint32_t>(eng), "%.2f\n",
                  static_cast<double>(value));
    std::snprintf(rawText + raw, kRawTextBytes - static_cast<std::uint32_t>(raw), "%4d\n", count);
    last = value;
  }
}

void SetUpConversion(benchmark::State& state) {
  FillFullRangeLog();
  if (!PrepareTextBuffers()) {
    state.SkipWithError("no memory for the text buffers");
  }
}

void ReportPerSample(benchmark::State& state) {
  state.counters["per_sample"] = benchmark::Counter(
      kSampleCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ConvertChannel(benchmark::State& state) {
  SetUpConversion(state);
  RunParameters run = BenchRun();
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    ConvertChannelSilently(run);
    benchmark::DoNotOptimize(engText);
    benchmark::DoNotOptimize(rawText);
    benchmark::ClobberMemory();
  }
  ReportPerSample(state);
}
BENCHMARK(BM_ConvertChannel);

void BM_ConvertWithSnprintf(benchmark::State& state) {
  SetUpConversion(state);
  // Both loops must leave the same bytes, or the comparison means nothing.
  RunParameters run = BenchRun();
  ConvertChannelSilently(run);
  const std::string eng(engText, kEngTextBytes);
  const std::string raw(rawText, kRawTextBytes);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    ConvertWithSnprintf(run);
    benchmark::DoNotOptimize(engText);
    benchmark::DoNotOptimize(rawText);
    benchmark::ClobberMemory();
  }
  if (eng != std::string(engText, kEngTextBytes) || raw != std::string(rawText, kRawTextBytes)) {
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
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    PrintProgress(sample);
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
  ReleaseTextBuffers();
  ReleaseSampleLog();
  return 0;
}
