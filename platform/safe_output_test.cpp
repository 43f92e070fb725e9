/*
 * Checks that a stamped time reads back as floored seconds plus nanoseconds from 0 up. Each case
 * takes a fresh directory through opening, creating, writing and stamping, then asks the still
 * open descriptor for its time.
 */
#include "platform/safe_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "platform/live_temporaries.h"
#include "tests/support/scratch_directory.h"

namespace {

TEST(SafeOutput, AStampedOutputKeepsTheTimeToTheNanosecondBeforeAndAfter1970) {
  constexpr std::int64_t kSecond = 1000000000;
  struct Case {
    std::int64_t modified;  // ns since 1970
    std::int64_t seconds;
    long nanoseconds;
  };
  // The fourth case is a day and a quarter second before 1970: -86400.25 s floors to -86401,
  // leaving 750000000 ns.
  const Case cases[] = {
      {1700000000 * kSecond + 123456789, 1700000000, 123456789},
      {0, 0, 0},
      {-1, -1, 999999999},
      {-86400 * kSecond - 250000000, -86401, 750000000},
      {-3 * kSecond, -3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modified);
    const ScratchDirectory scratch;
    OutputDirectory directory;
    std::string reason;
    ASSERT_TRUE(OpenOutputDirectory(scratch.path.native(), directory, reason)) << reason;
    // Comes before CreateOutput, which may have to record a named temporary.
    ASSERT_TRUE(PrepareLiveTemporaries(1, directory.live));
    OutputFile output;
    ASSERT_TRUE(CreateOutput(directory, output, reason)) << reason;
    ASSERT_TRUE(WriteOutput(output, "x", 1, reason)) << reason;
    EXPECT_TRUE(StampOutput(output, c.modified, reason)) << reason;
    struct stat stamped {};
    ASSERT_EQ(fstat(static_cast<int>(output.handle), &stamped), 0);
    EXPECT_EQ(stamped.st_mtim.tv_sec, c.seconds);
    EXPECT_EQ(stamped.st_mtim.tv_nsec, c.nanoseconds);
    // The directory must still be open here, as a named temporary is removed through its
    // descriptor.
    DiscardOutput(directory, output);
    CloseOutputDirectory(directory);
  }
}

}  // namespace
