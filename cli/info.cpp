#include "cli/info.h"

#include <any>
#include <string>

#include "batch/batch_runner.h"
#include "core/log_layout.h"
#include "inspect/info_report.h"
#include "log/inspected_log.h"
#include "platform/output_terminal.h"
#include "platform/standard_output.h"

namespace {

struct Inspection {
  const InfoOptions& options;
  std::vector<ChannelPick> picks;
  bool sparklines = false;
  bool anyPrinted = false;  // by the printer, in the logs' order
  bool outputFailed = false;
};

LogOutcome Report(const Inspection& inspection, BatchLog& batchLog) {
  const LogEntry& entry = batchLog.entry;
  std::vector<std::uint8_t>& buffer = batchLog.worker.log;
  LogOutcome outcome;
  InspectedLog log;
  if (!ReadInspectedLog(entry.path, buffer, log, outcome.reason)) {
    outcome.result = LogResult::kFailed;
    return outcome;
  }
  outcome.bytes = log.bytes;
  LogInfo info = LogInfoOf(entry.path, LogName(entry.path), log.bytes, log.samples);
  DescribeChannels(info,
                   std::span<const std::uint8_t>(buffer).first(
                       static_cast<std::size_t>(log.samples) * kSampleBytes),
                   inspection.picks, inspection.sparklines);
  outcome.kept = inspection.options.json ? InfoJsonLine(info) : InfoTable(info);
  return outcome;
}

// Prints a log's report in its turn.
void Print(Inspection& inspection, Reporter& reporter, LogOutcome& outcome) {
  if (outcome.result != LogResult::kDone) {
    return;
  }
  std::string due;
  // A blank line between tables; JSON Lines have none.
  if (inspection.anyPrinted && !inspection.options.json) {
    due += '\n';
  }
  due += std::any_cast<std::string&>(outcome.kept);
  inspection.anyPrinted = true;
  if (!inspection.outputFailed && !WriteStandardOutput(due)) {
    inspection.outputFailed = true;
    ReportFailure(reporter, "standard output", "cannot be written");
  }
}

}  // namespace

int RunInfo(const InfoOptions& options) {
  Inspection inspection{options, ChosenPicks(options.logs), false, false, false};
  inspection.sparklines = !options.json && OutputShowsBlockCharacters();
  BatchCommand command;
  command.logs = &options.logs;
  // Reports on a terminal show the progress themselves; a progress line would come between them.
  command.hideProgress = OutputIsTerminal();
  command.noMemoryForLog = "no memory for its report";
  command.workOnLog = [&inspection](BatchLog& log) { return Report(inspection, log); };
  command.inOrder = [&inspection](std::size_t, LogOutcome& outcome, Reporter& reporter) {
    Print(inspection, reporter, outcome);
  };
  return RunBatch(command);
}
