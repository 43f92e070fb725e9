/*
 * Builds the list of logs a command works on and later drops those whose outputs would collide.
 * ListLogs sends each name, arguments first and then the lines of the list, through AddPath, which
 * hands a directory to AddDirectory and anything else to AddFile. One Listing lives for the whole
 * call, so a log is recognised as a duplicate whichever source or directory named it first.
 * RemoveOutputClashes works separately, in place on a finished list.
 */
#include "log_list.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <unordered_set>

#include "list_lines.h"
#include "list_source.h"
#include "message_text.h"
#include "native_text.h"

namespace fs = std::filesystem;

namespace {

struct Listing {
  std::vector<LogEntry>& logs;
  Reporter& reporter;
  std::set<std::pair<std::uint64_t, std::uint64_t>> seen;  // identities listed so far
  // Paths without an identity can only be compared by spelling, so two spellings of one missing
  // file both stay listed.
  std::unordered_set<TezString> seenUnidentified;
  const OutputInDirectory& isOutput;
};

void AddFile(Listing& listing, TezString path) {
  LogEntry entry;
  entry.identified = IdentifyFile(path, entry.facts);
  if (entry.identified) {
    // The insertion fails when the same device and file pair is present, so the first path given
    // for a file is the one kept.
    if (!listing.seen.insert({entry.facts.identity.device, entry.facts.identity.file}).second) {
      return;
    }
  } else if (!listing.seenUnidentified.insert(path).second) {
    return;
  }
  entry.path = std::move(path);
  listing.logs.push_back(std::move(entry));
}

bool IsLogFileName(const TezString& name) {
  // The array has no terminating zero; the size test must come first because std::equal reads four
  // characters of the name.
  static constexpr TezChar kPrefix[] = {'v', 'e', 'm', 'o'};
  return name.size() >= 4 && std::equal(kPrefix, kPrefix + 4, name.begin());
}

void AddDirectory(Listing& listing, const TezString& path) {
  std::error_code error;
  std::vector<TezString> names;
  FileFacts facts;
  const bool identified = IdentifyFile(path, facts);
  for (fs::directory_iterator entry(path, error), end; !error && entry != end;
       entry.increment(error)) {
    const TezString name = entry->path().filename().native();
    // A separate error keeps a file whose status cannot be read from ending the loop: that file is
    // skipped and the directory goes on.
    std::error_code statusError;
    if (IsLogFileName(name) && entry->is_regular_file(statusError) &&
        !(identified && listing.isOutput && listing.isOutput(facts.identity, name))) {
      names.push_back(name);
    }
  }
  // Names are added only after the whole directory was read, so one that fails midway contributes
  // no logs at all.
  if (error) {
    ReportFailure(listing.reporter, NameBytes(path), error.message());
    return;
  }
  // The iteration order of a directory is unspecified; sorting makes the list repeatable.
  std::sort(names.begin(), names.end());
  for (const TezString& name : names) {
    AddFile(listing, (fs::path(path) / name).native());
  }
}

void AddPath(Listing& listing, TezString path) {
  std::error_code error;
  // An error also gives false, so a missing path becomes an unidentified entry instead of
  // vanishing from the list.
  if (fs::is_directory(path, error)) {
    AddDirectory(listing, path);
  } else {
    AddFile(listing, std::move(path));
  }
}

}  // namespace

TezString LogName(const TezString& path) {
  return fs::path(path).filename().native();
}

std::vector<LogEntry> ListLogs(const LogOptions& options, Reporter& reporter,
                               const OutputInDirectory& isOutput) {
  std::vector<LogEntry> logs;
  Listing listing{logs, reporter, {}, {}, isOutput};
  for (const std::string& log : options.logs) {
    AddPath(listing, NativeName(log));
  }
  if (!options.filesFromGiven) {
    return logs;
  }
  const bool standardInput = options.filesFrom == "-";
  const std::string listName = standardInput ? "standard input" : options.filesFrom;
  ListLines lines;
  const auto onLine = [&](std::string_view line, std::size_t number) {
    if (line.find('\0') != std::string_view::npos) {
      ReportFailure(reporter, listName,
                    "line " + std::to_string(number) + " holds a zero byte, which no name can");
      return;
    }
    AddPath(listing, NativeName(line));
  };
  std::string reason;
  const bool read = ReadListSource(
      NativeName(options.filesFrom), standardInput,
      [&](std::string_view chunk) { SplitListChunk(lines, chunk, onLine); }, reason);
  // Runs before the read result is looked at: lines received ahead of a failure stay in the list,
  // and the failure is reported as well.
  FinishListLines(lines, onLine);
  if (!read) {
    ReportFailure(reporter, listName, reason);
  }
  return logs;
}

void RemoveOutputClashes(std::vector<LogEntry>& logs,
                         const std::function<TezString(const LogEntry&)>& outputKey,
                         Reporter& reporter) {
  // Maps each key to its log's index in the compacted part of the vector, which stays valid
  // because kept entries never move again.
  std::map<TezString, std::size_t> first;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < logs.size(); ++i) {
    TezString key = outputKey(logs[i]);
    // An empty key counts as added but is not stored, so it neither clashes nor blocks a later
    // log.
    const auto [at, added] =
        key.empty() ? std::pair{first.end(), true} : first.emplace(std::move(key), kept);
    if (!added) {
      ReportFailure(reporter, NameBytes(logs[i].path),
                    "its outputs would replace those of " +
                        EscapedName(NameBytes(logs[at->second].path)) + ", a log of the same name");
      continue;
    }
    // Closes the gap left by dropped logs: with keys k, k, m the third log moves to index 1. The
    // test avoids moving an entry onto itself.
    if (kept != i) {
      logs[kept] = std::move(logs[i]);
    }
    ++kept;
  }
  logs.resize(kept);
}
