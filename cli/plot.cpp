#include "plot.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "batch_progress.h"
#include "inspected_log.h"
#include "interrupts.h"
#include "log_layout.h"
#include "log_list.h"
#include "log_name.h"
#include "log_start.h"
#include "message_text.h"
#include "native_text.h"
#include "output_names.h"
#include "plot_sheet.h"
#include "reporter.h"
#include "safe_output.h"
#include "worker_pool.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Plotting {
  explicit Plotting(const PlotOptions& given) : options(given) {}
  const PlotOptions& options;
  std::vector<ChannelPick> picks;
  OutputDirectory directory;
  LogIdentities logIdentities;  // every listed log, those failed before the batch too
  Reporter reporter;
  BatchTally tally;
};

// Writes `svg` under `name` in the output directory, whole or not at all. Returns false with a
// reason.
bool WriteSheet(Plotting& plotting, const std::string& svg, const TezString& name,
                const FileIdentity& log, std::string& reason) {
  FileIdentity existing;
  if (OutputExists(plotting.directory, name, existing)) {
    if (existing == log) {
      reason = "its output " + EscapedName(NameBytes(name)) + " would replace the log itself";
      return false;
    }
    if (const TezString* other = LogWithIdentity(plotting.logIdentities, existing)) {
      reason = "its output " + EscapedName(NameBytes(name)) + " would replace the log " +
               EscapedName(NameBytes(*other));
      return false;
    }
  }
  // A name that the rename would fail on fails the log before the sheet is written.
  if (!OutputNameUsable(plotting.directory, name, reason)) {
    reason = "cannot name " + EscapedName(NameBytes(name)) + ": " + reason;
    return false;
  }
  OutputFile output;
  if (!CreateOutput(plotting.directory, output, reason)) {
    reason = "cannot write " + EscapedName(NameBytes(name)) + ": " + reason;
    return false;
  }
  if (!WriteOutput(output, svg.data(), svg.size(), reason) ||
      !FinishOutput(plotting.directory, output, reason)) {
    DiscardOutput(plotting.directory, output);
    reason = "cannot write " + EscapedName(NameBytes(name)) + ": " + reason;
    return false;
  }
  if (Interrupted()) {
    // The call ends as the signal would: nothing more is reported.
    DiscardOutput(plotting.directory, output);
    return true;
  }
  if (!CommitOutput(plotting.directory, output, name, reason)) {
    reason = "cannot name " + EscapedName(NameBytes(name)) + ": " + reason;
    return false;
  }
  return true;
}

void PlotLog(Plotting& plotting, std::vector<std::uint8_t>& buffer, const LogEntry& entry) {
  InspectedLog log;
  std::string reason;
  if (!ReadInspectedLog(entry.path, buffer, log, reason)) {
    ReportFailure(plotting.reporter, NameBytes(entry.path), reason);
    plotting.tally.failed.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  const TezString logName = LogName(entry.path);
  PlotSheet sheet;
  sheet.name = NameBytes(logName);
  sheet.start = LogStartFromName(logName);
  sheet.samples = log.samples;
  AddPlotPanels(sheet,
                std::span<const std::uint8_t>(buffer).first(static_cast<std::size_t>(log.samples) *
                                                            kSampleBytes),
                plotting.picks, LogIdFromName(logName));
  if (!WriteSheet(plotting, PlotSheetSvg(sheet), NameWithExtension(logName, "svg"), log.identity,
                  reason)) {
    ReportFailure(plotting.reporter, NameBytes(entry.path), reason);
    plotting.tally.failed.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  plotting.tally.files.fetch_add(1, std::memory_order_relaxed);
  plotting.tally.bytes.fetch_add(std::min<std::uint64_t>(log.bytes, kLogBytes),
                                 std::memory_order_relaxed);
}

}  // namespace

int RunPlot(const PlotOptions& options) {
  const Clock::time_point start = Clock::now();
  Plotting plotting(options);
  StartReporter(plotting.reporter, options.logs.quiet);
  plotting.picks = ChosenPicks(options.logs);
  const std::string directoryShown =
      options.outputDirectory.empty() ? "." : options.outputDirectory;
  std::string reason;
  plotting.directory.namedOnly = std::getenv("TEZCONV_NAMED_TEMPORARIES") != nullptr;
  if (!OpenOutputDirectory(NativeName(directoryShown), plotting.directory, reason)) {
    ReportFailure(plotting.reporter, directoryShown, "cannot be the output directory: " + reason);
    return ExitStatus(plotting.reporter);
  }
  std::vector<LogEntry> logs = ListLogs(options.logs, plotting.reporter);
  plotting.logIdentities = IdentitiesOf(logs);
  RemoveOutputClashes(
      logs,
      [](const LogEntry& entry) {
        const bool readable =
            entry.identified && entry.facts.regular && entry.facts.size >= kSampleBytes;
        return readable ? NameWithExtension(LogName(entry.path), "svg") : TezString();
      },
      plotting.reporter);
  plotting.tally.logs = logs.size();

  const unsigned jobs = static_cast<unsigned>(
      std::min<std::size_t>(JobsToRun(options.logs), std::max<std::size_t>(logs.size(), 1)));
  if (!PrepareLiveTemporaries(jobs, plotting.directory.live)) {
    ReportFailure(plotting.reporter, directoryShown, "no memory for the sheets");
    CloseOutputDirectory(plotting.directory);
    return ExitStatus(plotting.reporter);
  }
  CatchInterrupts();
  std::vector<std::vector<std::uint8_t>> buffers(jobs, std::vector<std::uint8_t>(kLogBytes));
  RunWorkers(
      logs.size(), jobs,
      [&](unsigned worker, std::size_t item) {
        if (Interrupted()) {
          return;
        }
        PlotLog(plotting, buffers[worker], logs[item]);
        plotting.tally.done.fetch_add(1, std::memory_order_relaxed);
      },
      ProgressTick(plotting.reporter, plotting.tally, start), std::chrono::milliseconds(200));
  ClearProgress(plotting.reporter);
  EndInterrupts();
  CloseOutputDirectory(plotting.directory);
  if (!options.logs.quiet) {
    ReportSummary(plotting.reporter, plotting.tally, "plotted", start);
  }
  return ExitStatus(plotting.reporter);
}
