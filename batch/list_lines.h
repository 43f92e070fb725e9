// The lines of a --files-from list, taken as they come in chunks of any size: one path a line,
// ended by a line feed (a carriage return before it is dropped, so that a list written on
// Windows reads the same), empty lines skipped, a last line without a line end kept, a UTF-8
// byte order mark at the start dropped.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

struct ListLines {
  std::string pending;     // the start of a line whose end has not come yet
  std::size_t number = 0;  // lines ended so far
};

// Calls `onLine(line, number)` for each line that `chunk` ends, numbered from 1.
void SplitListChunk(ListLines& lines, std::string_view chunk,
                    const std::function<void(std::string_view, std::size_t)>& onLine);

// Calls `onLine` for the last line when the list did not end with a line feed.
void FinishListLines(ListLines& lines,
                     const std::function<void(std::string_view, std::size_t)>& onLine);
