// The conversion's progress line, "convert <sample> th sample.........\n", printed once per
// sample.
#pragma once

#include <cstddef>
#include <string_view>

inline constexpr std::string_view kProgressHead = "convert ";
inline constexpr std::string_view kProgressTail = " th sample.........\n";

// The line last made, kept so that the next sample's line is made by counting its digits on.
struct ProgressText {
  char line[kProgressHead.size() + 10 + kProgressTail.size()];
  std::size_t length = 0;  // 0: no line made yet
  unsigned sample = 0;
};

// Makes the line of `sample` afresh, or by counting on from the last one.
std::string_view NextProgressLine(ProgressText& text, int sample);

// Returns the progress line of `sample` (taken as unsigned), valid until the next call on `text`.
inline std::string_view ProgressLine(ProgressText& text, int sample) {
  // Nine in ten lines change only their last digit.
  const auto value = static_cast<unsigned>(sample);
  if (text.length != 0 && value == text.sample + 1 && value % 10 != 0) {
    ++text.line[text.length - kProgressTail.size() - 1];
    text.sample = value;
    return {text.line, text.length};
  }
  return NextProgressLine(text, sample);
}
