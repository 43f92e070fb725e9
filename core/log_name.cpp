/*
 * Matches the word letter by letter, case included, skips white space without charging it to the
 * two-character field, then lets a sign use up one place before digits are gathered. The result
 * wraps into 16 bits, so -9 becomes 65,527.
 */
#include "core/log_name.h"

#include <cstddef>
#include <string_view>

namespace {

// White space as scanf's "%d" skips it.
bool IsScanfSpace(TezChar c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

std::uint16_t LogIdFromName(const TezString& name, std::uint16_t unmatched) {
  static constexpr std::string_view kWord = "vemo";
  static constexpr int kIdWidth = 2;
  if (name.size() < kWord.size()) {
    return unmatched;
  }
  for (std::size_t i = 0; i < kWord.size(); ++i) {
    if (name[i] != static_cast<TezChar>(kWord[i])) {
      return unmatched;
    }
  }
  std::size_t at = kWord.size();
  while (at < name.size() && IsScanfSpace(name[at])) {
    ++at;
  }
  int width = kIdWidth;
  const bool negative = at < name.size() && name[at] == '-';
  if (at < name.size() && (name[at] == '-' || name[at] == '+')) {
    ++at;
    --width;
  }
  int value = 0;
  int digits = 0;
  for (; width > 0 && at < name.size() && name[at] >= '0' && name[at] <= '9'; --width, ++at) {
    value = value * 10 + (name[at] - '0');
    ++digits;
  }
  // A value of 0 can be a real id, so the digit count tells "vemo00" from "vemo" or "vemo-".
  if (digits == 0) {
    return unmatched;
  }
  return static_cast<std::uint16_t>(negative ? -value : value);
}
