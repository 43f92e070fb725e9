// The list of logs a command works on, from its LOG arguments and its --files-from list: a
// directory stands for the regular files directly in it named as a device names its logs, "vemo",
// two digits, any text and ".txt" ("vemo07_20140302103951.txt"), in name order, as --include and
// --exclude leave them (see name_filter.h); a file named itself is taken whatever its name. One
// file under one name is in the list once, however its path is written; under another name (a
// hard link, a symbolic link) it is a log of its own. Only the names are held, so that the list of
// 10,000 logs is small.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "batch/log_options.h"
#include "batch/reporter.h"
#include "platform/log_file.h"
#include "text/tez_char.h"

struct LogEntry {
  TezString path;           // as given, or the directory's path joined with the file's name
  FileFacts facts;          // when listed
  bool identified = false;  // false when the path leads nowhere (it then fails when opened)
};

// Returns the list that `options` name. What cannot be listed (a directory or a --files-from list
// that cannot be read, a line with a zero byte or longer than any path, whose start alone is held)
// is reported to `reporter` as failed; with `emptyDirectoryFails`, a directory that stands for no
// log, or a path that is not there, too ("no logs in DIR": an unmounted share looks so).
std::vector<LogEntry> ListLogs(const LogOptions& options, Reporter& reporter,
                               bool emptyDirectoryFails = false);

// A log taken out of the list before the batch: its place in the list as given, and why.
struct RemovedLog {
  std::size_t place = 0;
  LogEntry entry;
  std::string reason;
};

// Removes from `logs` each that `outputKey` gives the same key as an earlier log, reporting it as
// failed: its outputs would take that log's names. A log whose key is "" claims no names (one
// that will fail anyway, so that the CSV beside a log, named like it, takes nothing from it).
// Returns the logs removed, in their order.
std::vector<RemovedLog> RemoveOutputClashes(
    std::vector<LogEntry>& logs, const std::function<TezString(const LogEntry&)>& outputKey,
    Reporter& reporter);

// The files that the logs of a call are, each with the path it was listed by, so that no output
// replaces any of them; some 100 bytes a log.
using LogIdentities = std::map<std::pair<std::uint64_t, std::uint64_t>, TezString>;

// Returns the identities of the `logs` that lead to a file (the first path of each file).
LogIdentities IdentitiesOf(const std::vector<LogEntry>& logs);

// Returns the path of the log of `logs` that `identity` is, or null when it is none of them.
const TezString* LogWithIdentity(const LogIdentities& logs, const FileIdentity& identity);

// Returns the last component of a log's path, the name its outputs are named after.
TezString LogName(const TezString& path);
