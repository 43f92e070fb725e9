/*
 * Compares whole dumps with literal texts, both for a complete string and for a range cut by skip
 * and length. One case covers row layout and a short last row, the other covers squeezing and
 * empty input.
 */
#include "tests/support/hex_dump.h"

#include <gtest/gtest.h>

namespace {

// Expected texts are what `hexdump -C` printed for the same bytes.
TEST(HexDump, ShowsLinesLikeHexdump) {
  // The length keeps the embedded zero bytes, 3 x 7 = 21 in all. The literals are split because a
  // \0 followed directly by a digit would be read as a longer octal escape.
  const std::string slots(
      "0.00\n\0\0"
      "0.12\n\0\0"
      "500.00\n",
      21);
  const std::string bytes = slots + std::string(40, '\0') + "xyz\x7f\x80";
  EXPECT_EQ(HexDump(bytes),
            "00000000  30 2e 30 30 0a 00 00 30  2e 31 32 0a 00 00 35 30  |0.00...0.12...50|\n"
            "00000010  30 2e 30 30 0a 00 00 00  00 00 00 00 00 00 00 00  |0.00............|\n"
            "00000020  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  |................|\n"
            "00000030  00 00 00 00 00 00 00 00  00 00 00 00 00 78 79 7a  |.............xyz|\n"
            "00000040  7f 80                                             |..|\n"
            "00000042\n");
  EXPECT_EQ(HexDump(bytes, 3, 20),
            "00000003  30 0a 00 00 30 2e 31 32  0a 00 00 35 30 30 2e 30  |0...0.12...500.0|\n"
            "00000013  30 0a 00 00                                       |0...|\n"
            "00000017\n");
}

TEST(HexDump, SqueezesRepeatedLines) {
  // 2 + 78 + 2 = 82 bytes, so the dump ends at 0x52.
  const std::string bytes = "ab" + std::string(78, '\0') + "cd";
  EXPECT_EQ(HexDump(bytes),
            "00000000  61 62 00 00 00 00 00 00  00 00 00 00 00 00 00 00  |ab..............|\n"
            "00000010  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  |................|\n"
            "*\n"
            "00000050  63 64                                             |cd|\n"
            "00000052\n");
  // Bytes 2 to 65 are all zero: four equal rows become one row and one star.
  EXPECT_EQ(HexDump(bytes, 2, 64),
            "00000002  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  |................|\n"
            "*\n"
            "00000042\n");
  EXPECT_EQ(HexDump(""), "");
}

}  // namespace
