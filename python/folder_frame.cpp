/*
 * Gathers many logs into shared columns in passes over one vector of FolderLog. Listing settles
 * each log's channel columns, planning gives it a range of rows from its listed size, and filling
 * reads the logs on several threads, each into its own range. When a log turns out longer than
 * planned, filling returns false with the true sample counts recorded, and the caller replans,
 * makes larger columns and fills again. Logs still too long are then marked failed, and closing
 * moves the filled rows together, which relies on no log having more samples than rows.
 */
#include "python/folder_frame.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <system_error>
#include <thread>
#include <type_traits>

#include "batch/log_list.h"
#include "batch/reporter.h"
#include "core/log_layout.h"
#include "core/log_name.h"
#include "core/log_start.h"
#include "log/checked_log.h"
#include "text/grouped_decimal.h"

namespace {

// 24 KiB of a log.
constexpr int kBlockSamples = 512;

// What one thread keeps for the whole call, so that no log allocates.
struct FolderWorker {
  // Made kLogBytes long once and reused for log after log.
  std::vector<std::uint8_t> buffer;
  std::vector<bool> filled;           // the frame's channel columns a log fills
  std::vector<std::uint8_t> present;  // the times' computation, kSampleCount
};

// Reads the log and writes its rows; returns false when it holds more samples than kept for it.
bool FillLog(FolderLog& log, const FolderChoice& choice, const FolderColumns& columns,
             FolderWorker& worker) {
  CheckedLog checked;
  LogRefusal refusal;
  if (!ReadCheckedLog(log.path, choice.partial, worker.buffer, checked, refusal)) {
    // A refusal still returns true: false means only that more rows are needed, which would not
    // help here.
    log.failed = true;
    log.reason = std::move(refusal.reason);
    log.partialWouldRead = refusal.partialWouldRead;
    return true;
  }
  log.samples = checked.samples;
  log.bytes = checked.bytes;
  // The sample count is already recorded for ReplanFolderRows. Nothing may be written, as the rows
  // past log.rows belong to the next log.
  if (checked.samples > log.rows) {
    return false;
  }
  const int samples = checked.samples;
  const std::size_t at = log.row;
  // The variant tells the width of the codes; the caller must have chosen one that holds log.code,
  // since the cast would cut a larger one.
  std::visit(
      [&](auto* codes) {
        using Code = std::remove_pointer_t<decltype(codes)>;
        std::fill_n(codes + at, samples, static_cast<Code>(log.code));
      },
      columns.logs);
  std::fill_n(columns.devices + at, samples, log.device);
  for (int sample = 0; sample < samples; ++sample) {
    columns.samples[at + static_cast<std::size_t>(sample)] = sample;
  }
  if (choice.rate) {
    FillSeconds(samples, choice.rate->perSecond, columns.seconds + at);
    FillNanoseconds(samples, choice.rate->decimal, log.start, columns.times + at, worker.present);
  }
  const std::uint8_t* bytes = worker.buffer.data();
  worker.filled.assign(choice.raw ? columns.counts.size() : columns.values.size(), false);
  // A block of samples at a time, which stays in the nearest cache while each column takes its
  // values from it.
  for (int first = 0; first < samples; first += kBlockSamples) {
    // The last block may be short: 60,000 samples make 117 blocks of 512 and one of 96.
    const int block = std::min(kBlockSamples, samples - first);
    const std::uint8_t* from = bytes + static_cast<std::size_t>(first) * kSampleBytes;
    const std::size_t row = at + static_cast<std::size_t>(first);
    for (std::size_t k = 0; k < log.columns.size(); ++k) {
      // The k-th column of this log goes to the frame's column placeOf[k], which differs from k
      // when columns are named by module.
      const std::size_t to = log.placeOf[k];
      worker.filled[to] = true;
      if (choice.raw) {
        FillCountColumn(from, block, log.columns[k], columns.counts[to] + row);
      } else {
        FillValueColumn(from, block, log.columns[k], columns.values[to] + row);
      }
    }
  }
  // Named by module, a frame of several devices has columns that a log's device has not.
  for (std::size_t to = 0; to < worker.filled.size(); ++to) {
    // Integer counts have no NaN, so with raw the columns this log lacks keep what the caller put
    // there.
    if (!worker.filled[to] && !choice.raw) {
      std::fill_n(columns.values[to] + at, samples, std::numeric_limits<float>::quiet_NaN());
    }
  }
  return true;
}

template <typename T>
void MoveRows(T* column, std::size_t from, std::size_t to, std::size_t rows) {
  if (column != nullptr) {
    // The two ranges may overlap, as when 6 rows move from row 3 to row 0, so memcpy would not do.
    std::memmove(column + to, column + from, rows * sizeof(T));
  }
}

// Lays the ranges end to end: 5, 60,000, 0 and 2 rows start at 0, 5, 60,005 and 60,005, and 60,007
// is returned.
std::size_t PlaceRows(std::vector<FolderLog>& logs) {
  std::size_t rows = 0;
  for (FolderLog& log : logs) {
    log.row = rows;
    rows += static_cast<std::size_t>(log.rows);
  }
  return rows;
}

}  // namespace

std::vector<FolderLog> ListFolderLogs(const LogOptions& options, const FolderChoice& choice,
                                      std::vector<std::string>& columnNames,
                                      std::vector<FolderFailure>& failures) {
  Reporter reporter;
  reporter.failed = [&failures](std::string_view name, std::string_view reason) {
    failures.push_back({std::string(name), std::string(reason)});
  };
  std::vector<LogEntry> entries = ListLogs(options, reporter);
  std::vector<FolderLog> logs;
  logs.reserve(entries.size());
  std::map<std::string, std::size_t> placeOfName;
  columnNames.clear();
  // Named by position, the columns are the picks' whatever the logs, none at all included.
  if (choice.naming == ChannelNaming::kPosition) {
    // Device 0 serves as a placeholder, since names by position do not depend on the device.
    for (std::string& name : ChooseFrameColumns(choice.picks, 0, choice.naming).names) {
      placeOfName.emplace(name, columnNames.size());
      columnNames.push_back(std::move(name));
    }
  }
  for (LogEntry& entry : entries) {
    FolderLog log;
    log.name = LogName(entry.path);
    log.device = LogIdFromName(log.name);
    if (const std::optional<LogStart> start = LogStartFromName(log.name)) {
      log.start = StartSeconds(*start);
    }
    // Without a known size no rows are planned, so a log that does hold samples makes the first
    // fill return false.
    log.listedBytes = entry.identified && entry.facts.regular ? entry.facts.size : 0;
    FrameColumns frame = ChooseFrameColumns(choice.picks, log.device, choice.naming);
    log.columns = std::move(frame.columns);
    for (std::string& name : frame.names) {
      // emplace copies the name and leaves an existing entry alone, so logs of one device share
      // columns and the name can still be moved below.
      const auto [at, added] = placeOfName.emplace(name, columnNames.size());
      if (added) {
        columnNames.push_back(std::move(name));
      }
      log.placeOf.push_back(at->second);
    }
    log.path = std::move(entry.path);
    logs.push_back(std::move(log));
  }
  return logs;
}

std::size_t PlanFolderRows(std::vector<FolderLog>& logs, bool partial) {
  for (FolderLog& log : logs) {
    const std::uint64_t bytes = log.listedBytes;
    log.rows = 0;
    // A full log gets its rows either way; any other size gets rows only with partial.
    if (bytes == kLogBytes) {
      log.rows = kSampleCount;
    } else if (partial) {
      log.rows = SamplesInLog(bytes);
    }
  }
  return PlaceRows(logs);
}

std::size_t ReplanFolderRows(std::vector<FolderLog>& logs) {
  for (FolderLog& log : logs) {
    // The larger count is kept, so a log that comes out shorter on the next read still fits.
    log.rows = log.failed ? 0 : std::max(log.rows, log.samples);
  }
  return PlaceRows(logs);
}

bool FillFolderColumns(std::vector<FolderLog>& logs, const FolderChoice& choice,
                       const FolderColumns& columns, unsigned threads,
                       const std::function<bool()>& interrupted) {
  // One thread at least and no more than there are logs: 8 threads asked for 3 logs give 3, and no
  // logs give 1.
  threads = static_cast<unsigned>(std::clamp<std::size_t>(logs.size(), 1, std::max(threads, 1U)));
  std::vector<FolderWorker> workers(threads);
  for (FolderWorker& worker : workers) {
    // Allocated on the calling thread, where std::bad_alloc can reach the caller; thrown inside a
    // started thread it would end the program.
    worker.buffer.resize(kLogBytes);
    worker.present.resize(kSampleCount);
    worker.filled.reserve(std::max(columns.values.size(), columns.counts.size()));
  }
  std::atomic<std::size_t> next{0};
  std::atomic<bool> overfilled{false};
  std::atomic<bool> stopped{false};
  const auto work = [&](FolderWorker& worker, bool asks) {
    // fetch_add hands each place to one thread only, and the logs' row ranges are disjoint, so the
    // columns need no lock.
    for (std::size_t place = next.fetch_add(1); place < logs.size() && !stopped.load();
         place = next.fetch_add(1)) {
      FolderLog& log = logs[place];
      // The others go on after an overfill, so that one pass learns every log's sample count for
      // the replan.
      if (!log.failed && !FillLog(log, choice, columns, worker)) {
        overfilled.store(true);
      }
      if (asks && interrupted && interrupted()) {
        stopped.store(true);
      }
    }
  };
  std::vector<std::thread> running;
  // Reserved before a thread starts: a failed growth later would destroy joinable threads, which
  // ends the program.
  running.reserve(threads - 1);
  for (unsigned k = 1; k < threads; ++k) {
    // Fewer threads when the system gives no more: the logs are read all the same.
    try {
      running.emplace_back(work, std::ref(workers[k]), false);
    } catch (const std::system_error&) {
      break;
    }
  }
  // The calling thread does its share and is the only one that asks about interruption; with one
  // thread it reads all the logs.
  work(workers[0], true);
  for (std::thread& thread : running) {
    thread.join();
  }
  return !overfilled.load();
}

void FailOverfilledLogs(std::vector<FolderLog>& logs) {
  for (FolderLog& log : logs) {
    // Meant for after the last fill: earlier it would fail logs that a replan could still take.
    if (!log.failed && log.samples > log.rows) {
      log.failed = true;
      log.reason = "it changed while read, to " + ByteCount(log.bytes);
    }
  }
}

std::size_t CloseFolderRows(const std::vector<FolderLog>& logs, const FolderColumns& columns) {
  std::size_t to = 0;
  for (const FolderLog& log : logs) {
    const auto rows = static_cast<std::size_t>(log.failed ? 0 : log.samples);
    // `to` never passes log.row while logs fill no more rows than kept, so going in order
    // overwrites no row still to be moved. log.row itself stays as planned, so it no longer tells
    // where moved rows lie.
    if (rows > 0 && log.row != to) {
      std::visit([&](auto* codes) { MoveRows(codes, log.row, to, rows); }, columns.logs);
      MoveRows(columns.devices, log.row, to, rows);
      MoveRows(columns.samples, log.row, to, rows);
      MoveRows(columns.seconds, log.row, to, rows);
      MoveRows(columns.times, log.row, to, rows);
      for (float* column : columns.values) {
        MoveRows(column, log.row, to, rows);
      }
      for (std::uint16_t* column : columns.counts) {
        MoveRows(column, log.row, to, rows);
      }
    }
    to += rows;
  }
  return to;
}
