#include "batch/list_lines.h"

#include <algorithm>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The raw bytes held of a line: enough that the line is whole within holdMax once a byte order
// mark and a carriage return are dropped.
std::size_t RawHoldMax(const ListLines& lines) {
  const std::size_t extra = kByteOrderMark.size() + 1;
  return lines.holdMax > SIZE_MAX - extra ? SIZE_MAX : lines.holdMax + extra;
}

// Ends a line of `rawLength` bytes, the last `last`, of which `held` are the first.
void EndLine(ListLines& lines, std::string_view held, std::size_t rawLength, char last,
             const OnListLine& onLine) {
  ++lines.number;
  const bool whole = held.size() == rawLength;
  std::size_t length = rawLength;
  if (length != 0 && last == '\r') {
    --length;
    if (whole) {
      held.remove_suffix(1);
    }
  }
  // A byte order mark, as some Windows editors write, starts no file name.
  if (lines.number == 1 && length >= kByteOrderMark.size() && held.starts_with(kByteOrderMark)) {
    held.remove_prefix(kByteOrderMark.size());
    length -= kByteOrderMark.size();
  }
  if (length != 0) {
    onLine({held.substr(0, std::min(length, lines.holdMax)), length, lines.number});
  }
}

}  // namespace

void SplitListChunk(ListLines& lines, std::string_view chunk, const OnListLine& onLine) {
  const std::size_t rawHoldMax = RawHoldMax(lines);
  const auto addToPending = [&](std::string_view part) {
    if (lines.pending.size() < rawHoldMax) {
      lines.pending.append(part.substr(0, rawHoldMax - lines.pending.size()));
    }
    lines.pendingLength += part.size();
    if (!part.empty()) {
      lines.pendingLast = part.back();
    }
  };
  while (!chunk.empty()) {
    const std::size_t end = chunk.find('\n');
    if (end == std::string_view::npos) {
      addToPending(chunk);
      return;
    }
    if (lines.pendingLength == 0) {
      const std::string_view line = chunk.substr(0, end);
      EndLine(lines, line.substr(0, rawHoldMax), line.size(), line.empty() ? '\0' : line.back(),
              onLine);
    } else {
      addToPending(chunk.substr(0, end));
      EndLine(lines, lines.pending, lines.pendingLength, lines.pendingLast, onLine);
      lines.pending.clear();
      lines.pendingLength = 0;
    }
    chunk.remove_prefix(end + 1);
  }
}

void FinishListLines(ListLines& lines, const OnListLine& onLine) {
  if (lines.pendingLength != 0) {
    const std::string last = std::move(lines.pending);
    lines.pending.clear();
    const std::size_t length = lines.pendingLength;
    lines.pendingLength = 0;
    EndLine(lines, last, length, lines.pendingLast, onLine);
  }
}
