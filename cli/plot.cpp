#include "plot.h"

#include <string>

#include "batch_runner.h"
#include "inspected_log.h"
#include "log_layout.h"
#include "log_name.h"
#include "log_start.h"
#include "native_text.h"
#include "output_names.h"
#include "plot_sheet.h"

namespace {

LogOutcome Failed(std::string reason) {
  LogOutcome outcome;
  outcome.result = LogResult::kFailed;
  outcome.reason = std::move(reason);
  return outcome;
}

LogOutcome PlotLog(const std::vector<ChannelPick>& picks, BatchLog& batchLog) {
  const LogEntry& entry = batchLog.entry;
  std::vector<std::uint8_t>& buffer = batchLog.worker.log;
  OutputDirectory& directory = *batchLog.directory;
  InspectedLog log;
  std::string reason;
  if (!ReadInspectedLog(entry.path, buffer, log, reason)) {
    return Failed(std::move(reason));
  }
  const TezString logName = LogName(entry.path);
  PlotSheet sheet;
  sheet.name = NameBytes(logName);
  sheet.start = LogStartFromName(logName);
  sheet.samples = log.samples;
  AddPlotPanels(sheet,
                std::span<const std::uint8_t>(buffer).first(static_cast<std::size_t>(log.samples) *
                                                            kSampleBytes),
                picks, LogIdFromName(logName));
  const std::string svg = PlotSheetSvg(sheet);
  std::vector<TezString>& names = batchLog.worker.outputNames;
  names.assign(1, NameWithExtension(logName, "svg"));
  std::string refused = OutputOverLog(directory, names, log.identity, batchLog.logIdentities);
  if (refused.empty()) {
    // A name that the rename would fail on fails the log before the sheet is written.
    refused = UnusableOutputName(directory, names);
  }
  if (!refused.empty()) {
    return Failed(std::move(refused));
  }
  LogOutcome outcome;
  const OutputsWritten written = WriteLogOutputs(
      directory, names, batchLog.worker.outputs,
      [&svg](std::size_t, OutputSink& sink, std::string& why) {
        return AppendToSink(sink, svg, why);
      },
      outcome.reason);
  outcome.files = batchLog.worker.outputs.named;
  outcome.bytes = log.bytes;
  outcome.result = written == OutputsWritten::kNamed    ? LogResult::kDone
                   : written == OutputsWritten::kFailed ? LogResult::kFailed
                                                        : LogResult::kInterrupted;
  return outcome;
}

}  // namespace

int RunPlot(const PlotOptions& options) {
  const std::vector<ChannelPick> picks = ChosenPicks(options.logs);
  BatchCommand command;
  command.logs = &options.logs;
  command.outputDirectory = &options.outputDirectory;
  command.verb = "plotted";
  command.noMemoryForCall = "no memory for the sheets";
  command.noMemoryForLog = "no memory for its sheet";
  command.outputKey = [](const LogEntry& entry) {
    const bool readable =
        entry.identified && entry.facts.regular && entry.facts.size >= kSampleBytes;
    return readable ? NameWithExtension(LogName(entry.path), "svg") : TezString();
  };
  command.workOnLog = [&picks](BatchLog& log) { return PlotLog(picks, log); };
  return RunBatch(command);
}
