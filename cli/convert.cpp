#include "convert.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "batch_progress.h"
#include "csv_rows.h"
#include "grouped_decimal.h"
#include "interrupts.h"
#include "log_file.h"
#include "log_list.h"
#include "log_name.h"
#include "message_text.h"
#include "native_text.h"
#include "output_names.h"
#include "reporter.h"
#include "safe_output.h"
#include "slot_texts.h"
#include "slots.h"
#include "worker_pool.h"

namespace {

using Clock = std::chrono::steady_clock;

// Rows of CSV made and written at a time: a chunk of all 24 channels stays near 200 KB.
constexpr int kCsvChunkSamples = 1000;

// The slot files' texts end within the first slots of their buffers: a channel fills 60,000 of
// them and no count's text is longer than 9 bytes (8001.83, a line feed and a zero), so the rest
// of each file is zero bytes and is not held in memory.
constexpr std::uint32_t kEngTextHeld = kSampleCount * kEngSlotBytes + 16;
constexpr std::uint32_t kRawTextHeld = kSampleCount * kRawSlotBytes + 16;
static_assert(kEngTextHeld >= kEngTextsReach && kRawTextHeld >= kRawTextsReach);

constexpr std::size_t kOutputsPerLogMax = 2 * kValuesPerSample;

// What every log of the call is converted by, the same for all workers.
struct Conversion {
  explicit Conversion(const ConvertOptions& given) : options(given) {}
  const ConvertOptions& options;
  bool slots = false;
  std::vector<ChannelPick> columns;  // first module before second, channels ascending
  CsvFormat csv;
  std::unique_ptr<CsvValueTexts> csvTexts;
  std::unique_ptr<SlotTexts> slotTexts;
  OutputDirectory directory;
  LogIdentities logIdentities;  // every listed log, those failed before the batch too
  Reporter reporter;
  BatchTally tally;
};

// A worker's own memory, made once for the whole call.
struct Worker {
  bool prepared = false;
  std::vector<std::uint8_t> log;
  std::vector<char> rows;
  std::vector<char> engText;
  std::vector<char> rawText;
  std::vector<CsvColumn> csvColumns;
  std::vector<TezString> outputNames;
  std::vector<OutputFile> outputs;
};

void NameOutputs(const Conversion& conversion, const TezString& logName, std::uint16_t id,
                 std::vector<TezString>& names) {
  names.clear();
  if (!conversion.slots) {
    names.push_back(NameWithExtension(logName, "csv"));
    return;
  }
  for (const ChannelPick& column : conversion.columns) {
    const std::uint32_t module = std::uint32_t{id} + static_cast<std::uint32_t>(column.position);
    names.push_back(SlotFileName("eng", module, column.channel, logName));
    names.push_back(SlotFileName("raw", module, column.channel, logName));
  }
}

bool AllExist(const OutputDirectory& directory, const std::vector<TezString>& names) {
  for (const TezString& name : names) {
    FileIdentity ignored;
    if (!OutputExists(directory, name, ignored)) {
      return false;
    }
  }
  return true;
}

// Returns "" when no output of the log would replace a log of the call, else the reason.
std::string OutputOverLog(const OutputDirectory& directory, const std::vector<TezString>& names,
                          const FileIdentity& log, const LogIdentities& logs) {
  for (const TezString& name : names) {
    FileIdentity output;
    if (!OutputExists(directory, name, output)) {
      continue;
    }
    if (output == log) {
      return "its output " + EscapedName(NameBytes(name)) + " would replace the log itself";
    }
    if (const TezString* other = LogWithIdentity(logs, output)) {
      return "its output " + EscapedName(NameBytes(name)) + " would replace the log " +
             EscapedName(NameBytes(*other));
    }
  }
  return "";
}

// Reads the log into the worker's buffer, zero past what it holds, and tells its size in
// `logBytes`. Returns the whole samples to convert, or -1 after telling why there are none.
int ReadLog(Conversion& conversion, Worker& worker, const LogEntry& entry, std::size_t& logBytes) {
  std::string reason;
  LogFile log;
  if (!OpenLogFile(entry.path, log, reason)) {
    ReportFailure(conversion.reporter, NameBytes(entry.path), reason);
    return -1;
  }
  const std::string overLog = OutputOverLog(conversion.directory, worker.outputNames, log.identity,
                                            conversion.logIdentities);
  if (!overLog.empty()) {
    CloseLogFile(log);
    ReportFailure(conversion.reporter, NameBytes(entry.path), overLog);
    return -1;
  }
  const std::string sizeText = GroupedDecimal(log.size) + " bytes";
  if (log.size != kLogBytes && !conversion.options.partial) {
    CloseLogFile(log);
    ReportFailure(conversion.reporter, NameBytes(entry.path),
                  "its size is " + sizeText +
                      ", not 2,880,000 (--partial converts its whole "
                      "samples)");
    return -1;
  }
  std::size_t bytes = 0;
  const bool read = ReadLogFile(log, worker.log, bytes, reason);
  CloseLogFile(log);
  if (!read) {
    ReportFailure(conversion.reporter, NameBytes(entry.path), reason);
    return -1;
  }
  if (bytes != kLogBytes && !conversion.options.partial) {
    ReportFailure(conversion.reporter, NameBytes(entry.path),
                  "it changed while read, to " + GroupedDecimal(bytes) + " bytes");
    return -1;
  }
  const int samples = static_cast<int>(bytes / kSampleBytes);
  if (samples == 0) {
    ReportFailure(conversion.reporter, NameBytes(entry.path),
                  "its size is " + sizeText + ", less than one sample (48 bytes)");
    return -1;
  }
  // A short log's missing samples count as zero, as in the dialogue run.
  std::memset(worker.log.data() + bytes, 0, worker.log.size() - bytes);
  logBytes = bytes;
  return samples;
}

bool WriteCsv(Conversion& conversion, Worker& worker, int samples, OutputFile& output,
              std::string& reason) {
  const std::string header = CsvHeader(worker.csvColumns, conversion.csv);
  if (!WriteOutput(output, header.data(), header.size(), reason)) {
    return false;
  }
  for (int first = 0; first < samples; first += kCsvChunkSamples) {
    const int end = first + kCsvChunkSamples < samples ? first + kCsvChunkSamples : samples;
    const char* rowsEnd = WriteCsvRows(worker.rows.data(), worker.log.data(), first, end,
                                       worker.csvColumns, conversion.csv, *conversion.csvTexts);
    if (!WriteOutput(output, worker.rows.data(),
                     static_cast<std::size_t>(rowsEnd - worker.rows.data()), reason)) {
      return false;
    }
  }
  return true;
}

// Writes the held part of a slot text and then zero bytes to the file's full size.
bool WriteSlotText(OutputFile& output, const std::vector<char>& text, std::uint32_t fileBytes,
                   std::string& reason) {
  return WriteOutput(output, text.data(), text.size(), reason) &&
         ExtendOutput(output, fileBytes, reason);
}

// Writes output `index` of the log into a finished temporary. Returns false with a reason.
bool WriteOneOutput(Conversion& conversion, Worker& worker, int samples, std::size_t index,
                    OutputFile& output, std::string& reason) {
  if (!CreateOutput(conversion.directory, output, reason)) {
    return false;
  }
  bool written = false;
  if (!conversion.slots) {
    written = WriteCsv(conversion, worker, samples, output, reason);
  } else if (index % 2 == 0) {
    const ChannelPick& column = conversion.columns[index / 2];
    // Every byte up to the texts' reach is written again; the rest stays zero.
    ConvertToSlotsWithTexts(SlotSource{worker.log.data(), column.position, column.channel},
                            worker.engText, worker.rawText, *conversion.slotTexts);
    written = WriteSlotText(output, worker.engText, kEngTextBytes, reason);
  } else {
    // The raw text was made with the engineering text just before.
    written = WriteSlotText(output, worker.rawText, kRawTextBytes, reason);
  }
  if (!written || !FinishOutput(conversion.directory, output, reason)) {
    DiscardOutput(conversion.directory, output);
    return false;
  }
  return true;
}

void ConvertLog(Conversion& conversion, Worker& worker, const LogEntry& entry) {
  const TezString logName = LogName(entry.path);
  const std::uint16_t id = LogIdFromName(logName);
  NameOutputs(conversion, logName, id, worker.outputNames);
  if (conversion.options.skipExisting && AllExist(conversion.directory, worker.outputNames)) {
    conversion.tally.skipped.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  std::size_t logBytes = 0;
  const int samples = ReadLog(conversion, worker, entry, logBytes);
  if (samples < 0) {
    conversion.tally.failed.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  if (!conversion.slots) {
    worker.csvColumns.clear();
    for (const ChannelPick& column : conversion.columns) {
      worker.csvColumns.push_back(
          {column.position, column.channel,
           std::uint32_t{id} + static_cast<std::uint32_t>(column.position)});
    }
  }
  // Every output of the log is complete before any takes its name: a failure leaves all of the
  // log's old outputs as they were.
  worker.outputs.assign(worker.outputNames.size(), OutputFile{});
  const auto discardUpTo = [&](std::size_t end) {
    for (std::size_t done = 0; done < end; ++done) {
      DiscardOutput(conversion.directory, worker.outputs[done]);
    }
  };
  std::string reason;
  for (std::size_t i = 0; i < worker.outputNames.size(); ++i) {
    if (Interrupted()) {
      discardUpTo(i);
      return;
    }
    if (!WriteOneOutput(conversion, worker, samples, i, worker.outputs[i], reason)) {
      discardUpTo(i);
      ReportFailure(
          conversion.reporter, NameBytes(entry.path),
          "cannot write " + EscapedName(NameBytes(worker.outputNames[i])) + ": " + reason);
      conversion.tally.failed.fetch_add(1, std::memory_order_relaxed);
      return;
    }
  }
  // Once the names begin to change they all change, interrupted or not.
  if (Interrupted()) {
    discardUpTo(worker.outputNames.size());
    return;
  }
  // A name that a rename would fail on is found before any name changes.
  for (const TezString& name : worker.outputNames) {
    if (!OutputNameUsable(conversion.directory, name, reason)) {
      discardUpTo(worker.outputNames.size());
      ReportFailure(conversion.reporter, NameBytes(entry.path),
                    "cannot name " + EscapedName(NameBytes(name)) + ": " + reason);
      conversion.tally.failed.fetch_add(1, std::memory_order_relaxed);
      return;
    }
  }
  bool committed = true;
  for (std::size_t i = 0; i < worker.outputNames.size(); ++i) {
    if (committed) {
      committed =
          CommitOutput(conversion.directory, worker.outputs[i], worker.outputNames[i], reason);
      if (committed) {
        conversion.tally.files.fetch_add(1, std::memory_order_relaxed);
      } else {
        ReportFailure(
            conversion.reporter, NameBytes(entry.path),
            "cannot name " + EscapedName(NameBytes(worker.outputNames[i])) + ": " + reason);
      }
    } else {
      DiscardOutput(conversion.directory, worker.outputs[i]);
    }
  }
  if (!committed) {
    conversion.tally.failed.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  conversion.tally.bytes.fetch_add(logBytes, std::memory_order_relaxed);
}

// Makes the worker's buffers for the whole call. Returns false, holding none, when there is no
// memory for them.
bool PrepareWorker(const Conversion& conversion, Worker& worker) {
  // The standard containers report a want of memory by throwing; it goes no further than here.
  try {
    worker.log.resize(kLogBytes);
    if (conversion.slots) {
      worker.engText.resize(kEngTextHeld);
      worker.rawText.resize(kRawTextHeld);
    } else {
      worker.rows.resize(static_cast<std::size_t>(kCsvChunkSamples) *
                         CsvRowBytesMax(conversion.columns.size(), conversion.csv));
      worker.csvColumns.reserve(conversion.columns.size());
    }
    worker.outputNames.reserve(kOutputsPerLogMax);
    worker.outputs.reserve(kOutputsPerLogMax);
  } catch (const std::bad_alloc&) {
    worker = Worker{};
    return false;
  }
  worker.prepared = true;
  return true;
}

TezString OutputKey(const Conversion& conversion, const LogEntry& entry) {
  const bool convertible = entry.identified && entry.facts.regular &&
                           (conversion.options.partial || entry.facts.size == kLogBytes);
  if (!convertible) {
    return {};
  }
  const TezString logName = LogName(entry.path);
  return conversion.slots ? logName : NameWithExtension(logName, "csv");
}

}  // namespace

double ParseRate(const std::string& text) {
  // Plain decimal only: strtod alone would take hexadecimal, "inf", "nan" and leading spaces.
  std::size_t at = text.starts_with('+') ? 1 : 0;
  std::size_t digits = 0;
  const auto skipDigits = [&] {
    const std::size_t from = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      ++at;
    }
    return at - from;
  };
  digits += skipDigits();
  if (at < text.size() && text[at] == '.') {
    ++at;
    digits += skipDigits();
  }
  if (digits == 0) {
    return 0;
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
      ++at;
    }
    if (skipDigits() == 0) {
      return 0;
    }
  }
  if (at != text.size()) {
    return 0;
  }
  char* end = nullptr;
  const double rate = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(rate) || rate <= 0) {
    return 0;
  }
  return rate;
}

std::string RateProblem(const std::string& text) {
  const double rate = ParseRate(text);
  if (rate <= 0) {
    return "the rate must be a number above 0, not '" + text + "'";
  }
  if (!std::isfinite((kSampleCount - 1) / rate)) {
    return "the rate " + text + " is too small: the samples' times would overflow";
  }
  return "";
}

std::string CheckConvertOptions(const ConvertOptions& options) {
  // Options that shape a CSV mean nothing to the slot files: say so rather than ignore them.
  if (options.format == "slots") {
    const char* csvOnly = options.raw             ? "--raw"
                          : !options.rate.empty() ? "--rate"
                          : options.decimalComma  ? "--decimal-comma"
                          : options.noHeader      ? "--no-header"
                                                  : nullptr;
    if (csvOnly != nullptr) {
      return std::string(csvOnly) + " applies to the csv format only";
    }
  }
  return CheckLogOptions(options.logs);
}

int RunConvert(const ConvertOptions& options) {
  const Clock::time_point start = Clock::now();
  Conversion conversion(options);
  StartReporter(conversion.reporter, options.logs.quiet);
  conversion.slots = options.format == "slots";
  conversion.columns = ChosenPicks(options.logs);
  conversion.csv.raw = options.raw;
  conversion.csv.decimalComma = options.decimalComma;
  conversion.csv.header = !options.noHeader;
  conversion.csv.rate = options.rate.empty() ? 0.0 : ParseRate(options.rate);

  const std::string directoryShown =
      options.outputDirectory.empty() ? "." : options.outputDirectory;
  std::string reason;
  // A test hook: named temporaries also where the system has unnamed ones.
  conversion.directory.namedOnly = std::getenv("TEZCONV_NAMED_TEMPORARIES") != nullptr;
  if (!OpenOutputDirectory(NativeName(directoryShown), conversion.directory, reason)) {
    ReportFailure(conversion.reporter, directoryShown, "cannot be the output directory: " + reason);
    return ExitStatus(conversion.reporter);
  }
  std::vector<LogEntry> logs = ListLogs(options.logs, conversion.reporter);
  conversion.logIdentities = IdentitiesOf(logs);
  RemoveOutputClashes(
      logs, [&conversion](const LogEntry& entry) { return OutputKey(conversion, entry); },
      conversion.reporter);
  conversion.tally.logs = logs.size();

  const unsigned jobs =
      std::min<std::size_t>(JobsToRun(options.logs), std::max<std::size_t>(logs.size(), 1));
  if (!PrepareLiveTemporaries(jobs * kOutputsPerLogMax, conversion.directory.live)) {
    ReportFailure(conversion.reporter, directoryShown, "no memory for the conversion");
    CloseOutputDirectory(conversion.directory);
    return ExitStatus(conversion.reporter);
  }
  CatchInterrupts();
  if (conversion.slots) {
    conversion.slotTexts = std::make_unique<SlotTexts>();
    BuildSlotTexts(*conversion.slotTexts);
  } else {
    conversion.csvTexts = std::make_unique<CsvValueTexts>();
    BuildCsvValueTexts(*conversion.csvTexts, conversion.csv);
  }
  // Each worker makes its buffers on its own thread: filling them all here first would hold up
  // every thread's start by the others' pages.
  std::vector<Worker> workers(jobs);
  RunWorkers(
      logs.size(), jobs,
      [&](unsigned worker, std::size_t item) {
        if (Interrupted()) {
          return;
        }
        if (!workers[worker].prepared && !PrepareWorker(conversion, workers[worker])) {
          ReportFailure(conversion.reporter, NameBytes(logs[item].path),
                        "no memory for its conversion");
          conversion.tally.failed.fetch_add(1, std::memory_order_relaxed);
        } else {
          ConvertLog(conversion, workers[worker], logs[item]);
        }
        conversion.tally.done.fetch_add(1, std::memory_order_relaxed);
      },
      ProgressTick(conversion.reporter, conversion.tally, start), std::chrono::milliseconds(200));
  ClearProgress(conversion.reporter);
  EndInterrupts();
  CloseOutputDirectory(conversion.directory);
  if (!options.logs.quiet) {
    ReportSummary(conversion.reporter, conversion.tally, "converted", start);
  }
  return ExitStatus(conversion.reporter);
}
