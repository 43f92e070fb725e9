/*
 * Pins how a byte count becomes whole samples: 47 bytes hold none, 48 hold one, and anything past
 * 2,880,000 stays at 60,000.
 */
#include "core/log_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace {

TEST(SamplesInLog, WholeSamplesUpToAFullLog) {
  const std::pair<std::uint64_t, int> cases[] = {
      {0, 0}, {47, 0}, {48, 1}, {4799, 99}, {2880000, 60000}, {2880048, 60000}, {1ULL << 40, 60000},
  };
  for (const auto& [bytes, samples] : cases) {
    EXPECT_EQ(SamplesInLog(bytes), samples) << bytes;
  }
}

}  // namespace
