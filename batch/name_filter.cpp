/*
 * Tries the filters in order and stops at the first match, else returns the fallback.
 */
#include "batch/name_filter.h"

#include "batch/name_pattern.h"

bool NameTaken(const std::vector<NameFilter>& filters, std::string_view name, bool otherwise) {
  for (const NameFilter& filter : filters) {
    if (MatchesNamePattern(filter.pattern, name)) {
      return filter.include;
    }
  }
  return otherwise;
}
