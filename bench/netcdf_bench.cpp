// NetCDF-4 writing: for the sample log and a log of random counts, each deflate level's file size
// and time on one thread; then several threads writing logs through one lock (the chunks deflated
// outside it), against one thread.
// Usage: tezconv_netcdf_bench [logs for the threaded runs, default 64] [scratch directory]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/random_log.h"
#include "formats/netcdf/netcdf_log.h"
#include "tools/sample_signals.h"

namespace {

using Clock = std::chrono::steady_clock;

// The static local makes the first call load the library and later calls, from whichever thread,
// reuse it. That first call comes from inside a timed WriteOne, so the load falls into the first
// run measured, where the median of five keeps it out of the table.
const NetcdfLibrary& Library() {
  static const NetcdfLibrary library = [] {
    NetcdfLibrary loaded;
    const std::string problem = LoadNetcdfLibrary(loaded);
    if (!problem.empty()) {
      std::fprintf(stderr, "tezconv_netcdf_bench: %s\n", problem.c_str());
      std::exit(1);
    }
    return loaded;
  }();
  return library;
}

// The double representation keeps the fraction: 1500 microseconds give 1.5, not 1.
double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

std::vector<ChannelPick> AllChannels() {
  std::vector<ChannelPick> picks;
  for (int position = 0; position < kModulesPerLog; ++position) {
    for (int channel = 0; channel < kChannelsPerModule; ++channel) {
      picks.push_back({position, channel});
    }
  }
  return picks;
}

// The name is only described, not opened: the counts come from the log passed to WriteOne, so both
// kinds of log get the same facts.
NetcdfLogFacts Facts(int level, bool raw) {
  NetcdfLogFacts facts;
  facts.logName = "vemo00_20140302103951.txt";
  facts.start = LogStartFromName(facts.logName);
  facts.samples = kSampleCount;
  facts.complete = true;
  facts.raw = raw;
  facts.source = "tezconv bench";
  facts.compression.level = level;
  return facts;
}

// Writes `log` as the file at `path`, with `columns` and `chunks` a worker's own.
void WriteOne(const std::vector<std::uint8_t>& log, const std::vector<ChannelPick>& picks,
              const NetcdfLogFacts& facts, NetcdfColumns& columns, NetcdfChunkBuffers& chunks,
              const std::string& path, std::mutex& lock) {
  NetcdfDataset dataset;
  DescribeNetcdfLog(picks, facts, columns, dataset);
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // For a failed open the reason is set here, and the short circuit below then skips the writer;
  // otherwise the writer gets it empty, to fill in itself.
  std::string reason = file < 0 ? "cannot make " + path : "";
  if (file < 0 || !WriteNetcdfFile(
                      Library(), dataset, file, lock,
                      [&](std::size_t variable) {
                        FillNetcdfVariable(log.data(), picks, facts, variable, columns);
                      },
                      chunks, reason)) {
    std::fprintf(stderr, "tezconv_netcdf_bench: %s\n", reason.c_str());
    std::exit(1);
  }
  close(file);
}

// The size is that of the last run's file, as each run truncates and rewrites the same path.
struct Timing {
  double ms = 0;
  std::uintmax_t bytes = 0;
};

// The median of `runs` conversions of `log` into `path`.
Timing Measure(const std::vector<std::uint8_t>& log, int level, bool raw, const std::string& path,
               int runs) {
  const std::vector<ChannelPick> picks = AllChannels();
  const NetcdfLogFacts facts = Facts(level, raw);
  NetcdfColumns columns;
  // Prepared once, before the clock starts, so a run's time leaves this out; `raw` must match the
  // value given to Facts.
  PrepareNetcdfColumns(raw, false, columns);
  NetcdfChunkBuffers chunks;
  std::mutex lock;
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const Clock::time_point start = Clock::now();
    WriteOne(log, picks, facts, columns, chunks, path, lock);
    times.push_back(Milliseconds(Clock::now() - start));
  }
  std::sort(times.begin(), times.end());
  // With 5 runs this is times[2], the third smallest; an even count gives the upper of the middle
  // two. `runs` must be at least 1, or there is no element to take.
  return {times[times.size() / 2], std::filesystem::file_size(path)};
}

// Returns the wall time of `logs` conversions of `log` by `threads` threads sharing one lock.
double RunThreads(const std::vector<std::uint8_t>& log, int level, int threads, int logs,
                  const std::filesystem::path& directory) {
  const std::vector<ChannelPick> picks = AllChannels();
  const NetcdfLogFacts facts = Facts(level, false);
  std::mutex lock;
  // Hands each item to one worker. With 64 logs and 8 threads, items 0 to 63 are written and each
  // worker stops on its first number from 64 up, leaving the counter at 72.
  std::atomic<int> next{0};
  // Unlike in Measure, the time includes starting the threads and preparing each worker's columns.
  const Clock::time_point start = Clock::now();
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    // Capturing by reference relies on the joins below: the locals must outlive every worker.
    pool.emplace_back([&] {
      NetcdfColumns columns;
      PrepareNetcdfColumns(false, false, columns);
      NetcdfChunkBuffers chunks;
      for (int item = next++; item < logs; item = next++) {
        // Naming the file by item keeps two workers from opening the same path.
        WriteOne(log, picks, facts, columns, chunks,
                 (directory / (std::to_string(item) + ".nc")).string(), lock);
      }
    });
  }
  for (std::thread& thread : pool) {
    thread.join();
  }
  return Milliseconds(Clock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
  const int logs = argc > 1 ? std::atoi(argv[1]) : 64;
  const std::filesystem::path directory =
      argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path();
  // The process id keeps simultaneous runs apart, and gives the final remove_all a directory of
  // its own, so that the caller's directory stays.
  const std::filesystem::path scratch =
      directory / ("tezconv-netcdf-bench." + std::to_string(static_cast<long>(getpid())));
  std::filesystem::create_directories(scratch);

  const std::string sample = SampleLogBytes(kSampleCount, 1);
  const std::vector<std::uint8_t> signals(sample.begin(), sample.end());
  const std::vector<std::uint8_t> random = RandomCountsLog();
  struct Kind {
    const char* name;
    const std::vector<std::uint8_t>* log;
  };
  const Kind kinds[] = {{"sample log", &signals}, {"random counts", &random}};

  std::printf("| log | values | level | bytes | ms a log, one thread |\n");
  std::printf("|---|---|---|---|---|\n");
  const std::string path = (scratch / "one.nc").string();
  for (const Kind& kind : kinds) {
    for (const bool raw : {false, true}) {
      for (const int level : {0, 1, 2, 4, 6, 9}) {
        const Timing timing = Measure(*kind.log, level, raw, path, 5);
        std::printf("| %s | %s | %d | %ju | %.1f |\n", kind.name, raw ? "raw" : "float", level,
                    timing.bytes, timing.ms);
      }
    }
  }

  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  std::printf("\n%d logs, all 24 channels as floats, one lock:\n\n", logs);
  std::printf("| log | level | threads | wall ms | ms per log | one thread / these |\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (const Kind& kind : kinds) {
    for (const int level : {0, 1}) {
      double alone = 0;
      // One thread must come first, as it sets `alone` for the next row: 8000 ms alone and 1600 ms
      // threaded print 1.00, then 5.00. hardware_concurrency may return 0 or 1, so the second
      // entry is at least 2.
      for (const int threads : {1, std::max(cores, 2)}) {
        const double wall = RunThreads(*kind.log, level, threads, logs, scratch);
        alone = threads == 1 ? wall : alone;
        std::printf("| %s | %d | %d | %.0f | %.1f | %.2f |\n", kind.name, level, threads, wall,
                    wall / logs, alone / wall);
      }
    }
  }
  std::filesystem::remove_all(scratch);
  return 0;
}
