/*
 * Draws each log's sheet on the batch runner's workers and, when asked, one index page after them.
 * RunPlot settles the shared Plotting before the run, and PlotLog only reads it. PlotLog leaves an
 * index row in its outcome, which comes back in the records at the end of the call, where
 * WriteIndex turns the rows into the page.
 */
#include "cli/plot.h"

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_runner.h"
#include "batch/output_freshness.h"
#include "batch/output_names.h"
#include "core/log_layout.h"
#include "core/log_name.h"
#include "core/log_start.h"
#include "core/sample_time.h"
#include "inspect/device_baseline.h"
#include "inspect/index_page.h"
#include "inspect/plot_sheet.h"
#include "log/inspected_log.h"
#include "platform/native_text.h"

namespace {

struct Plotting {
  std::vector<ChannelPick> picks;
  // Samples per second; unset leaves the x axis in samples.
  std::optional<double> rate;
  bool index = false;
  bool update = false;
};

// Skipped and failed logs return early; otherwise the outcome is that of the write, with the index
// row added last. The buffer and the name list belong to the worker, not to the log, so nothing
// kept for the end may point into them.
LogOutcome PlotLog(const Plotting& plotting, BatchLog& batchLog) {
  const LogEntry& entry = batchLog.entry;
  std::vector<std::uint8_t>& buffer = batchLog.worker.log;
  OutputDirectory& directory = *batchLog.directory;
  const TezString logName = LogName(entry.path);
  std::vector<TezString>& names = batchLog.worker.outputNames;
  names.assign(1, NameWithExtension(logName, "svg"));
  // An up-to-date sheet is not drawn again; the page still needs the log's channels.
  const bool upToDate = plotting.update && OutputsUpToDate(directory.path, names, entry.path);
  // Without the page an up-to-date log is not even read. With it the log is read, and one that
  // cannot be read fails although its sheet stands.
  if (upToDate && !plotting.index) {
    LogOutcome skipped;
    skipped.result = LogResult::kSkipped;
    return skipped;
  }
  InspectedLog log;
  std::string reason;
  if (!ReadInspectedLog(entry.path, buffer, log, reason)) {
    return FailedLog(std::move(reason));
  }
  // Cuts the buffer to whole samples, so that a partial one at the end reaches neither the panels
  // nor the index row.
  const std::span<const std::uint8_t> samples = std::span<const std::uint8_t>(buffer).first(
      static_cast<std::size_t>(log.samples) * kSampleBytes);
  const std::uint16_t firstModule = LogIdFromName(logName);
  PlotSheet sheet;
  sheet.name = NameBytes(logName);
  sheet.start = LogStartFromName(logName);
  sheet.samples = log.samples;
  sheet.bytes = log.bytes;
  sheet.rate = plotting.rate;
  LogOutcome outcome;
  // The sheet gets no panels in this case, so IndexRowOf has just the fields set above to work
  // from.
  if (upToDate) {
    outcome.result = LogResult::kSkipped;
    outcome.bytes = log.bytes;
  } else {
    AddPlotPanels(sheet, samples, plotting.picks, firstModule);
    const std::string svg = PlotSheetSvg(sheet);
    std::string refused = OutputOverLog(directory, names, log.identity, batchLog.logIdentities);
    if (refused.empty()) {
      // A name that the rename would fail on fails the log before the sheet is written.
      refused = UnusableOutputName(directory, names);
    }
    if (!refused.empty()) {
      return FailedLog(std::move(refused));
    }
    outcome = WriteOutputsOfLog(batchLog, log.bytes,
                                [&svg](std::size_t, OutputSink& sink, std::string& why) {
                                  return AppendToSink(sink, svg, why);
                                });
  }
  // A failed or interrupted log keeps no row; WriteIndexPage makes one for it from its name and
  // reason.
  if (plotting.index && outcome.result != LogResult::kFailed &&
      outcome.result != LogResult::kInterrupted) {
    outcome.kept = IndexRowOf(
        NameBytes(entry.path), sheet, NameBytes(names[0]),
        LogChannelsOf(samples, log.samples, plotting.picks, firstModule, DeviceOfLog(logName)));
  }
  return outcome;
}

// The page's failures are said as the option's: the message names the page with its directory.
constexpr const char* kIndexOption = "--index";

// Writes DIR/index.html over the call's logs in their order, as safely as the sheets.
void WriteIndexPage(BatchEnd& end, const char* noMemoryForLog) {
  std::vector<IndexRow> rows;
  std::vector<LogEntry> logs;
  for (const LogRecord& record : end.records) {
    const LogOutcome& outcome = record.outcome;
    // The pointer form of any_cast gives null, not an exception, when no row was kept.
    const IndexRow* row = std::any_cast<IndexRow>(&outcome.kept);
    if (row != nullptr) {
      rows.push_back(*row);
    } else {
      const std::string& reason = outcome.reason.empty() ? noMemoryForLog : outcome.reason;
      rows.push_back(FailedIndexRow(NameBytes(record.entry.path), DeviceOfLog(record.name),
                                    LogStartFromName(record.name), reason));
    }
    // Failed logs go in too: the page is checked against every log of the records, not just those
    // with a sheet.
    logs.push_back(record.entry);
  }
  const std::string html = IndexPageHtml(rows);
  OutputDirectory& directory = *end.directory;
  const std::vector<TezString> names = {NativeName("index.html")};
  std::string refused = OutputOverLog(directory, names, FileIdentity{}, IdentitiesOf(logs));
  if (refused.empty()) {
    refused = UnusableOutputName(directory, names);
  }
  std::string failure;
  LogOutputs outputs;
  // A refused page is not written at all, and the refusal is then what gets reported.
  if (!refused.empty() || WriteLogOutputs(
                              directory, names, outputs,
                              [&html](std::size_t, OutputSink& sink, std::string& why) {
                                return AppendToSink(sink, html, why);
                              },
                              failure) == OutputsWritten::kFailed) {
    ReportFailure(end.reporter, kIndexOption, refused.empty() ? failure : refused);
  }
  end.files = outputs.named;
}

// A want of memory for the page fails the page alone: the sheets are written already.
void WriteIndex(BatchEnd& end, const char* noMemoryForLog) {
  try {
    WriteIndexPage(end, noMemoryForLog);
  } catch (const std::bad_alloc&) {
    ReportFailure(end.reporter, kIndexOption, "no memory for index.html");
  }
}

}  // namespace

int RunPlot(const PlotOptions& options) {
  Plotting plotting;
  plotting.picks = ChosenPicks(options.logs);
  if (!options.rate.empty()) {
    // The command line has taken the text as a rate already.
    plotting.rate = RateFromText(options.rate).value_or(SampleRate{1, 0, 1.0}).perSecond;
  }
  plotting.index = options.index;
  plotting.update = options.update;
  BatchCommand command;
  command.logs = &options.logs;
  command.outputDirectory = &options.outputDirectory;
  command.verb = "plotted";
  command.noMemoryForCall = "no memory for the sheets";
  command.noMemoryForLog = "no memory for its sheet";
  // Logs of one name in two directories want the same sheet: a/vemo1.bin and b/vemo1.bin both give
  // vemo1.svg, so RemoveOutputClashes fails the second. A log that is no regular file, or is
  // shorter than one sample, gives an empty key and claims nothing.
  command.outputKey = [](const LogEntry& entry) {
    const bool readable =
        entry.identified && entry.facts.regular && entry.facts.size >= kSampleBytes;
    return readable ? NameWithExtension(LogName(entry.path), "svg") : TezString();
  };
  // The lambdas hold references to plotting and command, which both live until RunBatch returns.
  command.workOnLog = [&plotting](BatchLog& log) { return PlotLog(plotting, log); };
  if (options.index) {
    command.atEnd = [&command](BatchEnd& end) { WriteIndex(end, command.noMemoryForLog); };
  }
  return RunBatch(command);
}
