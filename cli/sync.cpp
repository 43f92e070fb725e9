/*
 * Brings a partitioned dataset up to date with its source logs, converting only those that its
 * catalog does not already account for. RunSync takes the dataset's lock, reads the catalog and
 * settles the schema, then SyncLocked runs the batch. On the workers SyncLog compares a log with
 * the catalog, converts it if need be and hands back a SyncResult. Once the work is over, EndSync
 * merges these results into the catalog, deals with logs that are gone and writes the catalog
 * again. The lock is held from before the catalog is read until after it is written.
 */
#include "cli/sync.h"

#include <any>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include "batch/batch_runner.h"
#include "batch/output_directory_failure.h"
#include "cli/convert.h"
#include "core/channel_stats.h"
#include "core/log_layout.h"
#include "core/log_name.h"
#include "core/log_start.h"
#include "core/sample_time.h"
#include "dataset/catalog_parquet.h"
#include "dataset/dataset_layout.h"
#include "dataset/sync_catalog.h"
#include "formats/format_table.h"
#include "log/checked_log.h"
#include "platform/dataset_lock.h"
#include "platform/native_text.h"
#include "text/message_text.h"
#include "text/utf8_text.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kLockName = ".tezconv-sync.lock";
// The text form is what the next run reads back. The two Parquet files are written together with
// it, and a run that misses either of them writes all three again.
constexpr const char* kCatalogName = ".tezconv-sync-catalog";
constexpr const char* kLogsName = "logs.parquet";
constexpr const char* kChannelsName = "channels.parquet";

using Clock = std::chrono::steady_clock;

// How a log stands after this run's look at it.
enum class SyncKind { kNew, kChanged, kUnchanged, kWaiting, kKnownFailure };

// What the work on a log keeps for the end.
struct SyncResult {
  SyncKind kind = SyncKind::kNew;
  bool record = false;  // `entry` replaces what the catalog held
  // Filled in for the catalog only when `record` is true; otherwise EndSync leaves the catalog's
  // own entry as it is.
  CatalogEntry entry;
};

// One per run, shared by all workers, which see it as const. EndSync alone changes it, after the
// logs' work is done.
struct SyncCall {
  const SyncOptions& options;
  // Null until RunSync has found the format of the settled schema; SyncLocked and all it starts
  // use it unchecked.
  const OutputFormat* format;
  FormatCall formatCall;
  SyncCatalog catalog;  // as the run found it; read-only while the workers run
  bool catalogFound = false;
  bool channelsFound = false;  // else the run writes the catalog even with nothing else to do
  TezString dataset;
  std::string datasetShown;
  // Taken once, so that every log of the run is aged against the same instant and gets the same
  // `synced` time.
  std::int64_t now = 0;  // ns since 1970 (UTC)
  std::int64_t minAge = 0;
  Clock::time_point start;
};

// The scratch memory of one worker, made by prepareWorker and reached through the worker's `own`
// pointer.
struct SyncWorker {
  FormatScratch scratch;
};

// Uses the system clock because the result is compared with files' modification times; the steady
// clock has no calendar date.
std::int64_t NowNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

LogOutcome Kept(LogOutcome outcome, SyncResult result) {
  outcome.kept = std::move(result);
  return outcome;
}

// A skipped log carries a kind for the counts but no record, so its catalog entry stays untouched.
LogOutcome Skipped(SyncKind kind) {
  LogOutcome outcome;
  outcome.result = LogResult::kSkipped;
  SyncResult result;
  result.kind = kind;
  return Kept(std::move(outcome), std::move(result));
}

std::vector<ChannelFigures> FiguresOf(const std::vector<std::uint8_t>& log, int samples) {
  std::vector<ChannelFigures> figures;
  figures.reserve(kValuesPerSample);
  for (const ChannelStats& stats : ComputeAllChannelStats(log, samples)) {
    figures.push_back(
        {stats.minExact, stats.maxExact, stats.mean, stats.constant, stats.aboveTwelveBits});
  }
  return figures;
}

// The data file's name: DuckDB's glob refuses the whole dataset over one name that is not
// UTF-8, so its ill-formed bytes are replaced, as in the file's `log` column.
void NameDataFiles(const SyncCall& call, const TezString& name, std::vector<TezString>& names) {
  // SyncLog and OutputKey both take their names from here, so the key checked for clashes matches
  // the file that is written. The log id still comes from the name's original bytes.
  call.format->nameOutputs(call.formatCall.settings, NativeName(Utf8Replaced(NameBytes(name))),
                           LogIdFromName(name), names);
}

// Decides in order: unchanged or known failure, still waiting, no file at all, unreadable,
// converted. Only an outcome passed through Kept reaches the catalog; a plain failure is
// forgotten, and the next run tries the log again.
LogOutcome SyncLog(const SyncCall& call, BatchLog& batchLog) {
  const LogEntry& entry = batchLog.entry;
  BatchWorker& worker = batchLog.worker;
  const TezString name = LogName(entry.path);
  // The catalog is keyed by the log's last path component, so a log moved to another source
  // directory under the same name is still known.
  const auto found = call.catalog.logs.find(NameBytes(name));
  const CatalogEntry* known = found == call.catalog.logs.end() ? nullptr : &found->second;
  SyncResult result;
  result.kind = known != nullptr ? SyncKind::kChanged : SyncKind::kNew;
  // Size and modification time together stand for the content, which is not compared. If either
  // differs, the log is read again as changed.
  if (known != nullptr && entry.identified && known->bytes == entry.facts.size &&
      known->modified == entry.facts.modified) {
    if (known->status == LogStatus::kConverted) {
      return Skipped(SyncKind::kUnchanged);
    }
    // With --partial, a failure marked as mendable is tried again; any other known failure waits
    // until the file changes.
    if (known->status == LogStatus::kFailed && !(call.options.partial && known->mendable)) {
      return Skipped(SyncKind::kKnownFailure);
    }
    // A log back in the sources, or a failure that --partial now mends, is read again.
  }
  // Still being written, most likely: neither half converted nor a failure yet.
  if (entry.identified && entry.facts.regular && entry.facts.size != kLogBytes &&
      call.now - entry.facts.modified < call.minAge) {
    // With --min-age 60, minAge is 60e9 ns: a log of another size than kLogBytes, modified 20 s
    // before the run, gives 20e9 and waits. A log of exactly kLogBytes does not wait, however new
    // it is. With 0, only a file dated later than the run's `now` waits.
    return Skipped(SyncKind::kWaiting);
  }
  if (!entry.identified) {
    // No file (a source that is not there): nothing to remember, it fails every run.
    CheckedLog ignored;
    LogRefusal refusal;
    // Called just for the reason it gives. Should the file have appeared since the listing, there
    // is no reason, and the general text stands in; the log is then picked up by a later run.
    ReadCheckedLog(entry.path, call.options.partial, worker.log, ignored, refusal);
    return FailedLog(refusal.reason.empty() ? "cannot be read" : refusal.reason);
  }
  // `made` refers into `result`, so it must not be used once `result` has been moved into the
  // outcome.
  CatalogEntry& made = result.entry;
  made.path = NameBytes(entry.path);
  made.synced = call.now;
  result.record = true;
  CheckedLog checked;
  LogRefusal refusal;
  if (!ReadCheckedLog(entry.path, call.options.partial, worker.log, checked, refusal)) {
    // The failure is stored with the listed size and time, which the next run compares to tell
    // whether the file has changed.
    made.bytes = entry.facts.size;
    made.modified = entry.facts.modified;
    made.status = LogStatus::kFailed;
    made.reason = refusal.reason;
    made.mendable = refusal.partialWouldRead;
    // The hint about --partial goes into this run's message only; the catalog keeps the bare
    // reason.
    return Kept(FailedLog(refusal.partialWouldRead
                              ? refusal.reason + " (--partial converts its whole samples)"
                              : refusal.reason),
                std::move(result));
  }
  LogToWrite log;
  log.name = name;
  log.id = LogIdFromName(name);
  log.start = LogStartFromName(name);
  log.columns = call.formatCall.settings.columns;
  log.bytes = worker.log;
  log.size = checked.bytes;
  log.complete = checked.complete;
  log.samples = checked.samples;
  const std::string partition = PartitionOf(log.id, log.start);
  std::error_code error;
  // A partition that exists already is no error, so workers may ask for the same one.
  fs::create_directories(fs::path(call.dataset) / NativeName(partition), error);
  if (error) {
    // The disk's fault, not the log's: not remembered, so the next run tries again.
    return FailedLog("cannot make " + EscapedName(call.datasetShown + "/" + partition) + ": " +
                     error.message());
  }
  std::vector<TezString>& names = worker.outputNames;
  NameDataFiles(call, log.name, names);
  // The format gives bare file names; the partition is put before each, so that the files land in
  // its directory below the dataset.
  for (TezString& output : names) {
    output = (fs::path(NativeName(partition)) / output).native();
  }
  // These come from the read, not from the listing: a log that changed between the two is recorded
  // as it was read, and a later change shows as a difference in the next run.
  made.bytes = checked.openedSize;
  made.modified = checked.modified;
  made.samples = checked.samples;
  made.complete = checked.complete;
  // Set before the file is written, which is harmless: `result` is passed on only after the write
  // is done.
  made.status = LogStatus::kConverted;
  made.converted = true;
  // Relative to the dataset and with forward slashes on every platform, the form that InPartitions
  // tests before a deletion. Only the first output's name is kept.
  made.file = partition + "/" + NameBytes(fs::path(names.front()).filename().native());
  made.channels = FiguresOf(worker.log, checked.samples);
  // The cast relies on prepareWorker having stored a SyncWorker there.
  auto& own = *static_cast<SyncWorker*>(worker.own.get());
  worker.outputs.stamp = std::nullopt;
  LogOutcome outcome = WriteOutputsOfLog(
      batchLog, checked.bytes, [&](std::size_t index, OutputSink& sink, std::string& reason) {
        return call.format->write(call.formatCall, own.scratch, log, index, sink, reason);
      });
  if (outcome.result != LogResult::kDone) {
    return outcome;  // the disk's fault again: tried anew next run
  }
  return Kept(std::move(outcome), std::move(result));
}

// Works out, from the name alone, the path that SyncLog would write. Unlike plot's key it is never
// empty, so a log that will fail claims its name too, in line with the catalog's one entry per
// name.
TezString OutputKey(const SyncCall& call, const LogEntry& entry) {
  const TezString name = LogName(entry.path);
  std::vector<TezString> names;
  NameDataFiles(call, name, names);
  return NativeName(PartitionOf(LogIdFromName(name), LogStartFromName(name)) + "/") + names.front();
}

// Each record counts once among added, changed, unchanged, waiting and knownFailures, so these
// five add up to the records. A new failure is also in added or changed, while gone and undated
// count catalog entries.
struct SyncCounts {
  std::size_t added = 0;
  std::size_t changed = 0;
  std::size_t unchanged = 0;
  std::size_t waiting = 0;
  std::size_t newFailures = 0;
  std::size_t knownFailures = 0;
  std::size_t gone = 0;
  std::size_t undated = 0;  // converted logs whose name gives no start
};

std::string Plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// `deleted` says that --delete was given, not that a file was removed: with it, a run that finds
// nothing gone still says "0 gone and deleted".
std::string SummaryOf(const SyncCounts& counts, std::size_t logs, double seconds, bool deleted) {
  char time[32];
  std::snprintf(time, sizeof time, "%.1f", seconds);
  std::string line = "synced " + Plural(logs, "log", "logs") + " in " + time +
                     " s: " + std::to_string(counts.added) + " new, " +
                     std::to_string(counts.changed) + " changed, " +
                     std::to_string(counts.unchanged) + " unchanged, " +
                     std::to_string(counts.waiting) + " waiting, " +
                     Plural(counts.newFailures, "new failure", "new failures") + ", " +
                     Plural(counts.knownFailures, "known failure", "known failures") + ", " +
                     std::to_string(counts.gone) + (deleted ? " gone and deleted" : " gone");
  if (counts.undated > 0) {
    line += "; " +
            Plural(counts.undated, "log has no start time in its name",
                   "logs have no start time in their names") +
            " (date=" + kNullPartition + ")";
  }
  return line;
}

// Whether `file`, as the catalog names it, lies under DATASET/data: --delete removes nothing
// else, whatever a catalog edited by hand says.
bool InPartitions(const std::string& file) {
  if (!file.starts_with("data/")) {
    return false;
  }
  // Judged by the path's text: "data/../logs.parquet" passes the prefix test but is refused for
  // its "..", and so is a path that would lead back into data.
  for (const fs::path& part : fs::path(NativeName(file))) {
    if (part == "..") {
      return false;
    }
  }
  return true;
}

// Writes the catalog's three files, all or none. Returns "" or the failure.
std::string WriteCatalog(const SyncCatalog& catalog, OutputDirectory& directory) {
  // All three texts are complete in memory before a file is touched, so a failure to make the
  // Parquet files leaves the old catalog alone.
  std::string logs;
  std::string channels;
  std::string reason;
  if (!CatalogParquetFiles(catalog, logs, channels, reason)) {
    return reason;
  }
  const std::string text = CatalogText(catalog);
  // In the same order as `names`: the writer picks the content by the index of the name.
  const std::string* contents[] = {&logs, &channels, &text};
  std::vector<TezString> names = {NativeName(kLogsName), NativeName(kChannelsName),
                                  NativeName(kCatalogName)};
  LogOutputs outputs;
  std::string failure;
  const OutputsWritten written = WriteLogOutputs(
      directory, names, outputs,
      [&](std::size_t index, OutputSink& sink, std::string& why) {
        return AppendToSink(sink, *contents[index], why);
      },
      failure);
  // Neither named nor given a failure text means that the write was interrupted.
  return written == OutputsWritten::kNamed ? "" : failure.empty() ? "interrupted" : failure;
}

// Counts the records and takes over their entries first, and only then looks for entries that no
// record named: the search for gone logs needs the whole set of listed names.
void EndSync(SyncCall& call, BatchEnd& end) {
  // Leaves call.catalog moved from, so from here on only `next` may be used. The schema settled by
  // TakeSchema moves along with it.
  SyncCatalog next = std::move(call.catalog);
  SyncCounts counts;
  // True from the start when a catalog file was missing, so that even a run without new logs
  // writes it.
  bool changed = !call.catalogFound || !call.channelsFound;
  std::set<std::string> listed;
  std::size_t failedRecords = 0;
  for (const LogRecord& record : end.records) {
    const std::string name = NameBytes(record.name);
    listed.insert(name);
    const LogOutcome& outcome = record.outcome;
    failedRecords += outcome.result == LogResult::kFailed ? 1 : 0;
    const auto* result = std::any_cast<SyncResult>(&outcome.kept);
    if (result == nullptr) {
      // Failed, but not for the log's own fault (a partition that cannot be made): tried anew
      // next run.
      ++(next.logs.contains(name) ? counts.changed : counts.added);
      // An interrupted log counts as new or changed, but not as a failure.
      counts.newFailures += outcome.result == LogResult::kFailed ? 1 : 0;
      continue;
    }
    switch (result->kind) {
      case SyncKind::kUnchanged:
        ++counts.unchanged;
        break;
      case SyncKind::kWaiting:
        ++counts.waiting;
        break;
      case SyncKind::kKnownFailure: {
        ++counts.knownFailures;
        if (call.options.verbose) {
          // Finds an entry that is there already: this kind arises only from a catalog entry.
          const CatalogEntry& entry = next.logs[name];
          ReportLine(end.reporter, "tezconv: " + EscapedName(NameBytes(record.entry.path)) + ": " +
                                       entry.reason + " (failed before, unchanged since)");
        }
        break;
      }
      case SyncKind::kNew:
      case SyncKind::kChanged:
        ++(result->kind == SyncKind::kNew ? counts.added : counts.changed);
        break;
    }
    if (result->record) {
      counts.newFailures += result->entry.status == LogStatus::kFailed ? 1 : 0;
      // Replaces the entry whole; a log that was gone and has been read again thereby loses its
      // gone status.
      next.logs[name] = result->entry;
      changed = true;
    }
  }
  // A source that could not be listed (missing, unreadable, empty) must not make its logs gone,
  // still less deleted.
  const bool sourcesWhole = end.reporter.failures.load() == failedRecords;
  // Failures beyond the failed records come from the listing. One missing source directory and no
  // failed log give 1 against 0, and then no log becomes gone in this run. Erasing yields the next
  // position, so only entries that stay advance the iterator themselves.
  for (auto at = next.logs.begin(); at != next.logs.end();) {
    CatalogEntry& entry = at->second;
    const bool gone = sourcesWhole && !listed.contains(at->first);
    if (gone && call.options.remove) {
      // An entry that was never converted has no file to delete, and a path outside the partitions
      // is left alone; in both cases just the entry goes. A file that is already missing is no
      // error to fs::remove.
      if (entry.converted && InPartitions(entry.file)) {
        std::error_code error;
        fs::remove(fs::path(call.dataset) / NativeName(entry.file), error);
        if (error) {
          ReportFailure(end.reporter, call.datasetShown + "/" + entry.file,
                        "cannot delete it: " + error.message());
        }
      }
      ++counts.gone;
      at = next.logs.erase(at);
      changed = true;
      continue;
    }
    // Without --delete the entry and its data file stay, and the entry is marked once. Logs marked
    // by earlier runs are counted again each time, but do not cause a write.
    if (gone || entry.status == LogStatus::kGone) {
      ++counts.gone;
      if (entry.status != LogStatus::kGone) {
        entry.status = LogStatus::kGone;
        changed = true;
      }
    }
    // Looks at all entries that remain, gone ones included, not just the logs of this run.
    if (entry.converted && !LogStartFromName(NativeName(at->first))) {
      ++counts.undated;
    }
    ++at;
  }
  if (changed) {
    const std::string failure = WriteCatalog(next, *end.directory);
    if (!failure.empty()) {
      ReportFailure(end.reporter, call.datasetShown, "cannot write its catalog: " + failure);
    }
  }
  if (!call.options.logs.quiet) {
    const double seconds = std::chrono::duration<double>(Clock::now() - call.start).count();
    ReportLine(end.reporter, SummaryOf(counts, end.records.size(), seconds, call.options.remove));
  }
}

// Reads the catalog of `dataset`, when it has one whole. Returns whether it had.
bool ReadCatalog(const TezString& dataset, SyncCatalog& catalog) {
  std::error_code error;
  if (!fs::is_regular_file(fs::path(dataset) / kLogsName, error)) {
    return false;  // the catalog deleted: the dataset is made anew from its sources
  }
  // Opened as binary so that Windows does not translate line ends.
  std::ifstream in(fs::path(dataset) / kCatalogName, std::ios::binary);
  if (!in) {
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return !in.bad() && ReadCatalogText(text, catalog);
}

// Compares rates by value, so that two spellings of one rate agree. Text that is no rate, the
// empty one included, gives the default SampleRate's figure.
double RatePerSecond(const std::string& text) {
  return RateFromText(text).value_or(SampleRate{}).perSecond;
}

// Words the schema as options: format "parquet", rate "100" and no raw give "-f parquet --rate 100
// without --raw".
std::string SchemaText(const DatasetSchema& schema) {
  return "-f " + schema.format +
         (schema.rate.empty() ? " without --rate" : " --rate " + schema.rate) +
         (schema.raw ? " --raw" : " without --raw");
}

// Returns "" when the options agree with the dataset's schema, else the usage error; fills in
// what the options leave to the dataset.
std::string TakeSchema(const SyncOptions& options, bool found, DatasetSchema& schema) {
  // A dataset without a catalog takes its schema from this run's options, and EndSync stores it
  // for the runs after.
  if (!found) {
    schema.format = options.format.empty() ? DatasetFormats().front()->name : options.format;
    schema.rate = options.rate;
    schema.raw = options.raw;
    return "";
  }
  // An option left out agrees with any schema. The empty stored rate is tested on its own, since
  // RatePerSecond would turn it into a default figure that might equal the one asked for. Leaving
  // out --raw on a raw dataset is no clash: the files stay raw.
  const bool otherFormat = !options.format.empty() && options.format != schema.format;
  const bool otherRate =
      !options.rate.empty() &&
      (schema.rate.empty() || RatePerSecond(options.rate) != RatePerSecond(schema.rate));
  const bool otherRaw = options.raw && !schema.raw;
  if (otherFormat || otherRate || otherRaw) {
    return "the dataset is " + SchemaText(schema) +
           " (its first sync's), one schema for all its files; this run names " +
           (otherFormat ? "-f " + options.format
            : otherRate ? "--rate " + options.rate
                        : std::string("--raw")) +
           " (sync into another -o for another schema)";
  }
  return "";
}

// Expects the lock to be held, the schema settled and the format set. Files must all have the same
// columns, so what shapes them is taken from the schema or fixed here; the options decide only the
// compression.
int SyncLocked(SyncCall& call) {
  const SyncOptions& options = call.options;
  FormatSettings& settings = call.formatCall.settings;
  // A copy with every module and channel chosen, so that no choice in the log options can narrow
  // the columns.
  LogOptions all = options.logs;
  all.modules = "both";
  all.channels = "all";
  settings.columns = ChosenPicks(all);
  settings.raw = call.catalog.schema.raw;
  settings.rate = RatePerSecond(call.catalog.schema.rate);
  settings.rateText = call.catalog.schema.rate;
  settings.compression = options.compression;
  settings.names = ChannelNaming::kPosition;
  settings.logColumn = true;

  BatchCommand command;
  command.logs = &options.logs;
  command.outputDirectory = &options.dataset;
  // An empty source directory must count as a failure, or EndSync would take all its logs for
  // gone.
  command.emptyDirectoryFails = true;
  command.verb = nullptr;  // the end says it all on its own line
  // At least 3, since WriteCatalog writes three files together at the end.
  command.outputsPerLog = std::max<std::size_t>(call.format->outputsMax(settings), 3);
  command.noMemoryForCall = "no memory for the sync";
  command.noMemoryForLog = "no memory for its conversion";
  command.outputKey = [&call](const LogEntry& entry) { return OutputKey(call, entry); };
  // A format without this hook needs no preparation. The hook is given formatCall, whose settings
  // have been filled in above.
  command.prepareCall = [&call] {
    return call.format->prepareCall == nullptr || call.format->prepareCall(call.formatCall);
  };
  command.prepareWorker = [&call](BatchWorker& worker) {
    auto own = std::make_shared<SyncWorker>();
    if (call.format->prepareScratch != nullptr &&
        !call.format->prepareScratch(call.formatCall, own->scratch)) {
      return false;
    }
    worker.own = std::move(own);
    return true;
  };
  command.workOnLog = [&call](BatchLog& log) { return SyncLog(call, log); };
  command.atEnd = [&call](BatchEnd& end) { EndSync(call, end); };
  return RunBatch(command);
}

}  // namespace

std::string CheckSyncOptions(const SyncOptions& options) {
  // Without a format the dataset's own applies, which is known only once the catalog is read;
  // RunSync then checks the compression.
  if (!options.format.empty()) {
    const OutputFormat* format = FindOutputFormat(options.format);
    if (format == nullptr || !format->dataset) {
      return "a dataset is of " + DatasetFormatNames(" or ") + " files, not " + options.format;
    }
    if (const char* unavailable = UnavailableReason(*format); unavailable != nullptr) {
      return unavailable;
    }
    std::string compression = CompressionProblem(*format, options.compression);
    if (!compression.empty()) {
      return compression;
    }
  }
  // Written as a negation so that NaN is refused too: it would pass a test for being below 0.
  if (!(options.minAge >= 0)) {
    return "--min-age must be 0 or more seconds";
  }
  return CheckLogOptions(options.logs);
}

// The directory has to exist before the lock, which is a file in it, and the lock must be held
// before the catalog is read: otherwise two syncs could start from the same catalog, and the later
// write would drop the other's entries.
int RunSync(const SyncOptions& options) {
  // Taken before the lock, so the time in the summary includes any wait for it.
  const Clock::time_point start = Clock::now();
  const TezString dataset = NativeName(options.dataset);
  Reporter reporter;
  std::error_code error;
  fs::create_directories(dataset, error);
  if (error) {
    ReportFailure(reporter, options.dataset, OutputDirectoryFailure(dataset, error.message()));
    return kExitFailure;
  }
  DatasetLock lock;
  std::string reason;
  const LockTaken taken =
      TakeLock((fs::path(dataset) / kLockName).native(), options.wait, lock, reason);
  if (taken == LockTaken::kBusy) {
    ReportLine(reporter, "tezconv: " + EscapedName(options.dataset) +
                             ": another sync holds the dataset (--wait waits for it)");
    return kExitBusy;
  }
  if (taken == LockTaken::kFailed) {
    ReportFailure(reporter, options.dataset, "cannot take its lock: " + reason);
    return kExitFailure;
  }
  // Filled by position, so the values must follow the order of SyncCall's fields. The current time
  // is read after the lock was taken, so a long wait does not make the logs seem younger.
  SyncCall call{options,         nullptr,          {}, {},   false, false, dataset,
                options.dataset, NowNanoseconds(), 0,  start};
  call.catalogFound = ReadCatalog(dataset, call.catalog);
  call.channelsFound = fs::is_regular_file(fs::path(dataset) / kChannelsName, error);
  std::string problem = TakeSchema(options, call.catalogFound, call.catalog.schema);
  const OutputFormat* format = FindOutputFormat(call.catalog.schema.format);
  // The catalog may name a format that this build does not know or cannot write, whatever the
  // options said.
  if (problem.empty() && (format == nullptr || UnavailableReason(*format) != nullptr)) {
    problem =
        "the dataset is of " + call.catalog.schema.format + " files, which this build cannot write";
  }
  if (problem.empty() && format != nullptr) {
    problem = CompressionProblem(*format, options.compression);
  }
  if (!problem.empty()) {
    ReportLine(reporter, "tezconv: " + EscapedName(options.dataset) + ": " + problem);
    ReleaseLock(lock);
    return kExitUsage;
  }
  call.format = format;
  // Seconds to nanoseconds: 2.5 becomes 2500000000.
  call.minAge = static_cast<std::int64_t>(options.minAge * 1e9);
  const int status = SyncLocked(call);
  ReleaseLock(lock);
  return status;
}
