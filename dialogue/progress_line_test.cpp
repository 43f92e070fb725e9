/*
 * Compares each progress line, whether counted on or made afresh, with one built whole by
 * std::to_string.
 */
#include "dialogue/progress_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Expected(unsigned sample) {
  return "convert " + std::to_string(sample) + " th sample.........\n";
}

TEST(ProgressLine, CountsOnThroughEveryNewDigit) {
  ProgressText text;
  // Passes every carry up to 99999 to 100000, where the line grows by a digit.
  for (int sample = 0; sample <= 100000; ++sample) {
    ASSERT_EQ(ProgressLine(text, sample), Expected(static_cast<unsigned>(sample)));
  }
}

TEST(ProgressLine, SamplesOutOfTurnAreRenderedAfresh) {
  // 0 after -1 is the unsigned successor, yet 0 % 10 sends it to NextProgressLine; -1 itself
  // prints as 4294967295.
  const std::vector<int> order = {7,           3,    3,   4,  59999, 0,          1,
                                  99,          1000, 999, -1, 0,     2147483647, -2147483647 - 1,
                                  -2147483647, 10,   11};
  ProgressText text;
  for (const int sample : order) {
    EXPECT_EQ(ProgressLine(text, sample), Expected(static_cast<unsigned>(sample))) << sample;
  }
}

}  // namespace
