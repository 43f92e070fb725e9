/*
 * Builds the list of logs, first from the arguments and then from the lines of the --files-from
 * source. Each path goes through AddPath, which hands it to AddDirectory or AddFile; all three
 * share one Listing, so a file met by both ways is still listed once. What cannot be listed is
 * reported and the listing goes on. RemoveOutputClashes then thins such a list in place, while
 * IdentitiesOf and LogWithIdentity turn it into a lookup from a file's identity to its path.
 */
#include "batch/log_list.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <tuple>
#include <unordered_set>

#include "batch/list_lines.h"
#include "platform/list_source.h"
#include "platform/longest_path.h"
#include "platform/native_text.h"
#include "text/grouped_decimal.h"
#include "text/message_text.h"

namespace fs = std::filesystem;

namespace {

// The bytes of a line too long for a path that its failure shows.
constexpr std::size_t kLineStartShown = 40;

// Holds references to the caller's list, reporter and filters, so it must not outlive the ListLogs
// call that makes it.
struct Listing {
  std::vector<LogEntry>& logs;
  Reporter& reporter;
  const std::vector<NameFilter>& nameFilters;
  bool emptyDirectoryFails = false;
  // The identities and names listed so far: a log's outputs are named after its name, so one
  // file under two names is two logs.
  std::set<std::tuple<std::uint64_t, std::uint64_t, TezString>> seen;
  // Paths that IdentifyFile could not identify, compared as written: "missing" twice is one entry,
  // but "missing" and "./missing" are two.
  std::unordered_set<TezString> seenUnidentified;
};

// Appends `path` unless it was listed before. An unidentified file is appended too, so that its
// failure shows when it is opened. Both duplicate checks read `path` and so must come before it is
// moved into the entry.
void AddFile(Listing& listing, TezString path) {
  LogEntry entry;
  entry.identified = IdentifyFile(path, entry.facts);
  if (entry.identified) {
    if (!listing.seen.emplace(entry.facts.identity.device, entry.facts.identity.file, LogName(path))
             .second) {
      return;
    }
  } else if (!listing.seenUnidentified.insert(path).second) {
    return;
  }
  entry.path = std::move(path);
  listing.logs.push_back(std::move(entry));
}

bool EndsWith(const TezString& name, const char* ending) {
  const std::size_t length = std::char_traits<char>::length(ending);
  // The length test comes first: without it, a name shorter than the ending would put the start of
  // the comparison before the name.
  return name.size() >= length &&
         std::equal(ending, ending + length, name.end() - static_cast<std::ptrdiff_t>(length));
}

// A device names its logs "vemo", two digits, and ends them in ".txt": an index, notes, or a
// copy (".txt.bak", ".txt.part") is no log.
bool IsLogFileName(const TezString& name) {
  static constexpr TezChar kPrefix[] = {'v', 'e', 'm', 'o'};
  const auto digit = [](TezChar c) { return c >= '0' && c <= '9'; };
  // The shortest name taken is 4 + 2 + 4 = 10 units long, as "vemo01.txt" is. Testing the size
  // first keeps name[4] and name[5] in range. Case counts: "Vemo03.txt" and "vemo11.TXT" are
  // refused.
  return name.size() >= 10 && std::equal(kPrefix, kPrefix + 4, name.begin()) && digit(name[4]) &&
         digit(name[5]) && EndsWith(name, ".txt");
}

// Collects the names first and adds them only after the whole directory was read and sorted, since
// a directory iterator gives its entries in no set order. A read that fails part-way therefore
// adds none of them.
void AddDirectory(Listing& listing, const TezString& path) {
  std::error_code error;
  std::vector<TezString> names;
  // A failed open or step sets `error` and ends the loop, so the test after the loop is what tells
  // a failure from the end of the directory.
  for (fs::directory_iterator entry(path, error), end; !error && entry != end;
       entry.increment(error)) {
    const TezString name = entry->path().filename().native();
    std::error_code statusError;
    // The kind is asked for only once the name is taken. The question follows symbolic links, so a
    // link to a regular file counts; an entry whose kind cannot be read, such as a dangling link,
    // is passed over without a report.
    if (NameTaken(listing.nameFilters, NameBytes(name), IsLogFileName(name)) &&
        entry->is_regular_file(statusError)) {
      names.push_back(name);
    }
  }
  if (error) {
    ReportFailure(listing.reporter, NameBytes(path), error.message());
    return;
  }
  if (names.empty() && listing.emptyDirectoryFails) {
    ReportFailure(listing.reporter, "no logs in " + NameBytes(path),
                  "no file in it is named as a log");
    return;
  }
  std::sort(names.begin(), names.end());
  for (const TezString& name : names) {
    AddFile(listing, (fs::path(path) / name).native());
  }
}

void AddPath(Listing& listing, TezString path) {
  std::error_code error;
  // A path that is merely missing leaves `error` clear. When it cannot be told whether the path
  // exists, `error` is set and the path goes on to the steps below.
  if (listing.emptyDirectoryFails && !fs::exists(path, error) && !error) {
    // A folder on a share that is not mounted is missing outright.
    ReportFailure(listing.reporter, "no logs in " + NameBytes(path),
                  std::make_error_code(std::errc::no_such_file_or_directory).message());
    return;
  }
  if (fs::is_directory(path, error)) {
    AddDirectory(listing, path);
  } else {
    // A missing path is no directory, so it also comes here and is listed as unidentified.
    AddFile(listing, std::move(path));
  }
}

}  // namespace

// Works on the text of the path alone and reads nothing from the disk: "x/vemo1.txt" gives
// "vemo1.txt", and a path ending in a separator gives an empty name.
TezString LogName(const TezString& path) {
  return fs::path(path).filename().native();
}

std::vector<LogEntry> ListLogs(const LogOptions& options, Reporter& reporter,
                               bool emptyDirectoryFails) {
  std::vector<LogEntry> logs;
  Listing listing{logs, reporter, options.nameFilters, emptyDirectoryFails, {}, {}};
  for (const std::string& log : options.logs) {
    AddPath(listing, NativeName(log));
  }
  if (!options.filesFromGiven) {
    return logs;
  }
  const bool standardInput = options.filesFrom == "-";
  const std::string listName = standardInput ? "standard input" : options.filesFrom;
  ListLines lines;
  // A line short enough to be a path is thus held whole; only lines that `onLine` refuses can
  // arrive cut.
  lines.holdMax = LongestPathBytes();
  const auto onLine = [&](const ListLine& line) {
    const std::string where = "line " + std::to_string(line.number);
    // The length is tested first because the text of an overlong line is only its start. The
    // second test is for the native form, whose limit is counted in its own units.
    if (line.length > LongestPathBytes() || NativeName(line.text).size() > LongestPathUnits()) {
      ReportFailure(reporter, listName,
                    where + " is longer than a path can be: " + ByteCount(line.length) +
                        ", starting " + EscapedStart(line.text, kLineStartShown));
      return;
    }
    if (line.text.find('\0') != std::string_view::npos) {
      ReportFailure(reporter, listName, where + " holds a zero byte, which no name can");
      return;
    }
    AddPath(listing, NativeName(line.text));
  };
  std::string reason;
  const bool read = ReadListSource(
      NativeName(options.filesFrom), standardInput,
      [&](std::string_view chunk) { SplitListChunk(lines, chunk, onLine); }, reason);
  // Passes on a last line that had no newline. Logs from lines read before a failure stay in the
  // list, and the failure of the source itself is reported last.
  FinishListLines(lines, onLine);
  if (!read) {
    ReportFailure(reporter, listName, reason);
  }
  return logs;
}

// Moves the logs that stay to the front in one pass, keeping their order. With the names 1, 1, 2,
// 1 and a last log without a key, places 0, 2 and 4 move to 0, 1 and 2, and places 1 and 3 are
// returned as removed.
std::vector<RemovedLog> RemoveOutputClashes(
    std::vector<LogEntry>& logs, const std::function<TezString(const LogEntry&)>& outputKey,
    Reporter& reporter) {
  std::vector<RemovedLog> removed;
  std::map<TezString, std::size_t> first;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < logs.size(); ++i) {
    TezString key = outputKey(logs[i]);
    // The map stores the place a log will have after the move, not `i`, so that a later clash
    // finds it there. An empty key is never stored; the end iterator paired with true is not
    // dereferenced.
    const auto [at, added] =
        key.empty() ? std::pair{first.end(), true} : first.emplace(std::move(key), kept);
    if (!added) {
      const TezString& earlier = logs[at->second].path;
      // Names that differ only in their extension clash too (vemo07.txt, vemo07.dat).
      const bool sameName = LogName(earlier) == LogName(logs[i].path);
      std::string reason = "its outputs would replace those of " + EscapedName(NameBytes(earlier)) +
                           (sameName ? ", a log of the same name" : "");
      // Must come before the entry is moved out, as it still reads its path.
      ReportFailure(reporter, NameBytes(logs[i].path), reason);
      removed.push_back({i, std::move(logs[i]), std::move(reason)});
      continue;
    }
    // Spares a log that is already in its place from being moved onto itself.
    if (kept != i) {
      logs[kept] = std::move(logs[i]);
    }
    ++kept;
  }
  logs.resize(kept);
  return removed;
}

LogIdentities IdentitiesOf(const std::vector<LogEntry>& logs) {
  LogIdentities identities;
  for (const LogEntry& entry : logs) {
    if (entry.identified) {
      // emplace leaves an existing key alone, which keeps the first path when a file was listed
      // under several names.
      identities.emplace(std::pair{entry.facts.identity.device, entry.facts.identity.file},
                         entry.path);
    }
  }
  return identities;
}

const TezString* LogWithIdentity(const LogIdentities& logs, const FileIdentity& identity) {
  const auto found = logs.find({identity.device, identity.file});
  // The pointer leads into `logs` and holds only as long as that map keeps the entry.
  return found == logs.end() ? nullptr : &found->second;
}
