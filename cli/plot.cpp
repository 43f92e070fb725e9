#include "plot.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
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
  Reporter reporter;
  BatchTally tally;
};

void AddOptions(CLI::App& app, PlotOptions& options) {
  AddLogOptions(app, options.logs);
  AddOutputDirectoryOption(app, options.outputDirectory);
  app.footer(
      "Output: DIR/<log name without its extension>.svg, a panel per channel of its "
      "minimum and maximum under each pixel column.\nExit status: 0 when every sheet was "
      "written, 1 when any failed, 2 for a wrong command line.");
}

// Writes `svg` under `name` in the output directory, whole or not at all. Returns false with a
// reason.
bool WriteSheet(Plotting& plotting, const std::string& svg, const TezString& name,
                const FileIdentity& log, std::string& reason) {
  FileIdentity existing;
  if (OutputExists(plotting.directory, name, existing) && existing == log) {
    reason = "its output " + EscapedName(NameBytes(name)) + " would replace the log itself";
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
  plotting.tally.bytes.fetch_add(log.bytes, std::memory_order_relaxed);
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
}

}  // namespace

CommandRun DefinePlot(CLI::App& app) {
  auto options = std::make_shared<PlotOptions>();
  AddOptions(app, *options);
  return {[options] { return CheckLogOptions(options->logs); },
          [options] { return RunPlot(*options); }};
}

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
  // A sheet made earlier in the output directory is no log, though its name begins with "vemo".
  FileFacts outputFacts;
  const bool outputIdentified = IdentifyFile(plotting.directory.path, outputFacts);
  const OutputInDirectory isOutput = [&](const FileIdentity& directory, const TezString& name) {
    return outputIdentified && directory == outputFacts.identity &&
           NameWithExtension(name, "svg") == name;
  };
  std::vector<LogEntry> logs = ListLogs(options.logs, plotting.reporter, isOutput);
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
  const auto elapsed = [start] {
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  std::function<void()> tick;
  if (plotting.reporter.showProgress) {
    tick = [&] {
      ShowProgress(plotting.reporter, ProgressText(CountsNow(plotting.tally), elapsed()));
    };
  }
  RunWorkers(
      logs.size(), jobs,
      [&](unsigned worker, std::size_t item) {
        PlotLog(plotting, buffers[worker], logs[item]);
        plotting.tally.done.fetch_add(1, std::memory_order_relaxed);
      },
      tick, std::chrono::milliseconds(200));
  ClearProgress(plotting.reporter);
  CloseOutputDirectory(plotting.directory);
  if (!options.logs.quiet) {
    BatchCounts counts = CountsNow(plotting.tally);
    counts.failed = plotting.reporter.failures.load();
    counts.done += counts.failed - CountsNow(plotting.tally).failed;
    ReportLine(plotting.reporter, SummaryText("plotted", counts, elapsed(), true));
  }
  return ExitStatus(plotting.reporter);
}
