/*
 * Checks HeldLog on logs written to a scratch directory: what the name tells, what a partial log
 * reports, and that the values are made once. The first test follows a log from a refused read to
 * its parsed info line, the second asks for one log's values from eight threads.
 */
#include "python/held_log.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "tests/support/exact_text.h"
#include "tests/support/log_fixture.h"
#include "tests/support/program_run.h"

namespace {

TEST(HeldLog, NameIdAndStartFromTheLastComponent) {
  ScratchDirectory scratch;
  // The folder is named like a log of id 99, so a parser that looked at the whole path would not
  // find 7.
  std::filesystem::create_directories(scratch.path / "vemo99_20000101000000");
  const std::filesystem::path path =
      scratch.path / "vemo99_20000101000000" / "vemo07_20140302103951.txt";
  WriteBytes(path, ConstantLog(4095, 10));
  HeldLog held;
  LogRefusal refusal;
  ASSERT_FALSE(ReadHeldLog(path.native(), false, held, refusal));
  ASSERT_TRUE(ReadHeldLog(path.native(), true, held, refusal)) << refusal.reason;
  EXPECT_EQ(held.name, "vemo07_20140302103951.txt");
  EXPECT_EQ(held.firstModule, 7);
  ASSERT_TRUE(held.start);
  EXPECT_EQ(held.start->year, 2014);
  EXPECT_EQ(held.start->second, 51);
  EXPECT_EQ(held.log.samples, 10);
  EXPECT_FALSE(held.complete);
  // 10 samples of 24 two-byte counts: 10 x 48 = 480.
  EXPECT_EQ(held.fileBytes, 480U);
  const nlohmann::json info = nlohmann::json::parse(HeldLogInfoJson(held));
  EXPECT_EQ(info["samples"], 10);
  EXPECT_EQ(info["first_module"], 7);
  EXPECT_EQ(info["channels"].size(), 24U);
  // Entry 23 is the last channel of the second module, 7 + 1 = 8, and its count 4095 scales to
  // 4095 x 500 / 4095 = 500.
  EXPECT_EQ(info["channels"][23]["module"], 8);
  EXPECT_EQ(info["channels"][23]["max"], 500.0);
}

// Threads asking for one log's values at once get the one array, made once.
TEST(HeldLog, ValuesMadeOnceForThreadsAtOnce) {
  ScratchDirectory scratch;
  const std::filesystem::path path = scratch.path / kLogName;
  WriteBytes(path, PositionLog());
  HeldLog held;
  LogRefusal refusal;
  ASSERT_TRUE(ReadHeldLog(path.native(), false, held, refusal)) << refusal.reason;
  std::vector<const float*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // `i` is captured by value because the loop changes it while the threads run; each thread
    // writes its own element, so no lock is needed.
    threads.emplace_back([&, i] { seen[i] = HeldLogValues(held); });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  for (const float* values : seen) {
    EXPECT_EQ(values, seen[0]);
  }
  const float* values = HeldLogValues(held);
  for (std::size_t i = 0; i < std::size_t{kLogSamples} * 24; ++i) {
    ASSERT_EQ(values[i], EngineeringValue(static_cast<std::uint16_t>(i % 4096))) << i;
  }
}

}  // namespace
