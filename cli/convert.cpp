#include "cli/convert.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "batch/batch_runner.h"
#include "batch/output_freshness.h"
#include "core/log_layout.h"
#include "core/log_name.h"
#include "core/log_start.h"
#include "core/sample_time.h"
#include "formats/format_table.h"
#include "log/checked_log.h"

namespace {

// What every log of the call is converted with, the same for all workers.
struct ConvertCall {
  const ConvertOptions& options;
  const OutputFormat& format;
  FormatCall formatCall;
};

// A worker's own: its scratch for the format.
struct ConvertWorker {
  FormatScratch scratch;
};

LogOutcome ConvertLog(const ConvertCall& call, BatchLog& batchLog) {
  BatchWorker& worker = batchLog.worker;
  const LogEntry& entry = batchLog.entry;
  OutputDirectory& directory = *batchLog.directory;
  LogToWrite log;
  log.name = LogName(entry.path);
  log.id = LogIdFromName(log.name);
  log.columns = call.formatCall.settings.columns;
  std::vector<TezString>& names = worker.outputNames;
  call.format.nameOutputs(call.formatCall.settings, log.name, log.id, names);
  if ((call.options.skipExisting && AllOutputsExist(directory, names)) ||
      (call.options.update && OutputsUpToDate(directory.path, names, entry.path))) {
    LogOutcome skipped;
    skipped.result = LogResult::kSkipped;
    return skipped;
  }
  // The file as listed, so that a log of the wrong size is first told that it would be replaced.
  if (entry.identified && entry.facts.regular) {
    std::string overLog =
        OutputOverLog(directory, names, entry.facts.identity, batchLog.logIdentities);
    if (!overLog.empty()) {
      return FailedLog(std::move(overLog));
    }
  }
  CheckedLog checked;
  LogRefusal refusal;
  if (!ReadCheckedLog(entry.path, call.options.partial, worker.log, checked, refusal)) {
    return FailedLog(refusal.partialWouldRead
                         ? refusal.reason + " (--partial converts its whole samples)"
                         : refusal.reason);
  }
  // The file as read, should another have taken its name since.
  std::string overLog = OutputOverLog(directory, names, checked.identity, batchLog.logIdentities);
  if (!overLog.empty()) {
    return FailedLog(std::move(overLog));
  }
  log.bytes = worker.log;
  log.size = checked.bytes;
  log.complete = checked.complete;
  log.samples = checked.samples;
  log.start = LogStartFromName(log.name);
  auto& own = *static_cast<ConvertWorker*>(worker.own.get());
  // --update compares the outputs' time with the log's: theirs is the log's as it was opened, so
  // that a log written to while it was read is newer than its outputs.
  worker.outputs.stamp =
      call.options.update ? std::optional<std::int64_t>(checked.modified) : std::nullopt;
  return WriteOutputsOfLog(
      batchLog, checked.bytes, [&](std::size_t index, OutputSink& sink, std::string& reason) {
        return call.format.write(call.formatCall, own.scratch, log, index, sink, reason);
      });
}

// The names that a log's outputs would take; "" for a log that will fail anyway.
TezString OutputKey(const ConvertCall& call, const LogEntry& entry) {
  const bool convertible = entry.identified && entry.facts.regular &&
                           (call.options.partial || entry.facts.size == kLogBytes);
  if (!convertible) {
    return {};
  }
  const TezString logName = LogName(entry.path);
  std::vector<TezString> names;
  call.format.nameOutputs(call.formatCall.settings, logName, LogIdFromName(logName), names);
  TezString key;
  // A '/' ends each name because no file name can hold one, so different lists give different
  // keys: {"ab", "c"} gives "ab/c/" and {"a", "bc"} gives "a/bc/", where plain joining would make
  // both "abc".
  for (const TezString& name : names) {
    key += name;
    key += static_cast<TezChar>('/');
  }
  return key;
}

// The format options given, as FormatOption bits.
unsigned FormatOptionsGiven(const ConvertOptions& options) {
  return (options.raw ? kRawOption : 0U) | (options.rate.empty() ? 0U : kRateOption) |
         (options.decimalComma ? kDecimalCommaOption : 0U) |
         (options.noHeader ? kNoHeaderOption : 0U) |
         (options.compression.empty() ? 0U : kCompressionOption) |
         (options.compress.empty() ? 0U : kCompressOption) |
         (options.names.empty() ? 0U : kNamesOption) |
         (options.timeUnit.empty() ? 0U : kTimeUnitOption);
}

}  // namespace

std::string CheckConvertOptions(const ConvertOptions& options) {
  const OutputFormat* format = FindOutputFormat(options.format);
  if (format == nullptr) {
    return "no format '" + options.format + "'";
  }
  if (const char* unavailable = UnavailableReason(*format); unavailable != nullptr) {
    return unavailable;
  }
  // Options that shape some formats mean nothing to the others: say so rather than ignore them.
  std::string problem = FormatOptionProblem(*format, FormatOptionsGiven(options));
  if (!problem.empty()) {
    return problem;
  }
  if (!options.timeUnit.empty() && options.rate.empty()) {
    return "--time-unit needs --rate: without a rate there is no time column";
  }
  if (options.skipExisting && options.update) {
    return "--update and --skip-existing cannot go together: --update skips the logs whose "
           "outputs are up to date, --skip-existing those whose outputs exist";
  }
  if (!CompressionAvailable(CompressionNamed(options.compress))) {
    return "--compress zstd is not in this build (no zstd library is packaged for Windows); "
           "--compress gzip is";
  }
  std::string compression = CompressionProblem(*format, options.compression);
  if (!compression.empty()) {
    return compression;
  }
  return CheckLogOptions(options.logs);
}

int RunConvert(const ConvertOptions& options) {
  ConvertCall call{options, *FindOutputFormat(options.format), {}};
  FormatSettings& settings = call.formatCall.settings;
  settings.columns = ChosenPicks(options.logs);
  settings.raw = options.raw;
  settings.decimalComma = options.decimalComma;
  settings.header = !options.noHeader;
  // The command line has taken the text as a rate already.
  settings.rate = RateFromText(options.rate).value_or(SampleRate{}).perSecond;
  settings.rateText = options.rate;
  settings.timeDigits = options.timeUnit == "ns" ? 9 : 6;
  settings.compression = options.compression;
  settings.compress = CompressionNamed(options.compress);
  // The command line has taken only a naming's name.
  settings.names = ChannelNamingNamed(options.names).value_or(ChannelNaming::kModule);

  BatchCommand command;
  command.logs = &options.logs;
  command.outputDirectory = &options.outputDirectory;
  command.verb = "converted";
  command.outputsPerLog = call.format.outputsMax(settings);
  command.noMemoryForCall = "no memory for the conversion";
  command.noMemoryForLog = "no memory for its conversion";
  command.outputKey = [&call](const LogEntry& entry) { return OutputKey(call, entry); };
  command.prepareCall = [&call] {
    return call.format.prepareCall == nullptr || call.format.prepareCall(call.formatCall);
  };
  command.prepareWorker = [&call](BatchWorker& worker) {
    auto own = std::make_shared<ConvertWorker>();
    if (call.format.prepareScratch != nullptr &&
        !call.format.prepareScratch(call.formatCall, own->scratch)) {
      return false;
    }
    worker.own = std::move(own);
    return true;
  };
  command.workOnLog = [&call](BatchLog& log) { return ConvertLog(call, log); };
  return RunBatch(command);
}
