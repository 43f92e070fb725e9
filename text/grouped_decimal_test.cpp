#include "grouped_decimal.h"

#include <gtest/gtest.h>

namespace {

TEST(GroupedDecimal, CommasBetweenThousands) {
  EXPECT_EQ(GroupedDecimal(0), "0");
  EXPECT_EQ(GroupedDecimal(999), "999");
  EXPECT_EQ(GroupedDecimal(1000), "1,000");
  EXPECT_EQ(GroupedDecimal(2880000), "2,880,000");
  EXPECT_EQ(GroupedDecimal(18446744073709551615ULL), "18,446,744,073,709,551,615");
}

}  // namespace
