/*
 * Pins the exact wording of both texts with counts filled in by hand and seconds given as plain
 * numbers.
 */
#include "batch/batch_progress.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressDisplayText, DoneOfAllRateAndTimeLeft) {
  BatchCounts counts;
  counts.logs = 120;
  counts.done = 30;
  // 86.4 MB in 2 s is 43.2 MB/s, and the 90 logs left at 15 a second take 6 s.
  counts.bytes = 86400000;
  EXPECT_EQ(ProgressDisplayText(counts, 2.0), "30/120 logs  43.2 MB/s  0:06 left");
  counts.done = 0;
  counts.bytes = 0;
  // With no time elapsed, both rate and time left are dropped.
  EXPECT_EQ(ProgressDisplayText(counts, 0.0), "0/120 logs");
  counts.logs = 1;
  counts.done = 1;
  EXPECT_EQ(ProgressDisplayText(counts, 61.0), "1/1 log  0.0 MB/s");
}

TEST(SummaryText, CountsAndOnlyTheFailuresThereAre) {
  BatchCounts counts;
  counts.logs = 125;
  counts.done = 125;
  counts.succeeded = 120;
  counts.failed = 2;
  counts.skipped = 3;
  counts.files = 120;
  counts.bytes = 345600000;
  EXPECT_EQ(SummaryText("converted", counts, 1.94, true),
            "converted 120 logs (345.6 MB) into 120 files in 1.9 s; 2 failed; 3 skipped");
  // In field order: logs, done, succeeded, failed, skipped, files, bytes.
  counts = {1, 1, 1, 0, 0, 1, 2880000};
  EXPECT_EQ(SummaryText("converted", counts, 0.02, true),
            "converted 1 log (2.9 MB) into 1 file in 0.0 s");
  EXPECT_EQ(SummaryText("read", counts, 0.02, false), "read 1 log (2.9 MB) in 0.0 s");
}

}  // namespace
