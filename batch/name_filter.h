// Which of a directory's entries a command takes, by --include and --exclude: the first pattern
// that matches an entry's name decides (as rsync's filter rules), and a name that none matches is
// taken as it would be without them, so that `--include 'vemo0*' --exclude '*'` takes only the
// names beginning with "vemo0", and `--exclude '*_index*'` all but those.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct NameFilter {
  bool include = false;  // true for --include, false for --exclude
  std::string pattern;   // a shell pattern (see name_pattern.h), as given
};

// Returns whether `filters`, in the order given on the command line, take the name `name` (its
// bytes, see native_text.h); `otherwise` when none matches it.
bool NameTaken(const std::vector<NameFilter>& filters, std::string_view name, bool otherwise);
