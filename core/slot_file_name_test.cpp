/*
 * Compares built names with literal ones, from a table of kinds, numbers and log names.
 */
#include "core/slot_file_name.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/tez_name.h"

namespace {

TEST(SlotFileName, PrefixInPlainDecimalThenTheNameAsTyped) {
  struct Case {
    const char* kind;
    std::uint16_t id;
    std::uint16_t channel;
    const char* log;
    const char* name;
  };
  // 65531 is what -5 becomes in 16 unsigned bits and must appear as that positive number; a slash
  // in the log's name stays, and an empty name leaves the last underscore at the end.
  const Case cases[] = {
      {"eng", 0, 3, "vemo00_20140302103951.txt", "module0_ch3_eng_vemo00_20140302103951.txt"},
      {"raw", 0, 3, "vemo00_20140302103951.txt", "module0_ch3_raw_vemo00_20140302103951.txt"},
      {"eng", 12, 11, "vemo123_x.txt", "module12_ch11_eng_vemo123_x.txt"},
      {"raw", 65531, 0, "vemo-5_x.txt", "module65531_ch0_raw_vemo-5_x.txt"},
      {"eng", 0, 3, "dir/log.bin", "module0_ch3_eng_dir/log.bin"},
      {"eng", 7, 10, "", "module7_ch10_eng_"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SlotFileName(c.kind, c.id, c.channel, TezName(c.log)), TezName(c.name));
  }
}

}  // namespace
