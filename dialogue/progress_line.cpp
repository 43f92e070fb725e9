#include "dialogue/progress_line.h"

#include <charconv>
#include <cstring>

namespace {

constexpr std::size_t kMaxDigits = 10;

void RenderLine(ProgressText& text, unsigned sample) {
  char* line = text.line;
  std::memcpy(line, kProgressHead.data(), kProgressHead.size());
  char* end =
      std::to_chars(line + kProgressHead.size(), line + kProgressHead.size() + kMaxDigits, sample)
          .ptr;
  std::memcpy(end, kProgressTail.data(), kProgressTail.size());
  text.length = static_cast<std::size_t>(end + kProgressTail.size() - line);
}

// Counts the digits of the line on by one. Returns false when that needs one more digit, and the
// line must then be rendered afresh.
bool CountOn(ProgressText& text) {
  char* digit = text.line + text.length - kProgressTail.size();
  while (digit > text.line + kProgressHead.size()) {
    --digit;
    if (*digit != '9') {
      ++*digit;
      return true;
    }
    *digit = '0';
  }
  return false;
}

}  // namespace

std::string_view NextProgressLine(ProgressText& text, int sample) {
  const auto value = static_cast<unsigned>(sample);
  // Sample 0 after 4,294,967,295 (from -1) wraps and is rendered afresh.
  if (text.length == 0 || value == 0 || value != text.sample + 1 || !CountOn(text)) {
    RenderLine(text, value);
  }
  text.sample = value;
  return {text.line, text.length};
}
