/*
 * Checks the exact bytes of PutZigzag and PutVarint, on both sides of the step from one byte to
 * two (-64 and 64) and at the 64-bit extremes.
 */
#include "formats/parquet/varint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Varint, VarintsAndZigzagAsWorkedByHand) {
  struct Case {
    std::int64_t value;
    Bytes zigzag;
  };
  // zigzag: n >= 0 -> 2n, n < 0 -> -2n - 1; then 7 bits a byte, low first, high bit = more.
  const Case cases[] = {
      {0, {0x00}},
      {-1, {0x01}},
      {1, {0x02}},
      {-2, {0x03}},
      {63, {0x7E}},
      {-64, {0x7F}},
      {64, {0x80, 0x01}},
      {150, {0xAC, 0x02}},
      {2147483647, {0xFE, 0xFF, 0xFF, 0xFF, 0x0F}},
      {-2147483648LL, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
      {INT64_MIN, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
  };
  for (const Case& c : cases) {
    Bytes bytes;
    PutZigzag(bytes, c.value);
    EXPECT_EQ(bytes, c.zigzag) << c.value;
  }
  Bytes small;
  // The low seven bits of 300 are 0x2C, 0xAC with the high bit set; 300 >> 7 leaves 2.
  PutVarint(small, 300);
  EXPECT_EQ(small, (Bytes{0xAC, 0x02}));
  Bytes largest;
  // Nine bytes carry 63 bits, so the last one holds a single bit.
  PutVarint(largest, UINT64_MAX);
  EXPECT_EQ(largest, (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}));
}

}  // namespace
