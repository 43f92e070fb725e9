/*
 * Checks that digits are grouped in threes from the right, from 0 to the largest 64-bit number,
 * and that 1 takes "byte" where 0, 2 and 4,817 take "bytes".
 */
#include "text/grouped_decimal.h"

#include <gtest/gtest.h>

namespace {

TEST(GroupedDecimal, CommasBetweenThousands) {
  EXPECT_EQ(GroupedDecimal(0), "0");
  EXPECT_EQ(GroupedDecimal(999), "999");
  EXPECT_EQ(GroupedDecimal(1000), "1,000");
  EXPECT_EQ(GroupedDecimal(2880000), "2,880,000");
  EXPECT_EQ(GroupedDecimal(18446744073709551615ULL), "18,446,744,073,709,551,615");
}

TEST(ByteCount, OneByteIsNoPlural) {
  EXPECT_EQ(ByteCount(0), "0 bytes");
  EXPECT_EQ(ByteCount(1), "1 byte");
  EXPECT_EQ(ByteCount(2), "2 bytes");
  EXPECT_EQ(ByteCount(4817), "4,817 bytes");
}

}  // namespace
