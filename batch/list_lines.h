// The lines of a --files-from list, taken as they come in chunks of any size: one path a line,
// ended by a line feed (a carriage return before it is dropped, so that a list written on
// Windows reads the same), empty lines skipped, a last line without a line end kept, a UTF-8
// byte order mark at the start dropped. A line longer than `holdMax` is counted, not held, past
// its start, so that a list of one huge line takes no more memory than one of short lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct ListLines {
  std::size_t holdMax = SIZE_MAX;  // the longest line held whole
  std::string pending;             // the start of a line whose end has not come yet
  std::size_t pendingLength = 0;   // that line's bytes so far, held or not
  char pendingLast = 0;            // its last byte so far
  std::size_t number = 0;          // lines ended so far
};

struct ListLine {
  std::string_view text;   // the whole line, or its first holdMax bytes when it is longer
  std::size_t length = 0;  // the line's bytes
  std::size_t number = 0;  // from 1
};

using OnListLine = std::function<void(const ListLine&)>;

// Calls `onLine` for each line that `chunk` ends.
void SplitListChunk(ListLines& lines, std::string_view chunk, const OnListLine& onLine);

// Calls `onLine` for the last line when the list did not end with a line feed.
void FinishListLines(ListLines& lines, const OnListLine& onLine);
