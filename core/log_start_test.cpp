/*
 * Feeds names through LogStartFromName and compares the result as text made by FormatLogStart, so
 * one string covers all six fields. The second test calls FormatLogStart alone with hand-made
 * values, which keeps a formatting failure apart from a parsing one.
 */
#include "core/log_start.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each char becomes one TezChar, so the text must be ASCII for the values to stay the same.
TezString Name(const std::string& ascii) {
  return TezString(ascii.begin(), ascii.end());
}

TEST(LogStartFromName, RealDatesAndTimesOnly) {
  struct Case {
    const char* name;
    const char* start;  // nullptr: none
  };
  // Limits are tried from both sides: 28 and 29 February 2023, 31 and 32 December, and 23:59:59
  // against hour 24, minute 60 and second 60.
  const Case cases[] = {
      {"vemo00_20140302103951.txt", "2014-03-02 10:39:51"},
      {"vemo7_20140302103951.txt", "2014-03-02 10:39:51"},
      {"vemo-1_20140302103951", "2014-03-02 10:39:51"},
      {"vemo 9_19991231235959.bin", "1999-12-31 23:59:59"},
      {"vemo00_20140302103951_more.txt", "2014-03-02 10:39:51"},
      {"vemo00_00010101000000.txt", "0001-01-01 00:00:00"},
      // Leap days: every 4 years, not every 100, again every 400.
      {"vemo00_20240229000000.txt", "2024-02-29 00:00:00"},
      {"vemo00_20000229000000.txt", "2000-02-29 00:00:00"},
      {"vemo00_19000229000000.txt", nullptr},
      {"vemo00_20230229000000.txt", nullptr},
      {"vemo00_20230228000000.txt", "2023-02-28 00:00:00"},
      {"vemo00_20230431000000.txt", nullptr},
      {"vemo00_20231231000000.txt", "2023-12-31 00:00:00"},
      {"vemo00_20231232000000.txt", nullptr},
      {"vemo00_20231300000000.txt", nullptr},
      {"vemo00_20230001000000.txt", nullptr},
      {"vemo00_20230100000000.txt", nullptr},
      {"vemo00_20230101240000.txt", nullptr},
      {"vemo00_20230101236000.txt", nullptr},
      {"vemo00_20230101235960.txt", nullptr},
      // Not the name's pattern.
      {"vemo00_2014030210395.txt", nullptr},    // 13 digits
      {"vemo00_201403021039511.txt", nullptr},  // 15 digits
      {"vemo00_2014030210395x.txt", nullptr},
      {"vemo00_20140302103951", "2014-03-02 10:39:51"},
      {"vemo123_20140302103951.txt", nullptr},  // the id is "12", then "3"
      {"vemo_20140302103951.txt", nullptr},
      {"vemo00-20140302103951.txt", nullptr},
      {"Vemo00_20140302103951.txt", nullptr},
      {"data_20140302103951.txt", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<LogStart> start = LogStartFromName(Name(c.name));
    // The word "none" cannot match a formatted start, which begins with a digit, so a wrongly
    // accepted name fails here too.
    EXPECT_EQ(start ? FormatLogStart(*start, ' ') : "none", c.start != nullptr ? c.start : "none")
        << c.name;
  }
}

TEST(FormatLogStart, TheSeparatorBetweenDateAndTime) {
  const LogStart start{2014, 3, 2, 10, 39, 51};
  EXPECT_EQ(FormatLogStart(start, 'T'), "2014-03-02T10:39:51");
  // The year 987 and the one-digit fields need leading zeros to keep the text's fixed width.
  const LogStart early{987, 1, 9, 0, 5, 7};
  EXPECT_EQ(FormatLogStart(early, ' '), "0987-01-09 00:05:07");
}

}  // namespace
