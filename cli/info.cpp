#include "info.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

#include "batch_progress.h"
#include "info_report.h"
#include "inspected_log.h"
#include "log_layout.h"
#include "log_list.h"
#include "log_name.h"
#include "log_start.h"
#include "message_text.h"
#include "native_text.h"
#include "output_terminal.h"
#include "reporter.h"
#include "standard_output.h"
#include "worker_pool.h"

namespace {

using Clock = std::chrono::steady_clock;

// The reports of the logs, printed in the logs' order as soon as each one's turn comes: a report
// waits only for those of the logs before it.
struct Printer {
  std::mutex lock;
  std::vector<std::optional<std::string>> waiting;  // by log; set once its report is done
  std::vector<bool> finished;
  std::size_t next = 0;  // the first log not yet printed
  bool anyPrinted = false;
  bool failed = false;  // standard output could not be written
};

struct Inspection {
  explicit Inspection(const InfoOptions& given) : options(given) {}
  const InfoOptions& options;
  std::vector<ChannelPick> picks;
  bool sparklines = false;
  Reporter reporter;
  BatchTally tally;
  Printer printer;
};

// Hands log `item`'s report (none when it failed) to the printer, and prints what is now due.
void Deliver(Inspection& inspection, std::size_t item, std::optional<std::string> report) {
  Printer& printer = inspection.printer;
  const std::lock_guard<std::mutex> hold(printer.lock);
  printer.waiting[item] = std::move(report);
  printer.finished[item] = true;
  std::string due;
  for (; printer.next < printer.finished.size() && printer.finished[printer.next]; ++printer.next) {
    std::optional<std::string>& text = printer.waiting[printer.next];
    if (text) {
      // A blank line between tables; JSON Lines have none.
      if (printer.anyPrinted && !inspection.options.json) {
        due += '\n';
      }
      due += *text;
      printer.anyPrinted = true;
      text.reset();
    }
  }
  if (!due.empty() && !printer.failed && !WriteStandardOutput(due)) {
    printer.failed = true;
    ReportFailure(inspection.reporter, "standard output", "cannot be written");
  }
}

std::optional<std::string> Report(Inspection& inspection, std::vector<std::uint8_t>& buffer,
                                  const LogEntry& entry) {
  InspectedLog log;
  std::string reason;
  if (!ReadInspectedLog(entry.path, buffer, log, reason)) {
    ReportFailure(inspection.reporter, NameBytes(entry.path), reason);
    return std::nullopt;
  }
  // The bytes read, as convert counts them, not those of a longer file.
  inspection.tally.bytes.fetch_add(std::min<std::uint64_t>(log.bytes, kLogBytes),
                                   std::memory_order_relaxed);
  const TezString logName = LogName(entry.path);
  LogInfo info;
  info.name = NameBytes(logName);
  info.path = NameBytes(entry.path);
  info.shownPath = EscapedName(info.path);
  info.bytes = log.bytes;
  info.samples = log.samples;
  info.complete = log.bytes == kLogBytes;
  info.firstModule = LogIdFromName(logName);
  info.start = LogStartFromName(logName);
  DescribeChannels(info,
                   std::span<const std::uint8_t>(buffer).first(
                       static_cast<std::size_t>(log.samples) * kSampleBytes),
                   inspection.picks, inspection.sparklines);
  return inspection.options.json ? InfoJsonLine(info) : InfoTable(info);
}

}  // namespace

int RunInfo(const InfoOptions& options) {
  const Clock::time_point start = Clock::now();
  Inspection inspection(options);
  // Reports on a terminal show the progress themselves; a progress line would come between them.
  StartReporter(inspection.reporter, options.logs.quiet || OutputIsTerminal());
  inspection.picks = ChosenPicks(options.logs);
  inspection.sparklines = !options.json && OutputShowsBlockCharacters();
  std::vector<LogEntry> logs = ListLogs(options.logs, inspection.reporter);
  inspection.tally.logs = logs.size();
  inspection.printer.waiting.resize(logs.size());
  inspection.printer.finished.resize(logs.size());

  const unsigned jobs = static_cast<unsigned>(
      std::min<std::size_t>(JobsToRun(options.logs), std::max<std::size_t>(logs.size(), 1)));
  std::vector<std::vector<std::uint8_t>> buffers(jobs, std::vector<std::uint8_t>(kLogBytes));
  RunWorkers(
      logs.size(), jobs,
      [&](unsigned worker, std::size_t item) {
        std::optional<std::string> report = Report(inspection, buffers[worker], logs[item]);
        if (!report) {
          inspection.tally.failed.fetch_add(1, std::memory_order_relaxed);
        }
        Deliver(inspection, item, std::move(report));
        inspection.tally.done.fetch_add(1, std::memory_order_relaxed);
      },
      ProgressTick(inspection.reporter, inspection.tally, start), std::chrono::milliseconds(200));
  ClearProgress(inspection.reporter);
  return ExitStatus(inspection.reporter);
}
