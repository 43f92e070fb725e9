/*
 * Turns the workers' shared counters into text. A snapshot of the atomics is taken first, and the
 * formatting then works on plain numbers alone, so it needs neither threads nor a clock. The tick
 * during the run and the summary at its end both take that path. The snapshot leaves the failures
 * at zero, and the summary is given their number from outside.
 */
#include "batch/batch_progress.h"

#include <cmath>
#include <cstdio>

namespace {

std::string Counted(std::size_t count, std::string_view one) {
  std::string text = std::to_string(count);
  text += ' ';
  text += one;
  if (count != 1) {
    text += 's';
  }
  return text;
}

std::string OneDecimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

}  // namespace

// The counters are read one after another, not as one moment. A worker adds to `succeeded` before
// `done`, so a snapshot taken during the run can show more logs succeeded than done.
BatchCounts CountsNow(const BatchTally& tally) {
  BatchCounts counts;
  counts.logs = tally.logs;
  counts.done = tally.done.load(std::memory_order_relaxed);
  counts.succeeded = tally.succeeded.load(std::memory_order_relaxed);
  counts.skipped = tally.skipped.load(std::memory_order_relaxed);
  counts.files = tally.files.load(std::memory_order_relaxed);
  counts.bytes = tally.bytes.load(std::memory_order_relaxed);
  return counts;
}

std::string ProgressDisplayText(const BatchCounts& counts, double seconds) {
  std::string text = std::to_string(counts.done) + "/" + Counted(counts.logs, "log");
  if (seconds > 0) {
    text += "  " + OneDecimal(static_cast<double>(counts.bytes) / 1e6 / seconds) + " MB/s";
  }
  // The logs left are taken to need the average time so far: 30 of 120 done in 2 s gives 2 * 90 /
  // 30 = 6 s. The conditions keep the divisor from zero and the unsigned subtraction from
  // wrapping.
  if (counts.done > 0 && counts.done < counts.logs && seconds > 0) {
    const double left =
        seconds * static_cast<double>(counts.logs - counts.done) / static_cast<double>(counts.done);
    // Rounding up before the split carries into the minutes: 59.5 s becomes 60 and shows as 1:00,
    // never 0:60.
    const auto whole = static_cast<unsigned long long>(std::ceil(left));
    char time[48];
    std::snprintf(time, sizeof time, "  %llu:%02llu left", whole / 60, whole % 60);
    text += time;
  }
  return text;
}

std::string SummaryText(std::string_view verb, const BatchCounts& counts, double seconds,
                        bool withFiles) {
  std::string text(verb);
  text += ' ' + Counted(counts.succeeded, "log") + " (" +
          OneDecimal(static_cast<double>(counts.bytes) / 1e6) + " MB)";
  if (withFiles) {
    text += " into " + Counted(counts.files, "file");
  }
  text += " in " + OneDecimal(seconds) + " s";
  if (counts.failed != 0) {
    text += "; " + std::to_string(counts.failed) + " failed";
  }
  if (counts.skipped != 0) {
    text += "; " + std::to_string(counts.skipped) + " skipped";
  }
  return text;
}

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

std::function<void()> ProgressTick(Reporter& reporter, const BatchTally& tally,
                                   std::chrono::steady_clock::time_point start) {
  if (!reporter.showProgress) {
    return {};
  }
  // Reporter and tally are held by reference, so both must outlive the returned function.
  return [&reporter, &tally, start] {
    ShowProgress(reporter, ProgressDisplayText(CountsNow(tally), SecondsSince(start)));
  };
}

void ReportSummary(Reporter& reporter, const BatchTally& tally, std::size_t failed,
                   std::string_view verb, std::chrono::steady_clock::time_point start) {
  BatchCounts counts = CountsNow(tally);
  counts.failed = failed;
  ReportLine(reporter, SummaryText(verb, counts, SecondsSince(start), true));
}
