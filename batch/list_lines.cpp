#include "list_lines.h"

namespace {

void EndLine(ListLines& lines, std::string_view line,
             const std::function<void(std::string_view, std::size_t)>& onLine) {
  ++lines.number;
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }
  // A byte order mark, as some Windows editors write, starts no file name.
  if (lines.number == 1 && line.starts_with("\xEF\xBB\xBF")) {
    line.remove_prefix(3);
  }
  if (!line.empty()) {
    onLine(line, lines.number);
  }
}

}  // namespace

void SplitListChunk(ListLines& lines, std::string_view chunk,
                    const std::function<void(std::string_view, std::size_t)>& onLine) {
  while (!chunk.empty()) {
    const std::size_t end = chunk.find('\n');
    if (end == std::string_view::npos) {
      lines.pending.append(chunk);
      return;
    }
    if (lines.pending.empty()) {
      EndLine(lines, chunk.substr(0, end), onLine);
    } else {
      lines.pending.append(chunk.substr(0, end));
      EndLine(lines, lines.pending, onLine);
      lines.pending.clear();
    }
    chunk.remove_prefix(end + 1);
  }
}

void FinishListLines(ListLines& lines,
                     const std::function<void(std::string_view, std::size_t)>& onLine) {
  if (!lines.pending.empty()) {
    const std::string last = std::move(lines.pending);
    lines.pending.clear();
    EndLine(lines, last, onLine);
  }
}
