#include "cli/info.h"

#include <any>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "batch/batch_runner.h"
#include "core/log_layout.h"
#include "core/log_name.h"
#include "inspect/device_baseline.h"
#include "inspect/info_report.h"
#include "log/inspected_log.h"
#include "platform/native_text.h"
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

// A log's report waits for the call's end: its channels are judged against the other logs'.
struct Described {
  LogInfo info;
  LogChannels channels;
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
  info.complete = log.complete;
  DescribeChannels(info,
                   std::span<const std::uint8_t>(buffer).first(
                       static_cast<std::size_t>(log.samples) * kSampleBytes),
                   inspection.picks, inspection.sparklines);
  Described described;
  described.channels = ChannelsOfInfo(info, DeviceOfLog(LogName(entry.path)));
  described.info = std::move(info);
  outcome.kept = std::move(described);
  return outcome;
}

// The device baselines of the call's logs; none when there is no memory for them, each log then
// judged alone.
std::vector<DeviceBaseline> BaselinesOf(const BatchEnd& end) {
  try {
    std::vector<LogChannels> read;
    for (const LogRecord& record : end.records) {
      if (const auto* described = std::any_cast<Described>(&record.outcome.kept)) {
        read.push_back(described->channels);
      }
    }
    return DeviceBaselines(read);
  } catch (const std::bad_alloc&) {
    return {};
  }
}

// Prints a log's report, judged against `baselines`, in its turn.
void PrintReport(Inspection& inspection, Reporter& reporter, const Described& described,
                 std::span<const DeviceBaseline> baselines) {
  LogInfo info = described.info;
  const DeviceBaseline* baseline = BaselineOf(baselines, described.channels.device);
  if (baseline != nullptr) {
    const std::vector<ChannelJudgement> judgements = JudgeChannels(described.channels, baseline);
    for (std::size_t c = 0; c < info.channels.size() && c < judgements.size(); ++c) {
      info.channels[c].judgement = judgements[c];
    }
  }
  std::string due;
  // A blank line between tables; JSON Lines have none.
  if (inspection.anyPrinted && !inspection.options.json) {
    due += '\n';
  }
  due += inspection.options.json ? InfoJsonLine(info) : InfoTable(info);
  inspection.anyPrinted = true;
  if (!inspection.outputFailed && !WriteStandardOutput(due)) {
    inspection.outputFailed = true;
    ReportFailure(reporter, "standard output", "cannot be written");
  }
}

// Prints the reports in the logs' order, each log's channels judged against its device's logs; a
// want of memory fails the log concerned.
void PrintAll(Inspection& inspection, BatchEnd& end, const char* noMemoryForLog) {
  const std::vector<DeviceBaseline> baselines = BaselinesOf(end);
  for (const LogRecord& record : end.records) {
    const auto* described = std::any_cast<Described>(&record.outcome.kept);
    if (described == nullptr) {
      continue;
    }
    try {
      PrintReport(inspection, end.reporter, *described, baselines);
    } catch (const std::bad_alloc&) {
      try {
        ReportFailure(end.reporter, NameBytes(record.entry.path), noMemoryForLog);
      } catch (const std::bad_alloc&) {
        ReportFailure(end.reporter, "a log", noMemoryForLog);
      }
    }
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
  command.atEnd = [&inspection, &command](BatchEnd& end) {
    PrintAll(inspection, end, command.noMemoryForLog);
  };
  return RunBatch(command);
}
