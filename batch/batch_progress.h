// How far a batch of logs has come, counted by the workers, and its texts: the progress display
// and the summary line.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "batch/reporter.h"

struct BatchCounts {
  std::size_t logs = 0;       // in the batch, after duplicates went
  std::size_t done = 0;       // finished, in any way
  std::size_t succeeded = 0;  // among done
  std::size_t failed = 0;     // of the logs and their list, those before the batch too
  std::size_t skipped = 0;    // among done
  std::size_t files = 0;      // outputs written
  std::uint64_t bytes = 0;    // of the logs read
};

// The counters the workers add to as they go; `logs` is set before they start. The failures are
// counted by the reporter alone.
struct BatchTally {
  std::size_t logs = 0;
  std::atomic<std::size_t> done{0};
  std::atomic<std::size_t> succeeded{0};
  std::atomic<std::size_t> skipped{0};
  std::atomic<std::size_t> files{0};
  std::atomic<std::uint64_t> bytes{0};
};

// Returns the counts of `tally` now, without the failures.
BatchCounts CountsNow(const BatchTally& tally);

// Returns the progress display after `seconds`: "12/120 logs  34.5 MB/s  0:07 left".
std::string ProgressDisplayText(const BatchCounts& counts, double seconds);

// Returns the summary: "<verb> 118 logs (345.6 MB) into 118 files in 1.9 s; 2 failed; 3 skipped",
// the part "into ..." only when `withFiles`, each "; ..." only when not zero.
std::string SummaryText(std::string_view verb, const BatchCounts& counts, double seconds,
                        bool withFiles);

// Returns what the worker pool calls now and then to show on `reporter` how far `tally` has come
// since `start`; empty when the reporter shows no progress.
std::function<void()> ProgressTick(Reporter& reporter, const BatchTally& tally,
                                   std::chrono::steady_clock::time_point start);

// Reports the summary of a batch that began at `start` (see SummaryText, with the files), of
// which `failed` failed: the failures of its logs and their list, not those of the command's end
// (plot's index page), which its line tells on its own.
void ReportSummary(Reporter& reporter, const BatchTally& tally, std::size_t failed,
                   std::string_view verb, std::chrono::steady_clock::time_point start);
