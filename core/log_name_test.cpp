/*
 * Runs LogIdFromName over matching and malformed names, then checks two helpers of the log layout:
 * the position a module number takes within a sample, and how a count is put together from its
 * bytes.
 */
#include "core/log_name.h"

#include <gtest/gtest.h>

#include <string>

#include "core/log_layout.h"
#include "tests/support/tez_name.h"

namespace {

TEST(LogIdFromName, MatchesTheNamePattern) {
  struct Case {
    const char* name;
    std::uint16_t id;
  };
  // These rows use the default fallback, so 0 means either a real id 0 or no match; the test with
  // 77 tells them apart.
  const Case cases[] = {
      {"vemo00_20140302103951.txt", 0},
      {"vemo07_20140302103951.txt", 7},
      {"vemo7_20140302103951.txt", 7},
      {"vemo42_x", 42},
      {"vemo123_20140302103951.txt", 12},
      {"vemo-5_20140302103951.txt", 65531},
      {"vemo-1_", 65535},
      {"vemo-12", 65535},  // the sign counts towards the two characters
      {"vemo+3", 3},
      {"vemo 9", 9},  // scanf's %d skips white space first
      {"vemo9", 9},
      {"vemo99.txt", 99},
      {"data.bin", 0},
      {"", 0},
      {"vem", 0},
      {"vemo", 0},
      {"vemo_01", 0},
      {"vemo-_01", 0},
      {"Vemo01_", 0},
      {"xvemo01_", 0},
      {"dir/vemo01_x.txt", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LogIdFromName(TezName(c.name)), c.id) << c.name;
  }
}

TEST(LogIdFromName, KeepsTheEarlierValueWhenTheNameDoesNotMatch) {
  EXPECT_EQ(LogIdFromName(TezName("data.bin"), 77), 77);
  EXPECT_EQ(LogIdFromName(TezName("vemo1"), 77), 1);
}

// 65,535 + 1 is 65,536, which no 16-bit module number equals, so module 0 is not taken for the
// second module.
TEST(ModulePosition, TheFirstModuleIsIdAndTheSecondIdPlusOneUnwrapped) {
  EXPECT_EQ(ModulePosition(0, 0), 0);
  EXPECT_EQ(ModulePosition(0, 1), 1);
  EXPECT_EQ(ModulePosition(7, 8), 1);
  EXPECT_EQ(ModulePosition(7, 6), -1);
  EXPECT_EQ(ModulePosition(0, 2), -1);
  EXPECT_EQ(ModulePosition(65535, 65535), 0);
  EXPECT_EQ(ModulePosition(65535, 0), -1);
}

// The index counts values, not bytes: index 2 reads bytes 4 and 5. The top bit set there must give
// 32,768, not a negative number.
TEST(CountAt, DecodesLittleEndianWhateverTheHost) {
  const std::uint8_t bytes[] = {0x34, 0x12, 0xFF, 0x0F, 0x00, 0x80};
  EXPECT_EQ(CountAt(bytes, 0), 0x1234);
  EXPECT_EQ(CountAt(bytes, 1), 4095);
  EXPECT_EQ(CountAt(bytes, 2), 0x8000);
}

}  // namespace
