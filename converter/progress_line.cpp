#include "progress_line.h"

#include <charconv>
#include <cstddef>
#include <cstring>

#include "console.h"

namespace {

constexpr std::string_view kHead = "convert ";
constexpr std::string_view kTail = " th sample.........\n";
constexpr std::size_t kMaxDigits = 10;

// The line last returned, and its sample; `lineSample` is meaningful only when `lineLength` is not
// 0.
char line[kHead.size() + kMaxDigits + kTail.size()];
std::size_t lineLength = 0;
unsigned lineSample = 0;

void RenderLine(unsigned sample) {
  std::memcpy(line, kHead.data(), kHead.size());
  char* end = std::to_chars(line + kHead.size(), line + kHead.size() + kMaxDigits, sample).ptr;
  std::memcpy(end, kTail.data(), kTail.size());
  lineLength = static_cast<std::size_t>(end + kTail.size() - line);
}

// Counts the digits of the line on by one. Returns false when that needs one more digit, and the
// line must then be rendered afresh.
bool CountOn() {
  char* digit = line + lineLength - kTail.size();
  while (digit > line + kHead.size()) {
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

std::string_view ProgressLine(int sample) {
  const auto value = static_cast<unsigned>(sample);
  // Sample 0 after 4,294,967,295 (from -1) wraps and is rendered afresh.
  if (lineLength == 0 || value == 0 || value != lineSample + 1 || !CountOn()) {
    RenderLine(value);
  }
  lineSample = value;
  return {line, lineLength};
}

void PrintProgress(int sample) {
  ConsoleWrite(ProgressLine(sample));
}
