/*
 * Compares the flag's exact wording for sizes at, below and above a full log's 2,880,000 bytes.
 */
#include "inspect/log_length.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(LengthFlag, ShortAndLongLogsToldApart) {
  const struct {
    std::uint64_t bytes;
    const char* flag;
  } cases[] = {
      {2880000, ""},
      {48000, "short: 1,000 of 60,000 samples"},
      {48, "short: 1 of 60,000 samples"},
      {48010, "short: 1,000 of 60,000 samples and 10 bytes"},
      {2937600, "long: 61,200 samples, 60,000 drawn"},
      {2880001, "long: 60,000 samples and 1 byte, 60,000 drawn"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LengthFlag(c.bytes, "drawn"), c.flag) << c.bytes;
  }
}

}  // namespace
